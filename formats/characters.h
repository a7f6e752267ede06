// The character file tdata4.tvl, the same in both game versions.
//
// The file is a run of 2900-byte slots: slot 1 is not interpreted, slot 2 holds
// the character count at position 2901, and every later slot holds one character
// (character n at position 5801 + 2900 * (n - 1)). The number of character slots
// follows from the file's length alone.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout.h"
#include "formats/read_warning.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

inline constexpr std::size_t kCharacterSlotSize = 2900;
inline constexpr std::size_t kCharacterCountPosition = 2901;
inline constexpr std::size_t kFirstCharacterPosition = 5801;
inline constexpr std::size_t kCharacterNameWidth = 30;
inline constexpr std::size_t kCompanionNameWidth = 15;

struct ItemSlot {
    std::int16_t ItemIndex = 0;
    std::int16_t ItemNumber = 0;
    std::int16_t Alignment = 0;
    std::int16_t Charges = 0;
    std::int16_t Equipped = 0;

    bool operator==(const ItemSlot&) const = default;
};

struct GuildSlot {
    std::int16_t Level = 0;
    Money64 GuildExperience;
    std::int16_t QuestA = 0;
    std::int16_t QuestB = 0;

    bool operator==(const GuildSlot&) const = default;
};

struct CompanionSlot {
    std::string CompanionName;  // 15 raw bytes
    std::int16_t MonsterIndex = 0;
    std::int16_t MonsterNumber = 0;
    std::int16_t HitPoints = 0;
    std::int16_t MaxHitPoints = 0;
    std::int16_t AttackScore = 0;
    std::int16_t DefenceScore = 0;
    std::int16_t CompanionValue = 0;

    bool operator==(const CompanionSlot&) const = default;
};

struct CharacterRecord {
    std::string Name;  // 30 raw bytes, blank-filled; 30 blanks: a deleted slot
    std::int16_t Race = 0;
    std::int16_t Alignment = 0;
    std::int16_t Sex = 0;
    float AgeDays = 0;   // as read; the editor works with AgeYears
    float AgeYears = 0;  // whole years
    std::int16_t DungeonLevel = 0;
    float AttackScore = 0;
    float DefenceScore = 0;
    std::array<std::int16_t, 6> Stats{};
    std::array<ItemSlot, 39> ItemSlots{};
    std::int16_t Picture = 0;
    Money64 Experience;
    Money64 Gold;
    std::int16_t HitPoints = 0;
    std::int16_t MaxHitPoints = 0;
    Money64 BankGold;
    std::int16_t CurrentGuild = 0;
    std::array<GuildSlot, 12> GuildSlots{};
    std::array<CompanionSlot, 4> CompanionSlots{};
    std::array<std::int16_t, 11> Resistances{};
    std::int16_t Dead = 0;

    bool operator==(const CharacterRecord&) const = default;
};

// One character slot; offsets from the slot's first byte. Everything between the
// fields is left as it is in the file.
template <class IO>
void layout(IO& io, CharacterRecord& r) {
    io.text("Name", 0, kCharacterNameWidth, r.Name);
    io.field("Race", 30, r.Race);
    io.field("Alignment", 32, r.Alignment);
    io.field("Sex", 34, r.Sex);
    io.field("AgeDays", 36, r.AgeDays, FieldHidden);
    io.value("AgeYears", r.AgeYears);
    io.field("DungeonLevel", 42, r.DungeonLevel);
    io.field("AttackScore", 48, r.AttackScore);
    io.field("DefenceScore", 52, r.DefenceScore);
    io.array("Stats", 56, r.Stats);
    io.group("ItemSlots", 102, 18, r.ItemSlots, [](auto& s, ItemSlot& slot) {
        s.field("ItemIndex", 4, slot.ItemIndex);
        s.field("ItemNumber", 6, slot.ItemNumber);
        s.field("Alignment", 8, slot.Alignment);
        s.field("Charges", 10, slot.Charges);
        s.field("Equipped", 12, slot.Equipped);
    });
    io.field("Picture", 1644, r.Picture);
    io.field("Experience", 1646, r.Experience);
    io.field("Gold", 1654, r.Gold);
    io.field("HitPoints", 1662, r.HitPoints);
    io.field("MaxHitPoints", 1664, r.MaxHitPoints);
    io.field("BankGold", 1666, r.BankGold);
    io.field("CurrentGuild", 1676, r.CurrentGuild);
    io.group("GuildSlots", 1678, 24, r.GuildSlots, [](auto& s, GuildSlot& slot) {
        s.field("Level", 0, slot.Level);
        s.field("GuildExperience", 2, slot.GuildExperience);
        s.field("QuestA", 10, slot.QuestA);
        s.field("QuestB", 12, slot.QuestB);
    });
    io.group("CompanionSlots", 2062, 33, r.CompanionSlots, [](auto& s, CompanionSlot& slot) {
        s.text("CompanionName", 0, kCompanionNameWidth, slot.CompanionName);
        s.field("MonsterIndex", 15, slot.MonsterIndex);
        s.field("MonsterNumber", 17, slot.MonsterNumber);
        s.field("HitPoints", 19, slot.HitPoints);
        s.field("MaxHitPoints", 21, slot.MaxHitPoints);
        s.field("AttackScore", 25, slot.AttackScore);
        s.field("DefenceScore", 27, slot.DefenceScore);
        s.field("CompanionValue", 29, slot.CompanionValue);
    });
    io.array("Resistances", 2363, r.Resistances);
    io.field("Dead", 2415, r.Dead);
}

struct CharacterFile {
    std::size_t SlotCount = 0;        // character slots in the table
    std::int16_t CharacterCount = 0;  // the game's own count, independent of SlotCount
    bool hasCharacterCount = false;   // false when the file is too short to hold it
    std::vector<CharacterRecord> records;  // CharacterTable: index 1 is records[0]
    ReadWarnings warnings;

    CharacterRecord& at(std::size_t index) { return records.at(index - 1); }
};

// The number of character slots a file of this length has: (length - 5800) / 2900
// rounded to the nearest whole number, a half to the even neighbour.
std::size_t characterSlotCount(std::size_t fileLength);

// Whole years of an age in days: the days rounded (a half to even), divided by
// 365, the remainder dropped.
float ageYearsFromDays(float days);

// The roster's text for a slot: the name, or "<deleted or un-named>" for a name
// of 30 blanks.
std::string characterRosterText(const CharacterRecord& r);

// Reads every character of the file's bytes. A last slot that the file ends
// inside, and slots beyond the table's 1000, are left out with a warning; they
// are then never written. `fileName` names the file in warnings.
CharacterFile readCharacters(const Bytes& data, const std::string& fileName = "tdata4.tvl",
                             const Progress& progress = {});
// Load: reads the file at `path`.
Status loadCharacters(const std::filesystem::path& path, CharacterFile& out, const Progress& progress = {});

// Writes CharacterCount and every character of the table into `data`, each at its
// own slot, touching no other byte. An age is written as it was read while
// AgeYears still matches it, and as AgeYears * 365 days once AgeYears was changed.
Status writeCharacters(Bytes& data, const CharacterFile& file, const Progress& progress = {});
// Writes slot n (1-based) alone, as writeCharacters writes it.
Status writeCharacterSlot(Bytes& data, const CharacterFile& file, std::size_t n);
// Save: writes into the file at `path` as it is now; its length never changes.
Status saveCharacters(const std::filesystem::path& path, const CharacterFile& file, const Progress& progress = {});

// The transfer of whole slots between character files. A slot is copied byte for
// byte, nothing in it converted: both game versions share the layout.

// The 30 name bytes of every slot of the file, slot 1 first (a last slot that
// the file ends inside included); at most the first 1000 slots, with a warning
// for the rest.
struct CharacterSlotNames {
    std::vector<std::string> names;
    ReadWarnings warnings;
};
CharacterSlotNames readCharacterSlotNames(const Bytes& data, const std::string& fileName = "tdata4.tvl");

// Copies all 2900 bytes of slot `from` (1-based) of `source` over slot `to` of
// `destination`. Fails, changing nothing, when a slot does not lie whole in its
// file; the file names are those the message gives.
Status copyCharacterSlot(const Bytes& source, std::size_t from, Bytes& destination, std::size_t to,
                         const std::string& sourceName, const std::string& destinationName);

}  // namespace tavrel
