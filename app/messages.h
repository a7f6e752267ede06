// Modal message boxes with the program's title.
#pragma once

#include <QMessageBox>
#include <QString>

namespace tavrel::app {

// Shows `text` in a modal message box with an OK button.
void showMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Information);

}  // namespace tavrel::app
