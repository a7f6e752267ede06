// Whether two values of a table write the same bytes.
//
// A record's == compares its floats as numbers: -0 equals 0, and a NaN equals
// nothing, not even itself. A file may hold either, and a save must write back
// exactly what it holds, so an edit that turns a 0 into -0 is a change, and a
// record holding a NaN is unchanged when nothing touched it. sameValue compares
// every float a record's layout declares by its bits and the rest with ==.
#pragma once

#include "formats/compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrel {

namespace detail {

// Walks a record's layout and notes where in the record object each float lies.
class FloatPlacesIO {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = false;

    FloatPlacesIO(const void* base, std::vector<std::size_t>& out)
        : base_(static_cast<const char*>(base)), out_(out) {}

    template <FileNumber T>
    void field(const char*, std::size_t, const T& v, unsigned = FieldDefault) { note(v); }
    template <FileNumber T, std::size_t N>
    void array(const char*, std::size_t, const std::array<T, N>& a, unsigned = FieldDefault) { note(a); }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char*, std::initializer_list<ArrayRun>, const std::array<T, N>& a, unsigned = FieldDefault) {
        note(a);
    }
    template <FileNumber T, std::size_t N>
    void element(const char*, std::size_t, const std::array<T, N>& a, std::size_t i, unsigned = FieldDefault) {
        if (i < N) note(a[i]);
    }
    void text(const char*, std::size_t, std::size_t, const std::string&, unsigned = FieldDefault) {}
    template <class E, std::size_t N, class F>
    void group(const char*, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        for (E& e : a) f(*this, e);
    }
    template <class T>
    void value(const char*, const T& v, unsigned = FieldDefault, std::size_t = 0) { note(v); }

private:
    template <class T>
    void note(const T& v) {
        if constexpr (std::is_same_v<T, float>) {
            out_.push_back(std::size_t(reinterpret_cast<const char*>(&v) - base_));
        } else if constexpr (IsArray<T>::value) {
            for (const auto& e : v) note(e);
        }
    }

    const char* base_;
    std::vector<std::size_t>& out_;
};
static_assert(LayoutWalker<FloatPlacesIO>);

template <class Rec>
concept WalkedRecord = requires(FloatPlacesIO& io, Rec& r, const GameVersion& v) { walkRecord(io, r, v); };

// Where the floats of a record type lie, in any game version.
template <WalkedRecord Rec>
const std::vector<std::size_t>& floatPlaces() {
    static const std::vector<std::size_t> places = [] {
        std::vector<std::size_t> out;
        Rec r{};
        for (const GameVersion v : {GameVersion{1, 0}, GameVersion{2, 0}, GameVersion{2, 1}}) {
            FloatPlacesIO io(&r, out);
            walkRecord(io, r, v);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }();
    return places;
}

inline std::uint32_t floatBitsAt(const void* record, std::size_t place) {
    float f;
    std::memcpy(&f, static_cast<const char*>(record) + place, sizeof f);
    return std::bit_cast<std::uint32_t>(f);
}

template <WalkedRecord Rec>
bool sameFloats(const Rec& a, const Rec& b) {
    for (std::size_t place : floatPlaces<Rec>())
        if (floatBitsAt(&a, place) != floatBitsAt(&b, place)) return false;
    return true;
}

}  // namespace detail

template <class T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    } else if constexpr (detail::WalkedRecord<T>) {
        if (detail::floatPlaces<T>().empty()) return a == b;
        if (!detail::sameFloats(a, b)) return false;
        if (a == b) return true;
        // Equal floats by their bits, yet unequal: a NaN, or another field.
        // Compare again with the floats set alike.
        T x = a, y = b;
        for (std::size_t place : detail::floatPlaces<T>()) {
            std::memset(reinterpret_cast<char*>(&x) + place, 0, sizeof(float));
            std::memset(reinterpret_cast<char*>(&y) + place, 0, sizeof(float));
        }
        return x == y;
    } else if constexpr (requires { typename T::value_type; a.size(); a.begin(); } &&
                         !std::is_same_v<T, std::string>) {
        if (a.size() != b.size()) return false;
        return std::equal(a.begin(), a.end(), b.begin(),
                          [](const auto& x, const auto& y) { return sameValue(x, y); });
    } else {
        return a == b;
    }
}

}  // namespace tavrel
