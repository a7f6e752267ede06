/*
 * Tests the byte layer under the file formats. ByteReader reads little-endian values at one-based
 * positions and reports a read past the end as an empty optional. ByteCursor reads in sequence and
 * keeps a failure flag. ByteWriter overwrites in place and never changes the size. One layout
 * template drives both readLayout and writeLayout.
 */
#include "formats/bytes.h"
#include "formats/layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace tavrel {
namespace {

TEST(Bytes, ReadsEveryWidthLittleEndianAtOneBasedPositions) {
    // The values overlap on purpose: positions 4 and 5 (0xFE 0xFF) read as int16 -2, and together
    // with the next two bytes as int32 0x7FFFFFFE.
    const Bytes data = {0xAA, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xC0, 0x3F,
                        0x10, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ByteReader r(data);
    EXPECT_EQ(r.at<std::uint8_t>(1), 0xAA);
    EXPECT_EQ(r.at<std::int16_t>(2), 0x1234);
    EXPECT_EQ(r.at<std::int16_t>(4), -2);
    EXPECT_EQ(r.at<std::int32_t>(4), 0x7FFFFFFE);
    EXPECT_EQ(r.at<float>(8), 1.5f);
    EXPECT_EQ(r.at<Money64>(12), Money64{10000});
}

TEST(Bytes, ReadingPastTheEndIsReportedNotUndefined) {
    const Bytes data = {1, 2, 3};
    ByteReader r(data);
    EXPECT_FALSE(r.at<std::int16_t>(3).has_value());
    EXPECT_FALSE(r.at<std::uint8_t>(0).has_value());  // positions start at 1
    EXPECT_FALSE(r.at<std::uint8_t>(4).has_value());
    // A position near the largest size_t must still fail, so the end check cannot rely on position
    // plus width fitting without wrap-around.
    EXPECT_FALSE(r.at<std::int32_t>(std::numeric_limits<std::size_t>::max() - 1).has_value());
    EXPECT_TRUE(r.textAt(4, 0).has_value());  // an empty text at the very end
    EXPECT_FALSE(r.textAt(2, 3).has_value());

    ByteCursor c(r, 2);
    EXPECT_EQ(c.read<std::int16_t>(), 0x0302);
    EXPECT_FALSE(c.failed());
    // Only positions 2 and 3 existed, so this read needs position 4 and fails, yielding 0.
    EXPECT_EQ(c.read<std::int16_t>(), 0);
    EXPECT_TRUE(c.failed());
}

TEST(Bytes, WritesRoundTripAndNeverLengthen) {
    Bytes data(8, 0x55);
    ByteWriter w(data);
    EXPECT_TRUE(w.put<std::int16_t>(1, -300));
    EXPECT_TRUE(w.put<float>(3, -0.25f));
    EXPECT_FALSE(w.put<std::int32_t>(6, 7));  // would run past the end
    EXPECT_EQ(data.size(), 8u);
    // The failed int32 write leaves positions 7 and 8 as they were, so a write either fits whole
    // or writes nothing.
    EXPECT_EQ(data[6], 0x55);
    EXPECT_EQ(data[7], 0x55);
    ByteReader r(data);
    EXPECT_EQ(r.at<std::int16_t>(1), -300);
    EXPECT_EQ(r.at<float>(3), -0.25f);
    EXPECT_EQ(data[0], 0xD4);  // -300 = 0xFED4, low byte first
    EXPECT_EQ(data[1], 0xFE);
}

struct Slot {
    std::int16_t a = 0;
    std::uint8_t b = 0;
};
struct Sample {
    std::string name;
    std::int16_t first = 0;
    std::array<std::int16_t, 2> pair{};
    std::array<Slot, 2> slots{};
    std::int32_t readOnly = 0;
};
// The IO type decides whether this reads or writes, and offsets count from the record's start; a
// group puts slot i at 11 + 5 * i.
template <class IO>
void layout(IO& io, Sample& s) {
    io.text("Name", 0, 4, s.name);
    io.field("First", 5, s.first);  // byte 4 is stepped over
    io.array("Pair", 7, s.pair);
    io.group("Slots", 11, 5, s.slots, [](auto& sub, Slot& slot) {
        sub.field("A", 0, slot.a);
        sub.field("B", 3, slot.b);  // bytes 2 and 4 of each slot are not touched
    });
    io.field("ReadOnly", 21, s.readOnly, FieldReadOnly);
}

TEST(Layout, OneDeclarationReadsAndWritesOnlyItsFields) {
    Bytes data(30);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 100);
    const Bytes original = data;
    Sample s;
    ASSERT_TRUE(readLayout(ByteReader(data), 1, s));
    EXPECT_EQ(s.name, std::string("defg"));
    EXPECT_EQ(s.first, 105 + 106 * 256);
    EXPECT_EQ(s.slots[1].b, 100 + 19);

    ASSERT_TRUE(writeLayout(data, 1, s));
    EXPECT_EQ(data, original);  // unchanged record, unchanged bytes

    s.first = 0;
    s.pair = {0, 0};
    s.slots[0] = {0, 0};
    s.slots[1] = {0, 0};
    s.readOnly = 0;
    s.name = "ab";
    ASSERT_TRUE(writeLayout(data, 1, s));
    // These are the offsets the edited fields cover: Name 0..3, First 5..6, Pair 7..10, and A and
    // B at 11, 12, 14 and 16, 17, 19. The read-only field at 21..24 and the gaps at 4, 13, 15, 18
    // and 20 must keep their bytes.
    const std::set<std::size_t> written = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 19};
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (written.count(i)) continue;
        EXPECT_EQ(data[i], original[i]) << "byte at offset " << i << " was touched";
    }
    EXPECT_EQ(data[2], ' ');  // short text filled with blanks
}

TEST(Layout, AFieldPastTheEndFailsWithItsPosition) {
    Bytes data(20, 0);
    Sample s;
    std::size_t failedAt = 0;
    EXPECT_FALSE(readLayout(ByteReader(data), 1, s, &failedAt));
    EXPECT_EQ(failedAt, 22u);  // ReadOnly at offset 21 needs bytes 22..25
}

}  // namespace
}  // namespace tavrel
