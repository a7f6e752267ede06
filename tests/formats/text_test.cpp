#include "formats/text.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(Text, EveryByteValueRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = cp1252ToUtf8(all);
    const Cp1252Result back = utf8ToCp1252(utf8);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.bytes, all);
}

TEST(Text, KnownMappings) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(cp1252ToUtf8("\x81"), "\u0081");
    EXPECT_EQ(cp1252ToUtf8("\x9D"), "\u009D");
    EXPECT_EQ(cp1252ToUtf8("\xE9"), "\u00E9");
    EXPECT_EQ(utf8ToCp1252("Caf\u00E9 \u2014").bytes, "Caf\xE9 \x97");
}

// Plain text is copied eight bytes at a time: an 8-bit character is converted
// wherever it falls within or between those words, and the text around it kept.
TEST(Text, AnEightBitCharacterAtEveryPlaceOfALine) {
    for (std::size_t length = 1; length <= 20; ++length)
        for (std::size_t at = 0; at < length; ++at) {
            std::string line(length, 'a');
            for (std::size_t k = 0; k < length; ++k) line[k] = static_cast<char>('a' + k % 26);
            std::string expected = line.substr(0, at) + "\u00E9" + line.substr(at + 1);
            line[at] = '\xE9';
            EXPECT_EQ(cp1252ToUtf8(line), expected) << length << " " << at;
        }
    EXPECT_EQ(cp1252ToUtf8("abcdefgh\x80\x80ijklmnop\x9F"), "abcdefgh\u20AC\u20ACijklmnop\u0178");
}

TEST(Text, ACharacterWithoutAnEightBitFormIsReportedNotReplaced) {
    const Cp1252Result r = utf8ToCp1252("ab\u0416c");  // Cyrillic Zhe
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.badIndex, 2u);
    EXPECT_EQ(r.badChar, U'\u0416');
    EXPECT_FALSE(utf8ToCp1252("\xC3").ok);      // cut-short sequence
    EXPECT_FALSE(utf8ToCp1252("\xC0\x80").ok);  // overlong form
}

}  // namespace
}  // namespace tavrel
