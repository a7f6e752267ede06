// The confinement file tdata15.tvl, the same in both game versions: a 48-byte
// header and one 16-byte entry per record of the monster file, in the same
// order, from position 49. The confinement editor reads the monster names first:
// their number is the number of entries it reads and writes.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout.h"
#include "formats/monsters.h"
#include "formats/read_warning.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavrel {

inline constexpr std::size_t kConfinementFirstEntry = 49;
inline constexpr std::size_t kConfinementEntrySize = 16;

struct ConfinementEntry {
    std::int16_t MonsterIndex = 0;   // monster record k's entry: k - 1 while any count is above 0, else 0
    std::int16_t MonsterNumber = 0;  // the monster's MonsterNumber while any count is above 0, else 0
    std::int16_t GoodCount = 0;
    std::int16_t NeutralCount = 0;
    std::int16_t EvilCount = 0;
    // Bytes 10..15 are left as they are.

    bool operator==(const ConfinementEntry&) const = default;
};

template <class IO>
void layout(IO& io, ConfinementEntry& e) {
    io.field("MonsterIndex", 0, e.MonsterIndex);
    io.field("MonsterNumber", 2, e.MonsterNumber);
    io.field("GoodCount", 4, e.GoodCount);
    io.field("NeutralCount", 6, e.NeutralCount);
    io.field("EvilCount", 8, e.EvilCount);
}

struct ConfinementTable {
    std::size_t EntryCount = 0;             // the number of monster records read
    std::vector<ConfinementEntry> entries;  // index 1 is entries[0]; fewer when the file is short
    ReadWarnings warnings;
    ConfinementEntry& at(std::size_t index) { return entries.at(index - 1); }
};

// ReadMonsterNames: NameLength, Name and MonsterNumber of every monster record
// (the other fields stay 0), until a NameLength of 0, the end of the file, or
// 1000 records. EntryCount is the number of records.
MonsterTable readConfinementMonsterNames(const Bytes& data, const GameVersion& v,
                                         const std::string& fileName = "tdata5.tvl");
Status ReadMonsterNames(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out);

// ReadConfinement: entries 1 to entryCount. A file that ends before the last of
// them gives the entries it holds and a warning; the others are never written.
ConfinementTable readConfinementEntries(const Bytes& data, std::size_t entryCount,
                                        const std::string& fileName = "tdata15.tvl");
Status ReadConfinement(const std::filesystem::path& path, std::size_t entryCount, ConfinementTable& out);
// WriteConfinement: every entry of the table in place; the header and whatever
// follows the last entry keep their bytes.
Status writeConfinementEntries(Bytes& data, const ConfinementTable& table);
Status WriteConfinement(const std::filesystem::path& path, const ConfinementTable& table);

// UpdateEntryIdentity for entry k: an entry holding monsters names its monster
// (k - 1 and the monster's number), an empty one is 0.
void updateEntryIdentity(ConfinementEntry& e, std::size_t k, std::int16_t monsterNumber);

}  // namespace tavrel
