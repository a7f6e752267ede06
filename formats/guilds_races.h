// The guild and race file tdata1.tvl.
//
// Tavrel I: 260-byte slots, always 8 races (slots 8 to 15, from position 1821)
// and 12 guilds (slots 17 to 28, from position 4161). Tavrel II: the race count at
// position 8 and the guild count at 10, then the races packed from position 22
// (70 + L bytes each), then the guilds (300 + L bytes each).
//
// Both writers put every record back where it was read. The race writer writes
// the name as read; the guild writer never writes names.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout.h"
#include "formats/read_warning.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

struct RaceRecord {
    std::int32_t RecordPosition = 0;  // memory only: position of NameLength
    std::int16_t NameLength = 0;
    std::string Name;  // raw 8-bit bytes
    std::array<std::int16_t, 6> LowStats{};
    std::array<std::int16_t, 6> HighStats{};
    std::array<std::int16_t, 11> Resistances{};
    std::int16_t AllowedAlignments = 0;
    std::int16_t MaxAge = 0;
    std::int16_t Extra1 = 0;
    float ExpFactor = 0;
    std::int16_t BonusPoints = 0;

    bool operator==(const RaceRecord&) const = default;
};

struct GuildRecord {
    std::int32_t RecordPosition = 0;  // memory only: position of NameLength
    std::int16_t NameLength = 0;
    std::string Name;  // raw 8-bit bytes
    std::int16_t HitRating = 0;
    std::int16_t MaxLevel = 0;
    std::int16_t Extra1 = 0;
    std::array<std::int16_t, 6> RequiredStats{};
    std::array<float, 6> AbilityRates{};
    std::int32_t Extra2 = 0;  // four bytes kept as they are

    bool operator==(const GuildRecord&) const = default;
};

inline constexpr std::size_t kGuildRaceTableSize = 20;
inline constexpr std::size_t kGuildRaceSlotSize = 260;  // Tavrel I
inline constexpr std::size_t kRaceGameICount = 8;
inline constexpr std::size_t kRaceGameIFirstPosition = 1821;
inline constexpr std::size_t kGuildGameICount = 12;
inline constexpr std::size_t kGuildGameIFirstPosition = 4161;
inline constexpr std::size_t kRaceCountPosition = 8;   // Tavrel II
inline constexpr std::size_t kGuildCountPosition = 10;  // Tavrel II
inline constexpr std::size_t kRaceGameIIFirstPosition = 22;
inline constexpr std::size_t kRaceGameIIRecordSize = 70;    // plus the name length
inline constexpr std::size_t kGuildGameIIRecordSize = 300;  // plus the name length
// Room for a name in a Tavrel I slot: the fields after it must stay in the slot.
inline constexpr int kRaceGameIMaxNameLength = 192;
inline constexpr int kGuildGameIMaxNameLength = 204;

struct RaceTable {
    std::vector<RaceRecord> records;  // index 1 is records[0]
    std::int16_t RaceCount = 0;       // Tavrel II: as in the file; Tavrel I: 8
    ReadWarnings warnings;
};

struct GuildTable {
    std::vector<GuildRecord> records;
    std::int16_t GuildCount = 0;  // Tavrel II: as in the file; Tavrel I: 12
    ReadWarnings warnings;
};

// Offsets from the record's NameLength. The race editor does not change names:
// writing a name back as read is the same as leaving it, so it is read-only here.
template <class IO>
void layout(IO& io, RaceRecord& r) {
    io.value("RecordPosition", r.RecordPosition, FieldReadOnly);
    io.field("NameLength", 0, r.NameLength, FieldReadOnly);
    const std::size_t L = static_cast<std::size_t>(std::max<int>(r.NameLength, 0));
    io.text("Name", 2, L, r.Name, FieldReadOnly);
    io.array("LowStats", 2 + L, r.LowStats);
    io.array("HighStats", 16 + L, r.HighStats);
    io.array("Resistances", 30 + L, r.Resistances);
    io.field("AllowedAlignments", 54 + L, r.AllowedAlignments);
    io.field("Extra1", 58 + L, r.Extra1);
    io.field("BonusPoints", 60 + L, r.BonusPoints);
    io.field("MaxAge", 62 + L, r.MaxAge);
    io.field("ExpFactor", 64 + L, r.ExpFactor);
}

template <class IO>
void layout(IO& io, GuildRecord& r) {
    io.value("RecordPosition", r.RecordPosition, FieldReadOnly);
    io.field("NameLength", 0, r.NameLength, FieldReadOnly);
    const std::size_t L = static_cast<std::size_t>(std::max<int>(r.NameLength, 0));
    io.text("Name", 2, L, r.Name, FieldReadOnly);
    io.field("HitRating", 2 + L, r.HitRating);
    io.field("MaxLevel", 4 + L, r.MaxLevel);
    io.field("Extra1", 6 + L, r.Extra1);
    io.field("Extra2", 10 + L, r.Extra2);
    io.array("RequiredStats", 14 + L, r.RequiredStats);
    io.array("AbilityRates", 32 + L, r.AbilityRates);
}

// Fill the tables the editors' way; a version other than 1 or 2 reads nothing.
// Fails only when the file cannot be read: problems inside it end the list and
// are reported in the table's warnings, and what was not read is never written.
Status RaceFileReader(const std::filesystem::path& path, int gameVersion, RaceTable& table);
Status GuildFileReader(const std::filesystem::path& path, int gameVersion, GuildTable& table);
// The same on the file's bytes; `file` names the file in warnings.
Status readRaces(const Bytes& data, int gameVersion, RaceTable& table, const std::filesystem::path& file = "tdata1.tvl");
Status readGuilds(const Bytes& data, int gameVersion, GuildTable& table, const std::filesystem::path& file = "tdata1.tvl");

// Write every record back at its RecordPosition; counts, headers, unread bytes
// and the other half of the file are not touched, and the length never changes.
Status RaceFileWriter(const std::filesystem::path& path, const RaceTable& table);
Status GuildFileWriter(const std::filesystem::path& path, const GuildTable& table);
// The same on the file's bytes, in place; nothing is changed when it fails.
Status writeRaces(Bytes& data, const RaceTable& table, const std::filesystem::path& file = "tdata1.tvl");
Status writeGuilds(Bytes& data, const GuildTable& table, const std::filesystem::path& file = "tdata1.tvl");

}  // namespace tavrel
