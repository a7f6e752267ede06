// Not a test by itself: the program as a user runs it, for the recovery tests.
// Starts the main frame (settings and data folder from the environment, as
// the test set them), opens a window through its title-screen button, picks a
// record, types values into boxes and leaves each, prints "edited" and goes on
// running until it is killed.
//
//     recovery_child APPNAME BUTTON LIST RECORD BOX VALUE [BOX VALUE ...]
#include "app/main_form.h"
#include "app/title_screen.h"
#include "editors/record_list_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 7 || (argc - 5) % 2 != 0) {
        std::fprintf(stderr, "usage: recovery_child APPNAME BUTTON LIST RECORD BOX VALUE [BOX VALUE ...]\n");
        return 2;
    }
    QApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    tavrel::app::MainForm frame;
    frame.resize(1280, 900);
    frame.show();
    QApplication::processEvents();
    QPushButton* button = frame.titleScreen()->button(QString::fromLocal8Bit(argv[2]));
    if (!button) return 3;
    button->click();
    QApplication::processEvents();
    auto* list = frame.findChild<tavrel::editors::RecordListBox*>(QString::fromLocal8Bit(argv[3]));
    if (!list) return 4;
    const int row = list->rowOf(QString::fromLocal8Bit(argv[4]).toInt());
    if (row < 0) return 5;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    for (int i = 5; i + 1 < argc; i += 2) {
        auto* box = frame.findChild<QLineEdit*>(QString::fromLocal8Bit(argv[i]));
        if (!box) return 6;
        box->window()->activateWindow();
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, QString::fromLocal8Bit(argv[i + 1]));
        box->clearFocus();
        QApplication::processEvents();
    }
    std::printf("edited\n");
    std::fflush(stdout);
    return app.exec();
}
