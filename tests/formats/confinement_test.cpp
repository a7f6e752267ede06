#include "formats/confinement.h"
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

FileFixture confinementFile(std::size_t entries, std::size_t tail = 0) {
    // The size is a 48-byte lead, 16 bytes per entry and tail spare bytes. Positions are 1-based,
    // so entry k starts at 49 + 16 (k - 1); entry 4 starts at 97 and holds 40 to 44.
    FileFixture f(48 + 16 * entries + tail);
    for (std::size_t k = 1; k <= entries; ++k) {
        const std::size_t p = 49 + 16 * (k - 1);
        const auto s = static_cast<std::int16_t>(10 * k);
        f.i16(p, s);          // MonsterIndex
        f.i16(p + 2, s + 1);  // MonsterNumber
        f.i16(p + 4, s + 2);  // GoodCount
        f.i16(p + 6, s + 3);  // NeutralCount
        f.i16(p + 8, s + 4);  // EvilCount
    }
    return f;
}

// A Tavrel I monster file of n records (only names and numbers filled in).
FileFixture monsterFile(std::size_t n) {
    // One record more than n leaves room for the zero name length at 481 + 160 n that ends the
    // list. Each MonsterNumber is 70 + k, so record 4 holds 74.
    FileFixture f(480 + 160 * (n + 1));
    for (std::size_t k = 1; k <= n; ++k) {
        const std::size_t p = 481 + 160 * (k - 1);
        const std::string name = "Beast" + std::to_string(k);
        f.name(p, name);
        f.i16(p + 2 + name.size() + 4, static_cast<std::int16_t>(70 + k));  // MonsterNumber
    }
    f.i16(481 + 160 * n, 0);
    return f;
}

TEST(Confinement, AMonsterFileOfFiveRecordsMeansFiveEntriesWrittenAt49To128) {
    TempDir t;
    writeBytes(t / "tdata5.tvl", monsterFile(5).bytes);
    FileFixture f = confinementFile(7, 3);
    writeBytes(t / "tdata15.tvl", f.bytes);

    MonsterTable monsters;
    ASSERT_TRUE(ReadMonsterNames(t / "tdata5.tvl", GameVersion{1, 1}, monsters));
    ASSERT_EQ(monsters.MonsterCount(), 5u);
    EXPECT_EQ(monsters.records[3].Name, "Beast4");
    EXPECT_EQ(monsters.records[3].MonsterNumber, 74);

    ConfinementTable table;
    // The monster count, not the seven entries in the file, sets how many entries are read: five.
    ASSERT_TRUE(ReadConfinement(t / "tdata15.tvl", monsters.MonsterCount(), table));
    EXPECT_EQ(table.EntryCount, 5u);
    ASSERT_EQ(table.entries.size(), 5u);
    EXPECT_EQ(table.entries[3].MonsterIndex, 40);
    EXPECT_EQ(table.entries[3].MonsterNumber, 41);
    EXPECT_EQ(table.entries[3].GoodCount, 42);
    EXPECT_EQ(table.entries[3].NeutralCount, 43);
    EXPECT_EQ(table.entries[3].EvilCount, 44);

    ASSERT_TRUE(WriteConfinement(t / "tdata15.tvl", table));
    EXPECT_EQ(readBytes(t / "tdata15.tvl"), f.bytes);

    for (ConfinementEntry& e : table.entries) e = ConfinementEntry{-1, -1, -1, -1, -1};
    ASSERT_TRUE(WriteConfinement(t / "tdata15.tvl", table));
    const auto changed = differingPositions(f.bytes, readBytes(t / "tdata15.tvl"));
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), 49u);
    EXPECT_LE(changed.back(), 128u);
    // Positions 49 to 128 cover the five entries read, and offsets 0..9 of an entry are its five
    // values, so the two unread entries and the three tail bytes stay as written.
    for (std::size_t p : changed) EXPECT_LT((p - 49) % 16, 10u) << "position " << p;  // bytes 10..15 kept
}

TEST(Confinement, AShortFileGivesTheEntriesItHoldsAndIsNeverLengthened) {
    TempDir t;
    FileFixture f = confinementFile(2, 6);  // entry 3 ends inside its counts
    writeBytes(t / "tdata15.tvl", f.bytes);
    ConfinementTable table;
    ASSERT_TRUE(ReadConfinement(t / "tdata15.tvl", 5, table));
    EXPECT_EQ(table.entries.size(), 2u);
    ASSERT_EQ(table.warnings.size(), 1u);
    EXPECT_EQ(table.warnings[0].file, "tdata15.tvl");
    // Entry 3 would start at 81, but the 86-byte file holds only six of its ten value bytes, so
    // the warning points at 81.
    EXPECT_EQ(table.warnings[0].position, 81u);
    table.entries[1].EvilCount = 9;
    ASSERT_TRUE(WriteConfinement(t / "tdata15.tvl", table));
    const Bytes after = readBytes(t / "tdata15.tvl");
    EXPECT_EQ(after.size(), f.bytes.size());
    // Only the two entries read may change, all before 81, and the file keeps its six stray bytes.
    for (std::size_t p : differingPositions(f.bytes, after)) EXPECT_LT(p, 81u);
}

TEST(Confinement, UpdateEntryIdentityNamesTheMonsterWhileAnyCountIsAboveZero) {
    ConfinementEntry e{0, 0, 2, 0, 0};
    updateEntryIdentity(e, 2, 77);  // list position 0 is entry 2
    EXPECT_EQ(e.MonsterIndex, 1);
    EXPECT_EQ(e.MonsterNumber, 77);
    EXPECT_EQ(e.GoodCount, 2);
    e.GoodCount = 0;
    updateEntryIdentity(e, 2, 77);
    // With every count at zero, both identity fields are cleared, whatever entry and monster
    // number are passed.
    EXPECT_EQ(e.MonsterIndex, 0);
    EXPECT_EQ(e.MonsterNumber, 0);
}

}  // namespace
}  // namespace tavrel
