// The spell file tdata2.tvl.
//
// Tavrel I keeps spells in fixed 75-byte slots: the spell editor's first spell is
// slot 5 (position 301); the list ends at a name length below 1 or above 37, or
// after 500 spells. Tavrel II packs them, 130 + L bytes each (L the name length),
// with the count at position 8 and the first name length at position 12.
//
// The spell editor never changes names, so every record is written back where it
// was read. Renames go through the customiser (customiser.h).
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout.h"
#include "formats/read_warning.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

struct SpellRecord {
    std::int32_t RecordPosition = 0;  // memory only: position of NameLength in the file
    std::int16_t NameLength = 0;
    std::string Name;  // raw 8-bit bytes
    std::int16_t SpellCode = 0;
    std::int16_t Class = 0;
    std::int16_t BaseLevel = 0;
    std::int16_t Effect = 0;
    std::int16_t Monsters = 0;
    std::int16_t Groups = 0;
    std::array<std::int16_t, 6> RequiredStats{};
    std::int16_t SpellType = 0;
    std::int16_t DescriptionNumber = 0;  // Tavrel II only; 0 in Tavrel I
    std::array<std::int16_t, 26> Extra{};  // 1..24 and 26 Tavrel II only, 25 both
    std::array<std::int16_t, 2> Damage{};

    bool operator==(const SpellRecord&) const = default;
};

inline constexpr std::size_t kSpellTableSize = 1000;
inline constexpr std::size_t kSpellGameIFirstPosition = 301;
inline constexpr std::size_t kSpellGameISlotSize = 75;
inline constexpr std::size_t kSpellGameIMaxSpells = 500;
inline constexpr int kSpellGameIMaxNameLength = 37;
// The longest Tavrel I name whose record still ends inside its 75-byte slot. With
// a longer name (36 or 37 characters, which the game accepts) the SpellType lies
// in the first bytes of the next slot, where the next spell keeps its NameLength.
inline constexpr int kSpellGameISlotNameRoom = 35;
inline constexpr std::size_t kSpellGameIICountPosition = 8;
inline constexpr std::size_t kSpellGameIIFirstPosition = 12;  // the first NameLength
inline constexpr std::size_t kSpellGameIIRecordSize = 130;  // plus the name length

struct SpellTable {
    std::vector<SpellRecord> records;  // index 1 is records[0]
    // Tavrel II: the count as it stands in the file; the writer puts it back.
    // Tavrel I keeps no count (this is then the number of spells read).
    std::int16_t SpellCount = 0;
    ReadWarnings warnings;  // problems met while reading
};

// Offsets count from the record's NameLength. The name fields are read-only: the
// spell editor writes a name back as it was read, which is the same as leaving
// it. Extra is declared element by element where the file holds it (hidden from
// walkers that show fields by name) and whole as a value for those walkers.
template <class IO>
void layoutSpellGameI(IO& io, SpellRecord& r) {
    io.value("RecordPosition", r.RecordPosition, FieldReadOnly);
    io.field("NameLength", 0, r.NameLength, FieldReadOnly);
    const std::size_t L = static_cast<std::size_t>(std::max<int>(r.NameLength, 0));
    io.text("Name", 2, L, r.Name, FieldReadOnly);
    io.field("SpellCode", 2 + L, r.SpellCode);
    io.field("Class", 4 + L, r.Class);
    io.field("BaseLevel", 6 + L, r.BaseLevel);
    // 8 + L: 4 bytes left as they are
    io.field("Effect", 12 + L, r.Effect);
    io.field("Monsters", 14 + L, r.Monsters);
    io.field("Groups", 16 + L, r.Groups);
    io.array("Damage", 18 + L, r.Damage);
    io.element("Extra", 22 + L, r.Extra, 24, FieldHidden);
    io.array("RequiredStats", 24 + L, r.RequiredStats);
    // 36 + L: 2 bytes left as they are
    // A SpellType that lies in the next slot is kept as read: writing it would
    // change the next spell's NameLength and cut the list short there.
    io.field("SpellType", 38 + L, r.SpellType,
             r.NameLength > kSpellGameISlotNameRoom ? FieldReadOnly : FieldDefault);
    io.value("DescriptionNumber", r.DescriptionNumber, FieldReadOnly);  // not in a Tavrel I file
    io.value("Extra", r.Extra);  // only element 25 is in a Tavrel I file
}

template <class IO>
void layoutSpellGameII(IO& io, SpellRecord& r) {
    io.value("RecordPosition", r.RecordPosition, FieldReadOnly);
    // -2: NameLengthCopy, left as it is
    io.field("NameLength", 0, r.NameLength, FieldReadOnly);
    const std::size_t L = static_cast<std::size_t>(std::max<int>(r.NameLength, 0));
    io.text("Name", 2, L, r.Name, FieldReadOnly);
    io.field("SpellCode", 2 + L, r.SpellCode);
    io.field("Class", 4 + L, r.Class);
    io.field("BaseLevel", 6 + L, r.BaseLevel);
    io.element("Extra", 8 + L, r.Extra, 25, FieldHidden);
    // 10 + L: 2 bytes left as they are
    io.field("Effect", 12 + L, r.Effect);
    io.field("Monsters", 14 + L, r.Monsters);
    io.field("Groups", 16 + L, r.Groups);
    io.array("Damage", 18 + L, r.Damage);
    io.element("Extra", 22 + L, r.Extra, 24, FieldHidden);
    io.array("RequiredStats", 24 + L, r.RequiredStats);
    // 36 + L: 2 bytes left as they are
    io.field("SpellType", 38 + L, r.SpellType);
    io.field("DescriptionNumber", 40 + L, r.DescriptionNumber);
    // 42 + L: 8 bytes left as they are
    for (std::size_t i = 0; i < 12; ++i) io.element("Extra", 50 + L + 2 * i, r.Extra, i, FieldHidden);
    // 74 + L: 8 bytes left as they are
    for (std::size_t i = 0; i < 12; ++i) io.element("Extra", 82 + L + 2 * i, r.Extra, 12 + i, FieldHidden);
    // 106 + L: 22 bytes left as they are, then the next record's NameLengthCopy
    io.value("Extra", r.Extra);
}

// Bytes a record's fields span from its NameLength (Tavrel II: the 22 unread
// bytes at the end are counted, the NameLengthCopy before it is not).
inline std::size_t spellFieldSpan(int gameVersion, std::size_t nameLength) {
    return gameVersion == 1 ? 40 + nameLength : 128 + nameLength;
}

// Whether a spell's SpellType may be changed and saved: empty when it may,
// otherwise the reason, worded for the user (the spell editor shows it as the
// tool tip of its disabled control). A Tavrel I spell whose name is longer than
// 35 characters has its SpellType in the next slot's first bytes, which are the
// next spell's NameLength; it is kept as read, and the writer refuses a change.
std::string spellTypeLockedReason(int gameVersion, const SpellRecord& r);
inline bool spellTypeWritable(int gameVersion, const SpellRecord& r) {
    return spellTypeLockedReason(gameVersion, r).empty();
}

// Reads tdata2.tvl the spell editor's way. onName, if given, receives each name
// as it is read. A version other than 1 or 2 reads nothing. Fails only when the
// file cannot be read; problems inside the file end the list and are reported in
// table.warnings.
Status SpellFileReader(const std::filesystem::path& path, int gameVersion, SpellTable& table,
                       const std::function<void(const std::string&)>& onName = {});
// The same on the file's bytes; `file` names the file in warnings.
Status readSpells(const Bytes& data, int gameVersion, SpellTable& table, const std::filesystem::path& file = "tdata2.tvl",
                  const std::function<void(const std::string&)>& onName = {});

// Writes the spells back in place: Tavrel II's count at position 8, then every
// record's fields at the position it was read from. Nothing else is touched and
// the file keeps its length.
Status SpellFileWriter(const std::filesystem::path& path, int gameVersion, const SpellTable& table);
// The same on the file's bytes, in place; nothing is changed when it fails.
Status writeSpells(Bytes& data, int gameVersion, const SpellTable& table, const std::filesystem::path& file = "tdata2.tvl");

// The item editor's list of spell names: one name per record of tdata2.tvl from
// the first record position (Tavrel I 151, two slots before the spell editor's
// list; Tavrel II 12), so that name k is SpellNumber k. Stops at the end of the
// file or a name length of 0 or less (Tavrel I also above 200).
struct SpellNames {
    std::vector<std::string> names;  // raw 8-bit bytes; names[0] is SpellNumber 1
    ReadWarnings warnings;
};
inline constexpr std::size_t kSpellNamesGameIStart = 151;
inline constexpr std::size_t kSpellNamesGameIIStart = 12;
Status SpellNameReader(const std::filesystem::path& path, int gameVersion, SpellNames& out);
Status readSpellNames(const Bytes& data, int gameVersion, SpellNames& out, const std::filesystem::path& file = "tdata2.tvl");

}  // namespace tavrel
