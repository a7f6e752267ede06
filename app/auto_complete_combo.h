// Type-ahead selection for editable combo boxes.
#pragma once

class QComboBox;
class QKeyEvent;

namespace tavrel::app {

// Called from an editable combo box's key press with the typed character code.
// A printable character (32 to 127) is added to the typed prefix (the text before
// the selection, or the whole text when nothing is selected); the first entry that
// starts with the prefix, whatever the letter case, is chosen, and the completed
// tail after the prefix is selected so the next key replaces it. With no match the
// entry and the text stay and only the selection moves. `keyAscii` is then set to 0
// so the box does not insert the character itself. Other codes pass untouched.
void AutoCompleteCombo(QComboBox* box, int& keyAscii);

// The character code of a key press: the typed character, 0 for none, 128 or
// more for a character outside the 7-bit range.
int keyAsciiOf(const QKeyEvent* event);

// Sends the key presses of `box` through AutoCompleteCombo, switches off the
// box's own completer and keeps Enter from adding the typed text to the list.
// For callers that need no handling of their own.
void installAutoCompleteCombo(QComboBox* box);

}  // namespace tavrel::app
