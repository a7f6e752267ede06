#include "formats/items.h"
#include "formats/store.h"
#include "tests/formats/file_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavrel {
namespace {

using test::differingPositions;
using test::FileFixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A Tavrel I item whose NameLength is at pos; offsets as the game's record has them.
void gameIItem(FileFixture& f, std::size_t pos, const std::string& name, std::int16_t seed,
               std::int16_t specialWord = 0, std::int16_t guildWord = 0) {
    // Every field sits at pos + offset + L. Bytes not written here, such as 12 to 15 and 18 to 19
    // past the name, stay as the fixture left them.
    const std::size_t L = name.size();
    f.name(pos, name);
    f.i16(pos + 2 + L, seed);          // ItemNumber
    f.i16(pos + 4 + L, seed + 1);      // AttackScore
    f.i16(pos + 6 + L, seed + 2);      // DefenceScore
    f.i32(pos + 8 + L, 100000 + seed); // Cost
    // specialWord is read as flag bits into Specials. With the default of 0, every flag is clear.
    f.i16(pos + 16 + L, specialWord);
    f.i16(pos + 20 + L, seed + 3);     // Swings
    f.i16(pos + 24 + L, seed + 4);     // SpellNumber
    f.i16(pos + 26 + L, seed + 5);     // SpellExtra
    f.i16(pos + 28 + L, seed + 6);     // SpellQuantity
    // guildWord fills AllowedGuilds. In the tests shown, bit i maps to element i, e.g. 0x0801 sets
    // elements 0 and 11.
    f.i16(pos + 32 + L, guildWord);
    f.i16(pos + 36 + L, seed + 7);     // GuildRatio
    // Any int16 seed plus 0.75 is exact in float, so expectSeededFields can compare with
    // EXPECT_EQ.
    f.f32(pos + 38 + L, seed + 0.75f); // AttackModifier
    f.i16(pos + 46 + L, seed + 8);     // Hands
    // RequiredStats are at 54 + L and StatModifiers at 68 + L, six of each, ending at pos + 80 +
    // L.
    for (int i = 0; i < 6; ++i) f.i16(pos + 54 + L + 2 * i, seed + 10 + i);
    for (int i = 0; i < 6; ++i) f.i16(pos + 68 + L + 2 * i, seed + 20 + i);
}

// A Tavrel II item whose record (its NameLengthCopy) starts at c; offsets from c.
void gameIIItem(FileFixture& f, std::size_t c, const std::string& name, std::int16_t seed, std::int16_t guildWord = 0) {
    const std::size_t L = name.size();
    f.grow(c, 296 + L);
    // The copy also holds L. Damage written at a NameLength position changes only the NameLength,
    // not this copy.
    f.i16(c, static_cast<std::int16_t>(L));  // NameLengthCopy
    f.name(c + 2, name);
    f.i16(c + 4 + L, seed);
    f.i16(c + 6 + L, seed + 1);
    f.i16(c + 8 + L, seed + 2);
    f.i32(c + 10 + L, 100000 + seed);
    // Specials are 13 floats here, seed + i + 0.5, so record 2 (seed 200) has 200.5 first and
    // 212.5 last.
    for (int i = 0; i < 13; ++i) f.f32(c + 18 + L + 4 * i, seed + i + 0.5f);
    f.i16(c + 74 + L, seed + 3);
    f.i16(c + 78 + L, seed + 4);
    f.i16(c + 80 + L, seed + 5);
    f.i16(c + 82 + L, seed + 6);
    f.i16(c + 86 + L, guildWord);
    f.i16(c + 90 + L, seed + 7);
    f.f32(c + 92 + L, seed + 0.75f);
    f.i16(c + 100 + L, seed + 8);
    for (int i = 0; i < 6; ++i) f.i16(c + 128 + L + 2 * i, seed + 10 + i);
    for (int i = 0; i < 6; ++i) f.i16(c + 142 + L + 2 * i, seed + 20 + i);
    // Only Tavrel II has DescriptionNumber. Seed 200 gives the 230 that the second record expects.
    f.i16(c + 248 + L, seed + 30);  // DescriptionNumber
}

// Item k's NameLength is at 376 for the first item and 501 for the second.
std::size_t gameIPos(std::size_t k) { return 376 + 125 * (k - 1); }

FileFixture gameIFile(std::size_t n, bool terminated = true) {
    FileFixture f(375 + 125 * n + (terminated ? 125 : 0));
    for (std::size_t k = 1; k <= n; ++k)
        gameIItem(f, gameIPos(k), "Item" + std::to_string(k), static_cast<std::int16_t>(100 * k));
    if (terminated) f.i16(gameIPos(n + 1), 0);
    return f;
}

// Tavrel II: header of 11 + sub bytes ending in the count, then the records.
// Returns the NameLength positions in `positions`.
FileFixture gameIIFile(int sub, const std::vector<std::string>& names, std::vector<std::size_t>* positions = nullptr,
                       std::int16_t count = -1, bool terminated = true) {
    // The count fills bytes 10 + sub and 11 + sub, so the first NameLengthCopy is at 12 + sub. Its
    // NameLength, which readers report as RecordPosition, is at 14 + sub.
    FileFixture f(11 + sub);
    // A count of -1 means names.size(). Any other value is written as given, so it can disagree
    // with the records.
    f.i16(10 + sub, count >= 0 ? count : static_cast<std::int16_t>(names.size()));
    std::size_t c = 12 + sub;
    for (std::size_t k = 0; k < names.size(); ++k) {
        gameIIItem(f, c, names[k], static_cast<std::int16_t>(100 * (k + 1)));
        if (positions) positions->push_back(c + 2);
        c += 296 + names[k].size();
    }
    if (terminated) {
        // The terminator is a zero NameLengthCopy followed by a zero NameLength.
        f.i16(c, 0);
        f.i16(c + 2, 0);
    }
    return f;
}

// Checks the scalar fields and both ends of each array against what the builders added to the
// seed.
void expectSeededFields(const ItemRecord& r, std::int16_t seed) {
    EXPECT_EQ(r.ItemNumber, seed);
    EXPECT_EQ(r.AttackScore, seed + 1);
    EXPECT_EQ(r.DefenceScore, seed + 2);
    EXPECT_EQ(r.Cost, 100000 + seed);
    EXPECT_EQ(r.Swings, seed + 3);
    EXPECT_EQ(r.SpellNumber, seed + 4);
    EXPECT_EQ(r.SpellExtra, seed + 5);
    EXPECT_EQ(r.SpellQuantity, seed + 6);
    EXPECT_EQ(r.GuildRatio, seed + 7);
    EXPECT_EQ(r.AttackModifier, seed + 0.75f);
    EXPECT_EQ(r.Hands, seed + 8);
    EXPECT_EQ(r.RequiredStats[0], seed + 10);
    EXPECT_EQ(r.RequiredStats[5], seed + 15);
    EXPECT_EQ(r.StatModifiers[0], seed + 20);
    EXPECT_EQ(r.StatModifiers[5], seed + 25);
}

TEST(ItemFileGameI, ReadsUpToTheZeroNameLengthWhateverFollows) {
    FileFixture f = gameIFile(3);
    // Ghost sits at item 5, past the zero NameLength at item 4, so it must not be read.
    gameIItem(f, gameIPos(5), "Ghost", 500);  // after the end of the list
    // 0x0025 sets bits 0, 2 and 5, and 0x0801 sets bits 0 and 11; the expected Specials and
    // AllowedGuilds arrays mirror these bits.
    gameIItem(f, gameIPos(2), "Short Sword", 200, 0x0025, static_cast<std::int16_t>(0x0801));
    ItemTable t = readItems(f.bytes, GameVersion{1, 1});
    ASSERT_EQ(t.ItemCount(), 3u);
    EXPECT_TRUE(t.warnings.empty());
    const ItemRecord& r = t.records[1];
    EXPECT_EQ(r.RecordPosition, 501);
    EXPECT_EQ(r.Name, "Short Sword");
    EXPECT_EQ(r.NameLength, 11);
    expectSeededFields(r, 200);
    EXPECT_EQ(r.Specials, (std::array<float, 13>{1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.AllowedGuilds, (std::array<std::int16_t, 12>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(ItemFileGameII, RecordsStartAt14PlusTheSubVersionAndTake296BytesPlusTheName) {
    for (int sub : {0, 1}) {
        SCOPED_TRACE(sub);
        std::vector<std::size_t> pos;
        FileFixture f = gameIIFile(sub, {"Dagger", "Ring of Fire", "Cap"}, &pos);
        // The sub-version moves the count, and with it every record, by one byte.
        ItemTable t = readItems(f.bytes, GameVersion{2, sub});
        ASSERT_EQ(t.ItemCount(), 3u);
        EXPECT_TRUE(t.warnings.empty());
        EXPECT_EQ(t.records[0].RecordPosition, 14 + sub);
        EXPECT_EQ(t.records[1].RecordPosition, 14 + sub + 302);  // "Dagger" has 6 characters
        EXPECT_EQ(t.records[2].RecordPosition, static_cast<std::int32_t>(pos[2]));
        const ItemRecord& r = t.records[1];
        EXPECT_EQ(r.Name, "Ring of Fire");
        expectSeededFields(r, 200);
        EXPECT_EQ(r.Specials[0], 200.5f);
        EXPECT_EQ(r.Specials[12], 212.5f);
        EXPECT_EQ(r.DescriptionNumber, 230);
    }
}

TEST(ItemFile, FlagWordsKeepTheirUndefinedBits) {
    // Tavrel I: special bit 7 and guild bits 12..15 have no flag.
    FileFixture f = gameIFile(2);
    // Bit 7 of 0x0081 and bits 12 to 15 of 0xF003 have no array entry, yet they must survive the
    // write.
    gameIItem(f, gameIPos(1), "Axe", 100, static_cast<std::int16_t>(0x0081), static_cast<std::int16_t>(0xF003));
    ItemTable t = readItems(f.bytes, GameVersion{1, 1});
    ASSERT_EQ(t.ItemCount(), 2u);
    t.records[0].Specials[0] = 0.5f;  // not a flag value: cleared
    t.records[0].Specials[2] = 1;
    t.records[0].AllowedGuilds[0] = 0;
    t.records[0].AllowedGuilds[11] = 1;
    Bytes out = f.bytes;
    // 0x0081 with bit 0 cleared by the 0.5 and bit 2 set, keeping bit 7, gives 0x0084. 0xF003 with
    // bit 0 cleared and bit 11 set gives 0xF802.
    ASSERT_TRUE(writeItems(out, GameVersion{1, 1}, t));
    ByteReader r(out);
    // + 3 is the length of "Axe".
    EXPECT_EQ(static_cast<std::uint16_t>(*r.at<std::int16_t>(gameIPos(1) + 16 + 3)), 0x0084u);
    EXPECT_EQ(static_cast<std::uint16_t>(*r.at<std::int16_t>(gameIPos(1) + 32 + 3)), 0xF802u);

    // Tavrel II: the guild word's bits 12..15 likewise.
    FileFixture g = gameIIFile(1, {"Mace"});
    // With sub 1, the only record's NameLengthCopy is at 13. This call rewrites that record with
    // guild word 0xA001.
    gameIIItem(g, 13, "Mace", 100, static_cast<std::int16_t>(0xA001));
    ItemTable u = readItems(g.bytes, GameVersion{2, 1});
    ASSERT_EQ(u.ItemCount(), 1u);
    EXPECT_EQ(u.records[0].AllowedGuilds[0], 1);
    u.records[0].AllowedGuilds[1] = 1;
    Bytes out2 = g.bytes;
    ASSERT_TRUE(writeItems(out2, GameVersion{2, 1}, u));
    // The position is the NameLengthCopy, plus the guild word offset 86, plus 4 for "Mace". 0xA001
    // with bit 1 set gives 0xA003.
    EXPECT_EQ(static_cast<std::uint16_t>(*ByteReader(out2).at<std::int16_t>(13 + 86 + 4)), 0xA003u);
}

struct VersionCase {
    GameVersion v;
    const char* label;
};

class ItemRoundTrip : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ItemRoundTrip, ASaveWithoutEditsKeepsEveryByte) {
    const GameVersion v = GetParam().v;
    // gameIIVersion is passed to gameIIFile as the sub-version, so the header matches the version
    // read.
    FileFixture f = v.isGameI() ? gameIFile(4) : gameIIFile(v.gameIIVersion, {"A", "Long Bow of Ages", "Cap", "Wand"});
    // Both flag words of item 3 get every bit set, so defined and undefined bits must all come
    // back unchanged.
    if (v.isGameI()) gameIItem(f, gameIPos(3), "Flagged", 7, -1, -1);
    // 40 bytes of 0x66 follow the list, and the writer must leave them in place.
    f.bytes.resize(f.bytes.size() + 40, 0x66);
    TempDir t;
    writeBytes(t / "tdata3.tvl", f.bytes);
    ItemTable table;
    ASSERT_TRUE(ItemFileReader(t / "tdata3.tvl", v, table));
    ASSERT_EQ(table.ItemCount(), 4u);
    ASSERT_TRUE(ItemFileWriter(t / "tdata3.tvl", v, table));
    EXPECT_EQ(readBytes(t / "tdata3.tvl"), f.bytes);
}

TEST_P(ItemRoundTrip, AnEditChangesOnlyItsFieldsBytes) {
    const GameVersion v = GetParam().v;
    FileFixture f = v.isGameI() ? gameIFile(2) : gameIIFile(v.gameIIVersion, {"Sword", "Shield"});
    ItemTable t = readItems(f.bytes, v);
    ASSERT_EQ(t.ItemCount(), 2u);
    ItemRecord& r = t.records[1];
    r.StatModifiers[5] = 9999;
    r.DescriptionNumber = 42;  // never written by this writer
    Bytes out = f.bytes;
    ASSERT_TRUE(writeItems(out, v, t));
    // StatModifiers start at 68 + L in Tavrel I, and at 140 + L from the NameLength in Tavrel II
    // (c + 142 from the copy). Element 5 adds 10.
    const std::size_t at = static_cast<std::size_t>(r.RecordPosition) + (v.isGameI() ? 68 : 140) + r.Name.size() + 10;
    // DescriptionNumber was changed too, yet only the two StatModifiers[5] bytes differ.
    EXPECT_EQ(differingPositions(f.bytes, out), (std::vector<std::size_t>{at, at + 1}));
}

INSTANTIATE_TEST_SUITE_P(Versions, ItemRoundTrip,
                         ::testing::Values(VersionCase{{1, 1}, "GameI"}, VersionCase{{2, 0}, "GameII0"},
                                           VersionCase{{2, 1}, "GameII1"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ItemFileDamage, EachBadRecordEndsTheListWithAWarningAndIsNeverWritten) {
    struct Case {
        const char* what;
        GameVersion v;
        std::function<void(FileFixture&)> damage;
        std::size_t expectedCount;
        std::size_t warnedAt;
    };
    // With sub 1, the first NameLength is at 15 and each record takes 296 + 5 bytes, so the second
    // NameLength is at 316 and the third at 617.
    const std::size_t second = 15 + 296 + 5;  // "Item1" is 5 bytes
    const std::size_t third = second + 296 + 5;
    const Case cases[] = {
        {"negative length, Tavrel I", {1, 1}, [](FileFixture& f) { f.i16(gameIPos(2), -1); }, 1, gameIPos(2)},
        {"name longer than 37, Tavrel I", {1, 1}, [](FileFixture& f) { f.i16(gameIPos(3), 38); }, 2, gameIPos(3)},
        {"record cut short, Tavrel I", {1, 1}, [](FileFixture& f) { f.bytes.resize(gameIPos(3) + 50); }, 2, gameIPos(3)},
        {"negative length, Tavrel II", {2, 1}, [&](FileFixture& f) { f.i16(third, -300); }, 2, third},
        {"record cut short, Tavrel II", {2, 1}, [&](FileFixture& f) { f.bytes.resize(third + 100); }, 2, third},
    };
    // Each case keeps the records before the damaged one and points its single warning at that
    // record's NameLength.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileFixture f = c.v.isGameI() ? gameIFile(3) : gameIIFile(1, {"Item1", "Item2", "Item3"});
        c.damage(f);
        TempDir t;
        writeBytes(t / "tdata3.tvl", f.bytes);
        ItemTable table;
        ASSERT_TRUE(ItemFileReader(t / "tdata3.tvl", c.v, table));
        EXPECT_EQ(table.ItemCount(), c.expectedCount);
        ASSERT_EQ(table.warnings.size(), 1u);
        EXPECT_EQ(table.warnings[0].file, "tdata3.tvl");
        EXPECT_EQ(table.warnings[0].position, c.warnedAt);
        // Every kept record gets a changed Hands so the writer has work to do. Every difference
        // must lie before the damaged record, and the file must keep its size.
        for (ItemRecord& r : table.records) r.Hands = 2;
        ASSERT_TRUE(ItemFileWriter(t / "tdata3.tvl", c.v, table));
        const Bytes after = readBytes(t / "tdata3.tvl");
        ASSERT_EQ(after.size(), f.bytes.size());
        for (std::size_t p : differingPositions(f.bytes, after)) EXPECT_LT(p, c.warnedAt);
    }
    // More than 1000 records: the first 1000 are read.
    FileFixture big = gameIFile(1001);
    // Reading stops after 1000 records, with the warning at record 1001's NameLength.
    ItemTable t = readItems(big.bytes, GameVersion{1, 1});
    EXPECT_EQ(t.ItemCount(), 1000u);
    ASSERT_EQ(t.warnings.size(), 1u);
    EXPECT_EQ(t.warnings[0].position, gameIPos(1001));
    // A version that is neither 1 nor 2 reads nothing.
    EXPECT_EQ(readItems(big.bytes, GameVersion{3, 0}).ItemCount(), 0u);
}

TEST(ItemNameReaders, CharacterAndStoreListsReadNamesNumbersAndQuantities) {
    for (GameVersion v : {GameVersion{1, 1}, GameVersion{2, 0}, GameVersion{2, 1}}) {
        // The trace label 11, 20 or 21 identifies the version.
        SCOPED_TRACE(v.game * 10 + v.gameIIVersion);
        FileFixture f = v.isGameI() ? gameIFile(3) : gameIIFile(v.gameIIVersion, {"Item1", "Item2", "Item3"});
        ItemTable c = readCharacterItemNames(f.bytes, v);
        ASSERT_EQ(c.ItemCount(), 3u);
        EXPECT_EQ(c.records[2].Name, "Item3");
        // Item 3's seed is 300, so SpellQuantity is 300 + 6.
        EXPECT_EQ(c.records[2].ItemNumber, 300);
        EXPECT_EQ(c.records[2].SpellQuantity, 306);
        ItemTable s = readStoreItemNames(f.bytes, v);
        ASSERT_EQ(s.ItemCount(), 3u);
        EXPECT_EQ(s.records[1].Name, "Item2");
        EXPECT_EQ(s.records[1].ItemNumber, 200);
    }
}

TEST(ReadItemChoices, SkipsTheFirstRecordAndFollowsEachVersionsStopRules) {
    // Tavrel I: from the second record until a name length of 0.
    FileFixture f = gameIFile(4);
    // Item1 is skipped, and Item2 to Item4 are listed up to the terminator's zero NameLength.
    ItemChoices c = readItemChoices(f.bytes, GameVersion{1, 1});
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_EQ(c.entries[0].Name, "Item2");
    EXPECT_EQ(c.entries[0].ItemNumber, 200);
    EXPECT_EQ(c.entries[2].Name, "Item4");
    EXPECT_TRUE(c.warnings.empty());

    // Tavrel II: the header's count bounds the list, counted from the second record.
    for (int sub : {0, 1}) {
        // With a header count of 2 over four records, only Item2 and Item3 are listed.
        FileFixture g = gameIIFile(sub, {"Item1", "Item2", "Item3", "Item4"}, nullptr, 2);
        ItemChoices d = readItemChoices(g.bytes, GameVersion{2, sub});
        ASSERT_EQ(d.entries.size(), 2u) << sub;
        EXPECT_EQ(d.entries[0].Name, "Item2");
        EXPECT_EQ(d.entries[1].ItemNumber, 300);
        FileFixture h = gameIIFile(sub, {"Item1", "Item2", "Item3"});
        // With the count at 3 over three records, skipping the first leaves two entries.
        EXPECT_EQ(readItemChoices(h.bytes, GameVersion{2, sub}).entries.size(), 2u) << sub;
    }

    // A first record that runs past the end of the file: nothing to list, and a warning.
    for (int sub : {0, 1}) {
        FileFixture g = gameIIFile(sub, {"Item1"});
        // The file now ends 100 bytes after the first NameLength, well short of the 301-byte
        // record.
        g.bytes.resize(14 + sub + 100);
        ItemChoices d = readItemChoices(g.bytes, GameVersion{2, sub});
        EXPECT_TRUE(d.entries.empty());
        ASSERT_EQ(d.warnings.size(), 1u) << sub;
        EXPECT_EQ(d.warnings[0].position, static_cast<std::size_t>(14 + sub));
        // Ending right after the first record is the normal end of a one-item file.
        FileFixture h = gameIIFile(sub, {"Item1"}, nullptr, -1, false);
        // With no terminator, the file ends exactly where the first record does.
        EXPECT_TRUE(readItemChoices(h.bytes, GameVersion{2, sub}).warnings.empty()) << sub;
    }

    // A negative count lists nothing, and says so.
    for (int sub : {0, 1}) {
        FileFixture n = gameIIFile(sub, {"Item1", "Item2"});
        // The count is overwritten with -3; both the warning's position and its text point at it.
        n.i16(kItemGameIICountPosition + static_cast<std::size_t>(sub), -3);
        ItemChoices d = readItemChoices(n.bytes, GameVersion{2, sub});
        EXPECT_TRUE(d.entries.empty());
        ASSERT_EQ(d.warnings.size(), 1u) << sub;
        EXPECT_EQ(d.warnings[0].position, kItemGameIICountPosition + static_cast<std::size_t>(sub));
        EXPECT_NE(d.warnings[0].text().find("negative item count -3"), std::string::npos) << d.warnings[0].text();
    }

    // A name longer than 50 ends the list without a warning in Tavrel II.
    FileFixture g = gameIIFile(1, {"Item1", "Item2", std::string(51, 'x'), "Item4"});
    // Only Item2 is listed: the first record is skipped, and the 51-character third name stops the
    // list.
    ItemChoices d = readItemChoices(g.bytes, GameVersion{2, 1});
    EXPECT_EQ(d.entries.size(), 1u);
    EXPECT_TRUE(d.warnings.empty());
}

}  // namespace
}  // namespace tavrel
