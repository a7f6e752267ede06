// Record layouts declared once, driving both reading and writing.
//
// A record type declares its layout as one function template over an "io":
//
//     template <class IO> void layout(IO& io, MonsterFixedPart& r) {
//         io.field("AttackScore", 0, r.AttackScore);
//         io.field("Groups", 8, r.Groups);            // bytes 9..13 are not touched
//         io.array("Resistances", 16, r.Resistances); // 11 x int16, packed
//         io.element("Extra", 40, r.Extra, 24);        // one element of an array
//         io.group("ItemSlots", 102, 18, r.ItemSlots, [](auto& io, ItemSlot& s) {...});
//     }
//
// Offsets count from the io's base position. LayoutReader fills the record from the
// file's bytes; LayoutWriter writes the same fields back at the same positions and
// never touches a byte that the layout does not name, so a reader and its writer
// cannot disagree. Other io types (the data command's JSON dump and edit) walk the
// same declaration by field name.
#pragma once

#include "formats/bytes.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace tavrel {

// Options a layout may pass to a field.
enum FieldFlags : unsigned {
    FieldDefault = 0,
    FieldReadOnly = 1u << 0,  // read from the file, never written back
    // Raw bits that the record's reader decodes into other fields (and its writer
    // encodes again): read and written like any field, but walkers that show a
    // record by its field names skip it.
    FieldHidden = 1u << 1,
};

// One run of an array that the file stores in pieces: `count` elements from
// `offset`. arrayRuns fills the elements run after run.
struct ArrayRun {
    std::size_t offset;
    std::size_t count;
};

// What every walker of a layout declaration provides, so that a walker
// missing one of these fails to compile beside its class, by name, rather than
// deep inside the first declaration that uses it: field, array, arrayRuns,
// element, text, value and group, for every kind of field.
namespace detail {
struct ProbeSlot {
    std::int16_t n = 0;
};
struct ProbeSlotLayout {
    template <class IO>
    void operator()(IO& io, ProbeSlot& s) const {
        io.field("n", 0, s.n);
    }
};
}  // namespace detail

template <class IO>
concept LayoutWalker = requires(IO& io, std::int16_t& i, std::int32_t& l, float& f, Money64& m,
                                std::array<std::int16_t, 2>& a, std::array<float, 2>& fa, std::string& s,
                                std::array<detail::ProbeSlot, 2>& g) {
    io.field("n", std::size_t{0}, i);
    io.field("n", std::size_t{0}, l, FieldReadOnly);
    io.field("n", std::size_t{0}, f, FieldHidden);
    io.field("n", std::size_t{0}, m);
    io.array("n", std::size_t{0}, a);
    io.array("n", std::size_t{0}, fa, FieldDefault);
    io.arrayRuns("n", {ArrayRun{0, 1}, ArrayRun{4, 1}}, a);
    io.element("n", std::size_t{0}, a, std::size_t{1});
    io.text("n", std::size_t{0}, std::size_t{4}, s);
    io.text("n", std::size_t{0}, std::size_t{4}, s, FieldReadOnly);
    io.value("n", i);
    io.value("n", l, FieldReadOnly);
    io.value("n", fa, FieldDefault, std::size_t{1});
    io.group("n", std::size_t{0}, std::size_t{2}, g, detail::ProbeSlotLayout{});
};

class LayoutReader {
public:
    static constexpr bool reading = true;
    static constexpr bool writing = false;

    LayoutReader(const ByteReader& src, std::size_t base)
        : data_(src.data().data()), size_(src.size()), base_(base) {}

    std::size_t base() const { return base_; }
    // False once any field ran past the end of the data.
    bool ok() const { return ok_; }
    // 1-based position of the first field that could not be read (0 when none).
    std::size_t failedPosition() const { return failedPos_; }

    template <FileNumber T>
    void field(const char*, std::size_t offset, T& v, unsigned = FieldDefault) {
        const std::size_t pos = base_ + offset;
        if (inRange(size_, pos, sizeOf<T>())) [[likely]]
            v = decodeLE<T>(data_ + pos - 1);
        else
            fail(pos);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t offset, std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (inRange(size_, base_ + offset, N * sizeOf<T>())) [[likely]] {
            const std::uint8_t* p = data_ + base_ + offset - 1;
            for (std::size_t i = 0; i < N; ++i) a[i] = decodeLE<T>(p + i * sizeOf<T>());
            return;
        }
        for (std::size_t i = 0; i < N; ++i) field(name, offset + i * sizeOf<T>(), a[i], flags);
    }
    // Element i (0-based) of an array field whose elements do not lie side by side
    // in the file; each element is declared with its own offset.
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t offset, std::array<T, N>& a, std::size_t i, unsigned flags = FieldDefault) {
        field(name, offset, a[i], flags);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun> runs, std::array<T, N>& a,
                   unsigned flags = FieldDefault) {
        std::size_t i = 0;
        for (const ArrayRun& run : runs)
            for (std::size_t k = 0; k < run.count && i < N; ++k, ++i) field(name, run.offset + k * sizeOf<T>(), a[i], flags);
    }
    // A value held in memory only (a record's position, a flag decoded from raw
    // bits): it has no bytes of its own, so reading and writing skip it. For an
    // array, `stored` says how many leading elements the record's writer keeps
    // (0: all); walkers refuse edits to the others.
    template <class T>
    void value(const char*, T&, unsigned = FieldDefault, std::size_t = 0) {}
    // Fixed-width 8-bit text, held as its raw bytes.
    void text(const char*, std::size_t offset, std::size_t width, std::string& s, unsigned = FieldDefault) {
        const std::size_t pos = base_ + offset;
        if (inRange(size_, pos, width)) [[likely]]
            s.assign(reinterpret_cast<const char*>(data_ + pos - 1), width);
        else
            fail(pos);
    }
    // An array of sub-records, each `stride` bytes, declared by `f(io, element)`.
    template <class E, std::size_t N, class F>
    void group(const char*, std::size_t offset, std::size_t stride, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            LayoutReader sub(*this, base_ + offset + i * stride);
            f(sub, a[i]);
            if (!sub.ok()) fail(sub.failedPos_);
        }
    }

private:
    LayoutReader(const LayoutReader& parent, std::size_t base) : data_(parent.data_), size_(parent.size_), base_(base) {}
    void fail(std::size_t pos) {
        if (ok_) failedPos_ = pos;
        ok_ = false;
    }
    // A view of the data: held as pointer and size so that a field costs one
    // comparison and one load.
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t base_;
    bool ok_ = true;
    std::size_t failedPos_ = 0;
};
static_assert(LayoutWalker<LayoutReader>);

class LayoutWriter {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = true;

    LayoutWriter(ByteWriter& dst, std::size_t base) : dst_(dst), base_(base) {}

    std::size_t base() const { return base_; }
    // False once any field would have run past the end of the data (it was not written).
    bool ok() const { return ok_; }

    template <FileNumber T>
    void field(const char*, std::size_t offset, const T& v, unsigned flags = FieldDefault) {
        if (flags & FieldReadOnly) return;
        if (!dst_.put<T>(base_ + offset, v)) ok_ = false;
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t offset, const std::array<T, N>& a, unsigned flags = FieldDefault) {
        for (std::size_t i = 0; i < N; ++i) field(name, offset + i * sizeOf<T>(), a[i], flags);
    }
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t offset, const std::array<T, N>& a, std::size_t i, unsigned flags = FieldDefault) {
        field(name, offset, a[i], flags);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun> runs, const std::array<T, N>& a,
                   unsigned flags = FieldDefault) {
        std::size_t i = 0;
        for (const ArrayRun& run : runs)
            for (std::size_t k = 0; k < run.count && i < N; ++k, ++i) field(name, run.offset + k * sizeOf<T>(), a[i], flags);
    }
    template <class T>
    void value(const char*, const T&, unsigned = FieldDefault, std::size_t = 0) {}
    // Writes exactly `width` bytes: shorter text is filled with blanks, longer cut.
    void text(const char*, std::size_t offset, std::size_t width, const std::string& s, unsigned flags = FieldDefault) {
        if (flags & FieldReadOnly) return;
        std::string out = s.substr(0, width);
        out.resize(width, ' ');
        if (!dst_.putText(base_ + offset, out)) ok_ = false;
    }
    template <class E, std::size_t N, class F>
    void group(const char*, std::size_t offset, std::size_t stride, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            LayoutWriter sub(dst_, base_ + offset + i * stride);
            f(sub, a[i]);
            if (!sub.ok()) ok_ = false;
        }
    }

private:
    ByteWriter& dst_;
    std::size_t base_;
    bool ok_ = true;
};
static_assert(LayoutWalker<LayoutWriter>);

// Reads a record declared by layout(io, record) at a 1-based base position.
template <class R>
bool readLayout(const ByteReader& src, std::size_t base, R& r, std::size_t* failedPos = nullptr) {
    LayoutReader io(src, base);
    layout(io, r);
    if (failedPos) *failedPos = io.failedPosition();
    return io.ok();
}

// Writes a record declared by layout(io, record) at a 1-based base position, in place.
template <class R>
bool writeLayout(Bytes& dst, std::size_t base, R& r) {
    ByteWriter w(dst);
    LayoutWriter io(w, base);
    layout(io, r);
    return io.ok();
}

}  // namespace tavrel
