// The map of a record: where each declared field lies, made by walking the
// record's layout declaration (layout.h) with an io that only notes positions.
//
// A map lists every field with its offset from the record's first byte, its
// element width and count and its flags, and every run of bytes that no field
// covers: the bytes the editor reads and writes nowhere and so keeps as they
// are. The readers that read only a few fields of a record (the name lists of
// other windows) and the customiser's record shapes take their offsets from the
// map, so no offset is stated twice.
#pragma once

#include "formats/bytes.h"
#include "formats/read_warning.h"
#include "formats/layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrel {

// One declared field, or one run of an array the file stores in pieces.
struct MapField {
    std::string name;           // "AttackScore", "ItemSlots[3].Charges" (slots count from 1)
    std::size_t offset = 0;     // from the record's first byte
    std::size_t width = 0;      // bytes of one element (a text's whole width)
    std::size_t count = 1;      // elements side by side
    std::size_t firstElement = 0;  // 1-based number of the first element of an array field; 0 for a single value
    const char* type = "";      // "byte", "int16", "int32", "float32", "money64", "text"
    unsigned flags = FieldDefault;

    std::size_t size() const { return width * count; }
    std::size_t end() const { return offset + size(); }
    bool isArray() const { return firstElement != 0; }
    // "Resistances[1..11]", "Extra[25]", "AttackScore".
    std::string label() const;
};

// A run of bytes no field covers.
struct MapGap {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t end() const { return offset + size; }
};

struct LayoutMap {
    std::size_t recordSize = 0;  // bytes of the record, from its first byte
    // Where the layout's offsets start inside the record: 2 for a record whose
    // NameLength follows a NameLengthCopy, else 0.
    std::size_t base = 0;
    std::vector<MapField> fields;  // in offset order

    // The field declared under `name` (its first run for an array in pieces).
    const MapField* find(std::string_view name) const;
    // Offset of the field `name` from the record's first byte; throws
    // std::logic_error when the layout declares no such field.
    std::size_t offsetOf(std::string_view name) const;
    // The field covering byte `offset`, if any.
    const MapField* fieldAt(std::size_t offset) const;
    // Whether a field reaches past the record's last byte (into the next record).
    bool beyondRecord(const MapField& f) const { return f.end() > recordSize; }
    // The runs of [0, recordSize) that no field covers, in offset order.
    std::vector<MapGap> gaps() const;
};

namespace detail {
template <class T>
constexpr const char* typeName() {
    switch (WidthOf<T>::value) {
    case Width::Byte: return "byte";
    case Width::Int16: return "int16";
    case Width::Int32: return "int32";
    case Width::Float32: return "float32";
    case Width::Money64: return "money64";
    }
    return "";
}
}  // namespace detail

// The io that makes a map: it reads and writes nothing, it only notes where
// each declared field lies. `base` is where the layout's offset 0 lies in the
// record.
class LayoutMapIO {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = false;

    explicit LayoutMapIO(std::vector<MapField>& out, std::size_t base = 0, std::string prefix = {})
        : out_(out), base_(base), prefix_(std::move(prefix)) {}

    template <FileNumber T>
    void field(const char* name, std::size_t offset, const T&, unsigned flags = FieldDefault) {
        add(name, offset, sizeOf<T>(), 1, 0, detail::typeName<T>(), flags);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t offset, const std::array<T, N>&, unsigned flags = FieldDefault) {
        add(name, offset, sizeOf<T>(), N, 1, detail::typeName<T>(), flags);
    }
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t offset, const std::array<T, N>&, std::size_t i,
                 unsigned flags = FieldDefault) {
        add(name, offset, sizeOf<T>(), 1, i + 1, detail::typeName<T>(), flags);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun> runs, const std::array<T, N>&,
                   unsigned flags = FieldDefault) {
        std::size_t first = 1;
        for (const ArrayRun& run : runs) {
            add(name, run.offset, sizeOf<T>(), run.count, first, detail::typeName<T>(), flags);
            first += run.count;
        }
    }
    template <class T>
    void value(const char*, const T&, unsigned = FieldDefault, std::size_t = 0) {}
    void text(const char* name, std::size_t offset, std::size_t width, const std::string&,
              unsigned flags = FieldDefault) {
        add(name, offset, width, 1, 0, "text", flags);
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t offset, std::size_t stride, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            LayoutMapIO sub(out_, base_ + offset + i * stride,
                            prefix_ + name + "[" + std::to_string(i + 1) + "].");
            f(sub, a[i]);
        }
    }

private:
    void add(const char* name, std::size_t offset, std::size_t width, std::size_t count, std::size_t first,
             const char* type, unsigned flags) {
        out_.push_back({prefix_ + name, base_ + offset, width, count, first, type, flags});
    }
    std::vector<MapField>& out_;
    std::size_t base_;
    std::string prefix_;
};
static_assert(LayoutWalker<LayoutMapIO>);

// The map of a record of `recordSize` bytes whose layout, walked by
// walk(io), starts `base` bytes into the record.
template <class Walk>
LayoutMap makeLayoutMap(std::size_t recordSize, std::size_t base, Walk&& walk) {
    LayoutMap m;
    m.recordSize = recordSize;
    m.base = base;
    LayoutMapIO io(m.fields, base);
    walk(io);
    m.fields.shrink_to_fit();
    std::stable_sort(m.fields.begin(), m.fields.end(),
                     [](const MapField& a, const MapField& b) { return a.offset < b.offset; });
    return m;
}

// The record kinds that have a map.
enum class RecordKind { Characters, Monsters, Items, Spells, Races, Guilds, Store, Confinement };

struct RecordKindInfo {
    RecordKind kind;
    const char* name;  // "monsters": the data command's name for it
    int fileNumber;    // tdataN.tvl
};
const std::vector<RecordKindInfo>& recordKinds();
std::optional<RecordKind> recordKindNamed(std::string_view name);
const RecordKindInfo& recordKindInfo(RecordKind kind);

// Whether a record's layout depends on its name length, and the longest name
// a record may hold (Tavrel I: its room; Tavrel II: what a NameLength holds).
bool mapNeedsNameLength(RecordKind kind);
std::size_t mapMaxNameLength(RecordKind kind, const GameVersion& v);

// The map of one record of `kind` in game version v whose name has
// `nameLength` bytes (ignored by kinds without names). Tavrel I records are
// their fixed-size slots from the NameLength; Tavrel II monster, item and
// spell records start at their NameLengthCopy.
LayoutMap recordMap(RecordKind kind, const GameVersion& v, std::size_t nameLength = 0);

// Offsets that the map of a record gives for a few named fields, made once per
// name length: for readers that read only those fields of every record.
template <std::size_t N>
class MapOffsets {
public:
    MapOffsets(RecordKind kind, const GameVersion& v, std::array<const char*, N> names)
        : kind_(kind), v_(v), names_(names) {}
    // The offsets from the record's NameLength of the named fields, in the
    // order of the names, for a record whose name has `nameLength` bytes.
    const std::array<std::size_t, N>& at(std::size_t nameLength) {
        auto it = made_.find(nameLength);
        if (it == made_.end()) {
            const LayoutMap m = recordMap(kind_, v_, nameLength);
            std::array<std::size_t, N> offsets{};
            for (std::size_t i = 0; i < N; ++i) offsets[i] = m.offsetOf(names_[i]) - m.base;
            it = made_.emplace(nameLength, offsets).first;
        }
        return it->second;
    }

private:
    RecordKind kind_;
    GameVersion v_;
    std::array<const char*, N> names_;
    std::unordered_map<std::size_t, std::array<std::size_t, N>> made_;
};

}  // namespace tavrel
