#include "formats/confinement.h"
#include "formats/monsters.h"
#include "tests/formats/file_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using test::differingPositions;
using test::FileFixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Writes one byte at the 1-based position pos, hence the index pos − 1.
void b8(FileFixture& f, std::size_t pos, std::uint8_t v) {
    f.grow(pos, 1);
    f.bytes[pos - 1] = v;
}

struct MonsterFlags {
    std::int16_t special = 0;
    std::int16_t ability = 0;
    std::int32_t spells = 0;
};

// The fields a monster has in both versions, at their offsets after the name
// (`g` is 0 in Tavrel I, 130 in Tavrel II for the fields after the spells).
void commonFields(FileFixture& f, std::size_t f0, std::size_t g, std::int16_t seed) {
    f.i16(f0 + 0, seed + 1);   // AttackScore
    f.i16(f0 + 2, seed + 2);   // DefenceScore
    f.i16(f0 + 4, seed + 3);   // MonsterNumber
    f.i16(f0 + 6, seed + 4);   // HitPoints
    b8(f, f0 + 8, 5);          // Groups
    b8(f, f0 + 14, 6);         // FirstLevel
    // Eleven Resistances, seed + 10 to seed + 20.
    for (int i = 0; i < 11; ++i) f.i16(f0 + 16 + 2 * i, seed + 10 + i);
    b8(f, f0 + g + 64, 7);                // GroupSize
    f.i16(f0 + g + 76, seed + 30);        // Strength
    f.i16(f0 + g + 82, seed + 31);        // Constitution
    f.i16(f0 + g + 86, seed + 32);        // Dexterity
    b8(f, f0 + g + 90, 17);               // MonsterType
    for (int i = 0; i < 10; ++i) f.i16(f0 + g + 102 + 2 * i, static_cast<std::int16_t>(-2 - i));  // ItemSlots
    b8(f, f0 + g + 128, 4);               // MonsterSize
}

// A Tavrel I monster whose NameLength is at pos.
void gameIMonster(FileFixture& f, std::size_t pos, const std::string& name, std::int16_t seed, MonsterFlags flags = {}) {
    f.name(pos, name);
    // f0 is where the fields start, after the 2-byte NameLength and the name.
    const std::size_t f0 = pos + 2 + name.size();
    commonFields(f, f0, 0, seed);
    f.i16(f0 + 40, flags.special);
    f.i16(f0 + 44, flags.ability);
    f.i32(f0 + 48, flags.spells);
}

// A Tavrel II monster whose NameLength is at pos (its NameLengthCopy two bytes before).
void gameIIMonster(FileFixture& f, std::size_t pos, const std::string& name, std::int16_t seed) {
    // NameLengthCopy gets the same value as NameLength.
    f.i16(pos - 2, static_cast<std::int16_t>(name.size()));
    f.name(pos, name);
    const std::size_t f0 = pos + 2 + name.size();
    commonFields(f, f0, 130, seed);
    // Tavrel II stores Specials as float32 in two runs of 6 and 15 with 4 bytes between them at f0
    // + 64, then 23 Spells as 16-bit values from f0 + 132.
    for (int i = 0; i < 6; ++i) f.f32(f0 + 40 + 4 * i, seed + i + 0.5f);
    for (int i = 0; i < 15; ++i) f.f32(f0 + 68 + 4 * i, seed + 6 + i + 0.5f);
    for (int i = 0; i < 23; ++i) f.i16(f0 + 132 + 2 * i, seed + 40 + i);
    f.i16(f0 + 268, seed + 99);  // DescriptionNumber
}

// Record k starts at 481 + 160 × (k − 1), so record 3 is at 801.
std::size_t gameIPos(std::size_t k) { return 481 + 160 * (k - 1); }

// A Tavrel I file of n monsters followed by a NameLength of 0 (unless n fills it).
FileFixture gameIFile(std::size_t n, bool terminated = true) {
    // One extra record's room holds the terminating NameLength of 0; the rest of that room stays
    // zero.
    FileFixture f(480 + 160 * n + (terminated ? 160 : 0));
    for (std::size_t k = 1; k <= n; ++k)
        gameIMonster(f, gameIPos(k), "Monster" + std::to_string(k), static_cast<std::int16_t>(100 * k));
    if (terminated) f.i16(gameIPos(n + 1), 0);
    return f;
}

// A Tavrel II file of the given names; returns the NameLength positions.
FileFixture gameIIFile(int sub, const std::vector<std::string>& names, std::vector<std::size_t>* positions = nullptr,
                       bool terminated = true) {
    // Sized to end just after the 2-byte record count at 10 + sub.
    FileFixture f(11 + sub);
    f.i16(10 + sub, static_cast<std::int16_t>(names.size()));
    // The first NameLength is 4 bytes after the count's position, with its copy 2 bytes before it.
    std::size_t pos = 14 + sub;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Each record spans 336 + name length bytes from its NameLengthCopy: the copy, NameLength,
        // the name and 332 fixed bytes.
        f.grow(pos - 2, 336 + names[k].size());
        gameIIMonster(f, pos, names[k], static_cast<std::int16_t>(100 * (k + 1)));
        if (positions) positions->push_back(pos);
        pos += 336 + names[k].size();
    }
    // Ends the list with a record whose copy and NameLength are both 0.
    if (terminated) {
        f.i16(pos - 2, 0);
        f.i16(pos, 0);
    }
    return f;
}

TEST(MonsterFileGameI, ReadsTenRecordsOf160BytesFrom481) {
    // Unterminated, so ten records fill the file to 480 + 1600 = 2080 bytes.
    FileFixture f = gameIFile(10, false);
    ASSERT_EQ(f.bytes.size(), 2080u);
    // Special word 0x0005 sets bits 0 and 2, ability word 0x4001 sets bits 0 and 14, and spell
    // word 4194306 = 2^22 + 2 sets bits 1 and 22.
    gameIMonster(f, gameIPos(3), "Ogre", 300, {0x0005, 0x4001, 4194306});
    MonsterTable t = readMonsters(f.bytes, GameVersion{1, 1});
    ASSERT_EQ(t.MonsterCount(), 10u);
    EXPECT_TRUE(t.warnings.empty());
    const MonsterRecord& r = t.records[2];
    EXPECT_EQ(r.RecordPosition, 801);
    EXPECT_EQ(r.Name, "Ogre");
    EXPECT_EQ(r.AttackScore, 301);
    EXPECT_EQ(r.DefenceScore, 302);
    EXPECT_EQ(r.MonsterNumber, 303);
    EXPECT_EQ(r.HitPoints, 304);
    EXPECT_EQ(r.Groups, 5);
    EXPECT_EQ(r.FirstLevel, 6);
    // Resistances[10] is seed + 10 + 10 = 320, and ItemSlots[9] is −2 − 9 = −11.
    EXPECT_EQ(r.Resistances[10], 320);
    EXPECT_EQ(r.GroupSize, 7);
    EXPECT_EQ(r.Strength, 330);
    EXPECT_EQ(r.Constitution, 331);
    EXPECT_EQ(r.Dexterity, 332);
    EXPECT_EQ(r.MonsterType, 17);
    EXPECT_EQ(r.ItemSlots[9], -11);
    EXPECT_EQ(r.MonsterSize, 4);
    // Specials 1 and 3 from SpecialFlags, 7 from AbilityFlags bit 0; bit 14 is not special 21.
    const std::array<float, 21> specials{1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(r.Specials, specials);
    // Spell bits 1 and 22 become classes 2 and 23, stored at indices 1 and 22.
    std::array<std::int16_t, 23> spells{};
    spells[1] = 1;
    spells[22] = 1;
    EXPECT_EQ(r.Spells, spells);
}

TEST(MonsterFileGameI, FlagWordsAreBuiltFromTheFlagsAndKeepTheirUndefinedBits) {
    FileFixture f = gameIFile(2);
    // Bits with no flag: SpecialFlags 7 and 15, AbilityFlags 14 (special 21) and 15, SpellFlags 23 and 31.
    gameIMonster(f, gameIPos(2), "Imp", 200,
                 {static_cast<std::int16_t>(0x8080), static_cast<std::int16_t>(0xC000),
                  static_cast<std::int32_t>(0x80800000u)});
    MonsterTable t = readMonsters(f.bytes, GameVersion{1, 1});
    ASSERT_EQ(t.MonsterCount(), 2u);
    // Ability bit 14 is read as nothing, so special 21 stays 0.
    EXPECT_EQ(t.records[1].Specials[20], 0.0f);
    // Monster 1 has no flags; give it specials 1 and 3 and spell classes 2 and 23.
    t.records[0].Specials[0] = 1;
    t.records[0].Specials[2] = 1;
    t.records[0].Spells[1] = 1;
    t.records[0].Spells[22] = 1;
    t.records[0].Specials[1] = 0.5f;  // not a flag value: no bit
    // Monster 2: special 7 and spell class 1 on.
    t.records[1].Specials[6] = 1;
    t.records[1].Spells[0] = 1;
    Bytes out = f.bytes;
    ASSERT_TRUE(writeMonsters(out, GameVersion{1, 1}, t));
    // Field starts: after NameLength and the names "Monster1" (8 bytes) and "Imp" (3).
    const std::size_t f1 = gameIPos(1) + 2 + 8, f2 = gameIPos(2) + 2 + 3;
    ByteReader r(out);
    // Record 1 gets bits 0 and 2 for specials 1 and 3, and spell bits 1 and 22, which give 4194306
    // again.
    EXPECT_EQ(*r.at<std::int16_t>(f1 + 40), 5);
    EXPECT_EQ(*r.at<std::int32_t>(f1 + 48), 4194306);
    // Record 2 keeps its undefined bits and gains bit 0 in two words: 0x8080 stays as it is,
    // 0xC000 becomes 0xC001 for special 7, and 0x80800000 becomes 0x80800001 for spell class 1.
    EXPECT_EQ(static_cast<std::uint16_t>(*r.at<std::int16_t>(f2 + 40)), 0x8080u);
    EXPECT_EQ(static_cast<std::uint16_t>(*r.at<std::int16_t>(f2 + 44)), 0xC001u);
    EXPECT_EQ(static_cast<std::uint32_t>(*r.at<std::int32_t>(f2 + 48)), 0x80800001u);
}

TEST(MonsterFileGameII, RecordPositionsFollowTheSubVersionAndTheNameLengths) {
    for (int sub : {0, 1}) {
        std::vector<std::size_t> pos;
        FileFixture f = gameIIFile(sub, {"Goblins", "Rat", "Wyrm"}, &pos);
        MonsterTable t = readMonsters(f.bytes, GameVersion{2, sub});
        ASSERT_EQ(t.MonsterCount(), 3u) << "sub-version " << sub;
        EXPECT_TRUE(t.warnings.empty());
        EXPECT_EQ(t.records[0].RecordPosition, 14 + sub);
        // The second record starts 336 + 7 bytes ("Goblins") after the first: 357 with sub-version
        // 0, 358 with sub-version 1.
        EXPECT_EQ(t.records[1].RecordPosition, 14 + sub + 336 + 7);  // 358 with sub-version 1
        EXPECT_EQ(t.records[2].RecordPosition, static_cast<std::int32_t>(pos[2]));
        const MonsterRecord& r = t.records[1];
        EXPECT_EQ(r.Name, "Rat");
        EXPECT_EQ(r.MonsterNumber, 203);
        EXPECT_EQ(r.Resistances[0], 210);
        // Rat's seed is 200, so Specials[i] is 200 + i + 0.5 across both runs and Spells[i] is 240
        // + i.
        EXPECT_EQ(r.Specials[0], 200.5f);
        EXPECT_EQ(r.Specials[5], 205.5f);
        EXPECT_EQ(r.Specials[6], 206.5f);
        EXPECT_EQ(r.Specials[20], 220.5f);
        EXPECT_EQ(r.Spells[0], 240);
        EXPECT_EQ(r.Spells[22], 262);
        EXPECT_EQ(r.GroupSize, 7);
        EXPECT_EQ(r.Strength, 230);
        EXPECT_EQ(r.Constitution, 231);
        EXPECT_EQ(r.Dexterity, 232);
        EXPECT_EQ(r.MonsterType, 17);
        EXPECT_EQ(r.ItemSlots[0], -2);
        EXPECT_EQ(r.MonsterSize, 4);
        EXPECT_EQ(r.DescriptionNumber, 299);
    }
    // Read with the wrong sub-version, the first record is not where it is expected.
    FileFixture f = gameIIFile(1, {"Goblins"});
    MonsterTable wrong = readMonsters(f.bytes, GameVersion{2, 0});
    EXPECT_TRUE(wrong.records.empty());
    EXPECT_EQ(wrong.warnings.size(), 1u);
}

struct VersionCase {
    GameVersion v;
    const char* label;
};

class MonsterRoundTrip : public ::testing::TestWithParam<VersionCase> {};

TEST_P(MonsterRoundTrip, ASaveWithoutEditsKeepsEveryByte) {
    const GameVersion v = GetParam().v;
    // Names of differing lengths, down to one byte, so the record positions vary.
    FileFixture f = v.isGameI() ? gameIFile(4) : gameIIFile(v.gameIIVersion, {"Bat", "Kobold Chief", "Ooze", "X"});
    // Record 2 gets every flag bit set, undefined ones included, and a save must write them back
    // unchanged.
    if (v.isGameI()) gameIMonster(f, gameIPos(2), "Flagged", 5, {static_cast<std::int16_t>(0xFFFF), -1, -1});
    // Trailing bytes after the list must also survive a load and save.
    f.bytes.resize(f.bytes.size() + 50, 0x77);  // whatever follows the list
    TempDir t;
    writeBytes(t / "tdata5.tvl", f.bytes);
    MonsterTable table;
    ASSERT_TRUE(LoadMonsters(t / "tdata5.tvl", v, table));
    ASSERT_EQ(table.MonsterCount(), 4u);
    ASSERT_TRUE(SaveMonsters(t / "tdata5.tvl", v, table));
    EXPECT_EQ(readBytes(t / "tdata5.tvl"), f.bytes);
}

TEST_P(MonsterRoundTrip, TheWriterNeverWritesNamesTypesSizesOrDescriptions) {
    const GameVersion v = GetParam().v;
    FileFixture f = v.isGameI() ? gameIFile(2) : gameIIFile(v.gameIIVersion, {"Bat", "Kobold"});
    MonsterTable t = readMonsters(f.bytes, v);
    ASSERT_EQ(t.MonsterCount(), 2u);
    MonsterRecord& r = t.records[1];
    // The name keeps its length. With type, size and description changed as well, HitPoints must
    // be the only field whose bytes change.
    r.Name = std::string(r.Name.size(), 'Z');
    r.MonsterType = 3;
    r.MonsterSize = 1;
    r.DescriptionNumber = 5;
    r.HitPoints = 4321;
    Bytes out = f.bytes;
    ASSERT_TRUE(writeMonsters(out, v, t));
    const std::size_t hp = static_cast<std::size_t>(r.RecordPosition) + 2 + r.Name.size() + 6;
    const std::vector<std::size_t> changed = differingPositions(f.bytes, out);
    EXPECT_EQ(changed, (std::vector<std::size_t>{hp, hp + 1}));
}

INSTANTIATE_TEST_SUITE_P(Versions, MonsterRoundTrip,
                         ::testing::Values(VersionCase{{1, 1}, "GameI"}, VersionCase{{2, 0}, "GameII0"},
                                           VersionCase{{2, 1}, "GameII1"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MonsterFileDamage, EachBadRecordEndsTheListWithAWarningAndIsNeverWritten) {
    struct Case {
        const char* what;
        GameVersion v;
        std::function<void(FileFixture&)> damage;
        std::size_t expectedCount;
        std::size_t warnedAt;
    };
    // With sub-version 1 the first NameLength is at 15 and each record spans 336 + 8 = 344 bytes,
    // so the third is at 15 + 688 = 703.
    const std::size_t gameII3 = 15 + 2 * (336 + 8);  // third NameLength with sub-version 1 and 8-byte names
    // expectedCount is the number of good records before the damage; warnedAt is the NameLength
    // position of the first bad record.
    const Case cases[] = {
        {"negative length, Tavrel I", {1, 1}, [](FileFixture& f) { f.i16(gameIPos(3), -5); }, 2, gameIPos(3)},
        {"name longer than 24, Tavrel I", {1, 1}, [](FileFixture& f) { f.i16(gameIPos(2), 25); }, 1, gameIPos(2)},
        {"record cut short, Tavrel I", {1, 1}, [](FileFixture& f) { f.bytes.resize(gameIPos(4) + 40); }, 3, gameIPos(4)},
        {"negative length, Tavrel II", {2, 1}, [&](FileFixture& f) { f.i16(gameII3, -1); }, 2, gameII3},
        {"record cut short, Tavrel II", {2, 1}, [&](FileFixture& f) { f.bytes.resize(gameII3 + 200); }, 2, gameII3},
        {"length runs past the end, Tavrel II", {2, 1}, [&](FileFixture& f) { f.i16(gameII3, 30000); }, 2, gameII3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileFixture f = c.v.isGameI() ? gameIFile(4) : gameIIFile(1, {"Monster1", "Monster2", "Monster3", "Monster4"});
        c.damage(f);
        TempDir t;
        writeBytes(t / "tdata5.tvl", f.bytes);
        MonsterTable table;
        ASSERT_TRUE(LoadMonsters(t / "tdata5.tvl", c.v, table));
        EXPECT_EQ(table.MonsterCount(), c.expectedCount);
        ASSERT_EQ(table.warnings.size(), 1u);
        EXPECT_EQ(table.warnings[0].file, "tdata5.tvl");
        EXPECT_EQ(table.warnings[0].position, c.warnedAt);
        // Every kept record is edited and saved; the file size must stay the same, and nothing
        // from the bad record onward may change.
        for (MonsterRecord& r : table.records) r.HitPoints = 1;
        ASSERT_TRUE(SaveMonsters(t / "tdata5.tvl", c.v, table));
        const Bytes after = readBytes(t / "tdata5.tvl");
        ASSERT_EQ(after.size(), f.bytes.size());
        for (std::size_t p : differingPositions(f.bytes, after)) EXPECT_LT(p, c.warnedAt);
    }
}

TEST(MonsterFileDamage, AFileBeyondTheTableIsReadToItsThousandthRecord) {
    // With 1001 records the reader stops at 1000 and warns at the position of the 1001st.
    FileFixture f = gameIFile(1001);
    MonsterTable t = readMonsters(f.bytes, GameVersion{1, 1});
    EXPECT_EQ(t.MonsterCount(), 1000u);
    ASSERT_EQ(t.warnings.size(), 1u);
    EXPECT_EQ(t.warnings[0].position, gameIPos(1001));
    // Exactly 1000 and then the end: no warning.
    FileFixture g = gameIFile(1000);
    EXPECT_TRUE(readMonsters(g.bytes, GameVersion{1, 1}).warnings.empty());
}

TEST(MonsterNameReaders, CharacterEditorAndConfinementListsReadTheirFieldsInBothVersions) {
    for (GameVersion v : {GameVersion{1, 1}, GameVersion{2, 0}, GameVersion{2, 1}}) {
        // Traced as 11, 20 or 21: game × 10 + sub-version.
        SCOPED_TRACE(v.game * 10 + v.gameIIVersion);
        FileFixture f = v.isGameI() ? gameIFile(3) : gameIIFile(v.gameIIVersion, {"Monster1", "Monster2", "Monster3"});
        // The character editor's reader must fill the name, length and combat stats; the
        // confinement reader is checked below only for name and MonsterNumber.
        MonsterTable c = readCharacterMonsterNames(f.bytes, v);
        ASSERT_EQ(c.MonsterCount(), 3u);
        const MonsterRecord& r = c.records[2];
        EXPECT_EQ(r.Name, "Monster3");
        EXPECT_EQ(r.NameLength, 8);
        EXPECT_EQ(r.AttackScore, 301);
        EXPECT_EQ(r.DefenceScore, 302);
        EXPECT_EQ(r.MonsterNumber, 303);
        EXPECT_EQ(r.HitPoints, 304);
        EXPECT_EQ(r.Strength, 330);
        EXPECT_EQ(r.Constitution, 331);
        EXPECT_EQ(r.Dexterity, 332);

        MonsterTable m = readConfinementMonsterNames(f.bytes, v);
        ASSERT_EQ(m.MonsterCount(), 3u);
        EXPECT_EQ(m.records[1].Name, "Monster2");
        EXPECT_EQ(m.records[1].MonsterNumber, 203);
    }
    // Without a terminating record the lists read to the last record.
    FileFixture open = gameIFile(3, false);
    EXPECT_EQ(readCharacterMonsterNames(open.bytes, GameVersion{1, 1}).MonsterCount(), 3u);
    EXPECT_TRUE(readCharacterMonsterNames(open.bytes, GameVersion{1, 1}).warnings.empty());
}

}  // namespace
}  // namespace tavrel
