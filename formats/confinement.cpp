#include "formats/confinement.h"

namespace tavrel {

MonsterTable readConfinementMonsterNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    MonsterTable table;
    const ByteReader src(data);
    std::size_t pos = monsterStartPosition(v);
    while (pos <= data.size()) {
        if (table.records.size() == kTableCapacity) {
            auto next = src.at<std::int16_t>(pos);
            if (next && *next != 0)
                table.warnings.push_back({fileName, pos,
                                          "confinement has room for " + std::to_string(kTableCapacity) +
                                              " monsters; the records from here on are not read"});
            break;
        }
        std::int16_t length = 0;
        if (!readMonsterNameLength(src, v, pos, fileName, table.warnings, length)) break;
        const std::size_t L = static_cast<std::size_t>(length);
        auto name = src.textAt(pos + 2, L);
        auto number = src.at<std::int16_t>(pos + 2 + L + 4);
        if (!name || !number) {
            table.warnings.push_back({fileName, pos, "the record is cut short by the end of the file; the list ends here"});
            break;
        }
        MonsterRecord r;
        r.RecordPosition = static_cast<std::int32_t>(pos);
        r.NameLength = length;
        r.Name = *name;
        r.MonsterNumber = *number;
        table.records.push_back(std::move(r));
        pos = v.isGameI() ? pos + kMonsterGameIRecordSize : pos + kMonsterGameIIRecordSize + L;
    }
    return table;
}

Status ReadMonsterNames(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    out = readConfinementMonsterNames(data, v, path.filename().string());
    return Status::success();
}

ConfinementTable readConfinementEntries(const Bytes& data, std::size_t entryCount, const std::string& fileName) {
    ConfinementTable table;
    table.EntryCount = entryCount;
    const ByteReader src(data);
    for (std::size_t k = 1; k <= entryCount && k <= kTableCapacity; ++k) {
        const std::size_t pos = kConfinementFirstEntry + kConfinementEntrySize * (k - 1);
        ConfinementEntry e;
        if (!readLayout(src, pos, e)) {
            table.warnings.push_back({fileName, pos,
                                      "the confinement file ends before entry " + std::to_string(k) + " of " +
                                          std::to_string(entryCount) + "; only " + std::to_string(k - 1) +
                                          " entries are read"});
            break;
        }
        table.entries.push_back(e);
    }
    return table;
}

Status ReadConfinement(const std::filesystem::path& path, std::size_t entryCount, ConfinementTable& out) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    out = readConfinementEntries(data, entryCount, path.filename().string());
    return Status::success();
}

Status writeConfinementEntries(Bytes& data, const ConfinementTable& table) {
    for (std::size_t k = 1; k <= table.entries.size(); ++k) {
        ConfinementEntry e = table.entries[k - 1];
        if (!writeLayout(data, kConfinementFirstEntry + kConfinementEntrySize * (k - 1), e))
            return Status::failure("Confinement entry " + std::to_string(k) +
                                   " lies beyond the end of the confinement file.");
    }
    return Status::success();
}

Status WriteConfinement(const std::filesystem::path& path, const ConfinementTable& table) {
    return patchFile(path, [&](Bytes& data) { return writeConfinementEntries(data, table); });
}

void updateEntryIdentity(ConfinementEntry& e, std::size_t k, std::int16_t monsterNumber) {
    if (e.GoodCount || e.NeutralCount || e.EvilCount) {
        e.MonsterIndex = static_cast<std::int16_t>(k - 1);
        e.MonsterNumber = monsterNumber;
    } else {
        e.MonsterIndex = 0;
        e.MonsterNumber = 0;
    }
}

}  // namespace tavrel
