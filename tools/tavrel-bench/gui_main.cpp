// tavrel-bench-gui: the program's start to the title screen shown, and every
// built editor's opening on the largest files, from its title-screen button to
// its filled list, against a bare QWidget window's start to shown; and the peak
// memory of the program with each editor open. On Qt's offscreen platform.
//
//   tavrel-bench-gui [--fixtures DIR] [--repetitions N] [Google Benchmark options]
//
// Each figure is one fresh process per repetition (a child of this program that
// reports its own time), so every start is a real start; the table at the end
// gives the medians (default 9 repetitions) and the ratios to the bare window.
// The editors are the title screen's entries that have a window (`open` set),
// so every window added later is measured without a change here. Figures only:
// the program never fails on a figure.
#include "bench_support.h"

#include "app/app_settings.h"
#include "app/launcher.h"
#include "app/main_form.h"
#include "app/pictures.h"
#include "app/version.h"
#include "app/title_screen.h"
#include "editors/record_list_box.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrel;
using namespace tavrel::bench;

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kProcessStart = Clock::now();  // as early as this program's statics

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Waits, handling events, until ready() or 60 s; false on the time-out.
template <class F>
bool waitFor(F ready) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The editor window that opened over the title screen, once shown with its
// list filled (a window without a record list: once shown).
QWidget* openedEditor(app::MainForm& frame) {
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList()) {
        QWidget* w = sub->widget();
        if (!w || w == frame.titleScreen() || !w->isVisible()) continue;
        auto* list = w->findChild<editors::RecordListBox*>();
        if (!list || list->count() > 0) return w;
    }
    return nullptr;
}

// The probes: one child process each. They print the milliseconds measured and
// exit 0, or exit 1 when the window did not show.
int probe(int argc, char** argv) {
    const std::string what = argv[2];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (what == "bare") {
        QWidget w;
        w.resize(640, 480);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) return 1;
        std::printf("%.3f %ld\n", msSince(kProcessStart), selfPeakKiB());
        return 0;
    }
    // What the program's main() does before its event loop.
    QApplication::setApplicationName(QString::fromLatin1(tavrel::kProgramTitle));
    QApplication::setWindowIcon(QIcon(app::programIcon(64)));
    app::MainForm frame;
    frame.setEndProgram([] {});
    frame.showMaximized();
    if (!QTest::qWaitForWindowExposed(&frame) || !waitFor([&] { return frame.titleScreen()->isVisible(); })) return 1;
    QApplication::processEvents();
    const double started = msSince(kProcessStart);
    if (what == "start") {
        std::printf("%.3f %ld\n", started, selfPeakKiB());
        return 0;
    }
    // what == "editor": argv[3] is the button.
    QPushButton* button = frame.titleScreen()->button(QString::fromLocal8Bit(argv[3]));
    if (!button || !button->isEnabled()) return 1;
    const Clock::time_point t0 = Clock::now();
    button->click();
    if (!waitFor([&] { return openedEditor(frame) != nullptr; })) return 1;
    QApplication::processEvents();  // painted
    std::printf("%.3f %ld\n", msSince(t0), selfPeakKiB());
    return 0;
}

// The settings of a user who chose `set`'s version and directory; the current
// directory (the install directory, where the backups go) is `install`.
void chooseSet(const FixtureSet& set, const fs::path& install) {
    QSettings store(app::AppSettings::storeFileName(), QSettings::IniFormat);
    const QString dir = QString::fromStdString(set.dir.string());
    store.setValue(QStringLiteral("Settings/Tavrel Version"), QString::number(set.version.game));
    store.setValue(set.version.isGameI() ? QStringLiteral("Settings/Tavrel Directory")
                                         : QStringLiteral("Settings/Tavrel 2 Directory"),
                   dir);
    store.setValue(QStringLiteral("Settings/Tavrel 2 Version"), QString::number(set.version.gameIIVersion));
    store.sync();
    QDir::setCurrent(QString::fromStdString(install.string()));
}

struct Figure {
    std::string name;
    std::vector<std::string> args;  // the probe's arguments
    const FixtureSet* set = nullptr;
    long peakKiB = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--probe") return probe(argc, argv);

    const Options opt = takeOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        TempDir tmp;
        // A settings store of this run's own, for the children too.
        setenv("XDG_CONFIG_HOME", (tmp.path / "config").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const fs::path install = tmp.path / "install";
        fs::create_directories(install);
        const fs::path fixtureRoot = opt.fixtures.empty() ? tmp.path / "fixtures" : opt.fixtures;
        const std::vector<FixtureSet> sets = makeFixtures(fixtureRoot);
        const std::string self = "/proc/self/exe";  // this program, even when rebuilt meanwhile

        // The buttons of the windows built in this program.
        std::vector<app::EditorLaunch> launches = app::editorLaunches();
        std::vector<Figure> figures{{"bare QWidget start to shown", {"bare"}, &sets.front()},
                                    {"program start to title screen", {"start"}, &sets.front()}};
        for (const FixtureSet& set : sets)
            for (const app::EditorLaunch& l : launches)
                if (l.open)
                    figures.push_back({"Tavrel " + set.label + " " + l.button.toStdString() + " opening",
                                       {"editor", l.button.toStdString()}, &set});

        for (Figure& f : figures) {
            std::vector<std::string> argv{self, "--probe"};
            argv.insert(argv.end(), f.args.begin(), f.args.end());
            const FixtureSet* set = f.set;
            Figure* figure = &f;
            benchmark::RegisterBenchmark(f.name.c_str(), [argv, set, install, figure](benchmark::State& st) {
                for (auto _ : st) {
                    chooseSet(*set, install);
                    const ChildRun run = runChild(argv);
                    double ms = -1;
                    long peak = -1;
                    if (!run.ok || std::sscanf(run.out.c_str(), "%lf %ld", &ms, &peak) != 2) {
                        st.SkipWithError("the window did not show");
                        break;
                    }
                    figure->peakKiB = std::max(figure->peakKiB, peak);
                    st.SetIterationTime(ms / 1000.0);
                }
            })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(opt.repetitions)
                ->ReportAggregatesOnly(true);
        }

        MedianCollector reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        const double bare = reporter.ms(figures[0].name);
        std::printf("\nMedians of %d repetitions (one process each), in ms, and the ratio to the bare window's "
                    "start to shown.\n(The machine's cores are shared: single figures are noisy, the medians less "
                    "so.)\n\n",
                    opt.repetitions);
        std::printf("%-52s %10s %8s %14s\n", "figure", "median ms", "x bare", "peak memory");
        for (const Figure& f : figures) {
            const double ms = reporter.ms(f.name);
            std::printf("%-52s %10.2f %8.2f %10.1f MiB\n", f.name.c_str(), ms, bare > 0 && ms >= 0 ? ms / bare : -1.0,
                        f.peakKiB / 1024.0);
        }
        std::printf("(an opening is timed from its button's click to its list filled and painted; the peak memory is "
                    "the process's, with that window open)\n");
    } catch (const std::exception& e) {
        std::cerr << "tavrel-bench-gui: " << e.what() << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
