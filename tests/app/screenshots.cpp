// Grabs the shell's windows into PNG files, for a look by eye:
//   app_screenshots DIR
// Run it on a real display (or under xvfb-run); it uses the user's settings store.
#include "app/about_box.h"
#include "app/credits_form.h"
#include "app/main_form.h"
#include "app/options_form.h"
#include "app/progress_form.h"
#include "app/title_screen.h"
#include "app/variables.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

using namespace tavrel::app;

// Each step runs on its own tick of a 700 ms timer, so the event loop gets time to show and paint
// each window before the next step, and every shot is taken one tick after the action it records.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_screenshots DIR\n");
        return 2;
    }
    // The directory comes from the command line, so it is converted with the local 8-bit encoding.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    MainForm frame;
    // The frame's end action is a no-op here, so only the last step's QApplication::quit ends the
    // run.
    frame.setEndProgram([] {});
    frame.showMaximized();

    auto shoot = [&](const char* name) {
        // QScreen::grabWindow(0) takes the whole screen the frame is on. That also captures open
        // menus and separate top-level windows such as the credits form.
        const QPixmap shot = frame.screen()->grabWindow(0);
        const QString file = out.filePath(QString::fromLatin1(name) + ".png");
        // A failed save is only reported on stdout; the remaining steps still run.
        std::printf("%s %s\n", qPrintable(file), shot.save(file) ? "written" : "NOT written");
    };
    auto click = [&](const char* button) { frame.titleScreen()->button(QString::fromLatin1(button))->click(); };

    std::vector<std::function<void()>> steps = {
        [&] { shoot("main"); },
        [&] { click("OptionsButton"); },
        [&] { shoot("options"); },
        [&] { frame.findChild<OptionsForm*>()->CancelButton->click(); click("AboutButton"); },
        [&] { shoot("about"); },
        [&] { frame.findChild<AboutBox*>()->Back->click(); click("CreditsButton"); },
        [&] { shoot("credits"); },
        [&] {
            // The credits form is its own top-level window rather than a child of the frame, so it
            // is searched for among the top-level widgets.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* c = qobject_cast<CreditsForm*>(w); c && c->isVisible()) c->BackButton->click();
            // The total is set before the form is shown, so the bar shows 1000 of 3000.
            variables().ProgressTotal = 3000;
            ProgressForm::showIn(frame.mdiArea())->showProgress(1000);
        },
        [&] { shoot("progress"); },
    };
    // The menu bar with each menu open, in the bar's order.
    for (QAction* title : frame.menuBar()->actions()) {
        QMenu* menu = title->menu();
        // Bar actions that have no menu, such as plain commands or separators, get no steps.
        if (!menu) continue;
        // The menu pointer is captured by value because the loop variable goes away. The frame and
        // shoot are captured by reference because they live in main until exec returns.
        steps.push_back([&frame, menu] {
            frame.menuBar()->setActiveAction(menu->menuAction());
        });
        steps.push_back([&shoot, menu] {
            // The name is kept in a QByteArray so that the pointer from constData stays valid for
            // the whole shoot call.
            const QByteArray name = ("menu_" + menu->objectName()).toLatin1();
            shoot(name.constData());
            // The menu is closed in the same step, so the next menu opens from a bar with nothing
            // open.
            menu->close();
        });
    }
    steps.push_back([&] { QApplication::quit(); });
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The timer keeps firing after quit is queued. The bound on next makes those extra ticks
        // do nothing.
        if (next < steps.size()) steps[next++]();
    });
    timer.start(700);
    return app.exec();
}
