// Drop-down lists whose entries stand for values of a record (a spell's class,
// a race's alignments, a monster's item slot). Each entry carries its value as
// its item data. A record may hold a value that no entry stands for: the list
// then shows a marked entry for it, which is removed again when another value is
// shown, so the value survives until the user chooses a real entry.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QComboBox;

namespace tavrel::editors {

// Appends an entry standing for `value`.
void addChoice(QComboBox* list, const QString& text, int value);

// Appends entries standing for their values in one insertion: a list of a
// thousand names fills as fast as a list of one.
void addChoices(QComboBox* list, const QList<QPair<QString, int>>& entries);

// Chooses `entry` (-1: no entry) without running the list's handlers. With an
// `unknownText`, chooses instead a marked entry added for `value`.
void chooseValue(QComboBox* list, int value, int entry, const QString& unknownText);

// Chooses the entry standing for `value`, or a marked entry `unknownText` (with
// %1 for the value) when there is none.
void showValue(QComboBox* list, int value, const QString& unknownText);

// The same with the arguments in the order of the entry: chooses `entry`, or
// with an `unknownText` a marked entry carrying `value`.
void chooseEntry(QComboBox* list, int entry, int value = 0, const QString& unknownText = {});

// The value an entry stands for: its item data, or its index when it carries none.
int entryValue(const QComboBox* list, int entry);

// How many entries stand for values (a marked entry, when shown, is the last).
int knownEntries(const QComboBox* list);

// Whether an entry is the marked entry of a value no entry stands for.
bool isUnknownEntry(const QComboBox* list, int entry);

}  // namespace tavrel::editors
