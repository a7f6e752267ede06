// What the readers of the record files share: the game version a file is read
// as, the warnings a reader gives when a file is damaged, progress reporting, and
// the size of the in-memory tables.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

// Which layout a data file has. The files carry no version mark: the user's
// choice decides. gameIIVersion (0 or 1) is the number of extra header bytes of
// the Tavrel II monster and item files; it moves nothing in any other file.
struct GameVersion {
    int game = 2;           // 1: Tavrel I, 2: Tavrel II
    int gameIIVersion = 1;  // Tavrel II only
    bool isGameI() const { return game == 1; }
};

// A problem met while reading a file. The list ended at `position` (1-based), and
// nothing from there on was read, so nothing from there on is ever written.
struct ReadWarning {
    std::string file;  // the file's name, "tdata5.tvl"
    std::size_t position = 0;
    std::string what;
    std::string text() const {
        return file + " at position " + std::to_string(position) + ": " + what;
    }
};
using ReadWarnings = std::vector<ReadWarning>;

// Progress of a long read or write: `done` of `total` (positions in the file).
using Progress = std::function<void(std::size_t done, std::size_t total)>;

// Every table of characters, monsters, items, store and confinement entries has
// room for this many records.
inline constexpr std::size_t kTableCapacity = 1000;

}  // namespace tavrel
