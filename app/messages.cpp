/*
 * Shows modal message boxes titled with the program's title.
 */
#include "app/messages.h"

#include "app/version.h"

namespace tavrel::app {

void showMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    // exec() blocks in a local event loop until OK closes the box.
    QMessageBox box(icon, QString::fromLatin1(kProgramTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace tavrel::app
