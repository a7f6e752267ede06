// Builds test files byte by byte at explicit 1-based positions, independently of
// the layout declarations, so a wrong offset in a layout shows as a wrong value.
#pragma once

#include "formats/bytes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::test {

struct FileFixture {
    Bytes bytes;

    // `size` bytes of a filler pattern that no field is likely to hold by chance.
    explicit FileFixture(std::size_t size = 0, std::uint8_t seed = 0xA0) : bytes(size) {
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    void grow(std::size_t pos, std::size_t n) {
        if (bytes.size() < pos - 1 + n) {
            std::size_t old = bytes.size();
            bytes.resize(pos - 1 + n);
            for (std::size_t i = old; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x5A + i * 13);
        }
    }
    void i16(std::size_t pos, std::int16_t v) {
        grow(pos, 2);
        bytes[pos - 1] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[pos] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
    }
    void i32(std::size_t pos, std::int32_t v) {
        grow(pos, 4);
        for (int i = 0; i < 4; ++i) bytes[pos - 1 + i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    }
    void f32(std::size_t pos, float v) {
        i32(pos, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v)));
    }
    void text(std::size_t pos, const std::string& s) {
        grow(pos, s.size());
        for (std::size_t i = 0; i < s.size(); ++i) bytes[pos - 1 + i] = static_cast<std::uint8_t>(s[i]);
    }
    // A name as the game stores it: int16 length, then the bytes.
    void name(std::size_t pos, const std::string& s) {
        i16(pos, static_cast<std::int16_t>(s.size()));
        text(pos + 2, s);
    }
    std::int16_t get16(std::size_t pos) const {
        return static_cast<std::int16_t>(bytes[pos - 1] | (bytes[pos] << 8));
    }
};

// Positions at which two byte runs differ (1-based).
inline std::vector<std::size_t> differingPositions(const Bytes& a, const Bytes& b) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i + 1);
    return out;
}

}  // namespace tavrel::test
