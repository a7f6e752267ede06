// Reads and saves that stay in memory.
//
// While a SubstituteFiles lives, a whole-file read (readWholeFile) of a file it
// holds gives its bytes without touching the disk, and, when it captures,
// every save (writeWholeFile, patchFile, writeFilesTogether) writes nothing:
// the bytes it would write are kept in written(), and the save succeeds. So a
// window's own writer, run inside one over the bytes it read, gives exactly
// what a save would write (the recovery copy), and a window's own reader, run
// inside one over other bytes, shows those bytes as its table.
//
// The scopes are for one thread (the program's own); they nest as stacks.
#pragma once

#include "formats/bytes.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tavrel {

struct SubstitutedFile {
    std::filesystem::path path;
    Bytes data;
};

class SubstituteFiles {
public:
    // `reads`: the bytes a read of each file gives, by FilesAsRead::key().
    SubstituteFiles(std::map<std::string, Bytes> reads, bool captureSaves);
    ~SubstituteFiles();
    SubstituteFiles(const SubstituteFiles&) = delete;
    SubstituteFiles& operator=(const SubstituteFiles&) = delete;

    // What the saves would have written, in the order they wrote it (a file
    // saved twice is kept once, with its last bytes).
    const std::vector<SubstitutedFile>& written() const { return written_; }

    // --- for the read and save paths (files.cpp, file_set.cpp) ---
    // True when a scope gives `path`'s bytes; `out` then holds them.
    static bool read(const std::filesystem::path& path, Bytes& out);
    // True when a scope captures saves; the bytes are then kept, not written.
    static bool capture(const std::filesystem::path& path, const Bytes& data);

private:
    std::map<std::string, Bytes> reads_;
    bool capture_;
    std::vector<SubstitutedFile> written_;
    SubstituteFiles* outer_;
};

}  // namespace tavrel
