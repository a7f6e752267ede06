/*
 * Shows every record of an editor document as a sortable, filterable table, with one column per
 * record-scoped numeric or choice field after a leading name column. The model reads and writes
 * each cell by briefly selecting that row's record through the document's view and then restoring
 * the earlier place, so the fields' own rules and stores do the work. A sort/filter proxy sits
 * between model and view and orders numeric columns as numbers. The view keeps the names pinned in
 * a second table laid over its left edge, which shares the model and the selection, and it copies
 * and pastes tab-separated blocks. The page ties model, proxy and view together, adds Edit Cells
 * and a detachable window, and addTablePage hooks it to the editor window's filter box and its
 * reload buttons.
 */
#include "editors/record_table.h"

#include "editors/record_filter.h"
#include "editors/record_list_box.h"

#include "editors/edit_cells_dialog.h"
#include "editors/editor_window.h"
#include "fields/qt/numeric_field.h"
#include "formats/compare.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QUndoStack>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <map>

namespace tavrel::editors {
namespace {

// What a numeric cell's editor takes as typed: the characters and length its box takes.
class RuleValidator final : public QValidator {
public:
    // The rule is held by pointer and not owned, so it has to outlive the validator and the box
    // that owns it.
    RuleValidator(const fields::NumericFieldRule* rule, QObject* parent) : QValidator(parent), rule_(rule) {}
    // Input is refused when it is longer than a positive maxLength or holds any character the rule
    // does not accept; everything else, the empty string included, is Acceptable and never
    // Intermediate. With maxLength 4, "12345" is Invalid and "123" is Acceptable.
    State validate(QString& input, int&) const override {
        const int length = rule_->maxLength();
        if (length > 0 && input.size() > length) return Invalid;
        for (const QChar c : input)
            if (!rule_->accepts(c.unicode())) return Invalid;
        return Acceptable;
    }

private:
    const fields::NumericFieldRule* rule_;
};

// Maps a view index through the sort/filter proxy into source and returns the proxy's source model
// as a RecordTableModel. It returns null when the model is not a proxy, in which case source is
// left untouched, or when the proxy's source is some other model.
RecordTableModel* sourceOf(const QAbstractItemModel* model, const QModelIndex& index, QModelIndex& source) {
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(model);
    if (!proxy) return nullptr;
    source = proxy->mapToSource(index);
    return qobject_cast<RecordTableModel*>(proxy->sourceModel());
}

// A cell is edited in a box taking what its page box takes, or in its list's entries.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A column with choice entries gets a combo box whose item data holds each entry's int value.
    // Any other column gets a right-aligned line edit, validated by the column's numeric rule when
    // it has one. Cells not reached through a proxy to a RecordTableModel get no editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        QModelIndex source;
        RecordTableModel* model = sourceOf(index.model(), index, source);
        if (!model) return nullptr;
        const QList<QPair<QString, int>> entries = model->entries(source.column());
        if (!entries.isEmpty()) {
            auto* list = new QComboBox(parent);
            for (const auto& [text, value] : entries) list->addItem(text, value);
            return list;
        }
        auto* box = new QLineEdit(parent);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (const fields::NumericFieldRule* rule = model->rule(source.column()))
            box->setValidator(new RuleValidator(rule, box));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            QModelIndex source;
            RecordTableModel* model = sourceOf(index.model(), index, source);
            const std::optional<int> value = model ? model->choiceValue(source.row(), source.column()) : std::nullopt;
            // findData returns -1 when no item carries the value, so a value with no entry, like
            // no value at all, opens the combo with nothing selected.
            list->setCurrentIndex(value ? list->findData(*value) : -1);
        } else if (auto* box = qobject_cast<QLineEdit*>(editor)) {
            box->setText(index.data(Qt::EditRole).toString());
            // The whole text is selected so that typing replaces the value instead of appending to
            // it.
            box->selectAll();
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            // A combo with nothing selected stores nothing. The int item data is passed as is, so
            // put takes it as a value directly and does not match it as text.
            if (list->currentIndex() >= 0) model->setData(index, list->currentData().toInt(), Qt::EditRole);
        } else if (auto* box = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, box->text(), Qt::EditRole);
        }
    }
};

}  // namespace

// --- the model ---------------------------------------------------------------------------------

RecordTableModel::RecordTableModel(EditorDocument* document, std::function<int()> records, QObject* parent)
    : QAbstractTableModel(parent), document_(document), records_(std::move(records)) {
    // Columns follow the document's binding order. Only Record-scope bindings with a control, and
    // only numeric or choice ones, become columns, and each sits at model column position + 1
    // because column 0 holds the names.
    for (const FieldBinding& b : document_->bindings()) {
        if (b.scope != FieldScope::Record || !b.control) continue;
        bool editable = true;
        if (b.numeric) {
            // A mirrored pair is one column: the second box of the pair is left out.
            if (QLineEdit* other = b.numeric->mirror()) {
                const bool listed = std::any_of(columns_.begin(), columns_.end(), [other](const Column& c) {
                    return c.binding.control == other;
                });
                if (listed) continue;
            }
            // A numeric column can be edited only when its box is writable and its rule is not
            // conditional.
            editable = !b.numeric->box()->isReadOnly() && !b.numeric->rule().isConditional();
        } else if (b.choice) {
            // A choice column can be edited only when the binding has a store function to write
            // through.
            editable = static_cast<bool>(b.choice->store);
        } else {
            continue;
        }
        // Without words of its own, the heading falls back to the field name of the control.
        const QString heading = b.words.isEmpty() ? EditorDocument::fieldName(b.control) : b.words;
        columns_.push_back(Column{heading, b, editable});
    }
    // Both caches have one slot per model column, slot 0 included, so a model column indexes them
    // directly; slot 0 is never filled.
    choiceTexts_.resize(columns_.size() + 1);
    choiceTextsKnown_.assign(columns_.size() + 1, false);
    // A negative record count is taken as an empty table.
    rows_ = std::max(0, records_());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const FieldBinding& b = columns_[i].binding;
        // Lets update turn a changed control into the single column to repaint.
        columnOfControl_.insert(b.control.data(), int(i) + 1);
        // A mirrored pair is one column: a store through either box is its cell.
        if (b.numeric && b.numeric->mirror()) columnOfControl_.insert(b.numeric->mirror(), int(i) + 1);
    }
    // Every document change comes through update, which repaints only the rows and cells it names.
    connect(document_, &EditorDocument::changed, this, &RecordTableModel::update);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    // One more than the field columns, for the name column at 0.
    return parent.isValid() ? 0 : int(columns_.size()) + 1;
}

// Runs f with the view's selection moved to the record of the given row (records are 1-based, so
// row 0 is record 1), keeping the current detail, then selects the earlier place again and returns
// f's result. Bindings read and write whichever record is selected, so every per-row access goes
// through here. Without a select callback, f runs against whatever record is current.
template <class F>
auto RecordTableModel::atRow(int row, F f) const {
    const EditorDocument::View& v = document_->view();
    const EditPlace back = v.place ? v.place() : EditPlace{};
    if (v.select) v.select(EditPlace{row + 1, back.detail});
    auto result = f();
    if (v.select) v.select(back);
    return result;
}

// Builds the value-to-text map for a choice column on first use and keeps it until update or
// refresh clears the known flags. When two entries share a value, the first entry's text wins. The
// column must be a choice column; text calls this only after choiceValue has found a choice
// binding.
const QHash<int, QString>& RecordTableModel::choiceTexts(int column) const {
    if (!choiceTextsKnown_[std::size_t(column)]) {
        QHash<int, QString>& texts = choiceTexts_[std::size_t(column)];
        texts.clear();
        for (const auto& [text, value] : columns_[std::size_t(column) - 1].binding.choice->entries())
            if (!texts.contains(value)) texts.insert(value, text);
        choiceTextsKnown_[std::size_t(column)] = true;
    }
    return choiceTexts_[std::size_t(column)];
}

std::optional<int> RecordTableModel::choiceValue(int row, int column) const {
    // Out-of-range cells give no value, and so do non-choice columns and choices that have no
    // value reader.
    if (column < 1 || column > int(columns_.size()) || row < 0 || row >= records_()) return std::nullopt;
    const FieldBinding* b = &columns_[std::size_t(column) - 1].binding;
    if (!b->choice || !b->choice->value) return std::nullopt;
    return atRow(row, [b] { return b->choice->value(); });
}

// The name column asks the view for record row + 1 by name, without moving the selection. A
// numeric cell is its rule's value text, read at that row. A choice cell is its entry's text, and
// a value with no entry shows as, for example, "<unknown 7>".
QString RecordTableModel::text(int row, int column) const {
    if (row < 0 || row >= records_()) return {};
    if (column == 0) {
        const EditorDocument::View& v = document_->view();
        return v.name ? v.name(EditPlace{row + 1, 0}) : QString();
    }
    const FieldBinding* b = &columns_[std::size_t(column) - 1].binding;
    if (b->numeric) return atRow(row, [b] { return QString::fromStdString(b->numeric->rule().valueText()); });
    const std::optional<int> value = choiceValue(row, column);
    if (!value) return {};
    const QHash<int, QString>& texts = choiceTexts(column);
    const auto it = texts.constFind(*value);
    return it != texts.constEnd() ? *it : QStringLiteral("<unknown %1>").arg(*value);
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column();
    const bool numeric = column > 0 && columns_[std::size_t(column) - 1].binding.numeric;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(index.row(), column);
    // Numeric columns sort as numbers, so "12" comes after "9", where text order would put it
    // first. Text that does not parse, such as an empty cell, sorts as minus infinity and comes
    // first in ascending order. All other columns sort by their text.
    case SortRole: {
        const QString t = text(index.row(), column);
        if (!numeric) return t;
        bool ok = false;
        const double n = t.toDouble(&ok);
        return ok ? n : -std::numeric_limits<double>::infinity();
    }
    case Qt::TextAlignmentRole:
        return numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ToolTipRole:
    case Qt::FontRole:
        // Background, tooltip and font come from the marks_ callback when one is set; marksChanged
        // announces new marks.
        return marks_ ? marks_(index.row(), column, role) : QVariant();
    default:
        return {};
    }
}

// The storage address of a cell's value, read at that row through the binding's address function;
// null when the column has no binding or the binding has no such function.
const void* RecordTableModel::address(int row, int column) const {
    const FieldBinding* b = binding(column);
    if (!b) return nullptr;
    std::function<const void*()> where;
    if (b->numeric) where = b->numeric->rule().target().address;
    else if (b->choice) where = b->choice->address;
    else if (b->check) where = b->check->address;
    if (!where) return nullptr;
    return atRow(row, [&] { return where(); });
}

// Repaints every cell for the three mark roles only, so views redraw the marks without re-reading
// values. An empty table is skipped, since index(-1, …) would be invalid.
void RecordTableModel::marksChanged() {
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole, Qt::FontRole});
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (section == 0) return QStringLiteral("Name");
    if (section < 1 || section > int(columns_.size())) return {};
    const Column& c = columns_[std::size_t(section) - 1];
    // The tooltip marks columns that can't be edited, for example "Rate (shown only)".
    if (role == Qt::ToolTipRole && !c.editable) return c.heading + QStringLiteral(" (shown only)");
    return c.heading;
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The name column and read-only columns never get ItemIsEditable, so the view never opens an
    // editor on them.
    if (index.isValid() && isEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool RecordTableModel::isEditable(int column) const {
    return column >= 1 && column <= int(columns_.size()) && columns_[std::size_t(column) - 1].editable;
}

QList<QPair<QString, int>> RecordTableModel::entries(int column) const {
    if (column < 1 || column > int(columns_.size())) return {};
    const FieldBinding* b = &columns_[std::size_t(column) - 1].binding;
    // Numeric and out-of-range columns give an empty list, which the delegate reads as a cue to
    // use a line edit.
    return b->choice ? b->choice->entries() : QList<QPair<QString, int>>{};
}

const fields::NumericFieldRule* RecordTableModel::rule(int column) const {
    if (column < 1 || column > int(columns_.size())) return nullptr;
    const FieldBinding* b = &columns_[std::size_t(column) - 1].binding;
    return b->numeric ? &b->numeric->rule() : nullptr;
}

// The first column with a matching heading wins. "Name" maps to 0 only when no field column is
// headed that way, and -1 means no match.
int RecordTableModel::columnOf(const QString& heading) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].heading == heading) return int(i) + 1;
    return heading == QStringLiteral("Name") ? 0 : -1;
}

QWidget* RecordTableModel::control(int column) const {
    if (column < 1 || column > int(columns_.size())) return nullptr;
    return columns_[std::size_t(column) - 1].binding.control;
}

// Stores one value into one record's field without opening an editor. Returns false for the name
// column, read-only columns and rows beyond the current record count.
bool RecordTableModel::put(int row, int column, const QVariant& value) {
    if (!isEditable(column) || row < 0 || row >= records_()) return false;
    const FieldBinding* b = &columns_[std::size_t(column) - 1].binding;
    if (b->numeric) {
        // As a paste into the box: no longer than the box takes, then committed
        // as leaving the box commits.
        QString text = value.toString().trimmed();
        // For example, with maxLength 4, " 123456 " is trimmed to "123456" and cut to "1234". The
        // rule's leave then judges the text, and the store counts as done only when it yields a
        // stored value.
        if (const int most = b->numeric->rule().maxLength(); most > 0) text.truncate(most);
        const std::string typed = text.toStdString();
        return atRow(row, [&] { return b->numeric->rule().leave(typed).stored.has_value(); });
    }
    // A choice takes an entry's value, or the text of an entry (a pasted name).
    int chosen = 0;
    // Int values come from the combo editor. Text, for example pasted, is matched against entry
    // texts ignoring case, so "high" picks an entry "High", and the first match wins. Text
    // matching no entry stores nothing.
    if (value.typeId() == QMetaType::Int) {
        chosen = value.toInt();
    } else {
        const QString typed = value.toString().trimmed();
        const QList<QPair<QString, int>> all = b->choice->entries();
        const auto it = std::find_if(all.begin(), all.end(), [&](const QPair<QString, int>& e) {
            return e.first.compare(typed, Qt::CaseInsensitive) == 0;
        });
        if (it == all.end()) return false;
        chosen = it->second;
    }
    return atRow(row, [&] { return document_->choose(*b->choice, chosen); });
}

// Called after a table edit. When the page has a record selected (record ≥ 1), that record is
// shown again. Otherwise the edited row's record becomes the selected and shown one. With no place
// or show callback it does nothing.
void RecordTableModel::showPage(int editedRow) {
    const EditorDocument::View& v = document_->view();
    if (!v.place || !v.show) return;
    // The page shows its own record again (an after-store step may have shown the
    // row's); with none shown it shows the record edited, as an undo would.
    const EditPlace place = v.place();
    if (place.record >= 1) {
        v.show(place);
        return;
    }
    const EditPlace edited{editedRow + 1, place.detail};
    if (v.select) v.select(edited);
    v.show(edited);
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole writes are taken; the delegate's setModelData always sends that role.
    if (role != Qt::EditRole || !index.isValid()) return false;
    // Each edit in the table is a step of its own. Its notice goes out once the
    // record shown is current again.
    document_->endMerge();
    document_->holdNotices();
    const bool stored = put(index.row(), index.column(), value);
    document_->releaseNotices();
    document_->endMerge();
    showPage(index.row());
    // A refused value returns false and leaves the cell as it was.
    return stored;
}

// A change marked everything refreshes the whole table. Otherwise all cached choice texts are
// dropped, records outside the table are skipped, and each record named repaints either its whole
// row or just the cells of its changed controls. For example, a change to record 3 through the
// control of column 2 repaints only cell (2, 2).
void RecordTableModel::update(const DocumentChange& change) {
    if (change.everything) {
        refresh();
        return;
    }
    std::fill(choiceTextsKnown_.begin(), choiceTextsKnown_.end(), false);
    const int last = columnCount() - 1;
    for (const RecordChange& r : change.records) {
        const int row = r.record - 1;
        if (row < 0 || row >= rows_) continue;
        if (r.allFields) {
            emit dataChanged(index(row, 0), index(row, last));
            continue;
        }
        for (const QWidget* control : r.fields) {
            const int column = columnOfControl_.value(control, -1);
            // A box that is no column (a slot's) may still change what a column shows.
            if (column < 0) {
                emit dataChanged(index(row, 0), index(row, last));
                break;
            }
            emit dataChanged(index(row, column), index(row, column));
        }
    }
}

// A changed record count resets the model, since old row indexes no longer hold. With the same
// count, every cell is repainted, and an empty table that stays empty does nothing.
void RecordTableModel::refresh() {
    std::fill(choiceTextsKnown_.begin(), choiceTextsKnown_.end(), false);
    const int n = std::max(0, records_());
    if (n != rows_) {
        beginResetModel();
        rows_ = n;
        endResetModel();
    } else if (n > 0) {
        emit dataChanged(index(0, 0), index(n - 1, columnCount() - 1));
    }
}

// --- sorting and filtering ------------------------------------------------------------------------

RecordTableProxy::RecordTableProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    // Numeric columns then compare as doubles and not as text.
    setSortRole(RecordTableModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    // An edited row stays where it is until the next sort.
    setDynamicSortFilter(false);
}

void RecordTableProxy::setFilterText(const QString& text) {
    // filterFolded brings the text to the form that names are compared in; text that folds the
    // same as before does not re-filter.
    const QString folded = filterFolded(text);
    if (folded == folded_) return;
    folded_ = folded;
    invalidateFilter();
}

bool RecordTableProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // The record rule takes 1-based records and is checked first. Rows it turns down stay hidden
    // even with no filter text.
    if (recordRule_ && !recordRule_(sourceRow + 1)) return false;
    if (folded_.isEmpty()) return true;
    const QString name = sourceModel()->index(sourceRow, 0, sourceParent).data(Qt::DisplayRole).toString();
    // A substring match: the filter "ann" keeps a row named "Joanna".
    return filterFolded(name).contains(folded_);
}

// --- the view --------------------------------------------------------------------------------------

RecordTableView::RecordTableView(QWidget* parent) : QTableView(parent), frozen_(new QTableView(this)) {
    // frozen_ is a second table over the left edge that shows only column 0. It takes no focus,
    // has no scroll bars and no editing, and follows the main table through the synced vertical
    // scroll bars.
    frozen_->setObjectName(QStringLiteral("RecordTableNames"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // The viewport goes under the names table, so the names paint over cells scrolled beneath
    // them.
    viewport()->stackUnder(frozen_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Both tables use the same fixed row height so their rows stay in line.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    frozen_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setItemDelegate(new CellDelegate(this));
    // AnyKeyPressed lets typing over a selected cell start an edit in it.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setSortingEnabled(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);

    // The sync runs both ways without looping, because setValue with the value already held emits
    // no signal.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Resizing column 0 in the main header resizes the names table to match and moves it into
    // place.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section != 0) return;
        frozen_->setColumnWidth(0, size);
        placeNameColumn();
    });
    // A click on the names' heading sorts by name, as the other headings sort by theirs.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section != 0) return;
        // A second click on an ascending name sort flips it to descending; any other click sorts
        // ascending.
        const bool again = horizontalHeader()->sortIndicatorSection() == 0 &&
                           horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
        sortByColumn(0, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        // The names' header shows the sort mark only when the sort is by column 0, and section -1
        // clears it.
        frozen_->horizontalHeader()->setSortIndicatorShown(section == 0);
        frozen_->horizontalHeader()->setSortIndicator(section == 0 ? 0 : -1, order);
    });
}

// The model must not be null. Both tables share the model and one selection model, so selecting a
// name selects its row in the main table. The names table hides every column but 0, and it hides
// them again after each reset because a reset can show them again.
void RecordTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    frozen_->setSelectionBehavior(selectionBehavior());
    for (int column = 1; column < model->columnCount(); ++column) frozen_->setColumnHidden(column, true);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        for (int column = 1; column < this->model()->columnCount(); ++column) frozen_->setColumnHidden(column, true);
    });
    frozen_->setColumnWidth(0, columnWidth(0));
    frozen_->show();
    placeNameColumn();
}

// Placed inside the frame, column 0 wide and as tall as the viewport plus the header, so that its
// own header covers section 0 of the main header.
void RecordTableView::placeNameColumn() {
    frozen_->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

void RecordTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeNameColumn();
}

void RecordTableView::updateGeometries() {
    // Header or scroll-bar changes move the viewport, so the names table is placed again.
    QTableView::updateGeometries();
    placeNameColumn();
}

// Moving left onto a cell whose left edge lies under the names scrolls back by the overlap. With
// names 120 wide and the cell at x = 40, by is -80 and the scroll value drops by 80.
QModelIndex RecordTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // A cell hidden under the names scrolls out from under them.
    if (action == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < frozen_->columnWidth(0)) {
        const int by = visualRect(current).topLeft().x() - frozen_->columnWidth(0);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + by);
    }
    return current;
}

void RecordTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Cells of the name column cause no scrolling, neither sideways nor up or down, since the
    // names table always shows them.
    if (index.column() > 0) QTableView::scrollTo(index, hint);
}

void RecordTableView::keyPressEvent(QKeyEvent* event) {
    // While a cell editor is open, the keys are left to the editor's own clipboard handling.
    if (event->matches(QKeySequence::Paste) && state() != EditingState) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::Copy) && state() != EditingState) {
        copy();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Copies the selection's rows (in proxy order) and the columns as they are shown (in visual order)
// as tab-separated lines, each ending with a newline. The name column is dropped when other
// columns are selected, so a whole row copies only its values, but it is kept when it is all that
// is selected. Selecting (row 1, col 2) and (row 2, col 3) gives "a\t" and "\tb".
QString RecordTableView::selectedText() const {
    if (!selectionModel()) return {};
    const QModelIndexList cells = selectionModel()->selectedIndexes();
    std::vector<int> rows;
    std::vector<int> columns;
    for (const QModelIndex& i : cells) {
        rows.push_back(i.row());
        columns.push_back(horizontalHeader()->visualIndex(i.column()));
    }
    auto unique = [](std::vector<int>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(rows);
    unique(columns);
    const int nameAt = horizontalHeader()->visualIndex(0);
    if (columns.size() > 1) columns.erase(std::remove(columns.begin(), columns.end(), nameAt), columns.end());
    if (rows.empty() || columns.empty()) return {};

    QString out;
    for (const int row : rows) {
        QStringList line;
        for (const int visual : columns) {
            const QModelIndex index = model()->index(row, horizontalHeader()->logicalIndex(visual));
            // A cell left out of a ragged selection is an empty cell.
            line += selectionModel()->isSelected(index) ? index.data(Qt::DisplayRole).toString() : QString();
        }
        out += line.join(QLatin1Char('\t'));
        out += QLatin1Char('\n');
    }
    return out;
}

void RecordTableView::copy() {
    const QString text = selectedText();
    // An empty selection leaves the clipboard unchanged.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

// Writes clipboard text into the selected cells as one undo step. It needs the page and a
// sort/filter proxy as model, and name cells are never written.
void RecordTableView::paste() {
    RecordTablePage* page = page_;
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model());
    if (!page || !proxy) return;
    RecordTableModel* source = page->model();

    // A spreadsheet's block: rows on lines, the cells of a row separated by tabs.
    std::vector<QStringList> block;
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        block.push_back(line.split(QLatin1Char('\t')));
    }
    while (!block.empty() && block.back().join(QString()).trimmed().isEmpty()) block.pop_back();
    if (block.empty()) return;
    std::size_t widest = 0;
    for (const QStringList& row : block) widest = std::max(widest, std::size_t(row.size()));
    // Returns null for a cell a short line of a ragged block does not have.
    const auto value = [&block](std::size_t row, std::size_t column) -> const QString* {
        if (row >= block.size() || column >= std::size_t(block[row].size())) return nullptr;
        return &block[row][qsizetype(column)];
    };

    // The selected cells by rows and columns as the table shows them.
    const QHeaderView* header = horizontalHeader();
    // Name cells are left out. The ordered maps keep rows and visual columns sorted, so the cells
    // follow the table's display order.
    std::map<int, std::map<int, QModelIndex>> selected;  // row -> visual column -> cell
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        if (i.column() > 0) selected[i.row()][header->visualIndex(i.column())] = i;
    if (selected.empty()) return;
    std::vector<std::vector<QModelIndex>> rows;
    std::size_t cellCount = 0;
    for (const auto& [row, cells] : selected) {
        rows.emplace_back();
        for (const auto& [visual, cell] : cells) rows.back().push_back(cell);
        cellCount += cells.size();
    }

    std::vector<std::pair<QModelIndex, QString>> puts;
    if (block.size() == 1 && widest == 1) {
        // One value: into every cell selected.
        for (const auto& row : rows)
            for (const QModelIndex& cell : row) puts.emplace_back(cell, block[0][0]);
    } else if (cellCount == 1) {
        // Pasted over one cell, the block lands with its first value there.
        const QModelIndex first = rows.front().front();
        const int firstVisual = header->visualIndex(first.column());
        // Values run right in visual order and skip hidden sections. A line stops at the table's
        // end, where logicalIndex gives -1, and lines past the proxy's last row are dropped. A 2×3
        // block pasted on row 5 at visual column 2 fills rows 5–6, visual columns 2–4.
        for (std::size_t r = 0; r < block.size() && first.row() + int(r) < proxy->rowCount(); ++r) {
            int visual = firstVisual;
            for (const QString& text : block[r]) {
                int column = header->logicalIndex(visual++);
                while (column >= 0 && header->isSectionHidden(column)) column = header->logicalIndex(visual++);
                if (column < 1) break;
                puts.emplace_back(proxy->index(first.row() + int(r), column), text);
            }
        }
    } else if ((block.size() == 1 || widest == 1) && (rows.size() == 1 || cellCount == rows.size())) {
        // A row or a column of values over a row or a column of cells: in order.
        std::vector<const QString*> values;
        // The block is flattened line by line and poured into the cells in row, then column order.
        // Extra values and extra cells are ignored.
        for (std::size_t r = 0; r < block.size(); ++r)
            for (std::size_t c = 0; c < std::size_t(block[r].size()); ++c) values.push_back(value(r, c));
        std::size_t next = 0;
        for (const auto& row : rows)
            for (const QModelIndex& cell : row)
                if (next < values.size()) puts.emplace_back(cell, *values[next++]);
    } else {
        // A block over a block: the clipboard's rows go to the selection's rows.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (const QString* text = value(r, c)) puts.emplace_back(rows[r][c], *text);
    }
    if (puts.empty()) return;
    // Positions were chosen in proxy coordinates; put works on source rows.
    for (auto& put : puts) put.first = proxy->mapToSource(put.first);
    EditorDocument* document = page->document();
    // The puts share one "Paste" action, so undo takes them all back together. A value put turns
    // down leaves its cell unchanged and does not stop the rest.
    document->endMerge();
    document->action(QStringLiteral("Paste"), page->allRecords(), [&] {
        for (const auto& [cell, value] : puts) source->put(cell.row(), cell.column(), value);
    });
    source->showPage(puts.back().first.row());
}

// --- the page --------------------------------------------------------------------------------------

RecordTablePage::RecordTablePage(EditorDocument* document, std::function<int()> records,
                                 std::function<Watches()> allRecords, QWidget* parent)
    : QWidget(parent),
      document_(document),
      allRecords_(std::move(allRecords)),
      model_(new RecordTableModel(document, std::move(records), this)),
      proxy_(new RecordTableProxy(this)),
      view_(new RecordTableView(this)),
      body_(new QWidget(this)),
      editCells_(new QPushButton(QStringLiteral("Edit Cells…"), body_)),
      detach_(new QPushButton(QStringLiteral("Open in Window"), body_)),
      shownElsewhere_(new QLabel(QStringLiteral("Shown in its own window"), this)) {
    // body_ holds the buttons and the view and is the part that moves to a separate window;
    // shownElsewhere_ stays on the page and stands in for it meanwhile.
    setObjectName(QStringLiteral("TablePage"));
    view_->setObjectName(QStringLiteral("RecordTable"));
    view_->setAccessibleName(QStringLiteral("Table of records"));
    proxy_->setSourceModel(model_);
    view_->setModel(proxy_);
    // The view needs the page for paste, which reads the page's model, document and allRecords.
    view_->setPage(this);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(body_);
    shownElsewhere_->setObjectName(QStringLiteral("TableShownElsewhere"));
    shownElsewhere_->setAlignment(Qt::AlignCenter);
    shownElsewhere_->hide();
    pageLayout->addWidget(shownElsewhere_);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    editCells_->setObjectName(QStringLiteral("EditCellsButton"));
    editCells_->setToolTip(QStringLiteral("A formula over the selected cells (Ctrl+E)"));
    connect(editCells_, &QPushButton::clicked, this, &RecordTablePage::editCells);
    detach_->setObjectName(QStringLiteral("DetachTableButton"));
    detach_->setToolTip(QStringLiteral("The table in a window of its own, to enlarge"));
    connect(detach_, &QPushButton::clicked, this, &RecordTablePage::openInWindow);
    buttons->addWidget(editCells_);
    buttons->addStretch(1);
    buttons->addWidget(detach_);
    layout->addLayout(buttons);
    // The view is its own layout: the frozen names sit over it.
    view_->setParent(body_);
    layout->addWidget(view_);

    // The same in the cells' context menu and on Ctrl+E.
    auto* editAction = new QAction(QStringLiteral("Edit Cells…"), view_);
    editAction->setObjectName(QStringLiteral("EditCellsAction"));
    editAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // The action is owned by the view, so Ctrl+E works only while the focus is in the view or its
    // children.
    editAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(editAction, &QAction::triggered, this, &RecordTablePage::editCells);
    view_->addAction(editAction);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this, editAction](const QPoint& at) {
        QMenu menu(view_);
        menu.addAction(editAction);
        menu.exec(view_->viewport()->mapToGlobal(at));
    });

    // Widths: a heading's text or the digits its box takes, whichever is wider.
    const QFontMetrics fm = view_->horizontalHeader()->fontMetrics();
    // Each width is capped at 260 before the pad is added, so no column starts wider than 288. A
    // heading "Rate" over a rule with maxLength 2 is measured against "888", since at least three
    // digits are measured.
    const int pad = 28;  // room for the sort mark
    for (int column = 1; column < model_->columnCount(); ++column) {
        int width = fm.horizontalAdvance(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        if (const fields::NumericFieldRule* rule = model_->rule(column))
            width = std::max(width, view_->fontMetrics().horizontalAdvance(QString(std::max(rule->maxLength(), 3), QLatin1Char('8'))));
        for (const auto& entry : model_->entries(column))
            width = std::max(width, view_->fontMetrics().horizontalAdvance(entry.first));
        view_->setColumnWidth(column, std::min(width, 260) + pad);
    }
    // Lets the user narrow columns well below the computed widths.
    view_->horizontalHeader()->setMinimumSectionSize(24);
    view_->horizontalHeader()->setStretchLastSection(false);
}

std::vector<tavrel::Field> RecordTablePage::numbers(int record) const {
    // Without a numbers_ callback, every record gives an empty list.
    return numbers_ ? numbers_(record) : std::vector<tavrel::Field>{};
}

// The source indexes of the selected field cells in the selection model's order, with name cells
// left out.
std::vector<QModelIndex> RecordTablePage::selectedCells() const {
    std::vector<QModelIndex> cells;
    for (const QModelIndex& i : view_->selectionModel()->selectedIndexes())
        if (i.column() > 0) cells.push_back(proxy_->mapToSource(i));
    return cells;
}

void RecordTablePage::editCells() {
    std::vector<QModelIndex> cells = selectedCells();
    if (cells.empty()) {
        QMessageBox::information(window(), QStringLiteral("Edit Cells"),
                                 QStringLiteral("Select the cells to edit first (Ctrl+A selects every row shown)."));
        return;
    }
    // The dialog runs modally over the selected cells.
    EditCellsDialog dialog(this, std::move(cells), window());
    dialog.exec();
}

// The window is created once and reused. It is owned by the outermost EditorWindow among the
// ancestors, or by the top-level window when there is none, and it takes that owner's title at
// creation. Later calls only move the body over when needed and bring the window to the front.
void RecordTablePage::openInWindow() {
    if (!tableWindow_) {
        QWidget* owner = window();
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<EditorWindow*>(w)) owner = w;
        tableWindow_ = new TableWindow(owner);
        tableWindow_->setWindowTitle(QStringLiteral("Table: %1").arg(owner->windowTitle()));
        connect(tableWindow_, &TableWindow::closed, this, [this] {
            // Back on the page, as it was left in the window.
            body_->setParent(this);
            static_cast<QVBoxLayout*>(layout())->insertWidget(0, body_);
            detach_->show();
            shownElsewhere_->hide();
            body_->show();
        });
    }
    if (body_->parentWidget() != tableWindow_) {
        tableWindow_->layout()->addWidget(body_);
        detach_->hide();
        shownElsewhere_->show();
        body_->show();
        // The window opens at least 900×600, or larger when the page is larger.
        tableWindow_->resize(std::max(900, width()), std::max(600, height()));
    }
    tableWindow_->show();
    tableWindow_->raise();
    tableWindow_->activateWindow();
    view_->setFocus(Qt::OtherFocusReason);
}

// A separate top-level window that still has owner as parent, so it goes away with its owner.
TableWindow::TableWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("TableWindow"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
}

// The event is not ignored, so the window hides but stays alive for the next openInWindow, after
// which closed brings the body back.
void TableWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit closed();
}

// Refreshes first, so values changed on the pages since the table was last shown are read again.
void RecordTablePage::showEvent(QShowEvent* event) {
    // Values changed on the pages since the table was last shown.
    model_->refresh();
    // The names as wide as the longest, up to a limit.
    const QFontMetrics fm = view_->fontMetrics();
    // The name width starts at the heading plus 12 and grows to the widest name, up to the width
    // of 40 "n" characters; the loop stops once that cap is reached. Every source row is measured,
    // not only those the filter shows, and 16 is added at the end.
    int nameWidth = view_->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Name")) + 12;
    const int widest = fm.horizontalAdvance(QString(40, QLatin1Char('n')));
    for (int row = 0; row < model_->rowCount() && nameWidth < widest; ++row)
        nameWidth = std::max(nameWidth, fm.horizontalAdvance(model_->index(row, 0).data().toString()));
    view_->setColumnWidth(0, std::min(nameWidth, widest) + 16);
    QWidget::showEvent(event);
}

// The page is created without a parent, and addTab reparents it into the tabs.
RecordTablePage* addTablePage(EditorWindow* window, QTabWidget* tabs, std::function<int()> records,
                              std::function<Watches()> allRecords) {
    auto* page = new RecordTablePage(window->document(), std::move(records), std::move(allRecords));
    tabs->addTab(page, QStringLiteral("Table"));
    // The filter box over the window's record list filters the table too.
    if (auto* list = window->findChild<RecordListBox*>()) {
        QObject::connect(list, &RecordListBox::filterChanged, page, &RecordTablePage::setFilterText);
        // The page starts with the list's current filter, not only with later changes.
        page->setFilterText(list->filterText());
    }
    // A read replaces the table: Re-load (and a save that re-reads) shows the new records.
    for (QPushButton* button : {window->RevertButton, window->SaveButton})
        if (button) QObject::connect(button, &QPushButton::clicked, page, [page] { page->model()->refresh(); });
    return page;
}

}  // namespace tavrel::editors
