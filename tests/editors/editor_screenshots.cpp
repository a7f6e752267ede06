// Grabs an editor window into PNG files, one per page, for a look by eye:
//   editor_screenshots OUTDIR GAME(1|2) DATADIR BUTTON [RECORD_ROW]
// It opens the editor through the title screen's BUTTON on the data set in
// DATADIR (made by tavrel-sample-data), picks the entry RECORD_ROW (default 0)
// of each of the window's record lists, and shoots every page of its tab control. Run it
// on a real display or under xvfb-run. The settings are kept in a temporary
// folder, so the user's own are not touched.
#include "app/main_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/record_list_box.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace tavrel::app;

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: editor_screenshots OUTDIR GAME DATADIR BUTTON [RECORD_ROW]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int game = std::atoi(argv[2]);
    const QString data = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    const QString button = QString::fromLocal8Bit(argv[4]);
    const int row = argc > 5 ? std::atoi(argv[5]) : 0;

    MainForm frame;
    frame.setEndProgram([] {});
    frame.showMaximized();
    Variables& v = variables();
    v.GameVersion = static_cast<qint16>(game);
    (game == 1 ? v.GameIDirectory : v.GameIIDirectory) = data;

    QWidget* editor = nullptr;
    QTabWidget* tabs = nullptr;
    int page = 0;
    const QString prefix = button + QStringLiteral("-game") + QString::number(game);
    auto shoot = [&](const QString& name) {
        const QPixmap shot = frame.screen()->grabWindow(0);
        const QString file = out.filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png"));
        std::printf("%s %s\n", qPrintable(file), shot.save(file) ? "written" : "NOT written");
    };

    std::vector<std::function<void()>> steps = {
        [&] {
            frame.titleScreen()->Form_Activate();
            frame.titleScreen()->button(button)->click();
        },
        [&] {
            QMdiSubWindow* active = frame.mdiArea()->activeSubWindow();
            editor = active && active != frame.titleScreen() ? active : nullptr;
            if (!editor) {
                std::fprintf(stderr, "the editor did not open\n");
                QApplication::exit(1);
                return;
            }
            shoot(QStringLiteral("opened"));
            // A window with a list on each of its pages has the entry picked in each.
            for (auto* list : editor->findChildren<tavrel::editors::RecordListBox*>()) {
                if (list->count() <= row) continue;
                list->setCurrentRow(row);
                emit list->picked(list->recordAt(row));
            }
            tabs = editor->findChild<QTabWidget*>();
        },
    };
    for (int i = 0; i < 12; ++i) {
        steps.push_back([&] {
            if (!tabs) {
                if (page++ == 0) shoot(QStringLiteral("picked"));
                return;
            }
            while (page < tabs->count() && !tabs->isTabVisible(page)) ++page;
            if (page >= tabs->count()) return;
            tabs->setCurrentIndex(page);
        });
        steps.push_back([&] {
            if (tabs && page < tabs->count()) shoot(QStringLiteral("page%1-%2").arg(page).arg(tabs->tabText(page)));
            ++page;
        });
    }
    steps.push_back([&] { QApplication::quit(); });
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size()) steps[next++]();
    });
    timer.start(400);
    return app.exec();
}
