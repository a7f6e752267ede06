#include "app/version.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QString::fromStdString(tavrel::versionText()));
    w.showMaximized();
    return app.exec();
}
