// Files cut short at every length. The seed files of the fuzz targets (sample
// sets of both game versions) are cut within and after their first records at
// every length, and every few bytes beyond, so the end of the file falls inside
// every field of those records. Each cut file is read as every game version and
// saved without edits: the reader never fails, reads no record the whole file
// does not have at the same position, and the save gives the cut file's bytes
// back (or, for a file the reader warned about, is refused and changes nothing).
#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/customiser.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"
#include "formats/store.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// What one reader and its writer made of a file.
struct Outcome {
    std::vector<std::int64_t> positions;  // where each record read starts
    bool warned = false;
    Status saved;
    Bytes savedBytes;
};

using ReadAndSave = std::function<Outcome(const Bytes&, const GameVersion&)>;

template <class Table, class Save>
Outcome recordsOutcome(const Table& table, const std::vector<std::int64_t>& positions, const Bytes& data, Save&& save) {
    Outcome o;
    o.positions = positions;
    o.warned = !table.warnings.empty();
    o.savedBytes = data;
    o.saved = save(o.savedBytes);
    return o;
}

template <class Records>
std::vector<std::int64_t> positionsOf(const Records& records) {
    std::vector<std::int64_t> out;
    for (const auto& r : records) out.push_back(r.RecordPosition);
    return out;
}

std::vector<std::int64_t> entryPositions(std::size_t n) {
    std::vector<std::int64_t> out;
    for (std::size_t k = 1; k <= n; ++k) out.push_back(static_cast<std::int64_t>(49 + 16 * (k - 1)));
    return out;
}

struct Reader {
    const char* corpus;  // the fuzz target's seed directory
    const char* name;
    ReadAndSave run;
    // Every cut length in these ranges (the first records of each version);
    // every 97th length elsewhere.
    std::vector<std::pair<std::size_t, std::size_t>> everyByte;
    bool versioned = true;  // false: the file is the same in every game version
};

bool inRanges(const std::vector<std::pair<std::size_t, std::size_t>>& ranges, std::size_t n) {
    for (const auto& [from, to] : ranges)
        if (n >= from && n < to) return true;
    return false;
}

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all{
        {"fuzz_characters", "characters",
         [](const Bytes& d, const GameVersion&) {
             const CharacterFile f = readCharacters(d);
             std::vector<std::int64_t> pos;
             for (std::size_t k = 1; k <= f.records.size(); ++k) pos.push_back(5801 + 2900 * static_cast<std::int64_t>(k - 1));
             return recordsOutcome(f, pos, d, [&](Bytes& b) { return writeCharacters(b, f); });
         },
         // A character slot is read whole or not at all (the slot count comes
         // from the file's length), so every 97th length is enough here.
         {}, false},
        {"fuzz_monsters", "monsters",
         [](const Bytes& d, const GameVersion& v) {
             const MonsterTable t = readMonsters(d, v);
             return recordsOutcome(t, positionsOf(t.records), d, [&](Bytes& b) { return writeMonsters(b, v, t); });
         },
         {{0, 700}, {481, 820}}},
        {"fuzz_items", "items",
         [](const Bytes& d, const GameVersion& v) {
             const ItemTable t = readItems(d, v);
             return recordsOutcome(t, positionsOf(t.records), d, [&](Bytes& b) { return writeItems(b, v, t); });
         },
         {{0, 620}, {376, 630}}},
        {"fuzz_spells", "spells",
         [](const Bytes& d, const GameVersion& v) {
             SpellTable t;
             EXPECT_TRUE(readSpells(d, v.game, t));
             return recordsOutcome(t, positionsOf(t.records), d, [&](Bytes& b) { return writeSpells(b, v.game, t); });
         },
         {{0, 460}}},
        {"fuzz_guilds_races", "races",
         [](const Bytes& d, const GameVersion& v) {
             RaceTable t;
             EXPECT_TRUE(readRaces(d, v.game, t));
             return recordsOutcome(t, positionsOf(t.records), d, [&](Bytes& b) { return writeRaces(b, t); });
         },
         {{0, 250}, {1821, 2350}}},
        {"fuzz_guilds_races", "guilds",
         [](const Bytes& d, const GameVersion& v) {
             GuildTable t;
             EXPECT_TRUE(readGuilds(d, v.game, t));
             return recordsOutcome(t, positionsOf(t.records), d, [&](Bytes& b) { return writeGuilds(b, t); });
         },
         {{0, 250}, {4161, 4700}}},
        {"fuzz_customiser", "customiser",
         [](const Bytes& d, const GameVersion& v) {
             NameTable t;
             EXPECT_TRUE(readNameData(d, NameFileKind::Monsters, v.game, v.gameIIVersion, t, "tdata5.tvl"));
             return recordsOutcome(t, positionsOf(t.entries), d, [&](Bytes& b) { return buildNameFile(t, b, "tdata5.tvl"); });
         },
         {{0, 700}, {481, 820}}},
        // The store and confinement seeds begin with two bytes of entry count.
        {"fuzz_store", "store",
         [](const Bytes& d, const GameVersion&) {
             const StoreTable t = readStoreEntries(d, 48);
             return recordsOutcome(t, entryPositions(t.entries.size()), d, [&](Bytes& b) { return writeStoreEntries(b, t); });
         },
         {{0, 100}}, false},
        {"fuzz_confinement", "confinement",
         [](const Bytes& d, const GameVersion&) {
             const ConfinementTable t = readConfinementEntries(d, 40);
             return recordsOutcome(t, entryPositions(t.entries.size()), d,
                                   [&](Bytes& b) { return writeConfinementEntries(b, t); });
         },
         {{0, 100}}, false},
    };
    return all;
}

TEST(CutFiles, EveryReaderEndsCleanlyAndSavesTheBytesItWasGiven) {
    const GameVersion versions[] = {{1, 1}, {2, 0}, {2, 1}};
    for (const Reader& reader : readers()) {
        for (const auto& entry : fs::directory_iterator(fs::path(TAVREL_SEED_CORPUS) / reader.corpus)) {
            Bytes whole = test::readBytes(entry.path());
            if (std::string(reader.corpus) == "fuzz_store" || std::string(reader.corpus) == "fuzz_confinement")
                whole.erase(whole.begin(), whole.begin() + 2);
            for (const GameVersion& v : versions) {
                if (!reader.versioned && v.game == 2) break;
                const Outcome full = reader.run(whole, v);
                for (std::size_t length = 0; length < whole.size();
                     length += inRanges(reader.everyByte, length) ? 1 : 97) {
                    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
                    const Outcome o = reader.run(cut, v);
                    const std::string where = std::string(reader.name) + " " + entry.path().filename().string() +
                                              " as game " + std::to_string(v.game) + "." +
                                              std::to_string(v.gameIIVersion) + " cut to " + std::to_string(length);
                    ASSERT_LE(o.positions.size(), full.positions.size()) << where;
                    ASSERT_TRUE(std::equal(o.positions.begin(), o.positions.end(), full.positions.begin())) << where;
                    ASSERT_TRUE(o.saved.ok || (o.warned && !o.saved.message.empty())) << where << ": " << o.saved.message;
                    ASSERT_EQ(o.savedBytes, cut) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrel
