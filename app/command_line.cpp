/*
 * Scans the arguments before Qt starts. The first --help/-h or --version ends the scan with that
 * action. Any other argument is checked against the option names Qt takes, so only unknown
 * options, Qt options missing their value, and stray words are reported. The first problem found
 * is kept as Bad, but the scan goes on so that a later help or version request still wins.
 */
#include "app/command_line.h"

#include <array>
#include <string_view>

namespace tavrel::app {

namespace {

// The options every Qt program takes (QGuiApplication's and QApplication's):
// those followed by a value, and those without one. Qt also takes each with
// two dashes, and -style and -stylesheet as -style=NAME.
constexpr std::array<std::string_view, 13> kQtOptionsWithValue{
    "platform",        "platformpluginpath", "platformtheme", "plugin",  "qmljsdebugger", "qwindowgeometry",
    "qwindowicon",     "qwindowtitle",       "session",       "style",   "stylesheet",    "display",
    "geometry"};
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};

// A linear search; each list is short.
template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

// argv[0], the program's own name, is skipped.
CommandLine readCommandLine(int argc, const char* const* argv) {
    CommandLine out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return {CommandLine::Action::Help, {}};
        if (arg == "--version") return {CommandLine::Action::Version, {}};
        // A lone "-" or a word without a leading dash is an argument the editor does not take:
        // "file.tvl" gives "unexpected argument 'file.tvl'".
        if (arg.size() < 2 || arg[0] != '-') {
            if (out.action == CommandLine::Action::Run)
                out = {CommandLine::Action::Bad, "unexpected argument '" + std::string(arg) + "'"};
            continue;
        }
        // One or two leading dashes are stripped, then anything from "=" on: "--style=Fusion" and
        // "-style=Fusion" both give "style".
        std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        const bool withValue = name.find('=') != std::string_view::npos;
        if (withValue) name = name.substr(0, name.find('='));
        if (among(kQtOptionsWithValue, name)) {
            // Without "=", the next argument is the value and is skipped: "-platform offscreen"
            // uses two entries. When nothing follows, the option is reported as missing its value.
            if (!withValue) {
                if (i + 1 >= argc && out.action == CommandLine::Action::Run)
                    out = {CommandLine::Action::Bad, "option '" + std::string(arg) + "' needs a value"};
                ++i;
            }
            continue;
        }
        // A flag written with "=", such as "-sync=1", is not skipped and falls through to the
        // unknown-option case.
        if (among(kQtFlags, name) && !withValue) continue;
        // --help or --version later on the line still answers.
        if (out.action == CommandLine::Action::Run)
            out = {CommandLine::Action::Bad, "unknown option '" + std::string(arg) + "'"};
    }
    // Still Run when every argument was accepted.
    return out;
}

std::string usageText() {
    return "Usage: tavrel-customiser [OPTION]...\n"
           "Edit the data files of Tavrel I and Tavrel II.\n"
           "\n"
           "  -h, --help       print this help and exit\n"
           "      --version    print the program's version and exit\n"
           "\n"
           "The options of every Qt program work too, for example:\n"
           "  -platform NAME   the window system plug-in (xcb, wayland, offscreen)\n"
           "  -style NAME      the look of the controls (Fusion, Windows)\n"
           "\n"
           "The directory the editor is started in is its install directory, where it\n"
           "keeps the backups. See tavrel-customiser(1) and the manual, which F1 or\n"
           "Help > Tavrel Customiser Handbook opens.\n";
}

// The version comes from the TAVREL_PROJECT_VERSION macro, after the program name and one space.
std::string versionLine() { return std::string("tavrel-customiser ") + TAVREL_PROJECT_VERSION; }

}  // namespace tavrel::app
