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

}  // namespace tavrel::editors
