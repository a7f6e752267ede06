#include "editors/choice_list.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace tavrel::editors {
namespace {
constexpr int kUnknownEntryRole = Qt::UserRole + 1;
}

bool isUnknownEntry(const QComboBox* list, int entry) {
    return entry >= 0 && list->itemData(entry, kUnknownEntryRole).toBool();
}

void chooseEntry(QComboBox* list, int entry, int value, const QString& unknownText) {
    const QSignalBlocker block(list);
    const int last = list->count() - 1;
    if (isUnknownEntry(list, last)) list->removeItem(last);
    if (unknownText.isEmpty()) {
        list->setCurrentIndex(entry);
        return;
    }
    list->addItem(unknownText, value);
    list->setItemData(list->count() - 1, true, kUnknownEntryRole);
    list->setCurrentIndex(list->count() - 1);
}

}  // namespace tavrel::editors
