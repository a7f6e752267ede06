/*
 * Converts field values to their JSON forms and back, with the checks JSON apply relies on. Each
 * *FromJson function throws BadInput naming the field and the accepted form or range.
 * JsonApplyIO's helpers record which keys of an edit a walk consumed, so finish can refuse the
 * rest. Element edits may come as a whole array or as an object keyed by 1-based element numbers.
 */
#include "json_walker.h"

#include "fields/widths.h"
#include "formats/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavrel::data {

std::string moneyText(Money64 m) { return fields::toText(m); }

std::optional<Money64> parseMoney(const std::string& text) {
    // The box rounds to four decimals; a JSON edit with more is refused instead,
    // so a script never stores something other than what it wrote.
    const auto point = text.find('.');
    // "1.23456" is refused here, while "1.2345" goes on to the conversion. Text with no point has
    // no decimal limit.
    if (point != std::string::npos && text.size() - point - 1 > 4) return std::nullopt;
    const fields::Conversion c = fields::convert(std::string_view(text), Width::Money64);
    if (!c) return std::nullopt;
    return std::get<Money64>(c.value);
}

Json floatJson(float f) {
    if (!std::isfinite(f)) return nullptr;  // JSON has no form for these
    char buf[64];
    // For example, 0.1f gives the text "0.1", which reads back as the double 0.1. JSON then shows
    // 0.1 rather than the float's wider exact value.
    auto res = std::to_chars(buf, buf + sizeof buf, f);  // shortest text that reads back to f
    return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
}

Json textJson(const std::string& raw) { return cp1252ToUtf8(raw); }

std::int64_t integerFromJson(const Json& j, std::int64_t min, std::int64_t max, const std::string& what) {
    const std::string range = std::to_string(min) + ".." + std::to_string(max);
    if (!j.is_number_integer()) throw BadInput(what + ": expected an integer in " + range + ", got " + j.dump());
    // This test comes before get<int64_t>. There, an unsigned value above the int64 maximum would
    // wrap to a negative number and could pass the range check: 2^64-1 would read as -1.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
        throw BadInput(what + ": " + j.dump() + " is outside " + range);
    const std::int64_t v = j.get<std::int64_t>();
    if (v < min || v > max) throw BadInput(what + ": " + j.dump() + " is outside " + range);
    return v;
}

float floatFromJson(const Json& j, const std::string& what) {
    if (!j.is_number()) throw BadInput(what + ": expected a number, got " + j.dump());
    const double d = j.get<double>();
    // Integers are accepted too. A value beyond the float range is refused rather than becoming
    // infinity, and one within range is rounded to the nearest float by the cast.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        throw BadInput(what + ": " + j.dump() + " is outside the float32 range");
    return static_cast<float>(d);
}

Money64 moneyFromJson(const Json& j, const std::string& what) {
    if (!j.is_string()) throw BadInput(what + ": expected a money64 string such as \"1234.5\", got " + j.dump());
    auto m = parseMoney(j.get<std::string>());
    if (!m)
        throw BadInput(what + ": " + j.dump() +
                       " is not a money64 value (digits, an optional \"-\", at most four decimals, within 64 bits)");
    return *m;
}

std::string textFromJson(const Json& j, std::size_t width, const std::string& what) {
    if (!j.is_string()) throw BadInput(what + ": expected a string, got " + j.dump());
    const Cp1252Result r = utf8ToCp1252(j.get<std::string>());
    if (!r.ok) throw BadInput(what + ": character " + std::to_string(r.badIndex + 1) + " has no Windows-1252 form");
    // Width 0 means no limit. Length counts Windows-1252 bytes after conversion, not UTF-8 bytes.
    if (width && r.bytes.size() > width)
        throw BadInput(what + ": " + std::to_string(r.bytes.size()) + " bytes, longer than its " +
                       std::to_string(width) + "-byte field");
    return r.bytes;
}

const Json* JsonApplyIO::takeFound(const char* name, unsigned flags, const Json& given, bool same) {
    // The name is marked used even when the value is unchanged, so finish accepts it. An unchanged
    // value returns null, which is how a read-only field may stand with its read value.
    used_.insert(name);
    if (same) return nullptr;
    if (flags & FieldReadOnly)
        throw BadInput(describe(name) + " is never written by this kind's writer: only the value read may stand there");
    return &given;
}

void JsonApplyIO::forEachElement(const std::string& name, const Json& j, std::size_t n,
                                 const std::function<void(std::size_t, const Json&)>& f) const {
    if (j.is_array()) {
        if (j.size() != n)
            throw BadInput(describe(name) + ": an array given whole needs " + std::to_string(n) + " elements, got " +
                           std::to_string(j.size()));
        for (std::size_t i = 0; i < n; ++i) f(i, j[i]);
        return;
    }
    if (!j.is_object())
        throw BadInput(describe(name) + ": expected an array of " + std::to_string(n) +
                       " or an object keyed by element numbers 1.." + std::to_string(n));
    // Each key must be a whole decimal number from 1 to n. {"3": 5} with n = 4 calls f(2, 5). An
    // empty object calls nothing.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        std::size_t k = 0;
        auto res = std::from_chars(key.data(), key.data() + key.size(), k);
        if (res.ec != std::errc() || res.ptr != key.data() + key.size() || k < 1 || k > n)
            throw BadInput(describe(name) + ": element \"" + key + "\" is not a number from 1 to " + std::to_string(n));
        f(k - 1, it.value());
    }
}

void JsonApplyIO::finish() const {
    // Must run after the walk: any key of the edit that no field took is an unknown field.
    for (auto it = edit_.begin(); it != edit_.end(); ++it)
        if (!used_.count(it.key())) throw BadInput(where_ + ": unknown field \"" + it.key() + "\"");
}

}  // namespace tavrel::data
