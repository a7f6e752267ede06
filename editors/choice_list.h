// Choosing the entry of a drop-down list that shows a record's value.
//
// A record may hold a value that no entry of the list stands for (an item number
// that is not in the item file, a spell beyond the end of the spell file). The
// list then shows a clearly marked entry for that value, added at the end and
// kept only while it is shown, so the value can be seen and stays in the record
// unless the user chooses another entry.
#pragma once

#include <QString>

class QComboBox;

namespace tavrel::editors {

// Chooses `entry` without running the list's handlers. With an `unknownText`,
// chooses instead a marked entry carrying `value` as its data. A marked entry
// left by an earlier call is removed first.
void chooseEntry(QComboBox* list, int entry, int value = 0, const QString& unknownText = {});
// Whether `entry` is such a marked entry.
bool isUnknownEntry(const QComboBox* list, int entry);

}  // namespace tavrel::editors
