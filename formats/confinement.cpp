/*
 * Reads and writes the confinement file's fixed-size entries, and reads monster names and numbers
 * from the monster file, whose record count sets how many entries are read. Each read comes as a
 * pair: a byte-level function that parses a buffer, and a path-level one that hands it to
 * readFileInto. Writing goes through patchFile, which rewrites the entries in place.
 * updateEntryIdentity sets an entry's index and number from its counts before it is written.
 */
#include "formats/confinement.h"

#include "formats/name_list.h"

namespace tavrel {
namespace {

// Entries start at 1-based position 49, 16 bytes apart: entry 3 starts at 49 + 2 * 16 = 81.
const EntryFile kConfinementFile{"confinement", kConfinementFirstEntry, kConfinementEntrySize};

}  // namespace

MonsterTable readConfinementMonsterNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    return readNamesAndNumbers<MonsterTable>(data, v, fileName, RecordKind::Monsters, monsterRecordList(v),
                                             "MonsterNumber", &MonsterRecord::MonsterNumber,
                                             "confinement has room for " + std::to_string(kTableCapacity) + " monsters");
}

Status ReadMonsterNames(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readConfinementMonsterNames(data, v, fileName);
    });
}

ConfinementTable readConfinementEntries(const Bytes& data, std::size_t entryCount, const std::string& fileName) {
    ConfinementTable table;
    // EntryCount keeps the number asked for even when a short file yields fewer entries, so
    // entries.size() can be smaller.
    table.EntryCount = entryCount;
    readEntries(data, entryCount, kConfinementFile, fileName, table.entries, table.warnings);
    return table;
}

Status ReadConfinement(const std::filesystem::path& path, std::size_t entryCount, ConfinementTable& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readConfinementEntries(data, entryCount, fileName);
    });
}

Status writeConfinementEntries(Bytes& data, const ConfinementTable& table) {
    return writeEntries(data, table.entries, kConfinementFile);
}

Status WriteConfinement(const std::filesystem::path& path, const ConfinementTable& table) {
    return patchFile(path, [&](Bytes& data) { return writeConfinementEntries(data, table); });
}

void updateEntryIdentity(ConfinementEntry& e, std::size_t k, std::int16_t monsterNumber) {
    // Any nonzero count, negative ones included, marks the entry as holding monsters. For k = 5
    // and monster number 212 this gives index 4 and number 212; with all three counts 0 both
    // become 0.
    if (e.GoodCount || e.NeutralCount || e.EvilCount) {
        e.MonsterIndex = static_cast<std::int16_t>(k - 1);
        e.MonsterNumber = monsterNumber;
    } else {
        e.MonsterIndex = 0;
        e.MonsterNumber = 0;
    }
}

}  // namespace tavrel
