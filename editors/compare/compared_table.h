// One table of a window against the reference set's table of the same file:
// which records differ, and each differing field with its value and the
// original. Record k of the window is compared with record k of the reference;
// a record the reference lacks differs in every field.
#pragma once

#include "editors/compare/field_places.h"
#include "fields/qt/text_boxes.h"
#include "fields/widths.h"

#include <QString>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tavrel::editors {

struct FieldDifference {
    std::string field;  // the layout's name ("Resistances(3)")
    QString value, original;
    std::ptrdiff_t offset = 0;  // where the field lies in the record in memory
    std::size_t size = 0;
    bool readOnly = false;
    bool missing = false;  // the reference has no such record
};

struct RecordDifferences {
    bool missing = false;  // the reference lacks the record
    std::vector<FieldDifference> fields;
    std::size_t uncoveredBytes = 0;  // differing bytes of the record no field covers
    bool differs() const { return missing || !fields.empty() || uncoveredBytes; }
};

class ComparedTable {
public:
    virtual ~ComparedTable() = default;
    // The data file the table comes from.
    virtual int file() const = 0;
    // Whether the reference holds the file.
    virtual bool available() const = 0;
    // Records of the window's table.
    virtual int count() const = 0;
    // Record `index` (1-based) of the window in memory, or nullptr.
    virtual const void* record(int index) const = 0;
    virtual bool differs(int index) const = 0;
    virtual RecordDifferences differences(int index) const = 0;
    // Sets the named fields of record `index` to the reference's values (the
    // caller makes the step). False when the reference lacks the record.
    virtual bool takeOriginal(int index, const std::vector<std::string>& fields) = 0;
    // Runs `f` with the reference's record in the place of record `index` in
    // memory, then puts the window's record back: a box or a cell then shows
    // the original as it shows any value. Nothing runs when the reference lacks it.
    virtual void withOriginal(int index, const std::function<void()>& f) = 0;
    // Bytes of one record in memory.
    virtual std::size_t recordSize() const = 0;
};

// A table of records of type R, whose layout `walk` declares.
template <class R>
class ComparedRecords final : public ComparedTable {
public:
    using Walk = std::function<void(FieldPlaces&, R&)>;
    ComparedRecords(int file, std::function<std::vector<R>*()> live, std::function<const std::vector<R>*()> reference,
                    Walk walk)
        : file_(file), live_(std::move(live)), reference_(std::move(reference)), walk_(std::move(walk)) {}

    int file() const override { return file_; }
    bool available() const override { return reference_() != nullptr; }
    int count() const override {
        const std::vector<R>* l = live_();
        return l ? int(l->size()) : 0;
    }
    const void* record(int index) const override { return liveAt(index); }
    bool differs(int index) const override {
        const R* l = liveAt(index);
        const R* r = referenceAt(index);
        if (!l) return false;
        if (!r) return true;
        return !(*l == *r);
    }
    RecordDifferences differences(int index) const override {
        RecordDifferences out;
        R* l = liveAt(index);
        if (!l) return out;
        const R* r = referenceAt(index);
        out.missing = !r;
        for (const FieldPlace& p : places(*l)) {
            if (skipped(p.name)) continue;
            FieldDifference d{p.name, {}, {}, p.offset, p.size, bool(p.flags & FieldReadOnly), !r};
            const char* lv = reinterpret_cast<const char*>(l) + p.offset;
            const std::string value = p.text(lv);
            d.value = shown(p, value);
            if (r) {
                const std::string original = p.text(reinterpret_cast<const char*>(r) + p.offset);
                if (value == original) continue;
                d.original = shown(p, original);
            }
            out.fields.push_back(std::move(d));
        }
        return out;
    }
    bool takeOriginal(int index, const std::vector<std::string>& fields) override {
        R* l = liveAt(index);
        const R* r = referenceAt(index);
        if (!l || !r) return false;
        for (const FieldPlace& p : places(*l))
            for (const std::string& f : fields)
                if (f == p.name) p.copy(reinterpret_cast<char*>(l) + p.offset, reinterpret_cast<const char*>(r) + p.offset);
        return true;
    }

    void withOriginal(int index, const std::function<void()>& f) override {
        R* l = liveAt(index);
        const R* r = referenceAt(index);
        if (!l || !r) return;
        R kept = std::move(*l);
        *l = *r;
        f();
        *l = std::move(kept);
    }
    std::size_t recordSize() const override { return sizeof(R); }

private:
    R* liveAt(int index) const {
        std::vector<R>* l = live_();
        return l && index >= 1 && index <= int(l->size()) ? &(*l)[std::size_t(index - 1)] : nullptr;
    }
    const R* referenceAt(int index) const {
        const std::vector<R>* r = reference_();
        return r && index >= 1 && index <= int(r->size()) ? &(*r)[std::size_t(index - 1)] : nullptr;
    }
    std::vector<FieldPlace> places(R& r) const {
        FieldPlaces io(&r);
        walk_(io, r);
        return io.take();
    }
    // Where a record lies follows from the lengths before it: no change of its own.
    static bool skipped(const std::string& name) { return name == "RecordPosition" || name == "Position"; }
    static QString shown(const FieldPlace& p, const std::string& t) {
        return p.isText ? fields::fromGameText(t).trimmed() : QString::fromStdString(t);
    }

    int file_;
    std::function<std::vector<R>*()> live_;
    std::function<const std::vector<R>*()> reference_;
    Walk walk_;
};

}  // namespace tavrel::editors
