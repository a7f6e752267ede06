/*
 * Runs a program through the shell with quoted arguments, sends its stdout and stderr to files in
 * the scratch folder and reads them back, and reports its exit status.
 */
#include "run_program.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace tavrel::test {

// Wraps the text in single quotes and turns each quote into '\'', so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ProgramRun runProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::filesystem::path& scratch, const std::filesystem::path& input) {
    std::string cmd = shellQuote(exe);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    const auto out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    cmd += " >" + shellQuote(out.string()) + " 2>" + shellQuote(err.string());
    if (!input.empty()) cmd += " <" + shellQuote(input.string());
    const int raw = std::system(cmd.c_str());
    ProgramRun r;
    // The status is -1 when the shell could not be started or the program did not exit normally,
    // such as when a signal killed it.
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = fileText(out);
    r.err = fileText(err);
    return r;
}

}  // namespace tavrel::test
