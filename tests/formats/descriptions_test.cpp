/*
 * Checks the reader, writer and single-entry lookup of the description file: an int16 count at
 * position 1, an int32 index of 1-based block positions from position 3, and blocks made of an
 * int16 length followed by that many bytes. Each test builds a file at explicit positions with
 * FileFixture, reads it into a DescriptionTable, may change texts with setDescriptionText, and
 * compares what the writer produces against hand-built bytes. The writer lays blocks out one after
 * another behind the index and keeps the bytes that followed the last block. It refuses tables
 * read from damaged or oversized files and leaves them on disk untouched. DescriptionLookup reads
 * a single entry straight from the file.
 */
#include "formats/descriptions.h"
#include "tests/formats/file_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavrel {
namespace {

using test::FileFixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A description file as the writer lays it out: N at 1, the index at 3, the
// blocks contiguous after it. Returns the fixture; `positions` gets each block's.
FileFixture contiguousFile(const std::vector<std::string>& texts, std::vector<std::size_t>* positions = nullptr) {
    FileFixture f;
    f.i16(1, static_cast<std::int16_t>(texts.size()));
    // Blocks begin right after the index, at 3 + 4 * N; for {"Troll", ""} that is 11, then 11 + 2
    // + 5 = 18, and the file ends at byte 19.
    std::size_t pos = 3 + 4 * texts.size();
    for (std::size_t d = 0; d < texts.size(); ++d) {
        f.i32(3 + 4 * d, static_cast<std::int32_t>(pos));
        if (positions) positions->push_back(pos);
        f.name(pos, texts[d]);
        // A block takes two length bytes plus the text, so an empty text still takes 2 bytes.
        pos += 2 + texts[d].size();
    }
    // grow only extends, here to pos - 1 bytes, the last byte of the last block; it never
    // truncates.
    f.grow(pos, 0);
    return f;
}

TEST(DescriptionFile, TwoEntriesOfFiveAndZeroCharacters) {
    TempDir t;
    // Written out byte by byte: N = 2, index 11 and 18, "Troll", "".
    const Bytes expected{2, 0, 11, 0, 0, 0, 18, 0, 0, 0, 5, 0, 'T', 'r', 'o', 'l', 'l', 0, 0};
    writeBytes(t / "tdata19.tvl", expected);

    DescriptionTable table;
    ASSERT_TRUE(DescriptionFileReader(t / "tdata19.tvl", table));
    EXPECT_TRUE(table.complete);
    EXPECT_TRUE(table.warnings.empty());
    EXPECT_EQ(table.Count, 2);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[0].Position, 11);
    EXPECT_EQ(table.entries[0].Length, 5);
    EXPECT_EQ(table.entries[0].Text, "Troll");
    EXPECT_EQ(table.entries[1].Position, 18);
    EXPECT_EQ(table.entries[1].Length, 0);
    EXPECT_EQ(table.entries[1].Text, "");

    // Starts non-empty so that an empty result shows the lookup set the text.
    std::string text = "not cleared";
    ASSERT_TRUE(DescriptionLookup(t / "tdata19.tvl", 1, text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(DescriptionLookup(t / "tdata19.tvl", 0, text));
    EXPECT_EQ(text, "Troll");

    // The writer builds the same 19 bytes from a table made from nothing.
    DescriptionTable made;
    made.Count = 2;
    made.complete = true;
    made.entries.resize(2);
    setDescriptionText(made.entries[0], "Troll");
    setDescriptionText(made.entries[1], "");
    // The 40 bytes of 0xEE already on disk must not show up in the 19-byte result written from a
    // table that was never read from this file.
    writeBytes(t / "tdata19.tvl", Bytes(40, 0xEE));
    ASSERT_TRUE(DescriptionFileWriter(t / "tdata19.tvl", made));
    EXPECT_EQ(readBytes(t / "tdata19.tvl"), expected);
}

TEST(DescriptionFile, UnchangedRewriteIsByteIdentical) {
    TempDir t;
    // Line breaks, bytes outside the printable range and bytes after the last block.
    FileFixture f = contiguousFile({"A cave troll.\r\nIt smells.", "", std::string("\x81\xFF\x00 caf\xE9", 9)});
    // f.bytes.size() + 1 is the first 1-based position past the end, so "tail" trails the last
    // block and must survive the rewrite.
    f.text(f.bytes.size() + 1, "tail");
    writeBytes(t / "tdata20.tvl", f.bytes);
    DescriptionTable table;
    ASSERT_TRUE(DescriptionFileReader(t / "tdata20.tvl", table));
    // The length-9 constructor keeps the embedded NUL, so the text is compared as raw bytes, high
    // bytes included.
    EXPECT_EQ(table.entries[2].Text, std::string("\x81\xFF\x00 caf\xE9", 9));
    ASSERT_TRUE(DescriptionFileWriter(t / "tdata20.tvl", table));
    EXPECT_EQ(readBytes(t / "tdata20.tvl"), f.bytes);
}

// Growing a text moves every later block, and the index follows; shrinking one
// leaves nothing stale: the file ends with the new last block and the bytes that
// followed the old one.
TEST(DescriptionFile, ChangedTextMovesLaterBlocksAndTheIndexFollows) {
    TempDir t;
    std::vector<std::size_t> pos;
    // Blocks land at 19, 24, 33 and 40, and the last one ends at 45; "XY" then takes 46 and 47.
    FileFixture f = contiguousFile({"one", "two two", "three", "four"}, &pos);
    f.text(f.bytes.size() + 1, "XY");
    writeBytes(t / "tdata31.tvl", f.bytes);
    DescriptionTable table;
    ASSERT_TRUE(DescriptionFileReader(t / "tdata31.tvl", table));

    // 17 characters, 10 more than before.
    setDescriptionText(table.entries[1], "two two" + std::string(10, '+'));
    ASSERT_TRUE(DescriptionFileWriter(t / "tdata31.tvl", table));
    FileFixture grown;
    grown.bytes = readBytes(t / "tdata31.tvl");
    ASSERT_EQ(grown.bytes.size(), f.bytes.size() + 10);
    EXPECT_EQ(grown.get16(1), 4);
    // Rebuilds each int32 index value from its two 16-bit halves, low half first.
    auto index = [&](std::size_t d) {
        return static_cast<std::size_t>(grown.get16(3 + 4 * d)) | (static_cast<std::size_t>(grown.get16(5 + 4 * d)) << 16);
    };
    EXPECT_EQ(index(0), pos[0]);
    EXPECT_EQ(index(1), pos[1]);
    // Only the blocks after the grown one move: 33 becomes 43 and 40 becomes 50.
    EXPECT_EQ(index(2), pos[2] + 10);
    EXPECT_EQ(index(3), pos[3] + 10);
    // Block 1 stays at 24; its length field now reads 17.
    EXPECT_EQ(grown.get16(pos[1]), 17);
    EXPECT_EQ(std::string(grown.bytes.end() - 2, grown.bytes.end()), "XY");
    std::string text;
    ASSERT_TRUE(DescriptionLookup(t / "tdata31.tvl", 3, text));
    EXPECT_EQ(text, "four");

    // Goes from the 17-character text straight to empty, which is 7 characters fewer than the file
    // first held.
    setDescriptionText(table.entries[1], "");
    ASSERT_TRUE(DescriptionFileWriter(t / "tdata31.tvl", table));
    const Bytes shrunk = readBytes(t / "tdata31.tvl");
    // 47 - 7 = 40 bytes.
    EXPECT_EQ(shrunk.size(), f.bytes.size() - 7);
    // The literal is split because 'f' is a hex digit and would otherwise run into the \x00
    // escape.
    EXPECT_EQ(std::string(shrunk.end() - 8, shrunk.end()), std::string("\x04\x00" "fourXY", 8));
}

// Blocks out of entry order and with gaps: each text is read from the position
// its index gives, and a rewrite lays them out contiguously under the same entries.
TEST(DescriptionFile, BlocksAreReadWhereTheIndexPointsNotInSequence) {
    TempDir t;
    // Filler bytes 0x30 + 7 * i, so the gaps between blocks hold no zero runs that could pass for
    // lengths.
    FileFixture f(60, 0x30);
    f.i16(1, 3);
    f.i32(3, 40);  // entry 0 last
    f.i32(7, 15);  // entry 1 first, after a gap of 0x30.. bytes
    f.i32(11, 26);
    f.name(15, "second");  // 15..22
    f.name(26, "third");   // 26..32
    f.name(40, "first");   // 40..46; 47..60 stay filler
    writeBytes(t / "tdata19.tvl", f.bytes);

    DescriptionTable table;
    ASSERT_TRUE(DescriptionFileReader(t / "tdata19.tvl", table));
    ASSERT_TRUE(table.complete);
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.entries[0].Text, "first");
    EXPECT_EQ(table.entries[1].Text, "second");
    EXPECT_EQ(table.entries[2].Text, "third");
    std::string text;
    ASSERT_TRUE(DescriptionLookup(t / "tdata19.tvl", 0, text));
    EXPECT_EQ(text, "first");

    ASSERT_TRUE(DescriptionFileWriter(t / "tdata19.tvl", table));
    // 15 + 7 + 8 + 7 = 36 bytes, with the blocks in entry order.
    FileFixture expected = contiguousFile({"first", "second", "third"});
    // begin() + 46 is 1-based position 47, just after "first", the block that ends furthest into
    // the file. The 14 filler bytes from there are kept, while the gap bytes at 23-25 and 33-39
    // are dropped.
    expected.bytes.insert(expected.bytes.end(), f.bytes.begin() + 46, f.bytes.end());  // after the last block
    EXPECT_EQ(readBytes(t / "tdata19.tvl"), expected.bytes);
    DescriptionTable again;
    // Rereading shows the rewritten index points at the moved blocks.
    ASSERT_TRUE(DescriptionFileReader(t / "tdata19.tvl", again));
    EXPECT_EQ(again.entries[2].Text, "third");
}

// A damaged file is read as far as it can be, with the position of the damage;
// a file not read whole is never rewritten.
TEST(DescriptionFile, DamagedFilesAreReportedAndNeverRewritten) {
    struct Case {
        const char* what;
        std::function<void(FileFixture&)> damage;
        // How many entries the reader still delivers before the damage.
        std::size_t entriesRead;
        // 1-based position the warning reports.
        std::size_t warningAt;
    };
    // Base file: N = 3, index at 3-14, "aa" at 15-18, "bbb" at 19-23, "cccc" at 24-29. Damage
    // inside a block is reported at that entry's index slot, so a negative length at 15 reports 3.
    // A count of 20 stops at 15, where a fourth index slot would overlap the first block.
    const Case cases[] = {
        {"negative count", [](FileFixture& f) { f.i16(1, -1); }, 0, 1},
        {"index past the end of the file", [](FileFixture& f) { f.i32(3 + 4, 500); }, 1, 7},
        {"index value 0", [](FileFixture& f) { f.i32(3 + 8, 0); }, 2, 11},
        {"negative block length", [](FileFixture& f) { f.i16(3 + 12, -3); }, 0, 3},
        {"text runs past the end", [](FileFixture& f) { f.bytes.resize(f.bytes.size() - 2); }, 2, 11},
        {"count beyond the index", [](FileFixture& f) { f.i16(1, 20); }, 3, 15},
        {"one byte", [](FileFixture& f) { f.bytes.resize(1); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        FileFixture f = contiguousFile({"aa", "bbb", "cccc"});  // blocks at 15, 19, 24
        c.damage(f);
        writeBytes(t / "tdata20.tvl", f.bytes);
        DescriptionTable table;
        ASSERT_TRUE(DescriptionFileReader(t / "tdata20.tvl", table));
        EXPECT_FALSE(table.complete);
        EXPECT_EQ(table.entries.size(), c.entriesRead);
        ASSERT_EQ(table.warnings.size(), 1u);
        EXPECT_EQ(table.warnings[0].position, c.warningAt);
        EXPECT_EQ(table.warnings[0].file, "tdata20.tvl");
        // Every damaged table is refused with a message.
        const Status s = DescriptionFileWriter(t / "tdata20.tvl", table);
        EXPECT_FALSE(s.ok);
        EXPECT_FALSE(s.message.empty());
        // The refused write left the damaged bytes as they were.
        EXPECT_EQ(readBytes(t / "tdata20.tvl"), f.bytes);
    }
}

TEST(DescriptionFile, CountAboveTheTableIsReadUpToItsSizeAndNotRewritten) {
    TempDir t;
    // 1001 entries, one more than the 1000 the table holds.
    std::vector<std::string> texts(1001, "x");
    texts[999] = "last held";
    FileFixture f = contiguousFile(texts);
    writeBytes(t / "tdata19.tvl", f.bytes);
    DescriptionTable table;
    ASSERT_TRUE(DescriptionFileReader(t / "tdata19.tvl", table));
    // The table keeps the first 1000, while Count keeps the file's 1001.
    EXPECT_EQ(table.entries.size(), 1000u);
    EXPECT_EQ(table.entries[999].Text, "last held");
    EXPECT_EQ(table.Count, 1001);
    ASSERT_EQ(table.warnings.size(), 1u);
    // The warning points at the count field.
    EXPECT_EQ(table.warnings[0].position, 1u);
    EXPECT_FALSE(DescriptionFileWriter(t / "tdata19.tvl", table).ok);
    EXPECT_EQ(readBytes(t / "tdata19.tvl"), f.bytes);
    std::string text;
    // Entry 1000 is the 1001st; the lookup reads the file, not the table, so the table's limit
    // does not apply.
    ASSERT_TRUE(DescriptionLookup(t / "tdata19.tvl", 1000, text));  // the file itself has it
    EXPECT_EQ(text, "x");
}

TEST(DescriptionFile, WriterRefusesATextTooLongOrNotMatchingItsLength) {
    TempDir t;
    FileFixture f = contiguousFile({"aa", "bbb"});
    writeBytes(t / "tdata31.tvl", f.bytes);
    DescriptionTable table;
    ASSERT_TRUE(DescriptionFileReader(t / "tdata31.tvl", table));

    DescriptionTable tooLong = table;
    // 32768 is one past the int16 maximum the length field can hold.
    setDescriptionText(tooLong.entries[1], std::string(32768, 'z'));
    Status s = DescriptionFileWriter(t / "tdata31.tvl", tooLong);
    EXPECT_FALSE(s.ok);
    // The message names the offending entry by number.
    EXPECT_NE(s.message.find("description 1"), std::string::npos) << s.message;

    DescriptionTable mismatched = table;
    // Assigning Text directly leaves Length at the old 2, so text and length disagree.
    mismatched.entries[0].Text = "changed without its length";
    EXPECT_FALSE(DescriptionFileWriter(t / "tdata31.tvl", mismatched).ok);
    // Neither refused write touched the file.
    EXPECT_EQ(readBytes(t / "tdata31.tvl"), f.bytes);

    DescriptionTable longest = table;
    // 32767, the largest length an int16 holds, is accepted.
    setDescriptionText(longest.entries[1], std::string(32767, 'z'));
    ASSERT_TRUE(DescriptionFileWriter(t / "tdata31.tvl", longest));
    std::string text;
    ASSERT_TRUE(DescriptionLookup(t / "tdata31.tvl", 1, text));
    EXPECT_EQ(text.size(), 32767u);
}

TEST(DescriptionLookup, NumbersOutsideTheFileAndMissingFilesFailWithAMessage) {
    TempDir t;
    std::string text;
    // The file does not exist yet.
    EXPECT_FALSE(DescriptionLookup(t / "tdata20.tvl", 0, text).ok);
    writeBytes(t / "tdata20.tvl", contiguousFile({"aa", "bbb"}).bytes);
    // -1 is below the range, 2 equals the count, and 999 is far past it.
    for (int d : {-1, 2, 999}) {
        const Status s = DescriptionLookup(t / "tdata20.tvl", d, text);
        EXPECT_FALSE(s.ok) << d;
        EXPECT_NE(s.message.find("tdata20.tvl"), std::string::npos);
        // A failed lookup leaves the text empty.
        EXPECT_EQ(text, "");
    }
    FileFixture f = contiguousFile({"aa", "bbb"});
    // Entry 1's index slot at 7 now points far past the end of the 19-byte file.
    f.i32(7, 4000);
    writeBytes(t / "tdata20.tvl", f.bytes);
    const Status s = DescriptionLookup(t / "tdata20.tvl", 1, text);
    EXPECT_FALSE(s.ok);
    // The message gives the position of the bad index slot.
    EXPECT_NE(s.message.find("position 7"), std::string::npos) << s.message;
    // Entry 0 still reads, because a lookup checks only the entry it is asked for.
    ASSERT_TRUE(DescriptionLookup(t / "tdata20.tvl", 0, text));
    EXPECT_EQ(text, "aa");
}

}  // namespace
}  // namespace tavrel
