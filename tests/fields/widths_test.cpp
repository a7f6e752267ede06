/*
 * Checks the numeric field layer in both directions. Decimal reads only plain decimal text and
 * compares it exactly. toText shows each FieldValue width as plain decimal. convert turns text
 * back into a chosen Width, or reports NotANumber or OutOfRange. Several tests feed toText's
 * output to convert and require the same bits or raw value back. Integer and Money64 conversions
 * round halves to the even neighbour, while a float takes the nearest representable value. An
 * offset passed to toText is added to the shown value, and convert subtracts it before checking
 * the range.
 */
#include "fields/widths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace tavrel::fields {
namespace {

TEST(DecimalText, ReadsOnlyPlainDecimals) {
    struct Case {
        const char* text;
        const char* read;  // normalised text, or nullptr for "not a number"
    };
    // The accepted cases show the normalisation: leading zeros, a trailing point and trailing
    // fraction zeros drop, a bare leading point gains a 0, and minus zero becomes 0. The refused
    // cases cover a misplaced or doubled sign, a plus sign, spaces, grouping marks, exponents and
    // hex.
    const Case cases[] = {
        {"5", "5"},         {"5.", "5"},      {".5", "0.5"},      {"-.25", "-0.25"}, {"007.500", "7.5"},
        {"-0", "0"},        {"-0.0", "0"},    {"0.0001", "0.0001"}, {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"", nullptr},      {"-", nullptr},   {".", nullptr},     {"-.", nullptr},   {"1-2", nullptr},
        {"1.2.3", nullptr}, {"--1", nullptr}, {"+1", nullptr},    {"5-", nullptr},   {" 1", nullptr},
        {"1 ", nullptr},    {"1,5", nullptr}, {"1e3", nullptr},   {"0x10", nullptr}, {"1'000", nullptr},
    };
    for (const Case& c : cases) {
        auto d = Decimal::read(c.text);
        if (c.read == nullptr) {
            EXPECT_FALSE(d.has_value()) << '"' << c.text << '"';
        } else {
            // ASSERT rather than EXPECT, so that an empty optional is never dereferenced on the
            // next line.
            ASSERT_TRUE(d.has_value()) << '"' << c.text << '"';
            EXPECT_EQ(d->text(), c.read) << '"' << c.text << '"';
        }
    }
}

TEST(DecimalText, ComparesExactlyWithoutDouble) {
    // Dereferences without a check, so every literal passed to it must be readable.
    const auto d = [](const char* t) { return *Decimal::read(t); };
    // These two differ beyond a double's precision.
    EXPECT_LT(d("100000000000000.0000"), d("100000000000000.0001"));
    // The fraction .5 beats .49 even though it has fewer digits, so fractions are compared by
    // place value and not by length.
    EXPECT_GT(d("99999999999999999999.5"), d("99999999999999999999.49"));
    EXPECT_LT(d("-2"), d("-1.5"));
    // For negatives the larger magnitude is the smaller value: -0.51 < -0.5.
    EXPECT_LT(d("-0.51"), d("-0.5"));
    EXPECT_EQ(d("2.50"), d("2.5"));
    EXPECT_EQ(d("-0"), d("0"));
    EXPECT_LT(d("9"), d("10"));
    // wholePart truncates toward zero, so -7.9 gives -7 and not -8.
    EXPECT_EQ(d("-7.9").wholePart().text(), "-7");
    EXPECT_EQ(d("0.9").wholePart().text(), "0");
    // Bounds written in a box table.
    EXPECT_EQ(Decimal(-9.9).text(), "-9.9");
    EXPECT_EQ(Decimal(1e14).text(), "100000000000000");
    EXPECT_EQ(Decimal(5000).text(), "5000");
    EXPECT_EQ(Decimal(100000000000000).text(), "100000000000000");  // a long literal
    // Both extremes come out whole; 18446744073709551615 passed through a double would round to a
    // different integer.
    EXPECT_EQ(Decimal(std::numeric_limits<std::int64_t>::min()).text(), "-9223372036854775808");
    EXPECT_EQ(Decimal(std::numeric_limits<std::uint64_t>::max()).text(), "18446744073709551615");
    EXPECT_EQ(Decimal("999999999").text(), "999999999");
}

TEST(WidthDisplay, PlainDecimalWithTheFractionDigitsTheValueNeeds) {
    struct Case {
        FieldValue value;
        const char* text;
    };
    // Money64 raw counts ten-thousandths: 25000 is 2.5, 1 is 0.0001 and -10001 is -1.0001. A float
    // gets as many digits as it needs to read back, so 1/3 shows eight of them, and 1e10f shows
    // without an exponent.
    const Case cases[] = {
        {std::uint8_t{255}, "255"},
        {std::int16_t{-32768}, "-32768"},
        {std::int32_t{2147483647}, "2147483647"},
        {2.5f, "2.5"},
        {3.0f, "3"},
        {-0.25f, "-0.25"},
        {0.1f, "0.1"},
        {-0.0f, "-0"},  // reads back to minus zero, so an unedited box keeps the bits
        {1.0f / 3.0f, "0.33333334"},
        {1e10f, "10000000000"},
        {0.0001f, "0.0001"},
        {16777216.0f, "16777216"},
        {Money64{25000}, "2.5"},
        {Money64{30000}, "3"},
        {Money64{-2500}, "-0.25"},
        {Money64{1}, "0.0001"},
        {Money64{-10001}, "-1.0001"},
        {Money64{1000000000000000000}, "100000000000000"},
        {Money64{std::numeric_limits<std::int64_t>::min()}, "-922337203685477.5808"},
    };
    for (const Case& c : cases) EXPECT_EQ(toText(c.value), c.text);
}

TEST(WidthDisplay, EveryFloatTextReadsBackToTheSameFloat) {
    // A fixed seed makes any failing bit pattern repeatable.
    std::mt19937 gen(20240613);
    std::uniform_int_distribution<std::uint32_t> bits;
    int checked = 0;
    // Only finite floats count toward the 20000; skipped patterns do not.
    while (checked < 20000) {
        // Random 32-bit patterns reach subnormals, negative zero and the largest magnitudes, not
        // just everyday values.
        const float f = std::bit_cast<float>(bits(gen));
        if (!std::isfinite(f)) continue;
        const std::string text = toText(f);
        ASSERT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;  // never an exponent
        const Conversion back = convert(text, Width::Float32);
        ASSERT_TRUE(back) << text;
        // Compared as bits, so minus zero must not come back as plus zero.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(back.value)), std::bit_cast<std::uint32_t>(f)) << text;
        ++checked;
    }
}

TEST(WidthDisplay, ShownValuePlusAnOffset) {
    EXPECT_EQ(toText(FieldValue{std::int16_t{4}}, 1), "5");
    // The sum is shown even though 32768 no longer fits in Int16.
    EXPECT_EQ(toText(FieldValue{std::int16_t{32767}}, 1), "32768");  // shown beyond the width
    EXPECT_EQ(toText(FieldValue{std::int16_t{-1}}, 1), "0");
    // The offset is in whole units, not raw units: 5000 raw is 0.5, and 0.5 + 1 gives 1.5.
    EXPECT_EQ(toText(FieldValue{Money64{5000}}, 1), "1.5");
}

constexpr auto NaN = ConversionError::NotANumber;
constexpr auto Range = ConversionError::OutOfRange;

TEST(WidthConversion, IntegersRoundToNearestWithTiesToEven) {
    struct Case {
        const char* text;
        Width width;
        std::int64_t value;  // expected when error is None
        ConversionError error = ConversionError::None;
    };
    // Rounding comes before the range check. 255.4 rounds to 255 and fits in Byte, but 255.5 ties
    // to the even 256 and is refused. -0.5 rounds to zero and fits Byte, while -0.6 rounds to -1
    // and does not. -32768.5 ties to the even -32768 and fits.
    const Case cases[] = {
        {"2.5", Width::Int16, 2},          {"3.5", Width::Int16, 4},           {"-2.5", Width::Int16, -2},
        {"-3.5", Width::Int16, -4},        {"2.5000001", Width::Int16, 3},     {"2.4999999", Width::Int16, 2},
        {"0.5", Width::Int16, 0},          {"1.5", Width::Int16, 2},           {"5.", Width::Int16, 5},
        {".5", Width::Int16, 0},           {".51", Width::Int16, 1},           {"-0", Width::Int16, 0},
        {"255", Width::Byte, 255},         {"255.4", Width::Byte, 255},        {"255.5", Width::Byte, 0, Range},
        {"256", Width::Byte, 0, Range},    {"-0.5", Width::Byte, 0},           {"-0.6", Width::Byte, 0, Range},
        {"-1", Width::Byte, 0, Range},     {"32767", Width::Int16, 32767},     {"32768", Width::Int16, 0, Range},
        {"-32768", Width::Int16, -32768},  {"-32768.5", Width::Int16, -32768}, {"-32769", Width::Int16, 0, Range},
        {"2147483647", Width::Int32, 2147483647},  {"2147483647.5", Width::Int32, 0, Range},
        {"-2147483648", Width::Int32, -2147483648LL},  {"99999999999999999999999", Width::Int32, 0, Range},
        {"", Width::Int16, 0, NaN},        {"-", Width::Byte, 0, NaN},         {"1.2.3", Width::Int32, 0, NaN},
        {"1,5", Width::Int16, 0, NaN},
    };
    for (const Case& c : cases) {
        const Conversion r = convert(c.text, c.width);
        EXPECT_EQ(r.error, c.error) << c.text;
        if (c.error != ConversionError::None) continue;
        // The result must hold the requested width, not just a value equal to the expected one.
        EXPECT_EQ(widthOf(r.value), c.width) << c.text;
        // A non-integral alternative maps to 99999999, which no case expects, so a wrong width
        // also fails the value check.
        const std::int64_t got = std::visit(
            [](auto v) -> std::int64_t {
                if constexpr (std::is_integral_v<decltype(v)>) return v;
                else return 99999999;
            },
            r.value);
        EXPECT_EQ(got, c.value) << c.text;
    }
}

TEST(WidthConversion, Money64IsExactToFourDecimalsUpTo10To14) {
    struct Case {
        const char* text;
        std::int64_t raw;
        ConversionError error = ConversionError::None;
    };
    // The raw value is the text times 10^4, with the fifth decimal rounded ties-to-even. 0.00005
    // gives 0.5 raw and becomes 0, 0.00015 gives 1.5 and becomes 2, and -1.23456 gives -12345.6
    // and becomes -12346. The int64 limits divided by 10^4 are the exact bounds; one more
    // ten-thousandth, or 10^15, is out of range.
    const Case cases[] = {
        {"100000000000000", 1000000000000000000},
        {"99999999999999.9999", 999999999999999999},
        {"100000000000000.0001", 1000000000000000001},
        {"12345678901234.5678", 123456789012345678},
        {"-99999999999999.9999", -999999999999999999},
        {"0.00005", 0},  // a tie goes to the even neighbour
        {"0.00015", 2},
        {"0.000051", 1},
        {"-1.23456", -12346},
        {"2.5", 25000},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.5808", 0, Range},
        {"1000000000000000", 0, Range},
        {"5.5.", 0, NaN},
    };
    for (const Case& c : cases) {
        const Conversion r = convert(c.text, Width::Money64);
        EXPECT_EQ(r.error, c.error) << c.text;
        if (r) {
            EXPECT_EQ(std::get<Money64>(r.value).raw, c.raw) << c.text;
        }
    }
    // Every value up to 10^14 with four decimals reads back to its own text.
    for (std::int64_t raw : {std::int64_t{1}, std::int64_t{999999999999999999}, std::int64_t{-123456789012345678},
                             std::int64_t{1000000000000000000}, std::int64_t{500000000000000005}}) {
        const Conversion r = convert(toText(Money64{raw}), Width::Money64);
        ASSERT_TRUE(r);
        EXPECT_EQ(std::get<Money64>(r.value).raw, raw);
    }
}

TEST(WidthConversion, Float32TakesTheNearestRepresentableValue) {
    struct Case {
        std::string text;
        float value;
        ConversionError error = ConversionError::None;
    };
    // Above 2^24 floats are spaced two apart. 16777217 is halfway between 16777216 and 16777218
    // and goes to the even 16777216; 16777219 is halfway between 16777218 and 16777220 and goes to
    // 16777220. 10^39 exceeds the float maximum and is OutOfRange, but a value too small for any
    // float becomes zero without an error.
    const Case cases[] = {
        {"0.1", 0.1f},
        {"16777217", 16777216.0f},  // halfway between two floats: to even
        {"16777219", 16777220.0f},
        {"-9.9", -9.9f},
        {"-0", -0.0f},  // compared by bits below
        {"5.", 5.0f},
        {"340282346638528859811704183484516925440", std::numeric_limits<float>::max()},
        {"1" + std::string(39, '0'), 0, Range},
        {"0." + std::string(60, '0') + "1", 0.0f},  // smaller than the smallest float
        {"-", 0, NaN},
    };
    for (const Case& c : cases) {
        const Conversion r = convert(c.text, Width::Float32);
        EXPECT_EQ(r.error, c.error) << c.text;
        if (r) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(r.value)), std::bit_cast<std::uint32_t>(c.value))
                << c.text;
        }
    }
}

TEST(WidthConversion, SubtractingAnOffsetIsRangeChecked) {
    EXPECT_EQ(std::get<std::int16_t>(convert("10", Width::Int16, 1).value), 9);
    // The offset is subtracted before the range check: -32767 - 1 = -32768 fits, while -32768 - 1
    // does not.
    EXPECT_EQ(std::get<std::int16_t>(convert("-32767", Width::Int16, 1).value), -32768);
    EXPECT_EQ(convert("-32768", Width::Int16, 1).error, Range);
    EXPECT_EQ(std::get<Money64>(convert("1.5", Width::Money64, 1).value).raw, 5000);
}

}  // namespace
}  // namespace tavrel::fields
