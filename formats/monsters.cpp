#include "formats/monsters.h"

namespace tavrel {
namespace {

std::size_t nextMonster(const GameVersion& v, std::size_t pos, std::size_t nameLength) {
    return v.isGameI() ? pos + kMonsterGameIRecordSize : pos + kMonsterGameIIRecordSize + nameLength;
}

}  // namespace

bool readMonsterNameLength(const ByteReader& src, const GameVersion& v, std::size_t pos, const std::string& fileName,
                       ReadWarnings& warnings, std::int16_t& length) {
    auto n = src.at<std::int16_t>(pos);
    if (!n) {
        if (pos <= src.size())
            warnings.push_back({fileName, pos, "the file ends inside a record's name length; the list ends here"});
        return false;
    }
    length = *n;
    if (length == 0) return false;
    if (length < 0) {
        warnings.push_back({fileName, pos, "negative name length " + std::to_string(length) + "; the list ends here"});
        return false;
    }
    if (v.isGameI() && static_cast<std::size_t>(length) > kMonsterGameIMaxName) {
        warnings.push_back({fileName, pos,
                            "name length " + std::to_string(length) + " is longer than a record's " +
                                std::to_string(kMonsterGameIMaxName) + " bytes of room; the list ends here"});
        return false;
    }
    return true;
}

namespace {

bool flag(float v) { return v == 1.0f; }

void capacityWarning(const ByteReader& src, std::size_t pos, const std::string& fileName, ReadWarnings& warnings) {
    auto next = src.at<std::int16_t>(pos);
    if (next && *next != 0)
        warnings.push_back({fileName, pos,
                            "the table holds " + std::to_string(kTableCapacity) +
                                " monsters; the records from here on are not read"});
}

}  // namespace

void decodeMonsterFlags(MonsterRecord& r) {
    const auto special = static_cast<std::uint16_t>(r.SpecialFlags);
    const auto ability = static_cast<std::uint16_t>(r.AbilityFlags);
    const auto spells = static_cast<std::uint32_t>(r.SpellFlags);
    for (int i = 0; i < 6; ++i) r.Specials[i] = (special >> i) & 1u ? 1.0f : 0.0f;
    for (int j = 0; j < 14; ++j) r.Specials[6 + j] = (ability >> j) & 1u ? 1.0f : 0.0f;
    r.Specials[20] = 0.0f;  // special 21 is always off in Tavrel I
    for (int i = 0; i < 23; ++i) r.Spells[i] = (spells >> i) & 1u ? 1 : 0;
}

void encodeMonsterFlags(MonsterRecord& r) {
    std::uint16_t special = static_cast<std::uint16_t>(r.SpecialFlags) & ~std::uint16_t(0x3F);
    for (int i = 0; i < 6; ++i)
        if (flag(r.Specials[i])) special |= std::uint16_t(1u << i);
    std::uint16_t ability = static_cast<std::uint16_t>(r.AbilityFlags) & ~std::uint16_t(0x3FFF);
    for (int j = 0; j < 14; ++j)
        if (flag(r.Specials[6 + j])) ability |= std::uint16_t(1u << j);
    std::uint32_t spells = static_cast<std::uint32_t>(r.SpellFlags) & ~std::uint32_t(0x7FFFFF);
    for (int i = 0; i < 23; ++i)
        if (r.Spells[i] == 1) spells |= 1u << i;
    r.SpecialFlags = static_cast<std::int16_t>(special);
    r.AbilityFlags = static_cast<std::int16_t>(ability);
    r.SpellFlags = static_cast<std::int32_t>(spells);
}

MonsterTable readMonsters(const Bytes& data, const GameVersion& v, const std::string& fileName,
                          const Progress& progress) {
    MonsterTable table;
    const ByteReader src(data);
    std::size_t pos = monsterStartPosition(v);
    while (pos <= data.size()) {
        if (progress) progress(pos, data.size());
        if (table.records.size() == kTableCapacity) {
            capacityWarning(src, pos, fileName, table.warnings);
            break;
        }
        std::int16_t length = 0;
        if (!readMonsterNameLength(src, v, pos, fileName, table.warnings, length)) break;
        MonsterRecord r;
        r.RecordPosition = static_cast<std::int32_t>(pos);
        LayoutReader io(src, pos);
        layoutMonster(io, r, v);
        if (!io.ok()) {
            const std::size_t failedAt = io.failedPosition();
            table.warnings.push_back({fileName, pos,
                                      "the record is cut short by the end of the file (at position " +
                                          std::to_string(failedAt) + "); the list ends here"});
            break;
        }
        if (v.isGameI()) decodeMonsterFlags(r);
        table.records.push_back(std::move(r));
        pos = nextMonster(v, pos, static_cast<std::size_t>(length));
    }
    if (progress) progress(data.size(), data.size());
    return table;
}

Status LoadMonsters(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out,
                    const Progress& progress) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    out = readMonsters(data, v, path.filename().string(), progress);
    return Status::success();
}

Status writeMonsters(Bytes& data, const GameVersion& v, const MonsterTable& table, const Progress& progress) {
    for (const MonsterRecord& original : table.records) {
        if (progress) progress(static_cast<std::size_t>(original.RecordPosition), data.size());
        MonsterRecord r = original;
        if (v.isGameI()) encodeMonsterFlags(r);
        ByteWriter out(data);
        LayoutWriter io(out, static_cast<std::size_t>(r.RecordPosition));
        layoutMonster(io, r, v);
        if (!io.ok())
            return Status::failure("The monster at position " + std::to_string(r.RecordPosition) +
                                   " lies beyond the end of the monster file.");
    }
    if (progress) progress(data.size(), data.size());
    return Status::success();
}

Status SaveMonsters(const std::filesystem::path& path, const GameVersion& v, const MonsterTable& table,
                    const Progress& progress) {
    return patchFile(path, [&](Bytes& data) { return writeMonsters(data, v, table, progress); });
}

MonsterTable readCharacterMonsterNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    MonsterTable table;
    const ByteReader src(data);
    std::size_t pos = monsterStartPosition(v);
    const std::size_t after = v.isGameI() ? 0 : 130;  // Strength and the rest lie 130 bytes later in Tavrel II
    while (pos <= data.size()) {
        if (table.records.size() == kTableCapacity) {
            capacityWarning(src, pos, fileName, table.warnings);
            break;
        }
        std::int16_t length = 0;
        if (!readMonsterNameLength(src, v, pos, fileName, table.warnings, length)) break;
        const std::size_t L = static_cast<std::size_t>(length);
        const std::size_t f = pos + 2 + L;
        auto name = src.textAt(pos + 2, L);
        auto a = src.at<std::int16_t>(f), d = src.at<std::int16_t>(f + 2), n = src.at<std::int16_t>(f + 4),
             h = src.at<std::int16_t>(f + 6), s = src.at<std::int16_t>(f + after + 76),
             c = src.at<std::int16_t>(f + after + 82), x = src.at<std::int16_t>(f + after + 86);
        if (!name || !a || !d || !n || !h || !s || !c || !x) {
            table.warnings.push_back({fileName, pos, "the record is cut short by the end of the file; the list ends here"});
            break;
        }
        MonsterRecord r;
        r.RecordPosition = static_cast<std::int32_t>(pos);
        r.NameLength = length;
        r.Name = *name;
        r.AttackScore = *a;
        r.DefenceScore = *d;
        r.MonsterNumber = *n;
        r.HitPoints = *h;
        r.Strength = *s;
        r.Constitution = *c;
        r.Dexterity = *x;
        table.records.push_back(std::move(r));
        pos = nextMonster(v, pos, L);
    }
    return table;
}

Status ReadCharacterMonsterNames(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    out = readCharacterMonsterNames(data, v, path.filename().string());
    return Status::success();
}

}  // namespace tavrel
