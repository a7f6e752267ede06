/*
 * Implements the choice-list helpers on QComboBox. Each entry's value sits in its Qt::UserRole
 * item data, and a marked entry for an unlisted value carries a true flag under a second role.
 * chooseValue is the only place that removes and appends the marked entry, always as the last
 * entry, which lets knownEntries and the removal check look at the last position alone.
 */
#include "editors/choice_list.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

namespace tavrel::editors {
namespace {
// The flag role for the marked entry, kept apart from Qt::UserRole, where the value itself lives.
constexpr int kUnknownEntryRole = Qt::UserRole + 1;
}

void addChoice(QComboBox* list, const QString& text, int value) { list->addItem(text, value); }

void addChoices(QComboBox* list, const QList<QPair<QString, int>>& entries) {
    // With a QStandardItemModel all items go in through one insertRows call; any other model falls
    // back to adding them one at a time.
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    if (!model) {
        for (const auto& [text, value] : entries) list->addItem(text, value);
        return;
    }
    QList<QStandardItem*> items;
    items.reserve(entries.size());
    for (const auto& [text, value] : entries) {
        auto* item = new QStandardItem(text);
        item->setData(value, Qt::UserRole);
        items.append(item);
    }
    model->invisibleRootItem()->insertRows(list->count(), items);
}

void chooseValue(QComboBox* list, int value, int entry, const QString& unknownText) {
    // Blocks the list's signals for the whole choice, so neither removing nor choosing an entry
    // runs its handlers.
    const QSignalBlocker block(list);
    // A marked entry for a value that no entry stands for is kept only while shown.
    const int last = list->count() - 1;
    // Only the last entry needs testing, because a marked entry is only ever appended at the end.
    if (last >= 0 && list->itemData(last, kUnknownEntryRole).toBool()) list->removeItem(last);
    if (unknownText.isEmpty()) {
        list->setCurrentIndex(entry);
        return;
    }
    list->addItem(unknownText, value);
    list->setItemData(list->count() - 1, true, kUnknownEntryRole);
    list->setCurrentIndex(list->count() - 1);
}

void chooseEntry(QComboBox* list, int entry, int value, const QString& unknownText) {
    chooseValue(list, value, entry, unknownText);
}

void showValue(QComboBox* list, int value, const QString& unknownText) {
    for (int entry = 0; entry < list->count(); ++entry) {
        if (isUnknownEntry(list, entry)) continue;
        if (entryValue(list, entry) == value) {
            chooseValue(list, value, entry, {});
            return;
        }
    }
    // With no matching entry, %1 is filled with the value, so value 7 with "<unknown %1>" shows
    // "<unknown 7>".
    chooseValue(list, value, -1, unknownText.arg(value));
}

int knownEntries(const QComboBox* list) {
    const int n = list->count();
    return n > 0 && isUnknownEntry(list, n - 1) ? n - 1 : n;
}

int entryValue(const QComboBox* list, int entry) {
    const QVariant data = list->itemData(entry);
    // An entry without item data stands for its own index, so entry 3 stands for 3.
    return data.isValid() ? data.toInt() : entry;
}

bool isUnknownEntry(const QComboBox* list, int entry) {
    return entry >= 0 && list->itemData(entry, kUnknownEntryRole).toBool();
}

}  // namespace tavrel::editors
