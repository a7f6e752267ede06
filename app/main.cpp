#include "app/command_line.h"
#include "app/main_form.h"
#include "app/pictures.h"
#include "app/recovery_run.h"
#include "app/version.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
    // The program's own options are answered before Qt opens a display, so
    // --help and --version work without one.
    using tavrel::app::CommandLine;
    const CommandLine line = tavrel::app::readCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::cout << tavrel::app::usageText();
        return std::cout.flush() ? 0 : 1;
    case CommandLine::Action::Version:
        std::cout << tavrel::app::versionLine() << '\n';
        return std::cout.flush() ? 0 : 1;
    case CommandLine::Action::Bad:
        std::cerr << "tavrel-customiser: " << line.problem << "\n" << tavrel::app::usageText();
        return 2;
    case CommandLine::Action::Run:
        break;
    }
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
