// Where each field a record layout declares lies in a record in memory, by the
// field's name as the data command names it ("HitPoints", "Resistances(3)",
// "ItemSlots(2).Charges"): the walk of the layout declaration (formats/layout.h)
// that ties a window's boxes, whose targets reach into the record shown, to
// the fields a comparison names.
#pragma once

#include "formats/bytes.h"
#include "fields/widths.h"
#include "formats/layout.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrel::editors {

struct FieldPlace {
    std::string name;
    std::ptrdiff_t offset = 0;  // from the record's first byte in memory
    std::size_t size = 0;       // bytes in memory
    unsigned flags = FieldDefault;
    // Copies the field of `from` into `to` (records of the type walked).
    void (*copy)(void* to, const void* from) = nullptr;
    // The value at `at` as text (raw 8-bit bytes for a text field).
    std::string (*text)(const void* at) = nullptr;
    bool isText = false;
};

class FieldPlaces {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = false;

    explicit FieldPlaces(const void* record, std::string prefix = {}) : record_(static_cast<const char*>(record)), prefix_(std::move(prefix)) {}
    std::size_t base() const { return 0; }
    const std::vector<FieldPlace>& places() const { return places_; }
    std::vector<FieldPlace> take() { return std::move(places_); }

    template <FileNumber T>
    void field(const char* name, std::size_t, const T& v, unsigned flags = FieldDefault) {
        add(prefix_ + name, v, flags);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t, const std::array<T, N>& a, unsigned flags = FieldDefault) {
        for (std::size_t i = 0; i < N; ++i) add(indexed(name, i), a[i], flags);
    }
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, const std::array<T, N>& a, std::size_t i, unsigned flags = FieldDefault) {
        add(indexed(name, i), a[i], flags);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, const std::array<T, N>& a,
                   unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    void text(const char* name, std::size_t, std::size_t, const std::string& s, unsigned flags = FieldDefault) {
        add(prefix_ + name, s, flags);
    }
    template <class T>
    void value(const char* name, const T& v, unsigned flags = FieldDefault, std::size_t = 0) {
        if constexpr (IsArray<T>::value) {
            for (std::size_t i = 0; i < v.size(); ++i) add(indexed(name, i), v[i], flags);
        } else {
            add(prefix_ + name, v, flags);
        }
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            FieldPlaces sub(record_, indexed(name, i) + ".");
            f(sub, a[i]);
            for (FieldPlace& p : sub.places_) places_.push_back(std::move(p));
        }
    }

private:
    template <class T>
    struct IsArray : std::false_type {};
    template <class T, std::size_t N>
    struct IsArray<std::array<T, N>> : std::true_type {};

    std::string indexed(const char* name, std::size_t i) const {
        return prefix_ + name + "(" + std::to_string(i + 1) + ")";
    }
    template <class T>
    void add(std::string name, const T& v, unsigned flags) {
        if (flags & FieldHidden) return;
        places_.push_back({std::move(name), reinterpret_cast<const char*>(&v) - record_, sizeof(T), flags,
                           [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); },
                           &textOf<T>, std::is_same_v<T, std::string>});
    }

    template <class T>
    static std::string textOf(const void* at) {
        const T& v = *static_cast<const T*>(at);
        if constexpr (std::is_same_v<T, std::string>) return v;
        else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, Money64>) return fields::toText(v);
        else return fields::toText(static_cast<std::int64_t>(v));
    }

    const char* record_;
    std::string prefix_;
    std::vector<FieldPlace> places_;
};
static_assert(LayoutWalker<FieldPlaces>);

}  // namespace tavrel::editors
