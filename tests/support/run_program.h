// Running a built program the way a user runs it, through the shell, for the
// end-to-end tests of the command-line programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::test {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out, err;
};

// `s` as one word of a POSIX shell command.
std::string shellQuote(const std::string& s);

// A whole file's bytes as text (empty when it cannot be read).
std::string fileText(const std::filesystem::path& p);

// Runs `exe` with `args`; its standard output and error are kept in files in
// `scratch` and returned. With `input`, the program reads that file as its
// standard input.
ProgramRun runProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::filesystem::path& scratch, const std::filesystem::path& input = {});

}  // namespace tavrel::test
