// One table of a window against the reference set's table of the same file:
// which records differ, and each differing field with its value and the
// original. Record k of the window is compared with record k of the reference;
// a record the reference lacks differs in every field.
#pragma once

#include "editors/compare/field_places.h"
#include "fields/box_limits.h"
#include "fields/qt/text_boxes.h"
#include "fields/widths.h"
#include "formats/compare.h"
#include "formats/same_value.h"
#include "formats/files.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <filesystem>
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
    // Reads what the comparison keeps of the window's own file again (after
    // the window read or saved it).
    virtual void reread() {}
    // Keeps the window's records as now read or saved; unsaved(index) then
    // says whether record `index` differs from them (a record added since does).
    virtual void keepSaved() = 0;
    virtual bool unsaved(int index) const = 0;
    // The data command's name of the records' kind ("monsters"); empty where
    // the table holds only some values of them (the customiser's names).
    virtual std::string kindName() const { return {}; }
};

// A value of the comparison as a box would show it: numbers in the editor's
// form, a name without the blanks that fill its room.
QString comparedText(const tavrel::FieldValue& v);

// A table of records of type R, compared field by field by the one comparison
// (formats/compare.h); the fields are tied to the places in memory the boxes
// reach through the same layout declaration (field_places.h).
template <class R>
class ComparedRecords final : public ComparedTable {
public:
    // `liveFile`: the window's data file, whose bytes no field covers are
    // compared with the reference's file; `version`: the version in use.
    ComparedRecords(int file, std::function<std::vector<R>*()> live, std::function<const std::vector<R>*()> reference,
                    std::function<const Bytes*()> referenceFile, std::function<std::filesystem::path()> liveFile,
                    std::function<GameVersion()> version)
        : file_(file), live_(std::move(live)), reference_(std::move(reference)),
          referenceFile_(std::move(referenceFile)), liveFile_(std::move(liveFile)), version_(std::move(version)) {}

    int file() const override { return file_; }
    bool available() const override { return reference_() != nullptr; }
    int count() const override {
        const std::vector<R>* l = live_();
        return l ? int(l->size()) : 0;
    }
    const void* record(int index) const override { return liveAt(index); }
    void reread() override {
        fileBytes_.clear();
        uncovered_.clear();
        if (liveFile_) (void)readWholeFile(liveFile_(), fileBytes_);
    }
    bool differs(int index) const override {
        const R* l = liveAt(index);
        const R* r = referenceAt(index);
        if (!l) return false;
        if (!r) return true;
        return recordsDiffer(*l, *r, version_()) || uncovered(index) != 0;
    }
    RecordDifferences differences(int index) const override {
        RecordDifferences out;
        R* l = liveAt(index);
        if (!l) return out;
        const R* r = referenceAt(index);
        out.missing = !r;
        const std::vector<FieldPlace> where = places(*l);
        for (const FieldChange& c : recordChanges(r, l, version_())) {
            FieldDifference d;
            d.field = c.name.diffName();
            d.value = c.after ? comparedText(*c.after) : QString();
            d.original = c.before ? comparedText(*c.before) : QString();
            d.readOnly = c.flags & FieldReadOnly;
            d.missing = !r;
            for (const FieldPlace& p : where)
                if (p.name == d.field) {
                    d.offset = p.offset;
                    d.size = p.size;
                }
            out.fields.push_back(std::move(d));
        }
        if (r) out.uncoveredBytes = uncovered(index);
        return out;
    }
    bool takeOriginal(int index, const std::vector<std::string>& fields) override {
        R* l = liveAt(index);
        const R* r = referenceAt(index);
        if (!l || !r) return false;
        const std::vector<FieldPlace> where = places(*l);
        for (const FieldPlace& p : where)
            for (const std::string& f : fields)
                if (f == p.name && !(p.flags & FieldReadOnly))
                    p.copy(reinterpret_cast<char*>(l) + p.offset, reinterpret_cast<const char*>(r) + p.offset);
        // A box that stores its value into a second field too (the current and
        // the most hit points) does so for a value taken back, unless that
        // field is taken itself.
        for (const FieldPlace& p : where) {
            if (std::find(fields.begin(), fields.end(), p.name) == fields.end() || (p.flags & FieldReadOnly)) continue;
            const fields::BoxDeclaration* box = fields::findBox(kindName(), "", p.name);
            if (!box || box->mirror.empty() || std::find(fields.begin(), fields.end(), box->mirror) != fields.end())
                continue;
            for (const FieldPlace& m : where)
                if (m.name == box->mirror && m.size == p.size && !(m.flags & FieldReadOnly))
                    m.copy(reinterpret_cast<char*>(l) + m.offset, reinterpret_cast<const char*>(r) + p.offset);
        }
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
    std::string kindName() const override { return recordKindInfo(*recordKindOf<R>()).name; }
    void keepSaved() override {
        const std::vector<R>* l = live_();
        saved_ = l ? *l : std::vector<R>{};
    }
    bool unsaved(int index) const override {
        const R* l = liveAt(index);
        if (!l) return false;
        if (index > int(saved_.size())) return true;
        // Any value of the record, compared as the file would hold it.
        return !sameValue(*l, saved_[std::size_t(index - 1)]);
    }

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
        walkRecord(io, r, version_());
        return io.take();
    }
    // The bytes no field covers of record `index` that differ; they never
    // change by an edit, so each is counted once per read of the window's file.
    std::size_t uncovered(int index) const {
        const R* l = liveAt(index);
        const R* r = referenceAt(index);
        const Bytes* rf = referenceFile_ ? referenceFile_() : nullptr;
        if (!l || !r || !rf || fileBytes_.empty()) return 0;
        if (uncovered_.size() < std::size_t(count())) uncovered_.resize(std::size_t(count()), -1);
        long& n = uncovered_[std::size_t(index - 1)];
        if (n < 0) n = long(uncoveredDifferences(*l, fileBytes_, *r, *rf, std::size_t(index), version_()));
        return std::size_t(n);
    }

    int file_;
    std::function<std::vector<R>*()> live_;
    std::function<const std::vector<R>*()> reference_;
    std::function<const Bytes*()> referenceFile_;
    std::function<std::filesystem::path()> liveFile_;
    std::function<GameVersion()> version_;
    Bytes fileBytes_;
    mutable std::vector<long> uncovered_;
    std::vector<R> saved_;
};

}  // namespace tavrel::editors
