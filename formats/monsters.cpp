#include "formats/monsters.h"

#include "formats/layout_map.h"

namespace tavrel {
namespace {

// The message handed to readRecordList for a list that exceeds the table's capacity.
std::string tableFull() { return "the table holds " + std::to_string(kTableCapacity) + " monsters"; }

}  // namespace

bool readMonsterNameLength(const ByteReader& src, const GameVersion& v, std::size_t pos, const std::string& fileName,
                           ReadWarnings& warnings, std::int16_t& length) {
    return readRecordNameLength(src, v, pos, kMonsterGameIMaxName, fileName, warnings, length);
}

// Bit i of each word goes to element i: the low 6 bits of SpecialFlags fill Specials[0..5], the
// low 14 bits of AbilityFlags fill Specials[6..19], and the low 23 bits of SpellFlags fill
// Spells[0..22].
void decodeMonsterFlags(MonsterRecord& r) {
    spreadFlags<float>(static_cast<std::uint16_t>(r.SpecialFlags), r.Specials.data(), 6);
    spreadFlags<float>(static_cast<std::uint16_t>(r.AbilityFlags), r.Specials.data() + 6, 14);
    r.Specials[20] = 0.0f;  // special 21 is always off in Tavrel I
    spreadFlags<std::int16_t>(static_cast<std::uint32_t>(r.SpellFlags), r.Spells.data(), 23);
}

// Clears only the bits that have an array element and keeps the rest, so higher bits survive a
// round trip. SpecialFlags 0x00C1 with Specials[0] and Specials[1] set: the mask gives 0x00C0 and
// the loop gives 0x00C3. Specials[20] is never encoded.
void encodeMonsterFlags(MonsterRecord& r) {
    std::uint16_t special = static_cast<std::uint16_t>(r.SpecialFlags) & ~std::uint16_t(0x3F);
    for (int i = 0; i < 6; ++i)
        if (flagIsSet(r.Specials[i])) special |= std::uint16_t(1u << i);
    std::uint16_t ability = static_cast<std::uint16_t>(r.AbilityFlags) & ~std::uint16_t(0x3FFF);
    for (int j = 0; j < 14; ++j)
        if (flagIsSet(r.Specials[6 + j])) ability |= std::uint16_t(1u << j);
    std::uint32_t spells = static_cast<std::uint32_t>(r.SpellFlags) & ~std::uint32_t(0x7FFFFF);
    for (int i = 0; i < 23; ++i)
        if (r.Spells[i] == 1) spells |= 1u << i;
    // The casts back to signed types keep the bit pattern.
    r.SpecialFlags = static_cast<std::int16_t>(special);
    r.AbilityFlags = static_cast<std::int16_t>(ability);
    r.SpellFlags = static_cast<std::int32_t>(spells);
}

MonsterTable readMonsters(const Bytes& data, const GameVersion& v, const std::string& fileName,
                          const Progress& progress) {
    MonsterTable table;
    const ByteReader src(data);
    table.records.reserve(recordListCapacity(src, v, monsterRecordList(v)));
    readRecordList(
        src, v, monsterRecordList(v), fileName, tableFull(), table.warnings,
        [&](std::size_t pos, std::int16_t) -> std::string {
            // The record is read straight into the table and popped again when it is cut short, so
            // no part-read record stays.
            MonsterRecord& r = table.records.emplace_back();
            r.RecordPosition = static_cast<std::int32_t>(pos);
            LayoutReader io(src, pos);
            layoutMonster(io, r, v);
            if (!io.ok()) {
                table.records.pop_back();
                return "the record is cut short by the end of the file (at position " +
                       std::to_string(io.failedPosition()) + "); the list ends here";
            }
            if (v.isGameI()) decodeMonsterFlags(r);
            return {};
        },
        progress);
    return table;
}

Status LoadMonsters(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out,
                    const Progress& progress) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readMonsters(data, v, fileName, progress);
    });
}

Status writeMonsters(Bytes& data, const GameVersion& v, const MonsterTable& table, const Progress& progress) {
    return writeRecordList(
        data, table.records, "monster",
        [&](LayoutWriter& io, MonsterRecord& r) {
            // Encoding must come before the layout, or the writer would store the packed words as
            // they were read and drop any edits to the arrays.
            if (v.isGameI()) encodeMonsterFlags(r);
            layoutMonster(io, r, v);
        },
        progress);
}

Status SaveMonsters(const std::filesystem::path& path, const GameVersion& v, const MonsterTable& table,
                    const Progress& progress) {
    // The LayoutWriter changes only the bytes the layout names, so patching the loaded file keeps
    // every other byte.
    return patchFile(path, [&](Bytes& data) { return writeMonsters(data, v, table, progress); });
}

MonsterTable readCharacterMonsterNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    MonsterTable table;
    const ByteReader src(data);
    // Cached per name length, so recordMap runs once for each distinct length. The offsets count
    // from the NameLength, where pos points.
    MapOffsets<8> offsets(RecordKind::Monsters, v,
                          {"Name", "AttackScore", "DefenceScore", "MonsterNumber", "HitPoints", "Strength",
                           "Constitution", "Dexterity"});
    readRecordList(src, v, monsterRecordList(v), fileName, tableFull(), table.warnings,
                   [&](std::size_t pos, std::int16_t length) -> std::string {
                       const std::size_t L = static_cast<std::size_t>(length);
                       const auto& o = offsets.at(L);
                       auto name = src.textAt(pos + o[0], L);
                       auto a = src.at<std::int16_t>(pos + o[1]), d = src.at<std::int16_t>(pos + o[2]),
                            n = src.at<std::int16_t>(pos + o[3]), h = src.at<std::int16_t>(pos + o[4]),
                            s = src.at<std::int16_t>(pos + o[5]), c = src.at<std::int16_t>(pos + o[6]),
                            x = src.at<std::int16_t>(pos + o[7]);
                       // Any field past the end of the data stops the list with kRecordCutShort.
                       // The flag arrays are not decoded here, and every other field keeps its
                       // default.
                       if (!name || !a || !d || !n || !h || !s || !c || !x) return kRecordCutShort;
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
                       return {};
                   });
    return table;
}

Status ReadCharacterMonsterNames(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readCharacterMonsterNames(data, v, fileName);
    });
}

}  // namespace tavrel
