// Little-endian access to the bytes of a game file at 1-based positions.
//
// Every game file is a flat run of bytes. Numbers are little-endian whatever the
// host's byte order; text is 8-bit with no terminator. Positions are 1-based: the
// first byte of a file is position 1. Reading or writing outside the data is never
// undefined behaviour: the accessors report it, and a cursor remembers it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavrel {

using Bytes = std::vector<std::uint8_t>;

// A money64 value: a signed 64-bit integer counting ten-thousandths.
struct Money64 {
    std::int64_t raw = 0;
    friend bool operator==(const Money64&, const Money64&) = default;
};

// The storage widths of the game's files.
enum class Width { Byte, Int16, Int32, Float32, Money64 };

template <class T>
struct WidthOf;
template <> struct WidthOf<std::uint8_t> { static constexpr Width value = Width::Byte; };
template <> struct WidthOf<std::int16_t> { static constexpr Width value = Width::Int16; };
template <> struct WidthOf<std::int32_t> { static constexpr Width value = Width::Int32; };
template <> struct WidthOf<float> { static constexpr Width value = Width::Float32; };
template <> struct WidthOf<Money64> { static constexpr Width value = Width::Money64; };

template <class T>
concept FileNumber = requires { WidthOf<T>::value; };

constexpr std::size_t widthSize(Width w) {
    switch (w) {
    case Width::Byte: return 1;
    case Width::Int16: return 2;
    case Width::Int32: return 4;
    case Width::Float32: return 4;
    case Width::Money64: return 8;
    }
    return 0;
}

template <FileNumber T>
constexpr std::size_t sizeOf() { return widthSize(WidthOf<T>::value); }

namespace detail {
template <class U>
constexpr U byteSwappedImpl(U u) {
    U out = 0;
    for (std::size_t i = 0; i < sizeof u; ++i) out = static_cast<U>((out << 8) | ((u >> (8 * i)) & 0xFF));
    return out;
}
template <FileNumber T>
auto toRaw(T v) {
    if constexpr (std::is_same_v<T, Money64>) return static_cast<std::uint64_t>(v.raw);
    else if constexpr (std::is_same_v<T, float>) return std::bit_cast<std::uint32_t>(v);
    else return static_cast<std::make_unsigned_t<T>>(v);
}
template <FileNumber T, class U>
T fromRaw(U u) {
    if constexpr (std::is_same_v<T, Money64>) return Money64{static_cast<std::int64_t>(u)};
    else if constexpr (std::is_same_v<T, float>) return std::bit_cast<float>(static_cast<std::uint32_t>(u));
    else return static_cast<T>(u);
}
}  // namespace detail

template <std::size_t N>
using RawOfSize = std::conditional_t<N == 1, std::uint8_t,
                  std::conditional_t<N == 2, std::uint16_t, std::conditional_t<N == 4, std::uint32_t, std::uint64_t>>>;

// Decodes a little-endian number from exactly sizeOf<T>() bytes. One load on a
// little-endian host.
template <FileNumber T>
T decodeLE(const std::uint8_t* p) {
    using U = RawOfSize<sizeOf<T>()>;
    U u;
    std::memcpy(&u, p, sizeof u);
    if constexpr (std::endian::native == std::endian::big) u = detail::byteSwappedImpl(u);
    return detail::fromRaw<T>(u);
}

// Encodes a number little-endian into exactly sizeOf<T>() bytes.
template <FileNumber T>
void encodeLE(T v, std::uint8_t* p) {
    using U = RawOfSize<sizeOf<T>()>;
    U u = static_cast<U>(detail::toRaw(v));
    if constexpr (std::endian::native == std::endian::big) u = detail::byteSwappedImpl(u);
    std::memcpy(p, &u, sizeof u);
}

// True when [pos, pos + n) lies inside data of the given size; pos is 1-based.
constexpr bool inRange(std::size_t size, std::size_t pos, std::size_t n) {
    return pos >= 1 && pos - 1 <= size && n <= size - (pos - 1);
}

// Read access at 1-based positions.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    explicit ByteReader(const Bytes& data) : data_(data.data(), data.size()) {}

    std::size_t size() const { return data_.size(); }
    std::span<const std::uint8_t> data() const { return data_; }
    bool has(std::size_t pos, std::size_t n) const { return inRange(data_.size(), pos, n); }

    template <FileNumber T>
    std::optional<T> at(std::size_t pos) const {
        if (!has(pos, sizeOf<T>())) return std::nullopt;
        return decodeLE<T>(data_.data() + pos - 1);
    }
    // n bytes of 8-bit text, as raw bytes.
    std::optional<std::string> textAt(std::size_t pos, std::size_t n) const {
        if (!has(pos, n)) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(data_.data() + pos - 1), n);
    }

private:
    std::span<const std::uint8_t> data_;
};

// Write access at 1-based positions, in place. A write never changes the data's
// length: one that would run past the end writes nothing and returns false.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    bool has(std::size_t pos, std::size_t n) const { return inRange(data_.size(), pos, n); }

    template <FileNumber T>
    bool put(std::size_t pos, T v) {
        if (!has(pos, sizeOf<T>())) return false;
        encodeLE<T>(v, data_.data() + pos - 1);
        return true;
    }
    // Writes the bytes of text as they are (raw 8-bit bytes).
    bool putText(std::size_t pos, std::string_view text) {
        if (!has(pos, text.size())) return false;
        std::memcpy(data_.data() + pos - 1, text.data(), text.size());
        return true;
    }

private:
    Bytes& data_;
};

// Sequential reading from a 1-based position. Running past the end sets failed()
// and yields zero values; nothing undefined happens.
class ByteCursor {
public:
    ByteCursor(const ByteReader& reader, std::size_t pos) : reader_(reader), pos_(pos) {}

    std::size_t position() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    void skip(std::size_t n) { pos_ += n; }
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ > reader_.size(); }

    template <FileNumber T>
    T read() {
        auto v = reader_.at<T>(pos_);
        if (!v) { failed_ = true; return T{}; }
        pos_ += sizeOf<T>();
        return *v;
    }
    std::string readText(std::size_t n) {
        auto v = reader_.textAt(pos_, n);
        if (!v) { failed_ = true; return {}; }
        pos_ += n;
        return *v;
    }

private:
    ByteReader reader_;  // a view, held by value so a cursor on a temporary reader stays valid
    std::size_t pos_;
    bool failed_ = false;
};

}  // namespace tavrel
