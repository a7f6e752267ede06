#include "formats/spells.h"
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

// A Tavrel I spell in the slot at `pos`, fields at the offsets of the game's
// slot; every field value is derived from `seed`.
void gameISpell(FileFixture& f, std::size_t pos, const std::string& name, std::int16_t seed, std::int16_t spellType) {
    // Every field offset is counted past the name, which takes 2 + L bytes from pos, so the layout
    // shifts with L: "Ice Storm" (L = 9) at 376 puts SpellCode at 376 + 11 = 387.
    const std::size_t L = name.size();
    f.name(pos, name);
    f.i16(pos + 2 + L, seed);           // SpellCode
    f.i16(pos + 4 + L, seed + 1);       // Class
    f.i16(pos + 6 + L, seed + 2);       // BaseLevel
    f.i16(pos + 12 + L, seed + 3);      // Effect
    f.i16(pos + 14 + L, seed + 4);      // Monsters
    f.i16(pos + 16 + L, seed + 5);      // Groups
    f.i16(pos + 18 + L, seed + 6);      // Damage 1
    f.i16(pos + 20 + L, seed + 7);      // Damage 2
    f.i16(pos + 22 + L, seed + 8);      // Extra 25
    // Seed + 9 is never written here, so RequiredStats take seed + 10 onwards at 24 + L through 35
    // + L.
    for (int i = 0; i < 6; ++i) f.i16(pos + 24 + L + 2 * i, seed + 10 + i);  // RequiredStats
    // SpellType ends at 39 + L, so for L of 36 or 37 its bytes reach past the 75-byte slot into
    // the next one.
    f.i16(pos + 38 + L, spellType);
}

std::size_t slot(std::size_t n) { return 301 + 75 * (n - 1); }

TEST(SpellFileGameI, ReadsEveryFieldAtItsOffsetFromPosition301) {
    TempDir t;
    FileFixture f(301 + 75 * 6);
    gameISpell(f, slot(1), "Fire", 100, -1);
    gameISpell(f, slot(2), "Ice Storm", 200, 3);
    // A name length of 0 in the third slot ends the list after two spells.
    f.i16(slot(3), 0);
    writeBytes(t / "tdata2.tvl", f.bytes);

    SpellTable table;
    std::vector<std::string> reported;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 1, table, [&](const std::string& n) { reported.push_back(n); }));
    ASSERT_EQ(table.records.size(), 2u);
    EXPECT_EQ(reported, (std::vector<std::string>{"Fire", "Ice Storm"}));
    EXPECT_EQ(table.SpellCount, 2);
    EXPECT_TRUE(table.warnings.empty());
    const SpellRecord& r = table.records[1];
    EXPECT_EQ(r.RecordPosition, 376);
    EXPECT_EQ(r.NameLength, 9);
    EXPECT_EQ(r.SpellCode, 200);
    EXPECT_EQ(r.Class, 201);
    EXPECT_EQ(r.BaseLevel, 202);
    EXPECT_EQ(r.Effect, 203);
    EXPECT_EQ(r.Monsters, 204);
    EXPECT_EQ(r.Groups, 205);
    EXPECT_EQ(r.Damage, (std::array<std::int16_t, 2>{206, 207}));
    EXPECT_EQ(r.Extra[24], 208);
    // With seed 200, the RequiredStats read 210 through 215, which proves each of the six is taken
    // from its own offset.
    EXPECT_EQ(r.RequiredStats, (std::array<std::int16_t, 6>{210, 211, 212, 213, 214, 215}));
    EXPECT_EQ(r.SpellType, 3);
    // No DescriptionNumber is written for Tavrel I, and the reader leaves it at 0.
    EXPECT_EQ(r.DescriptionNumber, 0);
    EXPECT_EQ(table.records[0].SpellType, -1);
}

// The list ends at a name length below 1 or above 37, at the end of the file, or
// after 500 spells.
TEST(SpellFileGameI, StopRules) {
    struct Case {
        const char* what;
        int slots;            // valid spells written
        std::int16_t marker;  // name length in the slot after them (0: none written)
        bool cutFile;         // the file ends right after the valid spells
        std::size_t expected;
    };
    const Case cases[] = {
        {"empty slot after the 3rd", 3, 0, false, 3},
        {"name length 38", 3, 38, false, 3},
        {"negative name length", 3, -2, false, 3},
        {"file ends at a slot boundary", 3, 0, true, 3},
        {"600 valid slots", 600, 0, false, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        // The fixture starts at 300 bytes and grows slot by slot, so in the cut-file case no byte
        // follows the last valid slot.
        FileFixture f(300);
        for (int n = 1; n <= c.slots; ++n) {
            f.grow(slot(n), 75);
            gameISpell(f, slot(n), "Spell" + std::to_string(n), static_cast<std::int16_t>(n), 0);
        }
        // Except in the cut-file case, one more slot is grown to hold the marker as its name
        // length. With 600 valid slots, that marker sits in the 601st slot, far past the 500 cap.
        if (!c.cutFile) {
            f.grow(slot(c.slots + 1), 75);
            f.i16(slot(c.slots + 1), c.marker);
        }
        writeBytes(t / "tdata2.tvl", f.bytes);
        SpellTable table;
        ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 1, table));
        EXPECT_EQ(table.records.size(), c.expected);
        EXPECT_TRUE(table.warnings.empty());
        // Spells are named after their slot number, so a list that stops one slot early or late
        // fails here as well as on the count.
        EXPECT_EQ(table.records.back().Name, "Spell" + std::to_string(c.expected));
    }
}

// With a 36- or 37-character name the SpellType lies in the first bytes of the
// next slot, where the next spell keeps its NameLength. It is read there, but a
// save never writes it: a changed one is refused and the file is left as it was.
TEST(SpellFileGameI, ASpellTypeInTheNextSlotIsKeptAsRead) {
    struct Case {
        std::size_t length;
        std::size_t longSpell;  // 1-based; the list has three spells
    };
    for (const Case c : {Case{36, 2}, Case{37, 2}, Case{36, 3}, Case{37, 3}}) {
        SCOPED_TRACE("name length " + std::to_string(c.length) + ", spell " + std::to_string(c.longSpell));
        TempDir t;
        FileFixture f(301 + 75 * 5);
        // The short-named spells are written first, with SpellType 3.
        for (std::size_t n = 1; n <= 3; ++n)
            if (n != c.longSpell) gameISpell(f, slot(n), "Spell" + std::to_string(n), static_cast<std::int16_t>(n * 100), 3);
        f.i16(slot(4), 0);  // the list ends after spell 3
        // The long spell goes in last: its SpellType's bytes are the next slot's
        // first bytes, so it is whatever that NameLength (5 or 0) makes it.
        const std::int16_t nextLength = f.get16(slot(c.longSpell + 1));
        gameISpell(f, slot(c.longSpell), std::string(c.length, 'x'), 40, 0x11);
        // This puts back the next slot's NameLength, which the long spell's SpellType write
        // overlapped, so the list still steps and ends as built.
        f.i16(slot(c.longSpell + 1), nextLength);
        // For 36 characters the type spans the long slot's last byte and the next slot's first
        // byte. For 37 it is exactly the next NameLength, so spell 3 with 37 characters reads slot
        // 4's end marker of 0.
        const std::size_t typePos = slot(c.longSpell) + 38 + c.length;
        writeBytes(t / "tdata2.tvl", f.bytes);

        SpellTable table;
        ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 1, table));
        ASSERT_EQ(table.records.size(), 3u);
        SpellRecord& r = table.records[c.longSpell - 1];
        // The reader takes the 16 bits at typePos as they stand after the restore, which need not
        // be the 0x11 first written.
        EXPECT_EQ(r.SpellType, f.get16(typePos));
        EXPECT_FALSE(spellTypeWritable(1, r));
        EXPECT_NE(spellTypeLockedReason(1, r).find(std::to_string(c.length) + " characters"), std::string::npos);
        // The other short-named spell stays writable: spell 1 when the long one is spell 2,
        // otherwise spell 2. The lock depends on each record's own name length.
        EXPECT_TRUE(spellTypeWritable(1, table.records[c.longSpell == 2 ? 0 : 1]));

        // Unchanged, the save keeps every byte; other fields of the long spell save.
        ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 1, table));
        EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
        // Groups lies at 16 + L inside the long spell's own slot, so a save changes just those two
        // bytes.
        r.Groups = 0x0707;
        ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 1, table));
        const std::size_t groupsPos = slot(c.longSpell) + 16 + c.length;
        EXPECT_EQ(differingPositions(f.bytes, readBytes(t / "tdata2.tvl")),
                  (std::vector<std::size_t>{groupsPos, groupsPos + 1}));

        // A changed SpellType is refused and nothing is written.
        writeBytes(t / "tdata2.tvl", f.bytes);
        r.SpellType = 1234;
        const Status s = SpellFileWriter(t / "tdata2.tvl", 1, table);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message.find("spell type of spell " + std::to_string(c.longSpell)), std::string::npos) << s.message;
        EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
        // Reading again still finds three spells, because the refused SpellType never overwrote
        // the next slot's NameLength.
        SpellTable again;
        ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 1, again));
        EXPECT_EQ(again.records.size(), 3u);
    }
}

TEST(SpellFileGameI, SaveWritesOnlyTheFieldsAndKeepsEveryOtherByte) {
    TempDir t;
    FileFixture f(301 + 75 * 4);
    gameISpell(f, slot(1), "Fire", 100, -1);
    gameISpell(f, slot(2), "Heal", 200, 3);
    f.i16(slot(3), 0);
    writeBytes(t / "tdata2.tvl", f.bytes);

    SpellTable table;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 1, table));
    ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 1, table));
    EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);

    table.records[1].BaseLevel = 0x0102;
    table.records[1].RequiredStats[5] = 0x0304;
    ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 1, table));
    // With "Heal" (L = 4), BaseLevel is at p + 6 + 4 and RequiredStats[5] is at p + 24 + 2 * 5 + 4
    // = p + 34 + 4. No other byte of the file may change.
    const std::size_t p = slot(2);
    EXPECT_EQ(differingPositions(f.bytes, readBytes(t / "tdata2.tvl")),
              (std::vector<std::size_t>{p + 6 + 4, p + 6 + 4 + 1, p + 34 + 4, p + 34 + 4 + 1}));
}

TEST(SpellFileGameI, ARecordCutByTheEndOfTheFileEndsTheListWithAWarning) {
    TempDir t;
    FileFixture f(301 + 75);
    gameISpell(f, slot(1), "Fire", 100, -1);
    f.grow(slot(2), 20);
    f.name(slot(2), "Truncated");
    // The file now ends about 20 bytes into the second slot. The 9-character name is there, but
    // fields such as SpellType at 47 bytes past the slot's start are not. The reader keeps one
    // record and warns at the slot's start.
    f.bytes.resize(slot(2) + 19);
    writeBytes(t / "tdata2.tvl", f.bytes);
    SpellTable table;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 1, table));
    EXPECT_EQ(table.records.size(), 1u);
    ASSERT_EQ(table.warnings.size(), 1u);
    EXPECT_EQ(table.warnings[0].file, "tdata2.tvl");
    EXPECT_EQ(table.warnings[0].position, slot(2));
    // Saving the one record read leaves the cut record's bytes exactly as they were.
    ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 1, table));
    EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
}

// Tavrel II: count at 8, records from 10 (NameLengthCopy) with NameLength at 12.
std::size_t gameIISpell(FileFixture& f, std::size_t pos, const std::string& name, std::int16_t seed) {
    const std::size_t L = name.size();
    f.grow(pos - 2, 130 + L);
    // The copy holds 0x4000 + L, which never equals L, so any read or write through the copy would
    // show up as a wrong name or a changed byte.
    f.i16(pos - 2, static_cast<std::int16_t>(0x4000 + L));  // a copy that differs: never read or written
    f.name(pos, name);
    f.i16(pos + 2 + L, seed);       // SpellCode
    f.i16(pos + 4 + L, seed + 1);   // Class
    f.i16(pos + 6 + L, seed + 2);   // BaseLevel
    f.i16(pos + 8 + L, seed + 3);   // Extra 26
    f.i16(pos + 12 + L, seed + 4);  // Effect
    f.i16(pos + 14 + L, seed + 5);  // Monsters
    f.i16(pos + 16 + L, seed + 6);  // Groups
    f.i16(pos + 18 + L, seed + 7);  // Damage 1
    f.i16(pos + 20 + L, seed + 8);  // Damage 2
    f.i16(pos + 22 + L, seed + 9);  // Extra 25
    for (int i = 0; i < 6; ++i) f.i16(pos + 24 + L + 2 * i, seed + 10 + i);
    f.i16(pos + 38 + L, -1);        // SpellType
    f.i16(pos + 40 + L, seed + 20); // DescriptionNumber
    for (int i = 0; i < 12; ++i) f.i16(pos + 50 + L + 2 * i, seed + 30 + i);  // Extra 1..12
    for (int i = 0; i < 12; ++i) f.i16(pos + 82 + L + 2 * i, seed + 50 + i);  // Extra 13..24
    // This returns the next record's NameLength position, because each record spans 130 + L bytes
    // from its copy: "Blaze" at 12 puts "Cure" at 12 + 130 + 5 = 147.
    return pos + 130 + L;
}

// The count at 8 may disagree with the records written, and the seeds 100, 200 and so on make each
// record's values show which record was read.
FileFixture gameIIFile(const std::vector<std::string>& names, std::int16_t count) {
    FileFixture f(9);
    f.i16(8, count);
    std::size_t pos = 12;
    std::int16_t seed = 100;
    for (const auto& n : names) {
        pos = gameIISpell(f, pos, n, seed);
        seed += 100;
    }
    return f;
}

TEST(SpellFileGameII, ReadsByTheCountFromPosition12) {
    TempDir t;
    // There are three records but a count of 2, so the third must not be read.
    FileFixture f = gameIIFile({"Blaze", "Cure", "Unread"}, 2);
    writeBytes(t / "tdata2.tvl", f.bytes);
    SpellTable table;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 2, table));
    ASSERT_EQ(table.records.size(), 2u);
    EXPECT_EQ(table.SpellCount, 2);
    const SpellRecord& r = table.records[1];
    EXPECT_EQ(r.RecordPosition, 12 + 130 + 5);
    EXPECT_EQ(r.Name, "Cure");
    EXPECT_EQ(r.SpellCode, 200);
    EXPECT_EQ(r.Class, 201);
    EXPECT_EQ(r.BaseLevel, 202);
    EXPECT_EQ(r.Extra[25], 203);
    EXPECT_EQ(r.Effect, 204);
    EXPECT_EQ(r.Monsters, 205);
    EXPECT_EQ(r.Groups, 206);
    EXPECT_EQ(r.Damage, (std::array<std::int16_t, 2>{207, 208}));
    EXPECT_EQ(r.Extra[24], 209);
    EXPECT_EQ(r.RequiredStats[0], 210);
    EXPECT_EQ(r.RequiredStats[5], 215);
    EXPECT_EQ(r.SpellType, -1);
    EXPECT_EQ(r.DescriptionNumber, 220);
    EXPECT_EQ(r.Extra[0], 230);
    EXPECT_EQ(r.Extra[11], 241);
    EXPECT_EQ(r.Extra[12], 250);
    EXPECT_EQ(r.Extra[23], 261);
}

TEST(SpellFileGameII, SaveIsByteIdenticalAndAnEditTouchesOnlyItsField) {
    TempDir t;
    FileFixture f = gameIIFile({"Blaze", "Cure"}, 2);
    // Bytes after the last record must come through a save untouched.
    f.text(f.bytes.size() + 1, "tail bytes");
    writeBytes(t / "tdata2.tvl", f.bytes);
    SpellTable table;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 2, table));
    ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 2, table));
    EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);

    table.records[1].Extra[23] = 0;
    // Cure's NameLength at 147, plus 82 + 4 to reach the second Extra block, plus 22 for its
    // twelfth entry, gives the position of Extra[23].
    const std::size_t p = 12 + 130 + 5 + 82 + 4 + 22;  // Extra 24 of "Cure"
    ASSERT_NE(f.get16(p), 0);
    ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 2, table));
    EXPECT_EQ(differingPositions(f.bytes, readBytes(t / "tdata2.tvl")), (std::vector<std::size_t>{p, p + 1}));
}

TEST(SpellFileGameII, ZeroCountReadsNothingAndRewritesOnlyTheCount) {
    TempDir t;
    FileFixture f = gameIIFile({"Blaze"}, 0);
    writeBytes(t / "tdata2.tvl", f.bytes);
    SpellTable table;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 2, table));
    EXPECT_TRUE(table.records.empty());
    ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 2, table));
    EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
    table.SpellCount = 1;  // more than the spells read: would make the game read a record no one checked
    // The save is refused before any write, so the file keeps its count of 0.
    EXPECT_FALSE(SpellFileWriter(t / "tdata2.tvl", 2, table));
    EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
}

TEST(SpellFileGameII, BadCountsAndRecordsAreReportedAndNothingUnreadIsWritten) {
    struct Case {
        const char* what;
        std::int16_t count;
        int written;
        std::size_t cutAt;  // 0: whole file
        std::size_t expected;
        std::size_t warningPosition;
    };
    // A negative count reads nothing, and 1001 is capped at 1000; both warn at the count's
    // position 8. With one-character names each record spans 131 bytes, so a cut third record, or
    // a count past the records, is reported at that record's NameLength, 12 + 2 * 131.
    const Case cases[] = {
        {"negative count", -3, 2, 0, 0, 8},
        {"count above the table", 1001, 1001, 0, 1000, 8},
        {"last record cut short", 3, 3, 12 + 2 * 131 + 60, 2, 12 + 2 * 131},
        {"count beyond the records", 5, 2, 0, 2, 12 + 2 * 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        std::vector<std::string> names(static_cast<std::size_t>(c.written), "x");
        FileFixture f = gameIIFile(names, c.count);
        // This ends the file inside the third record, long before its 131 bytes are complete.
        if (c.cutAt) f.bytes.resize(c.cutAt - 1);
        writeBytes(t / "tdata2.tvl", f.bytes);
        SpellTable table;
        ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 2, table));
        EXPECT_EQ(table.records.size(), c.expected);
        // SpellCount is kept as read even when it disagrees with the records, so a save need not
        // rewrite it.
        EXPECT_EQ(table.SpellCount, c.count);
        ASSERT_EQ(table.warnings.size(), 1u);
        EXPECT_EQ(table.warnings[0].position, c.warningPosition);
        // Only the last record read gets a new Class. Equal size and at most two differing bytes
        // show that the save writes that field alone and leaves the count and every unread byte as
        // they were.
        if (!table.records.empty()) table.records.back().Class = 99;
        ASSERT_TRUE(SpellFileWriter(t / "tdata2.tvl", 2, table));
        const Bytes after = readBytes(t / "tdata2.tvl");
        EXPECT_EQ(after.size(), f.bytes.size());
        EXPECT_LE(differingPositions(f.bytes, after).size(), 2u);
    }
}

TEST(SpellFile, WriterRefusesARecordWhoseNameNoLongerMatchesTheFile) {
    TempDir t;
    FileFixture f = gameIIFile({"Blaze", "Cure"}, 2);
    writeBytes(t / "tdata2.tvl", f.bytes);
    SpellTable table;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 2, table));
    // The renamed spell 1 no longer matches the name in the file, so the whole save is refused and
    // spell 2's Class edit is not written either.
    table.records[0].Name = "Blazing";
    table.records[0].NameLength = 7;
    table.records[1].Class = 5;
    const Status s = SpellFileWriter(t / "tdata2.tvl", 2, table);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("spell 1"), std::string::npos);
    EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
}

TEST(SpellFile, UnknownVersionOrMissingFileFailsWithAMessage) {
    TempDir t;
    SpellTable table;
    EXPECT_FALSE(SpellFileReader(t / "tdata2.tvl", 2, table).ok);
    writeBytes(t / "tdata2.tvl", gameIIFile({"Blaze"}, 1).bytes);
    // Version 3 is neither game, and the failed read leaves the table empty.
    EXPECT_FALSE(SpellFileReader(t / "tdata2.tvl", 3, table).ok);
    EXPECT_TRUE(table.records.empty());
}

TEST(SpellNameReader, GameIStartsTwoSlotsBeforeTheSpellEditor) {
    TempDir t;
    FileFixture f(150);
    f.grow(151, 75 * 5);
    f.name(151, "Light");
    f.name(226, "Dark");
    gameISpell(f, slot(1), "Fire", 100, -1);
    gameISpell(f, slot(2), std::string(37, 'n'), 100, 0);  // still within the name reader's 200
    // A name length of 201 is above SpellFileReader's 37 and the name reader's 200, so the spell
    // list stops at two and the name list at four.
    f.i16(slot(3), 201);
    writeBytes(t / "tdata2.tvl", f.bytes);
    SpellNames names;
    ASSERT_TRUE(SpellNameReader(t / "tdata2.tvl", 1, names));
    EXPECT_EQ(names.names, (std::vector<std::string>{"Light", "Dark", "Fire", std::string(37, 'n')}));
    SpellTable table;
    ASSERT_TRUE(SpellFileReader(t / "tdata2.tvl", 1, table));
    EXPECT_EQ(table.records.size(), 2u);
}

TEST(SpellNameReader, GameIIStepsByNameLengthAndIgnoresTheCount) {
    TempDir t;
    // With a count of 1 over three records, the name reader walks all three by NameLength and
    // stops at the 0 appended after them.
    FileFixture f = gameIIFile({"Blaze", "Cure", "Wind"}, 1);
    f.i16(f.bytes.size() + 1, 0);
    writeBytes(t / "tdata2.tvl", f.bytes);
    SpellNames names;
    ASSERT_TRUE(SpellNameReader(t / "tdata2.tvl", 2, names));
    EXPECT_EQ(names.names, (std::vector<std::string>{"Blaze", "Cure", "Wind"}));
    EXPECT_TRUE(names.warnings.empty());

    // This drops the appended 0 (2 bytes) and Wind's 134-byte record, then keeps that record's
    // first 4 bytes, its copy and NameLength. Wind's name is cut, so two names are read with one
    // warning.
    f.bytes.resize(f.bytes.size() - 2 - 130 - 4 + 4);  // the last name cut inside
    writeBytes(t / "tdata2.tvl", f.bytes);
    ASSERT_TRUE(SpellNameReader(t / "tdata2.tvl", 2, names));
    EXPECT_EQ(names.names.size(), 2u);
    EXPECT_EQ(names.warnings.size(), 1u);
}

}  // namespace
}  // namespace tavrel
