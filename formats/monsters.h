// The monster file tdata5.tvl.
//
// Tavrel I: a 480-byte header, then records of exactly 160 bytes from position
// 481: NameLength, the name (at most 24 bytes), a 134-byte fixed part right after
// the name, and filler. Tavrel II: an 11 + v byte header (v the sub-version, 0 or
// 1) ending in the record count, then packed records of 336 + L bytes:
// NameLengthCopy, NameLength, the name and a 332-byte fixed part. The first
// NameLength of Tavrel II is at position 14 + v. A NameLength of 0 ends the list.
//
// Tavrel I keeps the specials and spell classes as bits of three words; the
// editor shows them as 0/1 values, and the writer puts back every bit it does
// not show exactly as it was read.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout.h"
#include "formats/read_warning.h"
#include "formats/record_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

inline constexpr std::size_t kMonsterGameIStart = 481;
inline constexpr std::size_t kMonsterGameIRecordSize = 160;
inline constexpr std::size_t kMonsterGameIMaxName = 24;
inline constexpr std::size_t kMonsterGameIIStart = 14;  // plus the sub-version
inline constexpr std::size_t kMonsterGameIIRecordSize = 336;  // plus the name length

inline std::size_t monsterStartPosition(const GameVersion& v) {
    return v.isGameI() ? kMonsterGameIStart : kMonsterGameIIStart + static_cast<std::size_t>(v.gameIIVersion);
}
inline RecordList monsterRecordList(const GameVersion& v) {
    return {monsterStartPosition(v), kMonsterGameIMaxName, kMonsterGameIRecordSize, kMonsterGameIIRecordSize};
}

struct MonsterRecord {
    std::int32_t RecordPosition = 0;  // memory only: the position of NameLength
    std::int16_t NameLength = 0;
    std::string Name;  // raw 8-bit bytes
    std::int16_t AttackScore = 0;
    std::int16_t DefenceScore = 0;
    std::int16_t MonsterNumber = 0;
    std::int16_t HitPoints = 0;
    std::uint8_t Groups = 0;
    std::uint8_t FirstLevel = 0;
    std::array<std::int16_t, 11> Resistances{};
    std::array<float, 21> Specials{};
    std::array<std::int16_t, 23> Spells{};
    std::uint8_t GroupSize = 0;
    std::int16_t Strength = 0;
    std::int16_t Constitution = 0;
    std::int16_t Dexterity = 0;
    std::uint8_t MonsterType = 0;
    std::uint8_t MonsterSize = 0;
    std::array<std::int16_t, 10> ItemSlots{};
    std::int16_t DescriptionNumber = 0;  // Tavrel II only
    // Tavrel I: the three words as read; Specials and Spells are decoded from them.
    std::int16_t SpecialFlags = 0;
    std::int16_t AbilityFlags = 0;
    std::int32_t SpellFlags = 0;

    bool operator==(const MonsterRecord&) const = default;
};

// A record from its NameLength (Tavrel I) or from its NameLength, two bytes after
// the NameLengthCopy (Tavrel II). The name is never written here.
template <class IO>
void layoutMonster(IO& io, MonsterRecord& r, const GameVersion& v) {
    io.value("RecordPosition", r.RecordPosition, FieldReadOnly);
    io.field("NameLength", 0, r.NameLength, FieldReadOnly);
    const std::size_t L = static_cast<std::size_t>(std::max<int>(r.NameLength, 0));
    io.text("Name", 2, L, r.Name, FieldReadOnly);
    const std::size_t f = 2 + L;  // the fixed part
    io.field("AttackScore", f + 0, r.AttackScore);
    io.field("DefenceScore", f + 2, r.DefenceScore);
    io.field("MonsterNumber", f + 4, r.MonsterNumber);
    io.field("HitPoints", f + 6, r.HitPoints);
    io.field("Groups", f + 8, r.Groups);
    io.field("FirstLevel", f + 14, r.FirstLevel);
    io.array("Resistances", f + 16, r.Resistances);
    if (v.isGameI()) {
        io.field("SpecialFlags", f + 40, r.SpecialFlags, FieldHidden);
        io.field("AbilityFlags", f + 44, r.AbilityFlags, FieldHidden);
        io.field("SpellFlags", f + 48, r.SpellFlags, FieldHidden);
        io.value("Specials", r.Specials, FieldDefault, 20);  // special 21 has no bit of its own here
        io.value("Spells", r.Spells);
    } else {
        io.arrayRuns("Specials", {{f + 40, 6}, {f + 68, 15}}, r.Specials);
        io.array("Spells", f + 132, r.Spells);
    }
    const std::size_t g = v.isGameI() ? 0 : 130;  // Tavrel II's fields from here lie 130 bytes later
    io.field("GroupSize", f + g + 64, r.GroupSize);
    io.field("Strength", f + g + 76, r.Strength);
    io.field("Constitution", f + g + 82, r.Constitution);
    io.field("Dexterity", f + g + 86, r.Dexterity);
    io.field("MonsterType", f + g + 90, r.MonsterType, FieldReadOnly);
    io.array("ItemSlots", f + g + 102, r.ItemSlots);
    io.field("MonsterSize", f + g + 128, r.MonsterSize, FieldReadOnly);
    if (!v.isGameI()) io.field("DescriptionNumber", f + 268, r.DescriptionNumber, FieldReadOnly);
}

// Tavrel I: Specials and Spells from the three words, and back. encode keeps
// every bit that has no flag (bits 6..15 of SpecialFlags, bits 14 and 15 of
// AbilityFlags, bits 23..31 of SpellFlags) as it is in the record.
void decodeMonsterFlags(MonsterRecord& r);
void encodeMonsterFlags(MonsterRecord& r);

struct MonsterTable {
    std::vector<MonsterRecord> records;  // index 1 is records[0]
    ReadWarnings warnings;
    std::size_t MonsterCount() const { return records.size(); }
    MonsterRecord& at(std::size_t index) { return records.at(index - 1); }
};

// LoadMonsters: every record from the first, until a NameLength of 0, the end of
// the file, or the table's 1000 records. A negative NameLength, a name longer
// than a Tavrel I record holds, or a record cut short by the end of the file ends
// the list with a warning.
MonsterTable readMonsters(const Bytes& data, const GameVersion& v, const std::string& fileName = "tdata5.tvl",
                          const Progress& progress = {});
Status LoadMonsters(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out,
                    const Progress& progress = {});

// SaveMonsters: the editable fields of every record, at its RecordPosition.
Status writeMonsters(Bytes& data, const GameVersion& v, const MonsterTable& table, const Progress& progress = {});
Status SaveMonsters(const std::filesystem::path& path, const GameVersion& v, const MonsterTable& table,
                    const Progress& progress = {});

// The character editor's monster list: per record NameLength, Name, AttackScore,
// DefenceScore, MonsterNumber, HitPoints, Strength, Constitution and Dexterity
// (the other fields stay 0). Stops at a NameLength of 0 or the end of the file.
MonsterTable readCharacterMonsterNames(const Bytes& data, const GameVersion& v,
                                       const std::string& fileName = "tdata5.tvl");
Status ReadCharacterMonsterNames(const std::filesystem::path& path, const GameVersion& v, MonsterTable& out);

// Reads a record's NameLength at pos and checks it against the file and, for
// Tavrel I, the record's room. False when the list ends here; a warning is added
// when the file is at fault (a 0 is the normal end and gives none).
bool readMonsterNameLength(const ByteReader& src, const GameVersion& v, std::size_t pos, const std::string& fileName,
                           ReadWarnings& warnings, std::int16_t& length);

}  // namespace tavrel
