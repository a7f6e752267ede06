/*
 * Converts between Windows-1252 bytes and Unicode text. Single bytes map through kHigh for
 * 0x80..0x9F and to themselves otherwise. cp1252ToUtf8 turns a whole byte string into UTF-8 with
 * appendUtf8. utf8ToCp1252 decodes UTF-8 with nextUtf8 and maps each code point back, stopping at
 * the first one that fails.
 */
#include "formats/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace tavrel {
namespace {

// Code points of bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks 1 to 4 bytes by the code point's range. For example, U+00E9 gives 0xC3 (0xC0 | 0xE9 >> 6)
// and then 0xA9 (0x80 | 0xE9 & 0x3F).
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Returns nothing when malformed.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    if (b0 < 0x80) { ++i; return b0; }
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
    else { ++i; return std::nullopt; }
    // i + extra is the index of the last continuation byte, so it must be below the size; a
    // cut-off sequence consumes the rest of the input.
    if (i + extra >= s.size()) { i = s.size(); return std::nullopt; }  // cut short
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // i is left on the byte that broke the sequence, so decoding would resume there.
        if ((b & 0xC0) != 0x80) { i += k; return std::nullopt; }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms by the least code point each length may carry (0xC0 0x80 decodes to
    // 0, below 0x80), values past U+10FFFF and surrogates; i has already moved past the whole
    // sequence.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}

}  // namespace

char32_t cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

std::optional<unsigned char> unicodeToCp1252(char32_t cp) {
    // Code points below 0x80 and in 0xA0..0xFF are their own byte. Any other is searched for in
    // kHigh, so only code points that kHigh lists come back as a byte.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (std::size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == cp) return static_cast<unsigned char>(0x80 + k);
    return std::nullopt;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t plain = 0;  // the start of the current run of ASCII, copied whole
    for (std::size_t i = 0; i < bytes.size();) {
        // Eight bytes at a time while none has its high bit set.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            // memcpy reads the word with no alignment requirement. The mask tests the high bit of
            // all eight bytes at once, so byte order does not matter.
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        // When the word holds a high byte, or fewer than eight bytes remain, up to eight bytes are
        // taken one by one. At each high byte the pending ASCII run is flushed, the byte is
        // encoded, and the run restarts after it. For "ab\xE9" out gets "ab" and then 0xC3 0xA9.
        for (const std::size_t stop = std::min(bytes.size(), i + 8); i < stop; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c < 0x80) continue;
            out.append(bytes.data() + plain, i - plain);
            appendUtf8(out, cp1252ToUnicode(c));
            plain = i + 1;
        }
    }
    // Flushes the ASCII left after the last high byte, or the whole input when it had none.
    out.append(bytes.data() + plain, bytes.size() - plain);
    return out;
}

Cp1252Result utf8ToCp1252(std::string_view utf8) {
    Cp1252Result r;
    r.bytes.reserve(utf8.size());
    std::size_t i = 0;
    // Counts code points, not bytes, for badIndex.
    std::size_t index = 0;
    while (i < utf8.size()) {
        auto cp = nextUtf8(utf8, i);
        if (!cp) {
            // Stops at the first failure; bytes then holds only the text converted before it.
            r.ok = false; r.badIndex = index; r.badChar = 0xFFFD;
            return r;
        }
        auto b = unicodeToCp1252(*cp);
        if (!b) {
            r.ok = false; r.badIndex = index; r.badChar = *cp;
            return r;
        }
        r.bytes += static_cast<char>(*b);
        ++index;
    }
    return r;
}

}  // namespace tavrel
