/*
 * Reads and writes the editor's numbers and converts them to the storage widths. Decimal keeps a
 * sign and two digit strings, and normalise strips their zeros. compare and convert rely on that
 * form: no leading whole zeros, no trailing fraction zeros, and no negative zero. convert rounds
 * the digits in text with roundsUp before it turns them into an integer through digitsValue, then
 * checks the range in fitInteger or inline. The toText overloads render each width, and money64
 * goes through scaledText, counted in ten-thousandths. sameBytes compares floats by their bits,
 * and all other values by ==.
 */
#include "fields/widths.h"

#include <bit>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace tavrel::fields {
namespace {

template <class T>
std::string intText(T v) {
    // 32 characters hold any 64-bit integer, sign included.
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    (void)ec;  // 32 characters hold every 64-bit value
    return std::string(buf.data(), end);
}

// "-"? whole "." fraction, from a magnitude in ten-thousandths.
std::string scaledText(bool negative, unsigned __int128 magnitude) {
    const auto whole = static_cast<std::uint64_t>(magnitude / 10000);
    auto frac = static_cast<unsigned>(magnitude % 10000);
    // A zero magnitude gets no sign, so no text ever reads "-0".
    std::string out = negative && magnitude != 0 ? "-" : "";
    out += intText(whole);
    if (frac != 0) {
        // Adding 10000 keeps leading zeros: 500 gives "10500", then "0500", then "05", so the text
        // ends in ".05". 25000 gives "2.5".
        std::string digits = intText(frac + 10000).substr(1);  // four digits, leading zeros kept
        while (digits.back() == '0') digits.pop_back();
        out += '.';
        out += digits;
    }
    return out;
}

// Reads digits that are known to fit (at most 19 of them) as an unsigned number.
std::uint64_t digitsValue(std::string_view digits) {
    std::uint64_t v = 0;
    // Callers limit the digit count, so the result of from_chars is not checked; an empty string
    // gives 0.
    if (!digits.empty()) std::from_chars(digits.data(), digits.data() + digits.size(), v);
    return v;
}

// Whether the dropped digits (a fraction's tail) round the kept value up, a tie
// going to the even neighbour.
bool roundsUp(std::string_view dropped, std::uint64_t kept) {
    // Examples: ("5", 2) is false, so 2.5 becomes 2; ("5", 3) rounds up to 4; ("51", 2) is over
    // half and rounds up.
    if (dropped.empty()) return false;
    if (dropped[0] > '5') return true;
    if (dropped[0] < '5') return false;
    if (dropped.size() > 1) return true;  // more than half (trailing zeros were removed)
    return kept % 2 != 0;                 // exactly half: to the even neighbour
}

Conversion outOfRange() { return {FieldValue{}, ConversionError::OutOfRange}; }

template <class T>
Conversion fitInteger(bool negative, std::uint64_t magnitude, std::int64_t subtract) {
    // A magnitude above the int64 maximum is rejected before it is negated, so no supported T is
    // lost by this.
    if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return outOfRange();
    std::int64_t v = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    // The subtraction is checked for overflow before the width's own range is tested.
    if (__builtin_sub_overflow(v, subtract, &v)) return outOfRange();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return outOfRange();
    return {FieldValue{static_cast<T>(v)}, ConversionError::None};
}

}  // namespace

// --- Decimal -------------------------------------------------------------------

void Decimal::setInteger(bool negative, unsigned long long magnitude) {
    // normalise keeps a negative zero from carrying a sign.
    negative_ = negative;
    whole_ = intText(magnitude);
    fraction_.clear();
    normalise();
}

// Fixed notation without a precision gives the shortest digits that read back to v, for example
// 9.9 gives "9.9". 400 characters hold the about 309 whole digits of the largest double.
Decimal::Decimal(double v) {
    if (!std::isfinite(v)) throw std::invalid_argument("a bound must be a finite number");
    std::array<char, 400> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    if (ec != std::errc{}) throw std::invalid_argument("a bound too long to write");
    *this = *read(std::string_view(buf.data(), end - buf.data()));
}

Decimal::Decimal(const char* text) {
    // A null pointer reads as empty text, which is not a number, so it throws.
    auto d = read(text ? std::string_view(text) : std::string_view());
    if (!d) throw std::invalid_argument(std::string("not a decimal number: ") + (text ? text : ""));
    *this = *d;
}

// "-" alone, "+5", blanks and a second "." are all rejected; "-0" becomes plain zero.
std::optional<Decimal> Decimal::read(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative_ = true;
        ++i;
    }
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            (point ? d.fraction_ : d.whole_) += c;
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    d.normalise();
    return d;
}

void Decimal::normalise() {
    // "007" becomes "7", and "000" becomes "".
    const auto first = whole_.find_first_not_of('0');
    whole_.erase(0, first == std::string::npos ? whole_.size() : first);
    const auto last = fraction_.find_last_not_of('0');
    // "2500" becomes "25", and "000" becomes "".
    fraction_.erase(last == std::string::npos ? 0 : last + 1);
    if (isZero()) negative_ = false;
}

Decimal Decimal::wholePart() const {
    // Normalised again, so that -0.5 becomes zero without a sign.
    Decimal d = *this;
    d.fraction_.clear();
    d.normalise();
    return d;
}

std::string Decimal::text() const {
    std::string out = negative_ ? "-" : "";
    out += whole_.empty() ? "0" : whole_;
    if (!fraction_.empty()) out += "." + fraction_;
    return out;
}

int compare(const Decimal& a, const Decimal& b) {
    // Zero is never negative after normalise, so a sign difference means the values differ.
    if (a.negative_ != b.negative_) return a.negative_ ? -1 : 1;
    int magnitude = 0;
    // Without leading zeros, a longer whole part is larger, and equal lengths compare digit by
    // digit. Fractions compare as strings: "5" against "51" gives 0.5 < 0.51.
    if (a.whole_.size() != b.whole_.size()) magnitude = a.whole_.size() < b.whole_.size() ? -1 : 1;
    else if (int c = a.whole_.compare(b.whole_); c != 0) magnitude = c < 0 ? -1 : 1;
    else if (int c = a.fraction_.compare(b.fraction_); c != 0) magnitude = c < 0 ? -1 : 1;
    // For two negatives the larger magnitude is the smaller number.
    return a.negative_ ? -magnitude : magnitude;
}

// --- display -------------------------------------------------------------------

Width widthOf(const FieldValue& v) {
    return std::visit([](auto x) { return WidthOf<decltype(x)>::value; }, v);
}

std::string toText(std::int64_t v) { return intText(v); }

std::string toText(float v) {
    std::array<char, 128> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
    (void)ec;  // the longest float in fixed notation has well under 128 characters
    return std::string(buf.data(), end);
}

std::string toText(Money64 v) {
    const bool negative = v.raw < 0;
    // Subtracting in unsigned form also handles the int64 minimum, whose magnitude has no signed
    // form.
    const auto magnitude = negative ? 0ull - static_cast<std::uint64_t>(v.raw) : static_cast<std::uint64_t>(v.raw);
    return scaledText(negative, magnitude);
}

std::string toText(const FieldValue& v) { return toText(v, 0); }

std::string toText(const FieldValue& v, std::int64_t add) {
    return std::visit(
        [add](auto x) -> std::string {
            using T = decltype(x);
            if constexpr (std::is_same_v<T, float>) {
                return toText(add == 0 ? x : static_cast<float>(double(x) + double(add)));
            } else if constexpr (std::is_same_v<T, Money64>) {
                // 128 bits hold raw plus add times 10000 without overflow; raw 25000 with add 1
                // gives 35000, shown as "3.5".
                const __int128 total = __int128(x.raw) + __int128(add) * 10000;
                const bool negative = total < 0;
                return scaledText(negative, static_cast<unsigned __int128>(negative ? -total : total));
            } else {
                return toText(static_cast<std::int64_t>(x) + add);
            }
        },
        v);
}

// --- conversion ----------------------------------------------------------------

Conversion convert(const Decimal& number, Width width, std::int64_t subtract) {
    const std::string& whole = number.wholeDigits();
    const std::string& fraction = number.fractionDigits();
    switch (width) {
    case Width::Byte:
    case Width::Int16:
    case Width::Int32: {
        // 18 digits, even 18 nines rounded up to 10^18, stay below the int64 maximum; a longer
        // whole part is beyond every integer width.
        if (whole.size() > 18) return outOfRange();
        std::uint64_t magnitude = digitsValue(whole);
        // "2.5" gives magnitude 2 and fraction "5", which stays at 2; "-3.5" gives -4.
        if (roundsUp(fraction, magnitude)) ++magnitude;
        if (width == Width::Byte) return fitInteger<std::uint8_t>(number.negative(), magnitude, subtract);
        if (width == Width::Int16) return fitInteger<std::int16_t>(number.negative(), magnitude, subtract);
        return fitInteger<std::int32_t>(number.negative(), magnitude, subtract);
    }
    case Width::Money64: {
        if (whole.size() > 15) return outOfRange();  // 10^15 ten-thousandths-scaled is past int64
        // "1.23456" keeps "2345" for 12345, and the tail "6" makes it 12346; "1.2" pads to "2000"
        // for 12000.
        std::string kept = fraction.substr(0, std::min<std::size_t>(4, fraction.size()));
        kept.resize(4, '0');
        std::uint64_t magnitude = digitsValue(whole) * 10000 + digitsValue(kept);
        if (fraction.size() > 4 && roundsUp(std::string_view(fraction).substr(4), magnitude)) ++magnitude;
        constexpr auto kMax = std::uint64_t(std::numeric_limits<std::int64_t>::max());
        // A negative value may be one larger, so the int64 minimum can be stored.
        if (magnitude > kMax + (number.negative() ? 1 : 0)) return outOfRange();
        std::int64_t raw = number.negative() ? static_cast<std::int64_t>(0ull - magnitude) : static_cast<std::int64_t>(magnitude);
        if (subtract != 0) {
            std::int64_t scaled = 0;
            // subtract is counted in whole units, so it is scaled to ten-thousandths first, with
            // both steps checked for overflow.
            if (__builtin_mul_overflow(subtract, std::int64_t(10000), &scaled) ||
                __builtin_sub_overflow(raw, scaled, &raw))
                return outOfRange();
        }
        return {FieldValue{Money64{raw}}, ConversionError::None};
    }
    case Width::Float32: {
        // The normalised text is parsed directly, which gives the nearest float without a detour
        // through double.
        const std::string text = number.text();
        float v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
        if (ec == std::errc::result_out_of_range) {
            if (!whole.empty()) return outOfRange();              // beyond the largest float
            v = number.negative() ? -0.0f : 0.0f;                 // below the smallest: nearest is zero
        } else if (ec != std::errc{} || end != text.data() + text.size()) {
            return {FieldValue{}, ConversionError::NotANumber};  // cannot happen for a Decimal's text
        }
        if (subtract != 0) v = static_cast<float>(double(v) - double(subtract));
        // Subtracting can push a large float to infinity, which counts as out of range.
        if (std::isinf(v)) return outOfRange();
        return {FieldValue{v}, ConversionError::None};
    }
    }
    // Only a Width value that no case handles reaches this point.
    return outOfRange();
}

Conversion convert(std::string_view text, Width width, std::int64_t subtract) {
    auto number = Decimal::read(text);
    if (!number) return {FieldValue{}, ConversionError::NotANumber};
    // read drops the sign of "-0", so a float result of +0 is checked against the text's own "-"
    // afterwards.
    Conversion c = convert(*number, width, subtract);
    // A float32 of minus zero is shown as "-0"; it must read back to the same bits,
    // so a box left without an edit stores what the file held.
    if (c && width == Width::Float32 && !text.empty() && text.front() == '-' && std::get<float>(c.value) == 0.0f)
        c.value = -0.0f;
    return c;
}


bool sameBytes(const FieldValue& a, const FieldValue& b) {
    // Different alternatives never match, even for equal numbers such as an int16 5 and an int32
    // 5.
    if (a.index() != b.index()) return false;
    // Compared by bits, minus zero differs from zero, and two NaNs match only when their bits are
    // the same.
    if (const float* x = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*x) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

}  // namespace tavrel::fields
