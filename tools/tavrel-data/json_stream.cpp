/*
 * Implements JsonStream. Each value call first goes through start, which writes the comma, the
 * indented line and the key for its enclosing container. The value's text then goes straight into
 * buf_ through room and put. open pushes a Level and end pops it, so every open needs a matching
 * end. Two small caches, one for escaped keys and one for float text, skip formatting that
 * repeats. Text reaches the FILE* from end, once the buffer passes kChunk, and from flush.
 */
#include "json_stream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace tavrel::data {

// The storage at least doubles, so repeated appends stay cheap. It takes len_ + n when that is
// larger, so one call always makes room for n bytes.
void JsonStream::grow(std::size_t n) { buf_.resize(std::max(buf_.size() * 2, len_ + n)); }

// Writes a line end and two blanks per level: depth 3 gives a newline and six blanks. Shallow
// depths are sliced from the literal, and deeper ones are filled with memset.
void JsonStream::newline(std::size_t depth) {
    static constexpr char kSpaces[] = "\n                                                                ";
    const std::size_t n = 1 + 2 * depth;
    if (n < sizeof kSpaces) {
        put(kSpaces, n);
    } else {
        char* p = room(n);
        *p = '\n';
        std::memset(p + 1, ' ', n - 1);
        len_ += n;
    }
}

// Inside a container, every member after the first is preceded by a comma, and each member gets
// its own indented line. At top level nothing comes before the value.
void JsonStream::start(const char* key) {
    if (!stack_.empty()) {
        Level& level = stack_.back();
        if (level.any) put(',');
        level.any = true;
        newline(stack_.size());
    }
    if (key) keyText(key);
}

void JsonStream::keyText(const char* key) {
    const auto address = reinterpret_cast<std::uintptr_t>(key);
    KeyText& slot = keyTexts_[(address ^ (address >> 7)) % keyTexts_.size()];
    // Both the pointer and the text must match, because an address may later hold a different key.
    if (slot.key == key && std::strncmp(key, slot.raw, sizeof slot.raw) == 0) {
        put(slot.text, slot.length);
        return;
    }
    const std::size_t before = len_;
    escaped(key);
    put(": ", 2);
    const std::size_t n = len_ - before;
    const std::size_t rawLength = std::strlen(key);
    // The key's text is written in any case. It is cached only when both the escaped form and the
    // key, with its terminating zero, fit the slot.
    if (n <= sizeof slot.text && rawLength < sizeof slot.raw) {
        slot.key = key;
        std::memcpy(slot.raw, key, rawLength + 1);
        slot.length = static_cast<std::uint8_t>(n);
        std::memcpy(slot.text, buf_.data() + before, n);
    }
}

void JsonStream::open(const char* key, char bracket) {
    start(key);
    put(bracket);
    stack_.push_back({bracket == '{' ? '}' : ']', false});
}

// The level is popped first, so the closing bracket is indented one level less than the members. A
// container that stayed empty gets no newline, which gives [] or {} as dump does.
void JsonStream::end() {
    const Level level = stack_.back();
    stack_.pop_back();
    if (level.any) newline(stack_.size());
    put(level.close);
    maybeFlush();
}

void JsonStream::integer(const char* key, std::int64_t v) {
    start(key);
    char* p = room(24);
    len_ += static_cast<std::size_t>(std::to_chars(p, p + 24, v).ptr - p);
}

// A non-finite double becomes null. A finite one uses the JSON library's own double formatting, so
// the text matches dump().
void JsonStream::number(const char* key, double v) {
    if (!std::isfinite(v)) return null(key);
    start(key);
    char* p = room(64);
    len_ += static_cast<std::size_t>(nlohmann::detail::to_chars(p, p + 64, v) - p);
}

// A slot with length 0 is empty. On a miss, the float's shortest text is read back as a double and
// formatted the library's way. For example, 0.1f prints as 0.1, not as its exact double value.
void JsonStream::floatNumber(const char* key, float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    FloatText& slot = floatTexts_[(bits ^ (bits >> 11) ^ (bits >> 23)) % floatTexts_.size()];
    if (slot.length == 0 || slot.bits != bits) {
        // What toJson gives: the float's shortest text read back as a double,
        // written as the document's dump writes a double.
        const Json j = floatJson(v);
        char text[64];
        // n starts at 4 for the "null" written when the float is NaN or infinite.
        std::size_t n = 4;
        if (j.is_null()) std::memcpy(text, "null", 4);
        else n = static_cast<std::size_t>(nlohmann::detail::to_chars(text, text + sizeof text, j.get<double>()) - text);
        if (n > sizeof slot.text) {  // never for a float, but not cached if it were
            start(key);
            put(text, n);
            return;
        }
        slot.bits = bits;
        slot.length = static_cast<std::uint8_t>(n);
        std::memcpy(slot.text, text, n);
    }
    start(key);
    put(slot.text, slot.length);
}

// Escapes as the JSON library's dump does without ensure_ascii: the two
// characters that must be escaped, the control characters by their short forms
// or \u00xx, everything else (UTF-8 included) as it is.
void JsonStream::escaped(std::string_view utf8) {
    // The bytes that need an escape: the control characters, '"' and '\\'.
    static constexpr auto kEscape = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 0x20; ++c) t[c] = true;
        t['"'] = t['\\'] = true;
        return t;
    }();
    // Whether any of eight bytes needs an escape: one below 0x20, a '"' or a '\\'.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
    // The usual eight-byte test: the result is nonzero when some byte of w is zero. XOR with a
    // repeated '"' or '\\' turns a matching byte into zero.
    const auto anyZero = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    const auto needsEscape = [&](std::uint64_t w) {
        // The first term flags bytes below 0x20. The ~w mask keeps bytes 0x80 and above, such as
        // UTF-8 sequences, from counting.
        return ((w - kOnes * 0x20) & ~w & kHighs) | anyZero(w ^ (kOnes * '"')) | anyZero(w ^ (kOnes * '\\'));
    };
    put('"');
    std::size_t plain = 0;
    // Whole clean words are skipped. After a word that needs an escape, its eight bytes are
    // checked one by one (stop) before words are tried again. A tail shorter than eight bytes is
    // always checked byte by byte.
    for (std::size_t i = 0, stop = 0; i < utf8.size(); ++i) {
        if (i >= stop) {  // at a word's start: step over whole words that need nothing
            while (i + 8 <= utf8.size()) {
                std::uint64_t w;
                std::memcpy(&w, utf8.data() + i, 8);
                if (needsEscape(w)) break;
                i += 8;
            }
            if (i >= utf8.size()) break;
            stop = i + 8;
        }
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (!kEscape[c]) continue;
        // plain marks where the run of bytes not yet copied begins. The run is copied before each
        // escape, so the text a"b becomes "a\"b".
        put(utf8.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"': put("\\\"", 2); break;
        case '\\': put("\\\\", 2); break;
        case '\b': put("\\b", 2); break;
        case '\t': put("\\t", 2); break;
        case '\n': put("\\n", 2); break;
        case '\f': put("\\f", 2); break;
        case '\r': put("\\r", 2); break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            put(u, 6);
        }
        }
    }
    put(utf8.data() + plain, utf8.size() - plain);
    put('"');
}

void JsonStream::string(const char* key, std::string_view utf8) {
    start(key);
    escaped(utf8);
}

void JsonStream::json(const char* key, const Json& j) {
    if (j.is_object() || j.is_array()) {
        open(key, j.is_object() ? '{' : '[');
        if (j.is_object())
            for (auto it = j.begin(); it != j.end(); ++it) json(it.key().c_str(), it.value());
        else
            for (const Json& e : j) json(nullptr, e);
        end();
    } else if (j.is_string()) {
        string(key, j.get_ref<const std::string&>());
    } else if (j.is_number_float()) {
        number(key, j.get<double>());
    } else if (j.is_number_unsigned()) {
        start(key);
        const std::string digits = std::to_string(j.get<std::uint64_t>());
        put(digits.data(), digits.size());
    } else if (j.is_number_integer()) {
        integer(key, j.get<std::int64_t>());
    } else {
        start(key);
        const std::string text = j.dump();  // null and booleans
        put(text.data(), text.size());
    }
}

// With no FILE* or nothing buffered, this only reports an earlier failure. A short write sets
// failed_ for good, and the buffer is emptied either way.
bool JsonStream::flush() {
    if (!out_ || len_ == 0) return !failed_;
    if (std::fwrite(buf_.data(), 1, len_, out_) != len_) failed_ = true;
    len_ = 0;
    return !failed_;
}

}  // namespace tavrel::data
