// The item file tdata3.tvl.
//
// Tavrel I: a 375-byte header, then records of exactly 125 bytes from position
// 376: NameLength, the name (at most 37 bytes), the fields right after the name,
// and padding. Tavrel II: an 11 + v byte header (v the sub-version, 0 or 1)
// ending in the record count, then packed records of 296 + L bytes:
// NameLengthCopy, NameLength, the name and the fields. The first NameLength of
// Tavrel II is at position 14 + v. A NameLength of 0 ends the list.
//
// The special-flags word (Tavrel I) and the guild word (both) are shown as 0/1
// values; the writer puts back every bit that has no flag exactly as read.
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
#include <string>
#include <vector>

namespace tavrel {

inline constexpr std::size_t kItemGameIStart = 376;
inline constexpr std::size_t kItemGameIRecordSize = 125;
inline constexpr std::size_t kItemGameIMaxName = 37;
inline constexpr std::size_t kItemGameIIStart = 14;  // plus the sub-version
inline constexpr std::size_t kItemGameIIRecordSize = 296;  // plus the name length
inline constexpr std::size_t kItemGameIICountPosition = 10;  // plus the sub-version

inline std::size_t itemStartPosition(const GameVersion& v) {
    return v.isGameI() ? kItemGameIStart : kItemGameIIStart + static_cast<std::size_t>(v.gameIIVersion);
}
inline RecordList itemRecordList(const GameVersion& v) {
    return {itemStartPosition(v), kItemGameIMaxName, kItemGameIRecordSize, kItemGameIIRecordSize};
}
// The position of the next record after the one whose NameLength is at pos.
inline std::size_t nextItemPosition(const GameVersion& v, std::size_t pos, std::size_t nameLength) {
    return itemRecordList(v).next(v, pos, nameLength);
}

struct ItemRecord {
    std::int32_t RecordPosition = 0;  // memory only: the position of NameLength
    std::int16_t NameLength = 0;
    std::string Name;  // raw 8-bit bytes
    std::int16_t ItemNumber = 0;
    std::int16_t AttackScore = 0;
    std::int16_t DefenceScore = 0;
    std::int32_t Cost = 0;
    std::array<float, 13> Specials{};  // Tavrel I: 1..6 from the flags word, 7..13 are 0
    std::int16_t Swings = 0;
    std::int16_t SpellNumber = 0;
    std::int16_t SpellExtra = 0;
    std::int16_t SpellQuantity = 0;
    std::array<std::int16_t, 12> AllowedGuilds{};
    std::int16_t GuildRatio = 0;
    float AttackModifier = 0;
    std::int16_t Hands = 0;
    std::array<std::int16_t, 6> RequiredStats{};
    std::array<std::int16_t, 6> StatModifiers{};
    std::int16_t DescriptionNumber = 0;  // Tavrel II only
    // The two words as read; Specials (Tavrel I) and AllowedGuilds come from them.
    std::int16_t SpecialFlags = 0;
    std::int16_t GuildFlags = 0;

    bool operator==(const ItemRecord&) const = default;
};

// A record from its NameLength (in Tavrel II two bytes after NameLengthCopy). The
// item editor never changes names, so the name is not written here.
template <class IO>
void layoutItem(IO& io, ItemRecord& r, const GameVersion& v) {
    io.value("RecordPosition", r.RecordPosition, FieldReadOnly);
    io.field("NameLength", 0, r.NameLength, FieldReadOnly);
    const std::size_t L = static_cast<std::size_t>(std::max<int>(r.NameLength, 0));
    io.text("Name", 2, L, r.Name, FieldReadOnly);
    io.field("ItemNumber", 2 + L, r.ItemNumber);
    io.field("AttackScore", 4 + L, r.AttackScore);
    io.field("DefenceScore", 6 + L, r.DefenceScore);
    io.field("Cost", 8 + L, r.Cost);
    if (v.isGameI()) {
        io.field("SpecialFlags", 16 + L, r.SpecialFlags, FieldHidden);
        io.value("Specials", r.Specials, FieldDefault, 6);  // 7..13 do not exist in Tavrel I
        io.field("Swings", 20 + L, r.Swings);
        io.field("SpellNumber", 24 + L, r.SpellNumber);
        io.field("SpellExtra", 26 + L, r.SpellExtra);
        io.field("SpellQuantity", 28 + L, r.SpellQuantity);
        io.field("GuildFlags", 32 + L, r.GuildFlags, FieldHidden);
        io.value("AllowedGuilds", r.AllowedGuilds);
        io.field("GuildRatio", 36 + L, r.GuildRatio);
        io.field("AttackModifier", 38 + L, r.AttackModifier);
        io.field("Hands", 46 + L, r.Hands);
        io.array("RequiredStats", 54 + L, r.RequiredStats);
        io.array("StatModifiers", 68 + L, r.StatModifiers);
    } else {
        io.array("Specials", 16 + L, r.Specials);
        io.field("Swings", 72 + L, r.Swings);
        io.field("SpellNumber", 76 + L, r.SpellNumber);
        io.field("SpellExtra", 78 + L, r.SpellExtra);
        io.field("SpellQuantity", 80 + L, r.SpellQuantity);
        io.field("GuildFlags", 84 + L, r.GuildFlags, FieldHidden);
        io.value("AllowedGuilds", r.AllowedGuilds);
        io.field("GuildRatio", 88 + L, r.GuildRatio);
        io.field("AttackModifier", 90 + L, r.AttackModifier);
        io.field("Hands", 98 + L, r.Hands);
        io.array("RequiredStats", 126 + L, r.RequiredStats);
        io.array("StatModifiers", 140 + L, r.StatModifiers);
        io.field("DescriptionNumber", 246 + L, r.DescriptionNumber, FieldReadOnly);
    }
}

// The flag words to Specials (Tavrel I) and AllowedGuilds, and back; encoding
// keeps the bits that carry no flag (special bits 6..15, guild bits 12..15).
void decodeItemFlags(ItemRecord& r, const GameVersion& v);
void encodeItemFlags(ItemRecord& r, const GameVersion& v);

struct ItemTable {
    std::vector<ItemRecord> records;  // index 1 is records[0]
    ReadWarnings warnings;
    std::size_t ItemCount() const { return records.size(); }
    ItemRecord& at(std::size_t index) { return records.at(index - 1); }
};

// ItemFileReader: every record from the first, until a NameLength of 0, the end
// of the file, or the 1000th record. A negative NameLength, a Tavrel I name
// longer than its record's room, or a record cut short by the end of the file
// ends the list with a warning. A version other than 1 or 2 reads nothing.
ItemTable readItems(const Bytes& data, const GameVersion& v, const std::string& fileName = "tdata3.tvl",
                    const Progress& progress = {});
Status ItemFileReader(const std::filesystem::path& path, const GameVersion& v, ItemTable& out,
                      const Progress& progress = {});

// ItemFileWriter: every record's fields at its RecordPosition.
Status writeItems(Bytes& data, const GameVersion& v, const ItemTable& table, const Progress& progress = {});
Status ItemFileWriter(const std::filesystem::path& path, const GameVersion& v, const ItemTable& table,
                      const Progress& progress = {});

// The character editor's item list: NameLength, Name, ItemNumber and
// SpellQuantity of every record (the other fields stay 0), until a NameLength
// of 0 or the end of the file.
ItemTable readCharacterItemNames(const Bytes& data, const GameVersion& v, const std::string& fileName = "tdata3.tvl");
Status ReadCharacterItemNames(const std::filesystem::path& path, const GameVersion& v, ItemTable& out);

// The monster editor's item list, without the first record (the placeholder):
// Tavrel I from the second record, up to 500 names; Tavrel II up to the header's
// count of names. The list ends at a name length of 0 or less or above 50.
struct ItemChoice {
    std::string Name;  // raw 8-bit bytes
    std::int16_t ItemNumber = 0;
};
struct ItemChoices {
    std::vector<ItemChoice> entries;  // entries[0] is list entry 1 ("<none>" is entry 0)
    ReadWarnings warnings;
};
ItemChoices readItemChoices(const Bytes& data, const GameVersion& v, const std::string& fileName = "tdata3.tvl");
Status ReadItemChoices(const std::filesystem::path& path, const GameVersion& v, ItemChoices& out);

// Reads a record's NameLength at pos and checks it against the file and, for
// Tavrel I, the record's room. False when the list ends here; a warning is added
// when the file is at fault (a 0 is the normal end and gives none).
bool readItemNameLength(const ByteReader& src, const GameVersion& v, std::size_t pos, const std::string& fileName,
                        ReadWarnings& warnings, std::int16_t& length);

}  // namespace tavrel
