#include "formats/guilds_races.h"
#include "tests/formats/file_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <bit>

namespace tavrel {
namespace {

using test::differingPositions;
using test::FileFixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A race at `pos` (its NameLength), fields at the game's offsets, values from `seed`.
// Returns the position after the fields read (68 + L).
std::size_t race(FileFixture& f, std::size_t pos, const std::string& name, std::int16_t seed) {
    // L shifts every field after the name, which takes 2 + L bytes from pos. The two-byte gaps at
    // pos + 14 + L, pos + 52 + L and pos + 56 + L are left unwritten.
    const std::size_t L = name.size();
    f.name(pos, name);
    for (int i = 0; i < 6; ++i) f.i16(pos + 2 + L + 2 * i, seed + i);         // LowStats
    for (int i = 0; i < 6; ++i) f.i16(pos + 16 + L + 2 * i, seed + 10 + i);   // HighStats
    for (int i = 0; i < 11; ++i) f.i16(pos + 30 + L + 2 * i, seed + 20 + i);  // Resistances
    f.i16(pos + 54 + L, seed + 40);  // AllowedAlignments
    f.i16(pos + 58 + L, seed + 41);  // Extra1
    f.i16(pos + 60 + L, seed + 42);  // BonusPoints
    f.i16(pos + 62 + L, seed + 43);  // MaxAge
    f.f32(pos + 64 + L, 1.5f);       // ExpFactor
    // 68 + L is the end of ExpFactor. gameIIFile steps races by 70 + L, so it does not use this
    // value as the next position.
    return pos + 68 + L;
}

std::size_t guild(FileFixture& f, std::size_t pos, const std::string& name, std::int16_t seed) {
    // Same rule for a guild: the name takes 2 + L bytes, then the fields follow. The bytes at pos
    // + 8 + L and from pos + 26 + L to pos + 31 + L stay unwritten, and the last AbilityRates
    // float ends at pos + 56 + L.
    const std::size_t L = name.size();
    f.name(pos, name);
    f.i16(pos + 2 + L, seed);                                               // HitRating
    f.i16(pos + 4 + L, seed + 1);                                           // MaxLevel
    f.i16(pos + 6 + L, seed + 2);                                           // Extra1
    f.i32(pos + 10 + L, 0x0A0B0C0D);                                        // Extra2
    for (int i = 0; i < 6; ++i) f.i16(pos + 14 + L + 2 * i, seed + 10 + i);  // RequiredStats
    // The rates are 0.25 times 1 to 6, all exact in float, so expectGuild can compare the whole
    // array with EXPECT_EQ.
    for (int i = 0; i < 6; ++i) f.f32(pos + 32 + L + 4 * i, 0.25f * static_cast<float>(i + 1));  // AbilityRates
    return pos + 56 + L;
}

// Checks the first and last element of each array against the offsets race() added to the seed.
// For example, seed 200 gives LowStats[5] 205 and MaxAge 243.
void expectRace(const RaceRecord& r, std::size_t pos, const std::string& name, std::int16_t seed) {
    EXPECT_EQ(r.RecordPosition, static_cast<std::int32_t>(pos));
    EXPECT_EQ(r.Name, name);
    EXPECT_EQ(r.NameLength, static_cast<std::int16_t>(name.size()));
    EXPECT_EQ(r.LowStats[0], seed);
    EXPECT_EQ(r.LowStats[5], seed + 5);
    EXPECT_EQ(r.HighStats[0], seed + 10);
    EXPECT_EQ(r.HighStats[5], seed + 15);
    EXPECT_EQ(r.Resistances[0], seed + 20);
    EXPECT_EQ(r.Resistances[10], seed + 30);
    EXPECT_EQ(r.AllowedAlignments, seed + 40);
    EXPECT_EQ(r.Extra1, seed + 41);
    EXPECT_EQ(r.BonusPoints, seed + 42);
    EXPECT_EQ(r.MaxAge, seed + 43);
    EXPECT_EQ(r.ExpFactor, 1.5f);
}

// RecordPosition must equal the NameLength position the builder was given, not the start of the
// slot.
void expectGuild(const GuildRecord& g, std::size_t pos, const std::string& name, std::int16_t seed) {
    EXPECT_EQ(g.RecordPosition, static_cast<std::int32_t>(pos));
    EXPECT_EQ(g.Name, name);
    EXPECT_EQ(g.HitRating, seed);
    EXPECT_EQ(g.MaxLevel, seed + 1);
    EXPECT_EQ(g.Extra1, seed + 2);
    EXPECT_EQ(g.Extra2, 0x0A0B0C0D);
    EXPECT_EQ(g.RequiredStats[0], seed + 10);
    EXPECT_EQ(g.RequiredStats[5], seed + 15);
    EXPECT_EQ(g.AbilityRates, (std::array<float, 6>{0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f}));
}

// Record n starts one byte into its slot. raceSlot(1) is 7 * 260 + 1 = 1821 (slot 8) and
// raceSlot(2) is 2081. guildSlot(1) is 16 * 260 + 1 = 4161 (slot 17).
std::size_t raceSlot(std::size_t n) { return 1821 + 260 * (n - 1); }
std::size_t guildSlot(std::size_t n) { return 4161 + 260 * (n - 1); }

// Tavrel I: 28 slots of 260 bytes, races in slots 8..15, guilds in 17..28.
FileFixture gameIFile() {
    // 7280 bytes. The last guild, at guildSlot(12) = 7021, ends at 7021 + 56 + 7 = 7084, inside
    // the file.
    FileFixture f(28 * 260);
    for (std::size_t n = 1; n <= 8; ++n)
        race(f, raceSlot(n), n == 3 ? "" : "Race" + std::to_string(n), static_cast<std::int16_t>(100 * n));
    for (std::size_t n = 1; n <= 12; ++n)
        guild(f, guildSlot(n), "Guild" + std::to_string(n), static_cast<std::int16_t>(100 * n));
    return f;
}

TEST(GuildRaceFileGameI, EightRacesAndTwelveGuildsAtFixedSlots) {
    TempDir t;
    FileFixture f = gameIFile();
    // raceSlot(9) falls in slot 16. A zero there must leave the count at eight races and produce
    // no warning.
    f.i16(raceSlot(8) + 260, 0);  // slot 16 and whatever follows play no part
    writeBytes(t / "tdata1.tvl", f.bytes);

    RaceTable races;
    ASSERT_TRUE(RaceFileReader(t / "tdata1.tvl", 1, races));
    ASSERT_EQ(races.records.size(), 8u);
    EXPECT_EQ(races.RaceCount, 8);
    EXPECT_TRUE(races.warnings.empty());
    expectRace(races.records[1], 2081, "Race2", 200);
    expectRace(races.records[2], 2341, "", 300);  // a blank name is an empty name, not an end
    expectRace(races.records[7], raceSlot(8), "Race8", 800);

    GuildTable guilds;
    ASSERT_TRUE(GuildFileReader(t / "tdata1.tvl", 1, guilds));
    ASSERT_EQ(guilds.records.size(), 12u);
    EXPECT_EQ(guilds.GuildCount, 12);
    EXPECT_TRUE(guilds.warnings.empty());
    expectGuild(guilds.records[0], 4161, "Guild1", 100);
    expectGuild(guilds.records[11], 4161 + 11 * 260, "Guild12", 1200);
}

// Tavrel II: counts at 8 and 10, races from 22 (70 + L each), guilds after the
// last race (300 + L each).
struct GameIIFile {
    // racePos and guildPos hold each record's NameLength position, so tests need not recompute the
    // packed offsets.
    FileFixture f{21};
    std::vector<std::size_t> racePos, guildPos;
};

GameIIFile gameIIFile(const std::vector<std::string>& raceNames, const std::vector<std::string>& guildNames,
                      std::int16_t raceCount, std::int16_t guildCount) {
    GameIIFile g;
    // The counts are written as given, apart from how many names follow, so the damage cases can
    // make them disagree with the records.
    g.f.i16(8, raceCount);
    g.f.i16(10, guildCount);
    std::size_t pos = 22;
    // One seed sequence runs through the races and then the guilds. After three races, the guilds
    // get seeds 400 and 500.
    std::int16_t seed = 100;
    for (const auto& n : raceNames) {
        g.racePos.push_back(pos);
        race(g.f, pos, n, seed);
        // grow is given the full 70 + L span, two bytes more than race() writes, and the next race
        // starts after it.
        g.f.grow(pos, 70 + n.size());
        pos += 70 + n.size();
        seed += 100;
    }
    for (const auto& n : guildNames) {
        g.guildPos.push_back(pos);
        guild(g.f, pos, n, seed);
        // Guild strides are 300 + L, although guild() writes only up to 56 + L.
        g.f.grow(pos, 300 + n.size());
        pos += 300 + n.size();
        seed += 100;
    }
    return g;
}

TEST(GuildRaceFileGameII, GuildsAreFoundAfterRacesOfEveryLength) {
    TempDir t;
    GameIIFile g = gameIIFile({"Elf", "Human", "Halfling"}, {"Mage", "Fighter"}, 3, 2);
    // Elf, Human and Halfling have 3, 5 and 8 characters, giving strides of 73, 75 and 78 from
    // position 22.
    ASSERT_EQ(g.guildPos[0], 22u + 73 + 75 + 78);
    writeBytes(t / "tdata1.tvl", g.f.bytes);

    RaceTable races;
    ASSERT_TRUE(RaceFileReader(t / "tdata1.tvl", 2, races));
    ASSERT_EQ(races.records.size(), 3u);
    EXPECT_EQ(races.RaceCount, 3);
    expectRace(races.records[0], 22, "Elf", 100);
    expectRace(races.records[2], 22 + 73 + 75, "Halfling", 300);

    GuildTable guilds;
    ASSERT_TRUE(GuildFileReader(t / "tdata1.tvl", 2, guilds));
    ASSERT_EQ(guilds.records.size(), 2u);
    EXPECT_EQ(guilds.GuildCount, 2);
    EXPECT_TRUE(guilds.warnings.empty());
    expectGuild(guilds.records[0], g.guildPos[0], "Mage", 400);
    // "Mage" has 4 characters, so Fighter starts 300 + 4 bytes later.
    expectGuild(guilds.records[1], g.guildPos[0] + 304, "Fighter", 500);
}

// A save without edits leaves the file as it was, in both versions, and an edit
// of one half leaves the other half alone.
TEST(GuildRaceFile, SavesAreByteIdenticalAndEachWriterKeepsToItsHalf) {
    // Each case holds its own copy of a fixture, so both versions run through the same body.
    struct Case {
        const char* what;
        int game;
        FileFixture f;
    };
    GameIIFile g2 = gameIIFile({"Elf", "Human"}, {"Mage", "Fighter", "Priest"}, 2, 3);
    // Text placed one byte past the end adds bytes that no record covers. The round trip must keep
    // them unchanged.
    g2.f.text(g2.f.bytes.size() + 1, "after the last guild");
    FileFixture g1 = gameIFile();
    for (auto& [what, game, f] : std::vector<Case>{{"Tavrel I", 1, g1}, {"Tavrel II", 2, g2.f}}) {
        SCOPED_TRACE(what);
        TempDir t;
        writeBytes(t / "tdata1.tvl", f.bytes);
        RaceTable races;
        GuildTable guilds;
        ASSERT_TRUE(RaceFileReader(t / "tdata1.tvl", game, races));
        ASSERT_TRUE(GuildFileReader(t / "tdata1.tvl", game, guilds));
        ASSERT_TRUE(RaceFileWriter(t / "tdata1.tvl", races));
        ASSERT_TRUE(GuildFileWriter(t / "tdata1.tvl", guilds));
        // Both writers ran on the same file in turn. Even without edits, neither may disturb the
        // other's part.
        EXPECT_EQ(readBytes(t / "tdata1.tvl"), f.bytes);

        // One guild field: only its two bytes change; the races are untouched.
        guilds.records[1].MaxLevel = 0x0777;
        ASSERT_TRUE(GuildFileWriter(t / "tdata1.tvl", guilds));
        // MaxLevel sits at pos + 4 + L, where guild() wrote it.
        const std::size_t maxLevel = static_cast<std::size_t>(guilds.records[1].RecordPosition) + 4 +
                                     guilds.records[1].Name.size();
        EXPECT_EQ(differingPositions(f.bytes, readBytes(t / "tdata1.tvl")),
                  (std::vector<std::size_t>{maxLevel, maxLevel + 1}));

        // One race field (the float): only its four bytes join the change.
        races.records[0].ExpFactor = -3.3f;  // 0xC0533333: all four bytes differ from 1.5
        // races.records[0] comes before every guild in both layouts, so its four positions come
        // first in the sorted list.
        ASSERT_TRUE(RaceFileWriter(t / "tdata1.tvl", races));
        const std::size_t exp = static_cast<std::size_t>(races.records[0].RecordPosition) + 64 +
                                races.records[0].Name.size();
        // The comparison is with the original bytes, so the earlier guild change is still expected
        // next to the new float bytes.
        EXPECT_EQ(differingPositions(f.bytes, readBytes(t / "tdata1.tvl")),
                  (std::vector<std::size_t>{exp, exp + 1, exp + 2, exp + 3, maxLevel, maxLevel + 1}));
    }
}

// The float fields hold their four bytes as they are, whatever they hold.
TEST(GuildRaceFile, FloatBitsSurviveARoundTrip) {
    TempDir t;
    GameIIFile g = gameIIFile({"Elf"}, {"Mage"}, 1, 1);
    // AbilityRates[0] is at pos + 32 + L, and "Mage" has L = 4.
    const std::size_t rate = g.guildPos[0] + 32 + 4;
    for (std::uint32_t bits : {0x3FC00000u, 0x7FC12345u, 0x00000001u, 0x80000000u}) {
        // Written through i32, so the exact bit pattern lands in the file without any float
        // conversion.
        g.f.i32(rate, static_cast<std::int32_t>(bits));
        writeBytes(t / "tdata1.tvl", g.f.bytes);
        GuildTable guilds;
        ASSERT_TRUE(GuildFileReader(t / "tdata1.tvl", 2, guilds));
        // bit_cast compares bit for bit, which EXPECT_EQ on the float values would not do for
        // every pattern.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(guilds.records[0].AbilityRates[0]), bits);
        ASSERT_TRUE(GuildFileWriter(t / "tdata1.tvl", guilds));
        EXPECT_EQ(readBytes(t / "tdata1.tvl"), g.f.bytes);
    }
}

TEST(GuildRaceFile, GuildWriterNeverWritesNames) {
    TempDir t;
    GameIIFile g = gameIIFile({"Elf"}, {"Mage", "Thief"}, 1, 2);
    writeBytes(t / "tdata1.tvl", g.f.bytes);
    GuildTable guilds;
    ASSERT_TRUE(GuildFileReader(t / "tdata1.tvl", 2, guilds));
    guilds.records[0].Name = "Magi";  // same length, other bytes
    guilds.records[1].HitRating = 1;
    // The writer rejects the whole table. The valid HitRating edit on the second guild is not
    // written either, as the unchanged file shows, and the message names guild 1.
    const Status s = GuildFileWriter(t / "tdata1.tvl", guilds);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("guild 1"), std::string::npos) << s.message;
    EXPECT_EQ(readBytes(t / "tdata1.tvl"), g.f.bytes);
}

// Counts the tables cannot hold and damaged records are reported with the
// position; what was read is kept, and a save writes nothing outside it.
TEST(GuildRaceFile, BadCountsAndRecordsAreReported) {
    struct Case {
        const char* what;
        std::int16_t raceCount, guildCount;
        int racesWritten, guildsWritten;
        std::size_t cutTo;  // file length, 0: whole
        std::size_t races, guilds;
        std::size_t raceWarningAt, guildWarningAt;  // 0: none
    };
    // The first NameLength is at 22 and each name is "R", one character, so race 2 starts at 22 +
    // 70 + 1 = 93.
    const std::size_t race2 = 22 + 71;
    const Case cases[] = {
        {"race count above 20", 25, 1, 25, 1, 0, 20, 1, 8, 0},
        {"guild count above 20", 1, 21, 1, 21, 0, 1, 20, 0, 10},
        {"negative race count", -1, 1, 1, 1, 0, 0, 0, 8, 8},
        {"negative guild count", 1, -4, 1, 1, 0, 1, 0, 0, 10},
        {"file ends inside race 2", 2, 1, 2, 1, race2 + 30, 1, 0, race2, race2},
        {"counts beyond the file", 3, 1, 1, 0, 0, 1, 0, race2, race2},
        {"file too short for the counts", 0, 0, 0, 0, 8, 0, 0, 8, 10},
    };
    // Warnings at 8 and 10 point at the race and guild counts. A count above 20 keeps the first 20
    // records. A negative race count also gives the guild reader no records and a warning at 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        GameIIFile g = gameIIFile(std::vector<std::string>(static_cast<std::size_t>(c.racesWritten), "R"),
                                  std::vector<std::string>(static_cast<std::size_t>(c.guildsWritten), "G"),
                                  c.raceCount, c.guildCount);
        // cutTo truncates after building, so the counts still promise records that are gone. race2
        // + 30 cuts race 2 mid-record, and 8 leaves room for neither count.
        if (c.cutTo) g.f.bytes.resize(c.cutTo);
        writeBytes(t / "tdata1.tvl", g.f.bytes);
        RaceTable races;
        GuildTable guilds;
        ASSERT_TRUE(RaceFileReader(t / "tdata1.tvl", 2, races));
        ASSERT_TRUE(GuildFileReader(t / "tdata1.tvl", 2, guilds));
        EXPECT_EQ(races.records.size(), c.races);
        EXPECT_EQ(guilds.records.size(), c.guilds);
        ASSERT_EQ(races.warnings.size(), c.raceWarningAt ? 1u : 0u);
        ASSERT_EQ(guilds.warnings.size(), c.guildWarningAt ? 1u : 0u);
        if (c.raceWarningAt) {
            EXPECT_EQ(races.warnings[0].position, c.raceWarningAt);
            EXPECT_EQ(races.warnings[0].file, "tdata1.tvl");
        }
        if (c.guildWarningAt) {
            EXPECT_EQ(guilds.warnings[0].position, c.guildWarningAt);
        }
        ASSERT_TRUE(RaceFileWriter(t / "tdata1.tvl", races));
        ASSERT_TRUE(GuildFileWriter(t / "tdata1.tvl", guilds));
        // After both writers ran, the file equals the damaged input: the size is unchanged and no
        // byte outside what was read has changed.
        EXPECT_EQ(readBytes(t / "tdata1.tvl"), g.f.bytes);
    }
}

TEST(GuildRaceFileGameI, ANameTooLongForItsSlotEndsTheListWithAWarning) {
    TempDir t;
    FileFixture f = gameIFile();
    // 68 + 193 = 261 bytes is more than the 260-byte slot stride. Races 1 to 4 are kept, and the
    // warning points at slot 5's NameLength.
    f.i16(raceSlot(5), 193);  // the fields would run into the next slot
    // A negative NameLength on guild 2 leaves only guild 1.
    f.i16(guildSlot(2), -1);
    writeBytes(t / "tdata1.tvl", f.bytes);
    RaceTable races;
    GuildTable guilds;
    ASSERT_TRUE(RaceFileReader(t / "tdata1.tvl", 1, races));
    ASSERT_TRUE(GuildFileReader(t / "tdata1.tvl", 1, guilds));
    EXPECT_EQ(races.records.size(), 4u);
    ASSERT_EQ(races.warnings.size(), 1u);
    EXPECT_EQ(races.warnings[0].position, raceSlot(5));
    EXPECT_EQ(guilds.records.size(), 1u);
    ASSERT_EQ(guilds.warnings.size(), 1u);
    EXPECT_EQ(guilds.warnings[0].position, guildSlot(2));
}

TEST(GuildRaceFile, UnknownVersionOrMissingFileFails) {
    TempDir t;
    RaceTable races;
    GuildTable guilds;
    // No file exists yet, so the reader reports failure.
    EXPECT_FALSE(RaceFileReader(t / "tdata1.tvl", 1, races).ok);
    writeBytes(t / "tdata1.tvl", gameIFile().bytes);
    // Versions 0 and 3 fail even with a valid file present, and both tables stay empty.
    EXPECT_FALSE(RaceFileReader(t / "tdata1.tvl", 0, races).ok);
    EXPECT_FALSE(GuildFileReader(t / "tdata1.tvl", 3, guilds).ok);
    EXPECT_TRUE(races.records.empty());
    EXPECT_TRUE(guilds.records.empty());
}

}  // namespace
}  // namespace tavrel
