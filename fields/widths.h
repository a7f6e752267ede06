// Numbers as the editor shows and reads them, and their conversion to the storage
// widths of the game's files.
//
// Text is always plain decimal with "." as the separator; the user's locale never
// changes how a text is read or written. Values are shown without a leading blank
// or thousands separators, with a leading "-" when negative, and float32 and
// money64 values with as many fraction digits as they need (2.5, 3, -0.25).
#pragma once

#include "formats/bytes.h"

#include <cstdint>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tavrel::fields {

// A decimal number read from text, held exactly as its digits, so comparing a long
// money text with its bound never goes through double.
class Decimal {
public:
    Decimal() = default;
    // Bounds can be written as plain numbers: Decimal(5000), Decimal(-9.9) or
    // Decimal("100000000000000"). A double is taken by its shortest decimal form;
    // a text that is not a number throws std::invalid_argument (a fault in a table).
    template <std::integral I>
    Decimal(I v) {
        if constexpr (std::is_signed_v<I>)
            setInteger(v < 0, v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
        else
            setInteger(false, static_cast<unsigned long long>(v));
    }
    Decimal(double v);
    explicit Decimal(const char* text);

    // Reads a decimal text: an optional leading "-", then digits with at most one
    // ".", at least one digit in all ("5." is 5, ".5" is 0.5). Anything else,
    // blanks included, is not a number.
    static std::optional<Decimal> read(std::string_view text);

    bool negative() const { return negative_; }
    bool isZero() const { return whole_.empty() && fraction_.empty(); }
    // Digits before the point without leading zeros ("" for zero), and after the
    // point without trailing zeros.
    const std::string& wholeDigits() const { return whole_; }
    const std::string& fractionDigits() const { return fraction_; }

    // The number with its fraction dropped (toward zero).
    Decimal wholePart() const;
    // Plain decimal text: "-0.25", "3", "100000000000000".
    std::string text() const;

    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }

private:
    void setInteger(bool negative, unsigned long long magnitude);
    void normalise();
    bool negative_ = false;
    std::string whole_;
    std::string fraction_;
};

// A value of one of the storage widths.
using FieldValue = std::variant<std::uint8_t, std::int16_t, std::int32_t, float, Money64>;

Width widthOf(const FieldValue& v);

// Whether two values would write the same bytes: a float's minus zero is not
// its zero (== says it is), nor is one NaN another.
bool sameBytes(const FieldValue& a, const FieldValue& b);

// The display text of a value.
std::string toText(std::int64_t v);
std::string toText(float v);  // the shortest text that reads back to the same float
std::string toText(Money64 v);
std::string toText(const FieldValue& v);

enum class ConversionError {
    None,
    NotANumber,  // the text is not a decimal number
    OutOfRange,  // the number does not fit the width
};

struct Conversion {
    FieldValue value{};
    ConversionError error = ConversionError::None;
    explicit operator bool() const { return error == ConversionError::None; }
};

// Converts a number to a width: byte, int16 and int32 rounded to the nearest
// integer with a tie to the even neighbour (2.5 -> 2, 3.5 -> 4); float32 to the
// nearest representable value; money64 rounded to four decimals, ties to even.
// A result outside the width is OutOfRange. `subtract` is taken off the rounded
// value before the range test (a box that shows its value plus one).
Conversion convert(const Decimal& number, Width width, std::int64_t subtract = 0);
// Reads the text and converts it; a text that is not a number is NotANumber.
Conversion convert(std::string_view text, Width width, std::int64_t subtract = 0);

// The display text of the value plus a whole number (a box that shows its value
// plus one). The sum is exact for byte, int16, int32 and money64.
std::string toText(const FieldValue& v, std::int64_t add);

}  // namespace tavrel::fields
