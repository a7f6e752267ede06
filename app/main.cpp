#include "app/main_form.h"
#include "app/pictures.h"
#include "app/recovery_run.h"
#include "app/version.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tavrel::kProgramTitle));
    QApplication::setWindowIcon(QIcon(tavrel::app::programIcon(64)));
    tavrel::app::MainForm frame;
    frame.showMaximized();
    const int status = app.exec();
    // The last recovery copies are on disk before the program ends.
    tavrel::app::RecoveryRun::instance().waitForWrites();
    return status;
}
