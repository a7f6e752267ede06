/*
 * Tests the character file: a 5800-byte header with the int16 character count at position 2901,
 * followed by 2900-byte slots whose number comes from the file length. A builder writes each field
 * of a slot at a fixed offset derived from a seed. readCharacters decodes the slots, and
 * writeCharacters changes only the bytes of edited fields. Slot names and whole-slot copies are
 * checked against the same geometry, including slots the file cuts short and slots beyond a
 * 1000-entry table.
 */
#include "formats/characters.h"
#include "tests/formats/file_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrel {
namespace {

using test::differingPositions;
using test::FileFixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Slot 1 begins right after the 5800 header bytes, at 5801, and slot 3 begins at 5801 + 5800 =
// 11601.
std::size_t slotStart(std::size_t n) { return 5801 + 2900 * (n - 1); }

// Writes the value as two int32 halves, low half first, which gives the same little-endian bytes
// as one eight-byte write. Going through uint64_t keeps a negative value's high bits.
void i64(FileFixture& f, std::size_t pos, std::int64_t v) {
    f.i32(pos, static_cast<std::int32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu));
    f.i32(pos + 4, static_cast<std::int32_t>(static_cast<std::uint64_t>(v) >> 32));
}

// Character n with every field at its position in the file; values derived from
// `seed` so that two characters differ everywhere.
void character(FileFixture& f, std::size_t n, const std::string& name, std::int16_t seed, float ageDays) {
    const std::size_t s = slotStart(n);
    std::string padded = name;
    padded.resize(30, ' ');
    f.text(s, padded);
    f.i16(s + 30, seed + 1);          // Race
    f.i16(s + 32, seed + 2);          // Alignment
    f.i16(s + 34, seed + 3);          // Sex
    f.f32(s + 36, ageDays);           // AgeDays
    f.i16(s + 42, seed + 4);          // DungeonLevel
    f.f32(s + 48, seed + 0.5f);       // AttackScore
    f.f32(s + 52, seed + 0.25f);      // DefenceScore
    for (int i = 0; i < 6; ++i) f.i16(s + 56 + 2 * i, seed + 10 + i);
    for (int i = 0; i < 39; ++i) {
        // There are 39 item slots of 18 bytes each from s+102. Only bytes 4..13 of each slot are
        // set, so the rest keep the fixture's filler.
        const std::size_t p = s + 102 + 18 * i;
        f.i16(p + 4, seed + 100 + i);   // ItemIndex
        f.i16(p + 6, seed + 200 + i);   // ItemNumber
        f.i16(p + 8, i % 4);            // Alignment
        f.i16(p + 10, seed + 300 + i);  // Charges
        f.i16(p + 12, i % 2);           // Equipped
    }
    f.i16(s + 1644, seed + 20);                // Picture
    i64(f, s + 1646, 123456789012LL + seed);   // Experience
    i64(f, s + 1654, 5000000LL + seed);        // Gold
    f.i16(s + 1662, seed + 21);                // HitPoints
    f.i16(s + 1664, seed + 22);                // MaxHitPoints
    i64(f, s + 1666, -7LL - seed);             // BankGold
    f.i16(s + 1676, seed % 12);                // CurrentGuild
    for (int g = 0; g < 12; ++g) {
        // There are 12 guild slots of 24 bytes from s+1678. Each has the level at 0, an eight-byte
        // experience at 2, and quest values at 10 and 12.
        const std::size_t p = s + 1678 + 24 * g;
        f.i16(p, seed + 400 + g);                // Level
        i64(f, p + 2, 1000000LL * (g + 1) + seed);  // GuildExperience
        f.i16(p + 10, seed + 500 + g);           // QuestA
        f.i16(p + 12, seed + 600 + g);           // QuestB
    }
    for (int k = 0; k < 4; ++k) {
        // There are four companion slots of 33 bytes from s+2062. The odd stride puts companions 2
        // and 4 at odd offsets. The 15-byte name text is followed by values from offset 15, with
        // bytes 23..24 left alone.
        const std::size_t p = s + 2062 + 33 * k;
        f.text(p, "Comp" + std::to_string(k) + "\x81\xFF        ");
        f.i16(p + 15, seed + 700 + k);  // MonsterIndex
        f.i16(p + 17, seed + 710 + k);  // MonsterNumber
        f.i16(p + 19, seed + 720 + k);  // HitPoints
        f.i16(p + 21, seed + 730 + k);  // MaxHitPoints
        f.i16(p + 25, seed + 740 + k);  // AttackScore
        f.i16(p + 27, seed + 750 + k);  // DefenceScore
        f.i16(p + 29, seed + 760 + k);  // CompanionValue
    }
    for (int i = 0; i < 11; ++i) f.i16(s + 2363 + 2 * i, seed + 800 + i);
    f.i16(s + 2415, seed + 900);  // Dead
}

// A file of `slots` whole character slots, every byte a filler pattern first.
FileFixture characterFile(std::size_t slots, std::int16_t count) {
    // The count sits at position 2901 whatever the number of slots, so it need not match the slots
    // that follow.
    FileFixture f(5800 + 2900 * slots);
    f.i16(2901, count);
    return f;
}

TEST(CharacterSlotCount, RoundsToTheNearestSlotWithAHalfToTheEvenNeighbour) {
    struct Case { std::size_t length; std::size_t slots; };
    const Case cases[] = {
        {0, 0}, {5799, 0}, {5800, 0}, {5800 + 1449, 0}, {5800 + 1450, 0}, {5800 + 1451, 1},
        {5800 + 2900, 1}, {5800 + 2900 + 1450, 2}, {5800 + 3 * 2900, 3}, {5800 + 3 * 2900 + 1449, 3},
        {5800 + 3 * 2900 + 1450, 4}, {5800 + 3 * 2900 + 4350, 4}, {5800 + 4 * 2900 + 1450, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(characterSlotCount(c.length), c.slots) << "length " << c.length;
}

// The cases fit rounding the days to a whole day with ties to even, then counting whole 365-day
// years. So 729.5 becomes 730, which is two years; 364.5 becomes 364, which is none; and 1000
// gives 2, not 3.
TEST(CharacterAge, WholeYearsFromDaysRoundedHalfToEven) {
    struct Case { float days; float years; };
    const Case cases[] = {{1000, 2}, {364, 0}, {365, 1}, {364.5f, 0}, {729.5f, 2}, {730.5f, 2}, {400, 1}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(ageYearsFromDays(c.days), c.years) << "days " << c.days;
}

TEST(CharacterFile, ReadsEveryFieldAtItsPosition) {
    FileFixture f = characterFile(3, 7);
    character(f, 1, "Bob", 10, 1000);
    character(f, 2, "", 20, 400);  // 30 blanks: a deleted slot
    character(f, 3, "Zed the Brave", 30, 364);
    // Slot 2's all-blank name still counts as a slot, and CharacterCount comes from the header,
    // not from the slots.
    CharacterFile file = readCharacters(f.bytes);
    ASSERT_EQ(file.SlotCount, 3u);
    ASSERT_EQ(file.records.size(), 3u);
    EXPECT_TRUE(file.warnings.empty());
    EXPECT_EQ(file.CharacterCount, 7);

    // Slot 3 has seed 30, so each value is its fixture offset from 30. For example, Race is 31,
    // ItemSlots[38].Alignment is 38 % 4 = 2, CurrentGuild is 30 % 12 = 6, and GuildSlots[11].Level
    // is 30 + 400 + 11 = 441.
    const CharacterRecord& r = file.records[2];
    EXPECT_EQ(r.Name, "Zed the Brave" + std::string(17, ' '));
    EXPECT_EQ(r.Race, 31);
    EXPECT_EQ(r.Alignment, 32);
    EXPECT_EQ(r.Sex, 33);
    EXPECT_EQ(r.AgeYears, 0.0f);
    EXPECT_EQ(r.DungeonLevel, 34);
    EXPECT_EQ(r.AttackScore, 30.5f);
    EXPECT_EQ(r.DefenceScore, 30.25f);
    EXPECT_EQ(r.Stats, (std::array<std::int16_t, 6>{40, 41, 42, 43, 44, 45}));
    EXPECT_EQ(r.ItemSlots[0].ItemIndex, 130);
    EXPECT_EQ(r.ItemSlots[38].ItemIndex, 168);
    EXPECT_EQ(r.ItemSlots[38].ItemNumber, 268);
    EXPECT_EQ(r.ItemSlots[38].Alignment, 2);
    EXPECT_EQ(r.ItemSlots[38].Charges, 368);
    EXPECT_EQ(r.ItemSlots[37].Equipped, 1);
    EXPECT_EQ(r.Picture, 50);
    EXPECT_EQ(r.Experience.raw, 123456789042LL);
    EXPECT_EQ(r.Gold.raw, 5000030LL);
    EXPECT_EQ(r.HitPoints, 51);
    EXPECT_EQ(r.MaxHitPoints, 52);
    EXPECT_EQ(r.BankGold.raw, -37LL);
    EXPECT_EQ(r.CurrentGuild, 6);
    EXPECT_EQ(r.GuildSlots[11].Level, 441);
    EXPECT_EQ(r.GuildSlots[11].GuildExperience.raw, 12000030LL);
    EXPECT_EQ(r.GuildSlots[11].QuestA, 541);
    EXPECT_EQ(r.GuildSlots[11].QuestB, 641);
    // Companions 2 and 4 lie at odd offsets (2095, 2161).
    EXPECT_EQ(r.CompanionSlots[1].CompanionName, "Comp1\x81\xFF        ");
    EXPECT_EQ(r.CompanionSlots[1].MonsterIndex, 731);
    EXPECT_EQ(r.CompanionSlots[3].MonsterNumber, 743);
    EXPECT_EQ(r.CompanionSlots[3].HitPoints, 753);
    EXPECT_EQ(r.CompanionSlots[3].MaxHitPoints, 763);
    EXPECT_EQ(r.CompanionSlots[3].AttackScore, 773);
    EXPECT_EQ(r.CompanionSlots[3].DefenceScore, 783);
    EXPECT_EQ(r.CompanionSlots[3].CompanionValue, 793);
    EXPECT_EQ(r.Resistances[0], 830);
    EXPECT_EQ(r.Resistances[10], 840);
    EXPECT_EQ(r.Dead, 930);

    EXPECT_EQ(file.records[0].AgeYears, 2.0f);
    EXPECT_EQ(file.records[1].AgeYears, 1.0f);
    // Roster text drops the name's trailing blanks, and an all-blank name gets a placeholder.
    EXPECT_EQ(characterRosterText(file.records[0]), "Bob");
    EXPECT_EQ(characterRosterText(file.records[1]), "<deleted or un-named>");
    EXPECT_EQ(characterRosterText(file.records[2]), "Zed the Brave");
}

TEST(CharacterFile, SaveWithoutEditsKeepsEveryByteIncludingTheDaysOfEachAge) {
    TempDir t;
    FileFixture f = characterFile(3, 3);
    character(f, 1, "Ann", 1, 400.0f);
    // 1000.75 days is no whole number of years, so an unedited save must keep AgeDays as read
    // rather than recompute it from AgeYears.
    character(f, 2, "Bea", 2, 1000.75f);
    character(f, 3, "Cy", 3, 364.0f);
    // The 1000 extra bytes are about 0.34 of a slot and round to none, so SlotCount stays 3 and
    // the save must keep the tail untouched.
    f.bytes.resize(f.bytes.size() + 1000, 0xEE);  // a tail the rounding does not count as a slot
    writeBytes(t / "tdata4.tvl", f.bytes);

    CharacterFile file;
    ASSERT_TRUE(loadCharacters(t / "tdata4.tvl", file));
    ASSERT_EQ(file.SlotCount, 3u);
    ASSERT_TRUE(saveCharacters(t / "tdata4.tvl", file));
    EXPECT_EQ(readBytes(t / "tdata4.tvl"), f.bytes);
}

TEST(CharacterFile, AnEditedAgeIsWrittenAsYearsTimes365AndOtherEditsTouchOnlyTheirBytes) {
    FileFixture f = characterFile(2, 2);
    character(f, 1, "Ann", 1, 400.0f);
    character(f, 2, "Bea", 2, 800.0f);
    CharacterFile file = readCharacters(f.bytes);
    ASSERT_EQ(file.records.size(), 2u);
    file.records[1].AgeYears = 5;                       // edited
    file.records[1].CompanionSlots[1].HitPoints = 999;  // odd offset
    file.records[1].Dead = 0;
    file.CharacterCount = 9;
    Bytes out = f.bytes;
    ASSERT_TRUE(writeCharacters(out, file));

    CharacterFile again = readCharacters(out);
    EXPECT_EQ(again.records[0].AgeDays, 400.0f);  // unedited: the days are kept
    EXPECT_EQ(again.records[1].AgeDays, 1825.0f);
    EXPECT_EQ(again.records[1].AgeYears, 5.0f);
    EXPECT_EQ(again.CharacterCount, 9);

    const std::size_t s = slotStart(2);
    // These are the only positions allowed to change: the header count at 2901..2902, slot 2's
    // AgeDays, companion 2's HitPoints at slot offset 2095 + 19, and Dead.
    std::set<std::size_t> expected;
    for (std::size_t p : {std::size_t(2901), std::size_t(2902)}) expected.insert(p);
    for (std::size_t i = 0; i < 4; ++i) expected.insert(s + 36 + i);
    for (std::size_t i = 0; i < 2; ++i) expected.insert(s + 2095 + 19 + i);
    for (std::size_t i = 0; i < 2; ++i) expected.insert(s + 2415 + i);
    std::set<std::size_t> changed;
    for (std::size_t p : differingPositions(f.bytes, out)) changed.insert(p);
    // Only bytes that differ can show; each changed byte must be one of the edited fields'.
    for (std::size_t p : changed) EXPECT_TRUE(expected.count(p)) << "position " << p;
    // Dead goes from 902 to 0 and HitPoints from 723 to 999, so each low byte must differ, which
    // shows the edits reached the bytes.
    EXPECT_TRUE(changed.count(s + 2415));      // Dead low byte
    EXPECT_TRUE(changed.count(s + 2095 + 19)); // companion 2 hit points
}

TEST(CharacterFile, ALastSlotCutShortIsLeftOutWithAWarningAndKeptAsItIs) {
    TempDir t;
    FileFixture f = characterFile(2, 2);
    character(f, 1, "Ann", 1, 400.0f);
    character(f, 2, "Bea", 2, 800.0f);
    // The part after the header is 7800 bytes, or 2.69 slots, which rounds to 3. Slot 3 then has
    // only 2000 of its 2900 bytes.
    f.bytes.resize(5800 + 2900 * 2 + 2000, 0x33);  // 2.69 slots round to 3; the third is cut short
    writeBytes(t / "tdata4.tvl", f.bytes);

    CharacterFile file;
    ASSERT_TRUE(loadCharacters(t / "tdata4.tvl", file));
    // The short slot is not read. The warning names the file by its name alone and gives slot 3's
    // start, 11601.
    EXPECT_EQ(file.SlotCount, 2u);
    ASSERT_EQ(file.warnings.size(), 1u);
    EXPECT_EQ(file.warnings[0].file, "tdata4.tvl");
    EXPECT_EQ(file.warnings[0].position, slotStart(3));
    EXPECT_NE(file.warnings[0].text().find("tdata4.tvl at position 11601"), std::string::npos);

    file.records[0].Gold = Money64{1};
    ASSERT_TRUE(saveCharacters(t / "tdata4.tvl", file));
    const Bytes after = readBytes(t / "tdata4.tvl");
    ASSERT_EQ(after.size(), f.bytes.size());
    for (std::size_t p : differingPositions(f.bytes, after)) EXPECT_LT(p, slotStart(2)) << "position " << p;
}

TEST(CharacterFile, ShortFilesAndFilesBeyondTheTable) {
    // Shorter than the count: nothing read, and the save writes nothing.
    FileFixture tiny(100);
    CharacterFile none = readCharacters(tiny.bytes);
    EXPECT_EQ(none.SlotCount, 0u);
    EXPECT_FALSE(none.hasCharacterCount);
    Bytes out = tiny.bytes;
    ASSERT_TRUE(writeCharacters(out, none));
    EXPECT_EQ(out, tiny.bytes);

    // 1001 slots: the table's 1000 are read, the last slot survives untouched.
    FileFixture big = characterFile(1001, 1001);
    character(big, 1001, "Last", 5, 10);
    CharacterFile file = readCharacters(big.bytes);
    // Slot 1001 is left out with a warning at its start, so setting Dead on every record must not
    // reach its bytes.
    EXPECT_EQ(file.SlotCount, 1000u);
    ASSERT_EQ(file.warnings.size(), 1u);
    EXPECT_EQ(file.warnings[0].position, slotStart(1001));
    for (auto& r : file.records) r.Dead = 1;
    out = big.bytes;
    ASSERT_TRUE(writeCharacters(out, file));
    for (std::size_t p : differingPositions(big.bytes, out)) EXPECT_LT(p, slotStart(1001));
}

// The transfer's names: every slot's 30 bytes as they are, also of a last slot
// the file ends inside, and at most the table's 1000 slots.
TEST(CharacterTransfer, SlotNamesAsTheFileHoldsThem) {
    FileFixture f = characterFile(2, 9);
    character(f, 1, "Ann", 1, 10);
    f.text(slotStart(2), std::string(30, ' '));
    f.text(slotStart(3), "Cut");  // 1451 bytes of slot 3 round to a third slot
    // The file ends 1451 bytes into slot 3, just over half a slot, so the length rounds to three
    // slots.
    f.bytes.resize(slotStart(3) - 1 + 1451);
    CharacterSlotNames names = readCharacterSlotNames(f.bytes);
    ASSERT_EQ(names.names.size(), 3u);
    EXPECT_EQ(names.names[0], "Ann" + std::string(27, ' '));
    EXPECT_EQ(names.names[1], std::string(30, ' '));
    EXPECT_EQ(names.names[2].substr(0, 3), "Cut");
    // Unlike readCharacters, the name of the slot the file ends inside is returned, and no warning
    // is raised for it.
    EXPECT_TRUE(names.warnings.empty());

    FileFixture big = characterFile(1001, 1);
    CharacterSlotNames many = readCharacterSlotNames(big.bytes);
    EXPECT_EQ(many.names.size(), 1000u);
    ASSERT_EQ(many.warnings.size(), 1u);
    EXPECT_EQ(many.warnings[0].position, slotStart(1001));
}

// A copy takes all 2900 bytes of the slot and nothing else; a slot that does not
// lie whole in its file stops it before anything changes.
TEST(CharacterTransfer, CopiesAWholeSlotOrNothing) {
    FileFixture from = characterFile(3, 1);
    character(from, 2, "Bob", 7, 400);
    // The destination has two whole slots and a third with only 2000 bytes, all filled with 0x17,
    // so copied bytes stand out.
    FileFixture to(5800 + 2900 * 2 + 2000, 0x17);
    const Bytes before = to.bytes;
    ASSERT_TRUE(copyCharacterSlot(from.bytes, 2, to.bytes, 1, "a", "b"));
    const std::vector<std::size_t> changed = differingPositions(before, to.bytes);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), slotStart(1));
    EXPECT_LE(changed.back(), slotStart(2) - 1);
    // Destination slot 1, positions 5801..8700, now equals source slot 2 byte for byte.
    EXPECT_TRUE(std::equal(to.bytes.begin() + long(slotStart(1) - 1), to.bytes.begin() + long(slotStart(2) - 1),
                           from.bytes.begin() + long(slotStart(2) - 1)));

    // Slot 3 of `to` is counted (2000 of 2900 bytes) but not whole.
    const Bytes kept = to.bytes;
    // Destination slot 3 is counted by the rounding but lacks 900 bytes. The copy therefore fails,
    // names the destination, and changes nothing.
    const Status s = copyCharacterSlot(from.bytes, 1, to.bytes, 3, "a", "dest.tvl");
    EXPECT_FALSE(s);
    EXPECT_NE(s.message.find("dest.tvl"), std::string::npos) << s.message;
    EXPECT_EQ(to.bytes, kept);
    // The source holds three slots, so slot 4 does not exist and the copy fails with the
    // destination as it was.
    EXPECT_FALSE(copyCharacterSlot(from.bytes, 4, to.bytes, 1, "src.tvl", "b"));
    EXPECT_EQ(to.bytes, kept);
}

}  // namespace
}  // namespace tavrel
