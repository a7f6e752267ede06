// The game's 8-bit text: Windows-1252, one byte per character.
//
// Names and descriptions are held in records as their raw bytes, so a text that is
// read and written back unchanged keeps every byte. These conversions are for
// showing and typing text. Every byte 0..255 round-trips: the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map one to one to
// the control characters U+0081, U+008D, U+008F, U+0090, U+009D.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// The Unicode code point of one Windows-1252 byte.
char32_t cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point, or nothing when it has none.
std::optional<unsigned char> unicodeToCp1252(char32_t cp);

// Raw 8-bit bytes to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);

struct Cp1252Result {
    std::string bytes;         // the converted text (complete only when ok)
    bool ok = true;            // false when a character has no 8-bit form, or the UTF-8 is malformed
    std::size_t badIndex = 0;  // index, in code points, of the first character that failed
    char32_t badChar = 0;      // that character (U+FFFD for malformed UTF-8)
};
// UTF-8 to raw 8-bit bytes. A character that cannot be written in 8 bits is never
// replaced: the result reports it.
Cp1252Result utf8ToCp1252(std::string_view utf8);

}  // namespace tavrel
