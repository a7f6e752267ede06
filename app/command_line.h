// The editor's command line, read before any window or display is opened: its
// own options (--help, --version) and Qt's, which QApplication takes itself.
#pragma once

#include <string>

namespace tavrel::app {

struct CommandLine {
    enum class Action { Run, Help, Version, Bad };
    Action action = Action::Run;
    std::string problem;  // for Bad: what was wrong, in one line
};

CommandLine readCommandLine(int argc, const char* const* argv);

// The text --help prints (and a bad command line prints to standard error).
std::string usageText();
// "tavrel-customiser 1.8.0".
std::string versionLine();

}  // namespace tavrel::app
