// What every fuzz target shares: the game versions a file is read as, and the
// check that stops the run (libFuzzer then keeps the input that caused it).
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/read_warning.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavrel::fuzz {

// Tavrel I, and Tavrel II before and from 1.85 (one header byte more in the
// monster and item files).
inline constexpr std::array<GameVersion, 3> kVersions{GameVersion{1, 1}, GameVersion{2, 0}, GameVersion{2, 1}};

[[noreturn]] inline void fail(const char* what, const std::string& detail, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s %s\n", file, line, what, detail.c_str());
    std::abort();
}

// An unedited save of what was read gives back the input's bytes. It may be
// refused (with a message, leaving the bytes as they were) only for a file the
// reader warned about.
inline void expectSameBytes(const Status& saved, bool readWithWarnings, const Bytes& input, const Bytes& output,
                            const char* what, const char* file, int line) {
    if (!saved.ok && (!readWithWarnings || saved.message.empty()))
        fail(what, "the unedited save of a file read without warnings was refused: " + saved.message, file, line);
    if (output.size() != input.size())
        fail(what, "the save changed the length from " + std::to_string(input.size()) + " to " +
                       std::to_string(output.size()), file, line);
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input[i] != output[i]) fail(what, "the save changed position " + std::to_string(i + 1), file, line);
}

}  // namespace tavrel::fuzz

#define FUZZ_CHECK(cond, detail) \
    do { if (!(cond)) ::tavrel::fuzz::fail(#cond, (detail), __FILE__, __LINE__); } while (0)
#define FUZZ_SAME_BYTES(status, warned, input, output, what) \
    ::tavrel::fuzz::expectSameBytes((status), (warned), (input), (output), (what), __FILE__, __LINE__)
