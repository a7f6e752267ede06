#include "editors/record_list_box.h"

#include "editors/record_filter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace tavrel::editors {

RecordListBox::RecordListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Any change of the entries makes the filter's copies of their texts stale.
    QAbstractItemModel* m = model();
    const auto stale = [this] { foldedStale_ = true; };
    connect(m, &QAbstractItemModel::rowsInserted, this, stale);
    connect(m, &QAbstractItemModel::rowsRemoved, this, stale);
    connect(m, &QAbstractItemModel::rowsMoved, this, stale);
    connect(m, &QAbstractItemModel::modelReset, this, stale);
    connect(m, &QAbstractItemModel::layoutChanged, this, stale);
    connect(m, &QAbstractItemModel::dataChanged, this, stale);
}

RecordListBox::~RecordListBox() {
    // The model goes with the list's children, after this: its last signals
    // must not reach a list that is no longer whole.
    model()->disconnect(this);
}

void RecordListBox::addRecord(const QString& text, int index) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, index);
    addItem(item);
    if (!filterFolded_.isEmpty()) setRowHidden(count() - 1, !filterFolded(text).contains(filterFolded_));
}

void RecordListBox::setRecords(QList<QPair<QString, int>> records, bool sortedWithoutCase) {
    if (sortedWithoutCase)
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
        });
    clear();
    QStringList texts;
    texts.reserve(records.size());
    for (const auto& r : records) texts.append(r.first);
    insertItems(0, texts);
    for (int row = 0; row < count(); ++row) item(row)->setData(Qt::UserRole, records[row].second);
    // The texts are folded for the filter now, so that a keystroke only
    // searches; a list filled again (a Re-load) keeps its filter.
    if (filterBox_ || !filterFolded_.isEmpty() || recordRule_) applyFilter();
}

int RecordListBox::recordAt(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(Qt::UserRole).toInt() : -1;
}

int RecordListBox::rowOf(int index) const {
    for (int row = 0; row < count(); ++row)
        if (recordAt(row) == index) return row;
    return -1;
}

void RecordListBox::showRecord(int index) {
    const int row = rowOf(index);
    if (row >= 0 && isRowHidden(row)) setFilterText({});
    // A record the second rule hides is shown while it is current.
    if (row >= 0 && isRowHidden(row)) {
        setRowHidden(row, false);
        if (std::size_t(row) < hidden_.size()) hidden_[std::size_t(row)] = 0;
    }
    setCurrentRow(row);
}

RecordFilter* RecordListBox::addFilterBox(const QString& name) {
    if (filterBox_) return filterBox_;
    filterBox_ = new RecordFilter(parentWidget());
    filterBox_->setObjectName(name);
    filterBox_->setText(filterText_);
    connect(filterBox_, &QLineEdit::textChanged, this, &RecordListBox::setFilterText);
    // The box comes just before the list in the order of the Tab key.
    for (QWidget* w = previousInFocusChain(); w && w != this && w != filterBox_; w = w->previousInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus) {
            QWidget::setTabOrder(w, filterBox_);
            break;
        }
    }
    return filterBox_;
}

void RecordListBox::setFilterText(const QString& text) {
    if (text == filterText_) return;
    filterText_ = text;
    filterFolded_ = filterFolded(text);
    applyFilter();
    if (filterBox_ && filterBox_->text() != text) filterBox_->setText(text);
    // The current entry, when shown, stays in sight.
    if (const QModelIndex c = currentIndex(); c.isValid() && !isRowHidden(c.row())) scrollTo(c);
    emit filterChanged(text);
}

void RecordListBox::setRecordRule(std::function<bool(int index)> keeps) {
    recordRule_ = std::move(keeps);
    applyFilter();
    if (const QModelIndex c = currentIndex(); c.isValid() && !isRowHidden(c.row())) scrollTo(c);
}

void RecordListBox::applyFilter() {
    const int n = count();
    if (foldedStale_) {
        folded_.resize(std::size_t(n));
        hidden_.resize(std::size_t(n));
        for (int row = 0; row < n; ++row) {
            folded_[std::size_t(row)] = filterFolded(item(row)->text());
            hidden_[std::size_t(row)] = isRowHidden(row);
        }
        foldedStale_ = false;
    }
    // A keystroke costs one search per entry; only the entries that change are
    // shown or hidden.
    for (int row = 0; row < n; ++row) {
        const char hide = (!filterFolded_.isEmpty() && !folded_[std::size_t(row)].contains(filterFolded_)) ||
                          (recordRule_ && !recordRule_(recordAt(row)));
        if (hide == hidden_[std::size_t(row)]) continue;
        setRowHidden(row, hide);
        hidden_[std::size_t(row)] = hide;
    }
}

int RecordListBox::shownRow(int row, int step) const {
    for (int r = row + step; r >= 0 && r < count(); r += step)
        if (!isRowHidden(r)) return r;
    return -1;
}

QModelIndex RecordListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (filterFolded_.isEmpty() && !recordRule_) return QListWidget::moveCursor(action, modifiers);
    // Qt's own moves can land on a hidden entry (Home and End, or any move from
    // a current entry the filter hides): these go over the entries shown only.
    const int current = currentRow();
    const int first = shownRow(-1, 1);
    int to = -1;
    switch (action) {
    case MoveHome: to = first; break;
    case MoveEnd: to = shownRow(count(), -1); break;
    case MoveUp:
    case MoveLeft:
    case MovePrevious: to = current < 0 ? first : shownRow(current, -1); break;
    case MoveDown:
    case MoveRight:
    case MoveNext: to = current < 0 ? first : shownRow(current, 1); break;
    case MovePageUp:
    case MovePageDown: {
        const int step = action == MovePageDown ? 1 : -1;
        const int rowHeight = std::max(1, sizeHintForRow(0));
        const int page = std::max(1, viewport()->height() / rowHeight - 1);
        to = current < 0 ? first : current;
        for (int i = 0; i < page; ++i) {
            const int next = shownRow(to, step);
            if (next < 0) break;
            to = next;
        }
        if (to >= 0 && isRowHidden(to)) to = -1;
        break;
    }
    }
    return to < 0 ? currentIndex() : model()->index(to, 0);
}

void RecordListBox::keyboardSearch(const QString& search) {
    if (filterFolded_.isEmpty() && !recordRule_) {
        QListWidget::keyboardSearch(search);
        return;
    }
    // Qt's own search would stop on a hidden entry: the same search over the
    // entries shown. Letters typed in quick succession make one word; the same
    // letter again goes on to the next entry that starts with it.
    const bool fresh = search.isEmpty() || !typedAt_.isValid() ||
                       typedAt_.elapsed() > QApplication::keyboardInputInterval();
    typed_ = fresh ? search : typed_ + search;
    typedAt_.start();
    if (typed_.isEmpty()) return;
    const bool sameKey = typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size();
    const QString wanted = sameKey ? typed_.left(1) : typed_;
    const int n = count();
    const int current = currentRow();
    const int start = current < 0 ? 0 : (fresh || sameKey ? current + 1 : current);
    for (int i = 0; i < n; ++i) {
        const int row = (start + i) % n;
        if (!isRowHidden(row) && item(row)->text().startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            return;
        }
    }
}

void RecordListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (QListWidgetItem* it = itemAt(event->position().toPoint()); it && it == currentItem())
        emit picked(it->data(Qt::UserRole).toInt());
}

void RecordListBox::mouseMoveEvent(QMouseEvent* event) {
    const int before = currentRow();
    QListWidget::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton) pickIfMoved(before);
}

void RecordListBox::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    pickIfMoved(before);
}

void RecordListBox::focusInEvent(QFocusEvent* event) {
    // A Qt list makes its first row current when it takes the focus with none;
    // that row is not chosen until the user chooses it, so nothing is marked.
    const bool hadCurrent = currentItem() != nullptr;
    QListWidget::focusInEvent(event);
    if (!hadCurrent && currentItem()) {
        const QSignalBlocker block(this);
        setCurrentItem(nullptr);
    }
}

void RecordListBox::pickIfMoved(int before) {
    const int now = currentRow();
    if (now != before && now >= 0) emit picked(recordAt(now));
}

void RecordListBox::followNames(EditorDocument* document, std::function<QString(int)> text) {
    connect(document, &EditorDocument::changed, this, [this, text = std::move(text)](const DocumentChange& change) {
        using Cause = DocumentChange::Cause;
        if (change.cause != Cause::Undo && change.cause != Cause::Redo) return;
        const auto renew = [&](int row) {
            const QString now = text(recordAt(row));
            if (QListWidgetItem* entry = item(row); entry && entry->text() != now) entry->setText(now);
        };
        if (change.everything) {
            for (int row = 0; row < count(); ++row) renew(row);
        } else {
            for (const RecordChange& r : change.records)
                if (const int row = rowOf(r.record); row >= 0) renew(row);
        }
    });
}

}  // namespace tavrel::editors
