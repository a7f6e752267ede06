// The three programs' own options and exit statuses, run as a user runs them,
// and their manual pages: every subcommand has its section, and groff and man
// find nothing to warn about.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <vector>

namespace tavrel {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `program` with `args` in a scratch directory, without a display, and
// with a settings and data home of its own; `prefix` goes before it (timeout).
Outcome run(const std::string& program, const std::vector<std::string>& args, const std::string& prefix = {}) {
    test::TempDir scratch;
    std::string cmd = "cd " + quoted(scratch.path().string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM" +
                      " XDG_CONFIG_HOME=" + quoted(scratch.path().string()) +
                      " XDG_DATA_HOME=" + quoted(scratch.path().string()) + " " + prefix + " " + quoted(program);
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " >" + quoted((scratch.path() / "out").string()) + " 2>" + quoted((scratch.path() / "err").string());
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(scratch.path() / "out"), slurp(scratch.path() / "err")};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string describe(const std::string& program, const std::vector<std::string>& args) {
    std::string out = fs::path(program).filename().string();
    for (const std::string& a : args) out += " " + a;
    return out;
}

const std::string kVersion = TAVREL_PROJECT_VERSION;

struct Case {
    Case(std::string program, std::vector<std::string> args, int status, std::string out, bool outHas = false,
         std::string errHas = {})
        : program(std::move(program)), args(std::move(args)), status(status), out(std::move(out)), outHas(outHas),
          errHas(std::move(errHas)) {}
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string out;  // the whole of standard output, or a part of it with `outHas`
    bool outHas;
    std::string errHas;  // a part of standard error; empty: standard error stays empty
};

void check(const Case& c) {
    SCOPED_TRACE(describe(c.program, c.args));
    const Outcome r = run(c.program, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.outHas) EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    else EXPECT_EQ(r.out, c.out);
    if (c.errHas.empty()) EXPECT_EQ(r.err, "");
    else EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
}

TEST(ProgramOptions, TheCommandLineProgramsAnswerAndExitAsDocumented) {
    const std::string data = TAVREL_DATA_EXE, sample = TAVREL_SAMPLE_EXE;
    test::TempDir target;
    const std::string dir = (target.path() / "set").string();
    const std::vector<Case> cases = {
        {data, {"--version"}, 0, "tavrel-data " + kVersion + "\n"},
        {data, {"--help"}, 0, "Usage: tavrel-data", true},
        {data, {}, 2, "", false, "tavrel-data: "},
        {data, {"--bogus"}, 2, "", false, "tavrel-data: "},  // CLI11 names the missing subcommand, not the option
        {data, {"dump", "--game", "3", dir, "monsters"}, 2, "", false, "--game"},
        {data, {"dump", "--game", "2", dir, "monsters", "--frobnicate"}, 2, "", false, "--frobnicate"},
        {data, {"dump", "--game", "2", dir, "dragons"}, 2, "", false, "unknown kind \"dragons\""},
        {sample, {"--version"}, 0, "tavrel-sample-data " + kVersion + "\n"},
        {sample, {"--help"}, 0, "--worst", true},
        {sample, {}, 2, "", false, "DIR"},
        {sample, {dir, "--game", "3"}, 2, "", false, "--game"},
        {sample, {dir, "--game", "2", "--full", "--worst"}, 2, "", false, "--worst"},
        {sample, {dir, "--game", "1", "--bogus"}, 2, "", false, "--bogus"},
    };
    for (const Case& c : cases) check(c);
    EXPECT_FALSE(fs::exists(dir)) << "bad usage writes nothing";
    check({sample, {dir, "--game", "1"}, 0, "Wrote a Tavrel I sample set", true});
    EXPECT_TRUE(fs::exists(fs::path(dir) / "tdata5.tvl"));
}

// The subcommands as tavrel-data --help lists them.
std::vector<std::string> subcommands(const std::string& help) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : lines(help)) {
        if (line.rfind("SUBCOMMANDS:", 0) == 0 || line.rfind("Subcommands:", 0) == 0) {
            in = true;
            continue;
        }
        if (!in) continue;
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("^  ([a-z-]+)( |$)"))) break;
        out.push_back(m[1]);
    }
    return out;
}

// The kinds and formats are told once, by tavrel-data --help, with the kinds'
// descriptions in one column whatever the length of their names; each
// subcommand's --help holds its own options and at most one line about them.
TEST(ProgramOptions, DataHelpTellsTheKindsOnceAndAligned) {
    const Outcome help = run(TAVREL_DATA_EXE, {"--help"});
    ASSERT_EQ(help.status, 0);
    std::vector<std::string> kinds;
    bool in = false;
    for (const std::string& line : lines(help.out)) {
        if (line == "KINDS:") {
            in = true;
            continue;
        }
        if (in && line.empty()) break;
        if (in) kinds.push_back(line);
    }
    ASSERT_GE(kinds.size(), 8u) << help.out;
    std::size_t column = std::string::npos;
    for (const std::string& line : kinds) {
        SCOPED_TRACE(line);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, std::regex("^  [a-z-]+ {2,}[^ ]")));
        const std::size_t at = std::size_t(m.length(0)) - 1;
        if (column == std::string::npos) column = at;
        EXPECT_EQ(at, column);
    }
    EXPECT_NE(help.out.find("monster-descriptions"), std::string::npos);

    const std::vector<std::string> subs = subcommands(help.out);
    for (const char* expected : {"dump", "apply", "rename", "check", "diff", "refs", "layout"})
        EXPECT_NE(std::find(subs.begin(), subs.end(), expected), subs.end()) << expected << "\n" << help.out;
    for (const std::string& sub : subs) {
        SCOPED_TRACE(sub);
        const Outcome r = run(TAVREL_DATA_EXE, {sub, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("Usage: "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("KINDS:"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("DUMP prints"), std::string::npos) << r.out;
        int pointing = 0;
        for (const std::string& line : lines(r.out)) pointing += line.find("tavrel-data --help") != std::string::npos;
        EXPECT_LE(pointing, 1) << r.out;
    }
    const Outcome dump = run(TAVREL_DATA_EXE, {"dump", "--help"});
    EXPECT_NE(dump.out.find("--csv"), std::string::npos);
    EXPECT_NE(dump.out.find("KIND: one of the kinds that tavrel-data --help lists."), std::string::npos) << dump.out;
}

#ifdef TAVREL_CUSTOMISER_EXE
// --help and --version answer without a display; anything else unknown is an
// error with the usage; Qt's own options start the editor.
TEST(ProgramOptions, TheEditorAnswersWithoutADisplayAndTakesQtsOptions) {
    const std::string editor = TAVREL_CUSTOMISER_EXE;
    const std::vector<Case> cases = {
        {editor, {"--help"}, 0, "Usage: tavrel-customiser [OPTION]...", true},
        {editor, {"-h"}, 0, "Usage: tavrel-customiser [OPTION]...", true},
        {editor, {"--version"}, 0, "tavrel-customiser " + kVersion + "\n"},
        {editor, {"-style=Fusion", "--version"}, 0, "tavrel-customiser " + kVersion + "\n"},
        {editor, {"--bogus"}, 2, "", false, "tavrel-customiser: unknown option '--bogus'\nUsage: tavrel-customiser"},
        {editor, {"-platform", "offscreen", "-x"}, 2, "", false, "unknown option '-x'"},
        {editor, {"stray"}, 2, "", false, "unexpected argument 'stray'"},
        {editor, {"-platform"}, 2, "", false, "option '-platform' needs a value"},
    };
    for (const Case& c : cases) check(c);

    // With Qt's options the editor starts and runs until it is stopped.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-platform", "offscreen", "-style", "Fusion"},
          std::vector<std::string>{"--platform", "offscreen", "-style=Fusion", "-reverse"}}) {
        SCOPED_TRACE(describe(editor, args));
        const Outcome r = run(editor, args, "timeout 3");
        EXPECT_EQ(r.status, 124) << "stopped by the timeout, not ended by itself\n" << r.err;
        EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << r.err;
    }
}
#endif

// The manual pages: every subcommand tavrel-data lists has its section in
// tavrel-data(1), and neither groff nor man warns about any page.
TEST(ManualPages, EverySubcommandHasItsSectionAndNothingIsWarnedAbout) {
    const fs::path man = fs::path(TAVREL_SOURCE_DIR) / "docs" / "man";
    const std::string dataPage = slurp(man / "tavrel-data.1");
    const Outcome help = run(TAVREL_DATA_EXE, {"--help"});
    for (const std::string& sub : subcommands(help.out)) {
        EXPECT_NE(dataPage.find("\n.SS " + sub + " "), std::string::npos) << "tavrel-data(1) has no section " << sub;
        EXPECT_NE(dataPage.find("\n.B tavrel-data " + sub + "\n"), std::string::npos)
            << "tavrel-data(1) has no synopsis line for " << sub;
    }
    for (const char* page : {"tavrel-customiser.1", "tavrel-data.1", "tavrel-sample-data.1"}) {
        SCOPED_TRACE(page);
        const std::string path = (man / page).string();
        const Outcome groff = run("groff", {"-ww", "-man", "-Tutf8", "-z", path});
        EXPECT_EQ(groff.status, 0);
        EXPECT_EQ(groff.err, "");
        const Outcome manl = run("man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path});
        EXPECT_EQ(manl.status, 0);
        EXPECT_EQ(manl.err, "");
        // A page names its program and its version.
        const std::string text = slurp(man / page);
        EXPECT_NE(text.find(" " + kVersion + "\""), std::string::npos);
    }
}

}  // namespace
}  // namespace tavrel
