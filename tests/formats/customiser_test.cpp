#include "formats/customiser.h"
#include "formats/items.h"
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

// The record shapes, written out here rather than taken from the code under test.
struct Shape {
    NameFileKind kind;
    const char* file;
    std::size_t gameIHeader, gameIRecord, gameIMiddle, gameIRoom;
    std::size_t gameIIHeader;  // with GameIIVersion 0
    // When true, the Tavrel II header grows by one byte per GameIIVersion; spells keep a 9-byte
    // header in both versions.
    bool shifts;
    // A Tavrel II record is 4 + name length + gameIIMiddle + 2 + gameIITail bytes; a four-letter
    // spell takes 4 + 4 + 38 + 2 + 86 = 134.
    std::size_t gameIIMiddle, gameIITail;
};
const Shape kMonsters{NameFileKind::Monsters, "tdata5.tvl", 480, 160, 134, 24, 11, true, 268, 62};
const Shape kItems{NameFileKind::Items, "tdata3.tvl", 375, 125, 86, 37, 11, true, 244, 46};
const Shape kSpells{NameFileKind::Spells, "tdata2.tvl", 150, 75, 38, 35, 9, false, 38, 86};

// Tavrel I: the header, then one fixed-length record per name; each record's
// fixed part is a filler pattern and its padding blanks. A trailing empty
// record ends the list.
FileFixture gameIFile(const Shape& s, const std::vector<std::string>& names) {
    // One record more than the names leaves room for the zero-length end marker. Bytes not written
    // later keep the 0x11 filler, which is what the fixed parts hold.
    FileFixture f(s.gameIHeader + s.gameIRecord * (names.size() + 1), 0x11);
    std::size_t pos = s.gameIHeader + 1;
    for (const auto& n : names) {
        f.name(pos, n);
        // The fixed part follows the name directly, so the blanks that fill the rest of the name
        // room come last in the record.
        f.text(pos + 2 + n.size() + s.gameIMiddle, std::string(s.gameIRoom - n.size(), ' '));
        pos += s.gameIRecord;
    }
    f.i16(pos, 0);
    return f;
}

// Tavrel II: the header with the count in its last two bytes, then packed
// records; descriptionNumbers[k] goes to record k. Returns each record's start.
FileFixture gameIIFile(const Shape& s, int v, const std::vector<std::string>& names,
                       const std::vector<std::int16_t>& descriptionNumbers, std::vector<std::size_t>* starts = nullptr) {
    // Monsters in version 1 get a 12-byte header with the count at 11 and 12, so the first record
    // starts at 13.
    const std::size_t header = s.gameIIHeader + (s.shifts ? static_cast<std::size_t>(v) : 0);
    FileFixture f(header, 0x21);
    f.i16(header - 1, static_cast<std::int16_t>(names.size()));
    std::size_t pos = header + 1;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& n = names[k];
        if (starts) starts->push_back(pos);
        // The record is sized before its fields are written. The two bytes at pos hold the
        // NameLengthCopy, and f.name writes the second length and the name from pos + 2.
        f.grow(pos, 4 + n.size() + s.gameIIMiddle + 2 + s.gameIITail);
        f.i16(pos, static_cast<std::int16_t>(n.size()));
        f.name(pos + 2, n);
        f.i16(pos + 4 + n.size() + s.gameIIMiddle, descriptionNumbers.at(k));
        pos += 4 + n.size() + s.gameIIMiddle + 2 + s.gameIITail;
    }
    return f;
}

// Returns n bytes starting at the 1-based position pos, the numbering all these tests use.
Bytes sub(const Bytes& b, std::size_t pos, std::size_t n) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(pos - 1), b.begin() + static_cast<std::ptrdiff_t>(pos - 1 + n));
}

TEST(CustomiserGameI, SplitsEachRecordIntoNameFixedPartAndPadding) {
    for (const Shape* s : {&kMonsters, &kItems, &kSpells}) {
        SCOPED_TRACE(s->file);
        TempDir t;
        const std::string longest(s->gameIRoom, 'L');
        FileFixture f = gameIFile(*s, {"Bat", longest, "Orc"});
        const std::size_t third = s->gameIHeader + 1 + 2 * s->gameIRecord;
        // The third name, "Orc", takes 2 + 3 bytes, so its padding starts after those five bytes
        // and the fixed part. Filling the padding with 0x7F checks that it is kept as read rather
        // than rewritten as blanks.
        f.text(third + 5 + s->gameIMiddle, std::string(s->gameIRoom - 3, '\x7F'));  // padding that is not blank
        writeBytes(t / s->file, f.bytes);
        NameTable table;
        ASSERT_TRUE(readNameFile(t / s->file, s->kind, 1, 1, table));
        EXPECT_TRUE(table.warnings.empty());
        ASSERT_EQ(table.entries.size(), 3u);
        EXPECT_EQ(table.Header, sub(f.bytes, 1, s->gameIHeader));
        const NameEntry& e = table.entries[1];
        const std::size_t pos = s->gameIHeader + 1 + s->gameIRecord;
        EXPECT_EQ(e.RecordPosition, static_cast<std::int32_t>(pos));
        EXPECT_EQ(e.Name, longest);
        // The longest name fills its room exactly, so the fixed part begins at pos + 2 + gameIRoom
        // and no padding is left for TailBytes.
        EXPECT_EQ(e.MiddleBytes, sub(f.bytes, pos + 2 + s->gameIRoom, s->gameIMiddle));
        EXPECT_TRUE(e.TailBytes.empty());
        EXPECT_EQ(e.DescriptionNumber, -1);
        EXPECT_EQ(table.entries[2].TailBytes.size(), s->gameIRoom - 3);

        // Saving without a change, twice, keeps every byte, the padding as read included.
        ASSERT_TRUE(saveNameFile(t / s->file, table));
        ASSERT_TRUE(saveNameFile(t / s->file, table));
        EXPECT_EQ(readBytes(t / s->file), f.bytes);
    }
}

TEST(CustomiserGameI, ListEndsAtZeroLengthEndOfFileOrANameTooLongForItsRecord) {
    struct Case {
        const char* what;
        std::int16_t marker;  // name length of the 3rd record
        bool cut;             // the file ends after 2 records
        std::size_t warnings;
    };
    const Case cases[] = {
        {"zero length", 0, false, 0},
        {"end of file", 0, true, 0},
        {"36 characters for a 35-character room", 36, false, 1},
        {"negative length", -1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        FileFixture f = gameIFile(kSpells, {"Light", "Dark", "Fire", "Ice"});
        // Spells have a 150-byte header and 75-byte records, so the third record starts at 151 +
        // 150 = 301.
        const std::size_t third = 151 + 2 * 75;
        f.i16(third, c.marker);
        // A 300-byte file ends exactly where the third record would begin.
        if (c.cut) f.bytes.resize(third - 1);
        writeBytes(t / "tdata2.tvl", f.bytes);
        NameTable table;
        ASSERT_TRUE(readNameFile(t / "tdata2.tvl", NameFileKind::Spells, 1, 1, table));
        EXPECT_EQ(table.entries.size(), 2u);
        // A zero length or the end of the file ends the list quietly. A length above the 35-byte
        // room, or below zero, is reported at the third record's position.
        ASSERT_EQ(table.warnings.size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(table.warnings[0].position, third);
        }
        ASSERT_TRUE(saveNameFile(t / "tdata2.tvl", table));
        // The records beyond the end of the list are still written back untouched.
        EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
    }
}

// Renaming a 10-character item to 20 characters keeps its 125 bytes: the 86
// bytes of the fixed part follow the new name and 17 blanks fill the rest.
TEST(CustomiserGameI, RenameKeepsTheRecordLengthAndPadsWithBlanks) {
    TempDir t;
    FileFixture f = gameIFile(kItems, {"Long Sword", "Dagger"});
    // Items have a 375-byte header, so the first record starts at 376.
    const std::size_t rec = 376;
    // 27 = 37 - 10 is the padding left after "Long Sword" and its 86-byte fixed part.
    f.text(rec + 2 + 10 + 86, std::string(27, '\x7F'));  // padding as read: not blanks
    writeBytes(t / "tdata3.tvl", f.bytes);
    NameTable table;
    ASSERT_TRUE(readNameFile(t / "tdata3.tvl", NameFileKind::Items, 1, 1, table));
    ASSERT_TRUE(renameEntry(table, 1, "Long Sword of Flame!"));
    ASSERT_TRUE(saveNameFile(t / "tdata3.tvl", table));

    const Bytes after = readBytes(t / "tdata3.tvl");
    ASSERT_EQ(after.size(), f.bytes.size());
    FileFixture a;
    a.bytes = after;
    EXPECT_EQ(a.get16(rec), 20);
    EXPECT_EQ(std::string(after.begin() + rec + 1, after.begin() + rec + 21), "Long Sword of Flame!");
    // The fixed part moves from just after the old 10-character name, at rec + 12, to just after
    // the new one, at rec + 22.
    EXPECT_EQ(sub(after, rec + 22, 86), sub(f.bytes, rec + 12, 86));
    EXPECT_EQ(sub(after, rec + 22 + 86, 17), Bytes(17, ' '));
    // Nothing outside the renamed record changed.
    for (std::size_t p : differingPositions(f.bytes, after)) {
        EXPECT_GE(p, rec);
        EXPECT_LT(p, rec + 125);
    }
}

TEST(CustomiserGameI, NamesLongerThanTheRecordsRoomAreRefused) {
    for (const Shape* s : {&kMonsters, &kItems, &kSpells}) {
        SCOPED_TRACE(s->file);
        TempDir t;
        FileFixture f = gameIFile(*s, {"One", "Two"});
        writeBytes(t / s->file, f.bytes);
        NameTable table;
        ASSERT_TRUE(readNameFile(t / s->file, s->kind, 1, 1, table));
        // A name that fills the room exactly is accepted.
        EXPECT_TRUE(renameEntry(table, 2, std::string(s->gameIRoom, 'x')).ok);
        const Status s1 = renameEntry(table, 1, std::string(s->gameIRoom + 1, 'x'));
        EXPECT_FALSE(s1.ok);
        // The refusal message names the entry number, here 1.
        EXPECT_NE(s1.message.find(" 1 "), std::string::npos) << s1.message;
        EXPECT_EQ(table.entries[0].Name, "One");

        // A table changed behind renameEntry's back is refused by the save.
        table.entries[0].Name = std::string(s->gameIRoom + 1, 'y');
        // NameLength is set to match Name, so the only fault left is a name longer than the room.
        table.entries[0].NameLength = static_cast<std::int16_t>(s->gameIRoom + 1);
        const Status s2 = saveNameFile(t / s->file, table);
        EXPECT_FALSE(s2.ok);
        EXPECT_EQ(readBytes(t / s->file), f.bytes);
    }
}

TEST(CustomiserGameII, SplitsPackedRecordsForEachFileAndVersion) {
    struct Case {
        const Shape* s;
        int v;
        std::size_t firstRecord;  // position of the first NameLengthCopy
    };
    // firstRecord is the header length plus one. Spells do not shift, so their first record stays
    // at 10 in version 1.
    for (const Case& c : {Case{&kMonsters, 0, 12}, Case{&kMonsters, 1, 13}, Case{&kItems, 0, 12},
                          Case{&kItems, 1, 13}, Case{&kSpells, 0, 10}, Case{&kSpells, 1, 10}}) {
        SCOPED_TRACE(std::string(c.s->file) + " v" + std::to_string(c.v));
        TempDir t;
        std::vector<std::size_t> starts;
        FileFixture f = gameIIFile(*c.s, c.v, {"Goblin", "Ogre"}, {-1, 4}, &starts);
        ASSERT_EQ(starts[0], c.firstRecord);
        // The reader keeps the copy as found, 77 against a length of 4, and the save writes it
        // back.
        f.i16(starts[1], 77);  // a NameLengthCopy that differs from the length
        // Bytes past the last counted record come back as TrailingBytes and are written again
        // after the records.
        f.text(f.bytes.size() + 1, "after the records");
        writeBytes(t / c.s->file, f.bytes);

        NameTable table;
        ASSERT_TRUE(readNameFile(t / c.s->file, c.s->kind, 2, c.v, table));
        EXPECT_TRUE(table.warnings.empty());
        EXPECT_EQ(table.Count, 2);
        ASSERT_EQ(table.entries.size(), 2u);
        const NameEntry& e = table.entries[1];
        EXPECT_EQ(e.RecordPosition, static_cast<std::int32_t>(starts[1]));
        EXPECT_EQ(e.NameLengthCopy, 77);
        EXPECT_EQ(e.Name, "Ogre");
        // For "Ogre" the middle starts 2 + 2 + 4 = 8 bytes into the record, after both lengths and
        // the name.
        EXPECT_EQ(e.MiddleBytes, sub(f.bytes, starts[1] + 8, c.s->gameIIMiddle));
        EXPECT_EQ(e.DescriptionNumber, 4);
        EXPECT_EQ(e.TailBytes, sub(f.bytes, starts[1] + 10 + c.s->gameIIMiddle, c.s->gameIITail));
        EXPECT_EQ(table.entries[0].DescriptionNumber, -1);
        EXPECT_EQ(std::string(table.TrailingBytes.begin(), table.TrailingBytes.end()), "after the records");

        // Saving without a change, twice, writes the file as it was.
        ASSERT_TRUE(saveNameFile(t / c.s->file, table));
        ASSERT_TRUE(saveNameFile(t / c.s->file, table));
        EXPECT_EQ(readBytes(t / c.s->file), f.bytes);
    }
}

// Renaming the first item from 6 to 8 characters moves every later record 2
// bytes on; both length fields hold 8 and the count stays.
TEST(CustomiserGameII, LongerNameMovesEveryLaterRecord) {
    TempDir t;
    std::vector<std::size_t> starts;
    // Items in version 1 have a 12-byte header with the count at 11, so the first record starts at
    // 13.
    FileFixture f = gameIIFile(kItems, 1, {"Dagger", "Mace", "Bow"}, {0, 1, 2}, &starts);
    writeBytes(t / "tdata3.tvl", f.bytes);
    NameTable table;
    ASSERT_TRUE(readNameFile(t / "tdata3.tvl", NameFileKind::Items, 2, 1, table));
    ASSERT_TRUE(renameEntry(table, 1, "Daggers!"));
    ASSERT_TRUE(saveNameFile(t / "tdata3.tvl", table));

    FileFixture a;
    a.bytes = readBytes(t / "tdata3.tvl");
    ASSERT_EQ(a.bytes.size(), f.bytes.size() + 2);
    EXPECT_EQ(sub(a.bytes, 1, 12), sub(f.bytes, 1, 12));  // the header, count 3 at 11
    EXPECT_EQ(a.get16(11), 3);
    EXPECT_EQ(a.get16(13), 8);
    EXPECT_EQ(a.get16(15), 8);
    // The rest of record 1 (244 middle + 2 description + 46 tail = 292 bytes) follows the longer
    // name unchanged.
    EXPECT_EQ(sub(a.bytes, 17 + 8, 296 - 4), sub(f.bytes, 17 + 6, 296 - 4));
    // Every later byte, the other records included, reappears two positions on.
    EXPECT_EQ(sub(a.bytes, starts[1] + 2, f.bytes.size() - starts[1] + 1),
              sub(f.bytes, starts[1], f.bytes.size() - starts[1] + 1));

    ItemTable items;
    ASSERT_TRUE(ItemFileReader(t / "tdata3.tvl", GameVersion{2, 1}, items));
    ASSERT_EQ(items.records.size(), 3u);
    // The game's own item reader gives the third record a RecordPosition two bytes past its moved
    // start, which shows the shift reached the records after the renamed one.
    EXPECT_EQ(items.records[2].RecordPosition, static_cast<std::int32_t>(starts[2] + 2 + 2));
}

// A shorter name leaves nothing stale behind: the file ends with the last record
// and what followed it, so the readers that read to the end find no extra record.
TEST(CustomiserGameII, ShorterNameLeavesNoStaleRecord) {
    TempDir t;
    {
        FileFixture f = gameIIFile(kItems, 1, {"Great Axe", "Mace"}, {0, 1});
        writeBytes(t / "tdata3.tvl", f.bytes);
        NameTable table;
        ASSERT_TRUE(readNameFile(t / "tdata3.tvl", NameFileKind::Items, 2, 1, table));
        ASSERT_TRUE(renameEntry(table, 1, "Axe"));
        ASSERT_TRUE(saveNameFile(t / "tdata3.tvl", table));
        // Going from 9 to 3 characters shortens the file by 6 bytes instead of leaving old bytes
        // at its end.
        EXPECT_EQ(readBytes(t / "tdata3.tvl").size(), f.bytes.size() - 6);
        ItemTable items;
        ASSERT_TRUE(ItemFileReader(t / "tdata3.tvl", GameVersion{2, 1}, items));
        EXPECT_TRUE(items.warnings.empty());
        ASSERT_EQ(items.records.size(), 2u);
        EXPECT_EQ(items.records[1].Name, "Mace");
    }
    {
        FileFixture f = gameIIFile(kSpells, 0, {"Fireball", "Heal"}, {0, 1});
        writeBytes(t / "tdata2.tvl", f.bytes);
        NameTable table;
        ASSERT_TRUE(readNameFile(t / "tdata2.tvl", NameFileKind::Spells, 2, 0, table));
        ASSERT_TRUE(renameEntry(table, 1, "Fire"));
        ASSERT_TRUE(saveNameFile(t / "tdata2.tvl", table));
        SpellNames names;
        ASSERT_TRUE(SpellNameReader(t / "tdata2.tvl", 2, names));
        EXPECT_TRUE(names.warnings.empty());
        // Both spell names read back, the shortened one first.
        EXPECT_EQ(names.names, (std::vector<std::string>{"Fire", "Heal"}));
    }
}

// An empty name would end every reader's list at that record; it is refused
// with the record named, and nothing is written.
TEST(Customiser, EmptyNamesAreRefusedAndNothingIsWritten) {
    for (int game : {1, 2}) {
        SCOPED_TRACE(game);
        TempDir t;
        FileFixture f = game == 1 ? gameIFile(kMonsters, {"Rat", "Bat", "Cat"})
                                  : gameIIFile(kMonsters, 1, {"Rat", "Bat", "Cat"}, {-1, -1, -1});
        writeBytes(t / "tdata5.tvl", f.bytes);
        NameTable table;
        ASSERT_TRUE(readNameFile(t / "tdata5.tvl", NameFileKind::Monsters, game, 1, table));
        // Entry numbers are 1-based, so 2 is "Bat".
        const Status s = renameEntry(table, 2, "");
        EXPECT_FALSE(s.ok);
        // The message names both the kind and the entry: "monster 2".
        EXPECT_NE(s.message.find("monster 2"), std::string::npos) << s.message;
        EXPECT_EQ(table.entries[1].Name, "Bat");

        table.entries[1].Name.clear();
        table.entries[1].NameLength = 0;
        const Status saved = saveNameFile(t / "tdata5.tvl", table);
        EXPECT_FALSE(saved.ok);
        EXPECT_NE(saved.message.find("monster 2"), std::string::npos) << saved.message;
        EXPECT_EQ(readBytes(t / "tdata5.tvl"), f.bytes);
    }
}

TEST(CustomiserGameII, DamagedFilesKeepWhatWasNotRead) {
    struct Case {
        const char* what;
        std::int16_t count;
        std::size_t written;
        std::size_t cutBy;  // bytes cut from the end
        std::size_t read;
    };
    const Case cases[] = {
        {"count beyond the records", 5, 2, 0, 2},
        {"last record cut short", 2, 2, 10, 1},
        {"negative count", -2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        FileFixture f = gameIIFile(kSpells, 0, std::vector<std::string>(c.written, "Zap"),
                                   std::vector<std::int16_t>(c.written, 0));
        // Spells in version 0 have a 9-byte header, so the count occupies positions 8 and 9.
        f.i16(8, c.count);
        // Cutting 10 bytes leaves the second "Zap" record incomplete, because its 86-byte tail
        // comes last.
        f.bytes.resize(f.bytes.size() - c.cutBy);
        writeBytes(t / "tdata2.tvl", f.bytes);
        NameTable table;
        ASSERT_TRUE(readNameFile(t / "tdata2.tvl", NameFileKind::Spells, 2, 0, table));
        EXPECT_EQ(table.entries.size(), c.read);
        ASSERT_EQ(table.warnings.size(), 1u);
        EXPECT_EQ(table.warnings[0].file, "tdata2.tvl");
        ASSERT_TRUE(saveNameFile(t / "tdata2.tvl", table));
        // Even after a warning, the save gives back the damaged file as it was, including the part
        // that was not read.
        EXPECT_EQ(readBytes(t / "tdata2.tvl"), f.bytes);
    }
}

TEST(CustomiserGameII, CountAboveTheTableReadsItsSizeAndKeepsTheRest) {
    TempDir t;
    std::vector<std::string> names(1002, "Q");
    FileFixture f = gameIIFile(kSpells, 0, names, std::vector<std::int16_t>(1002, -1));
    writeBytes(t / "tdata2.tvl", f.bytes);
    NameTable table;
    ASSERT_TRUE(readNameFile(t / "tdata2.tvl", NameFileKind::Spells, 2, 0, table));
    // The reader stops at 1000 entries and warns. The two records beyond that are kept whole as
    // trailing bytes.
    EXPECT_EQ(table.entries.size(), 1000u);
    EXPECT_EQ(table.warnings.size(), 1u);
    // Each "Q" record is 4 + 1 + 38 + 2 + 86 = 131 bytes.
    EXPECT_EQ(table.TrailingBytes.size(), 2u * 131);
    ASSERT_TRUE(renameEntry(table, 1000, "QQ"));
    ASSERT_TRUE(saveNameFile(t / "tdata2.tvl", table));
    SpellNames read;
    ASSERT_TRUE(SpellNameReader(t / "tdata2.tvl", 2, read));
    // Renaming the last entry read still writes the two unread records after it, so the game's
    // reader finds all 1002 names.
    ASSERT_EQ(read.names.size(), 1002u);
    EXPECT_EQ(read.names[999], "QQ");
    EXPECT_EQ(read.names[1000], "Q");
}

// The whole window's data: descriptions by DescriptionNumber, and a save that
// rewrites the six files.
TEST(CustomiserData, DescriptionsFollowTheDescriptionNumberAndSaveWritesAllFiles) {
    TempDir t;
    const FileFixture monsters = gameIIFile(kMonsters, 1, {"Rat"}, {0});
    const FileFixture items = gameIIFile(kItems, 1, {"Dagger", "Mace"}, {-1, 4});
    const FileFixture spells = gameIIFile(kSpells, 1, {"Zap"}, {1});
    // Builds a description file: a 16-bit count at 1, then one 4-byte position per text from 3,
    // each pointing at a length-prefixed text. With two texts, the first text sits at 3 + 8 = 11.
    auto descriptions = [](std::vector<std::string> texts) {
        FileFixture f;
        f.i16(1, static_cast<std::int16_t>(texts.size()));
        std::size_t pos = 3 + 4 * texts.size();
        for (std::size_t d = 0; d < texts.size(); ++d) {
            f.i32(3 + 4 * d, static_cast<std::int32_t>(pos));
            f.name(pos, texts[d]);
            pos += 2 + texts[d].size();
        }
        return f;
    };
    const FileFixture d19 = descriptions({"A rat."});
    const FileFixture d20 = descriptions({"i0", "i1", "i2", "i3", "i4 the mace", "i5"});
    const FileFixture d31 = descriptions({"s0", "s1 zap"});
    writeBytes(t / "tdata5.tvl", monsters.bytes);
    writeBytes(t / "tdata3.tvl", items.bytes);
    writeBytes(t / "tdata2.tvl", spells.bytes);
    writeBytes(t / "tdata19.tvl", d19.bytes);
    writeBytes(t / "tdata20.tvl", d20.bytes);
    writeBytes(t / "tdata31.tvl", d31.bytes);

    CustomiserData data;
    // Game 2, version 1 loads the three name files and the three description files into one
    // CustomiserData.
    ASSERT_TRUE(loadCustomiser(t.path(), 2, 1, data));
    EXPECT_TRUE(data.warnings().empty());
    // A DescriptionNumber of -1 means the entry has no description, so the lookup gives nullptr
    // and setting one is refused. Item 2's number 4 picks the fifth text.
    EXPECT_EQ(entryDescription(data, NameFileKind::Items, 1), nullptr);
    ASSERT_NE(entryDescription(data, NameFileKind::Items, 2), nullptr);
    EXPECT_EQ(entryDescription(data, NameFileKind::Items, 2)->Text, "i4 the mace");
    EXPECT_EQ(entryDescription(data, NameFileKind::Spells, 1)->Text, "s1 zap");
    EXPECT_FALSE(setEntryDescription(data, NameFileKind::Items, 1, "no place for it").ok);

    // A save with no changes writes all six files back byte for byte.
    ASSERT_TRUE(saveCustomiser(t.path(), data));
    for (const auto& [file, f] : std::vector<std::pair<const char*, const FileFixture*>>{
             {"tdata5.tvl", &monsters}, {"tdata3.tvl", &items}, {"tdata2.tvl", &spells},
             {"tdata19.tvl", &d19}, {"tdata20.tvl", &d20}, {"tdata31.tvl", &d31}})
        EXPECT_EQ(readBytes(t / file), f->bytes) << file;

    ASSERT_TRUE(setEntryDescription(data, NameFileKind::Items, 2, "A heavy mace."));
    ASSERT_TRUE(renameEntry(data.spells, 1, "Zapper"));
    ASSERT_TRUE(saveCustomiser(t.path(), data));
    std::string text;
    ASSERT_TRUE(DescriptionLookup(t / "tdata20.tvl", 4, text));
    EXPECT_EQ(text, "A heavy mace.");
    // The text after the rewritten one still reads back, so changing one description keeps the
    // others in place.
    ASSERT_TRUE(DescriptionLookup(t / "tdata20.tvl", 5, text));
    EXPECT_EQ(text, "i5");
    SpellNames names;
    ASSERT_TRUE(SpellNameReader(t / "tdata2.tvl", 2, names));
    EXPECT_EQ(names.names, std::vector<std::string>{"Zapper"});
    // The monster file, which had no edits, reads back as it was.
    EXPECT_EQ(readBytes(t / "tdata5.tvl"), monsters.bytes);

    // A refused name stops the whole save before the first file is written.
    const Bytes spellsNow = readBytes(t / "tdata2.tvl");
    const Bytes d20Now = readBytes(t / "tdata20.tvl");
    ASSERT_TRUE(setEntryDescription(data, NameFileKind::Items, 2, "Changed again."));
    data.monsters.entries[0].Name.clear();
    data.monsters.entries[0].NameLength = 0;
    // The empty monster name is caught before anything is written, so the pending description
    // change in tdata20 is not written either.
    EXPECT_FALSE(saveCustomiser(t.path(), data).ok);
    EXPECT_EQ(readBytes(t / "tdata5.tvl"), monsters.bytes);
    EXPECT_EQ(readBytes(t / "tdata2.tvl"), spellsNow);
    EXPECT_EQ(readBytes(t / "tdata20.tvl"), d20Now);
}

TEST(CustomiserData, GameIHasNoDescriptions) {
    TempDir t;
    writeBytes(t / "tdata5.tvl", gameIFile(kMonsters, {"Rat"}).bytes);
    writeBytes(t / "tdata3.tvl", gameIFile(kItems, {"Dagger"}).bytes);
    writeBytes(t / "tdata2.tvl", gameIFile(kSpells, {"Zap"}).bytes);
    CustomiserData data;
    ASSERT_TRUE(loadCustomiser(t.path(), 1, 1, data));
    for (NameFileKind k : {NameFileKind::Monsters, NameFileKind::Items, NameFileKind::Spells}) {
        ASSERT_EQ(data.names(k).entries.size(), 1u);
        // With no description number, no kind has a description to show or to set.
        EXPECT_EQ(data.names(k).entries[0].DescriptionNumber, -1);
        EXPECT_EQ(entryDescription(data, k, 1), nullptr);
        EXPECT_FALSE(setEntryDescription(data, k, 1, "x").ok);
    }
    // Game 2 needs description files, and this folder has none, so the load fails.
    EXPECT_FALSE(loadCustomiser(t.path(), 2, 1, data).ok);  // no description files
}

}  // namespace
}  // namespace tavrel
