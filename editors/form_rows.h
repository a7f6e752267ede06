// Small pieces the editor windows build their pages from.
#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace tavrel::editors {

// "Name(i)", the object name of member i of an indexed group of controls.
QString indexedName(const char* name, int i);

// A numeric box named `name`, just wide enough for `characters` digits.
QLineEdit* numberBox(const QString& name, int characters, QWidget* parent);

// A label for a control, in the control's parent, with the control as its buddy
// (so the label names it for assistive tools).
QLabel* boxLabel(const QString& text, QWidget* buddy);

// Right-aligns every numeric box of the window.
void alignNumbersRight(QWidget* window);

// Enables or disables every numeric box of the window.
void setNumbersEnabled(QWidget* window, bool on);

// The most characters a drop-down list's own width is made for; longer entries
// show whole in its popup, which widens for them.
inline constexpr int kWidestChoice = 32;

// Keeps every control of a window where the window put it, whatever a record
// holds. Run once the window's lists hold what its files give and before its
// size is fixed:
//  - a drop-down list keeps the width of its entries as they are then (at most
//    kWidestChoice characters, at least its own minimum) instead of growing with
//    a longer entry (a long name, a marked entry for a value no entry stands
//    for);
//  - a label that shows a record's text (one with a frame, or without text
//    until a record is shown; not a caption naming a control, a picture or a
//    wrapped text) keeps one line and the width the window gives it: a longer
//    text shows elided, control characters as blanks;
//  - each of those, and every line edit, shows its whole text in its tool tip
//    when it does not fit.
void keepInReach(QWidget* window);

// Paints `label`'s text on one line, elided at the right, whenever the width
// the layout gives it is less than the text needs.
void elideWhenCut(QLabel* label);

}  // namespace tavrel::editors
