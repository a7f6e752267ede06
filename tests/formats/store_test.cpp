/*
 * Tests the store file: reading a given number of 16-byte entries after the 48-byte header, saving
 * them back byte for byte, and storeNormalise. Positions are counted from 1, so entry k starts at
 * 49 + 16 * (k - 1).
 */
#include "formats/store.h"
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

// A store file: the 48-byte header and `entries` entries from position 49, each
// with values derived from its number; then `tail` more bytes.
FileFixture storeFile(std::size_t entries, std::size_t tail = 0) {
    // The file is 48 + 16 * entries + tail bytes long. For example, storeFile(3, 7) gives 103
    // bytes, so a fourth entry would start at 97 but could hold only 7 bytes.
    FileFixture f(48 + 16 * entries + tail);
    for (std::size_t k = 1; k <= entries; ++k) {
        const std::size_t p = 49 + 16 * (k - 1);
        // Entry k's six fields hold 10k to 10k + 5, so entry 5 reads 50 to 55. Only the first 12
        // bytes of each entry are set here.
        const auto s = static_cast<std::int16_t>(10 * k);
        f.i16(p, s);           // ItemIndex
        f.i16(p + 2, s + 1);   // ItemNumber
        f.i16(p + 4, s + 2);   // UnalignedCount
        f.i16(p + 6, s + 3);   // GoodCount
        f.i16(p + 8, s + 4);   // NeutralCount
        f.i16(p + 10, s + 5);  // EvilCount
    }
    return f;
}

TEST(StoreFile, FiveItemsMeanFiveEntriesAtPositions49To128) {
    TempDir t;
    // The count of 5 passed to the reader stops it before the extra entries, and no warning is
    // given.
    FileFixture f = storeFile(8);  // the file holds more entries than the item file has records
    writeBytes(t / "tdata6.tvl", f.bytes);
    StoreTable table;
    ASSERT_TRUE(ReadStoreEntries(t / "tdata6.tvl", 5, table));
    EXPECT_EQ(table.StoreEntryCount, 5u);
    ASSERT_EQ(table.entries.size(), 5u);
    EXPECT_TRUE(table.warnings.empty());
    const StoreEntry& e = table.entries[4];
    EXPECT_EQ(e.ItemIndex, 50);
    EXPECT_EQ(e.ItemNumber, 51);
    EXPECT_EQ(e.UnalignedCount, 52);
    EXPECT_EQ(e.GoodCount, 53);
    EXPECT_EQ(e.NeutralCount, 54);
    EXPECT_EQ(e.EvilCount, 55);

    ASSERT_TRUE(WriteStoreEntries(t / "tdata6.tvl", table));
    EXPECT_EQ(readBytes(t / "tdata6.tvl"), f.bytes);  // unedited: byte for byte

    // Setting every field to -1 must change only the six fields of entries 1 to 5 (positions 49 to
    // 128), leaving each entry's last four bytes as they were.
    for (StoreEntry& x : table.entries) x = StoreEntry{-1, -1, -1, -1, -1, -1};
    ASSERT_TRUE(WriteStoreEntries(t / "tdata6.tvl", table));
    const auto changed = differingPositions(f.bytes, readBytes(t / "tdata6.tvl"));
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), 49u);
    EXPECT_LE(changed.back(), 128u);
    for (std::size_t p : changed) EXPECT_LT((p - 49) % 16, 12u) << "position " << p;  // bytes 12..15 of each entry kept
}

TEST(StoreFile, AShortStoreFileGivesTheEntriesItHoldsAndIsNeverLengthened) {
    TempDir t;
    FileFixture f = storeFile(3, 7);  // entry 4 is cut short
    writeBytes(t / "tdata6.tvl", f.bytes);
    StoreTable table;
    ASSERT_TRUE(ReadStoreEntries(t / "tdata6.tvl", 6, table));
    EXPECT_EQ(table.entries.size(), 3u);
    ASSERT_EQ(table.warnings.size(), 1u);
    EXPECT_EQ(table.warnings[0].file, "tdata6.tvl");
    // Position 97 is where entry 4 would begin.
    EXPECT_EQ(table.warnings[0].position, 49u + 48u);
    table.entries[2].GoodCount = 1;
    ASSERT_TRUE(WriteStoreEntries(t / "tdata6.tvl", table));
    const Bytes after = readBytes(t / "tdata6.tvl");
    EXPECT_EQ(after.size(), f.bytes.size());
    // The edit to entry 3 changes only bytes before the cut-short entry, and the file keeps its
    // length.
    for (std::size_t p : differingPositions(f.bytes, after)) EXPECT_LT(p, 49u + 48u);
}

TEST(StoreNormalise, AnEntryWithStockNamesItsItemAndAnEmptyOneIsZero) {
    StoreEntry e{5, 99, 0, 0, 0, 0};
    // With all counts zero, both ids are cleared. With stock, ItemIndex becomes the second
    // argument minus one (7 gives 6) and ItemNumber becomes the third.
    storeNormalise(e, 4, 42);  // no stock: cleared
    EXPECT_EQ(e.ItemIndex, 0);
    EXPECT_EQ(e.ItemNumber, 0);
    e.GoodCount = 3;
    storeNormalise(e, 7, 42);
    EXPECT_EQ(e.ItemIndex, 6);
    EXPECT_EQ(e.ItemNumber, 42);
    EXPECT_EQ(e.GoodCount, 3);
    e.GoodCount = 0;
    storeNormalise(e, 7, 42);
    EXPECT_EQ(e.ItemIndex, 0);
    EXPECT_EQ(e.ItemNumber, 0);
}

}  // namespace
}  // namespace tavrel
