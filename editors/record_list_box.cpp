#include "editors/record_list_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace tavrel::editors {

RecordListBox::RecordListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void RecordListBox::addRecord(const QString& text, int index) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, index);
    addItem(item);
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

}  // namespace tavrel::editors
