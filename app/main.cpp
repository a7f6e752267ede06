#include "app/main_form.h"
#include "app/pictures.h"
#include "app/version.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(tavrel::kProgramTitle));
    QApplication::setWindowIcon(QIcon(tavrel::app::programIcon(64)));
    tavrel::app::MainForm frame;
    frame.showMaximized();
    return app.exec();
}
