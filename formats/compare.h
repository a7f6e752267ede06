// Comparing records, files and data sets field by field: the one comparison the
// data command's diff and patches and the editor windows' marks all use. It
// walks each record's layout declaration (layout.h), so every field a record
// shows by name is compared and no list of fields is kept here.
//
// For one record (any record type below, with the game version):
//
//     recordFields(r, v)             every field the dump shows, in declaration
//                                    order: its name (FieldName), value, flags
//     recordsDiffer(a, b, v)         whether two records differ in any field (the
//                                    name included); it reuses two buffers per
//                                    thread, so marking a whole table is cheap
//                                    (tavrel-bench's "compare" rows time the
//                                    largest monster and character files)
//     recordChanges(a, b, v)         the differing fields, with both values; a
//                                    null side (a record the other set lacks)
//                                    makes every field of the other one differ
//     uncoveredDifferences(a, fa, b, fb, index, v)
//                                    how many bytes no field covers differ between
//                                    the record's bytes in file fa and in file fb
//                                    (0 for description entries, whose bytes are
//                                    all text)
//     recordDiffers(a, fa, b, fb, index, v)
//                                    either of the two: "differs at all"
//
// Field names: FieldName::diffName() is diff's form ("Resistances(3)",
// "ItemSlots(2).Charges"), columnName() the CSV heading and a patch's field
// ("Resistances[3]", "ItemSlots[2].Charges"), variableName() a formula's
// variable ("Resistances_3", "ItemSlots_2_Charges").
//
// For two whole data sets, compareSets(oldDir, newDir, v, kind) gives what
// `tavrel-data diff` prints: per file, every changed field of every record and
// file-level value, the records added or gone, the file lengths and the changed
// bytes no field covers. A set's file missing as tdataN.tvl is read from its
// tdataN.bak.
#pragma once

#include "formats/bytes.h"
#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/descriptions.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/layout.h"
#include "formats/layout_map.h"
#include "formats/monsters.h"
#include "formats/read_warning.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavrel {

// ---- one field -------------------------------------------------------------

// A field's name as a record's layout declares it. The strings are the
// layout's own names (they live as long as the program).
struct FieldName {
    const char* group = "";   // "ItemSlots" for a field of a slot, else ""
    std::size_t slot = 0;     // the slot, from 1 (0: no group)
    const char* name = "";    // "HitPoints", "Charges", "Resistances"
    std::size_t element = 0;  // the array element, from 1 (0: a single value)

    std::string diffName() const;      // "ItemSlots(2).Charges", "Resistances(3)"
    std::string columnName() const;    // "ItemSlots[2].Charges", "Resistances[3]"
    std::string variableName() const;  // "ItemSlots_2_Charges", "Resistances_3"
    friend bool operator==(const FieldName& a, const FieldName& b);
};

enum class ValueType : std::uint8_t { Integer, Float, Money, Text };

struct FieldValue {
    ValueType type = ValueType::Integer;
    std::int64_t integer = 0;  // Integer; Money: the raw count of ten-thousandths
    float real = 0;            // Float
    std::string text;          // Text: the raw 8-bit bytes

    // The value as a number: Money in whole units (raw / 10000); NaN for text.
    double number() const;
    bool isNumeric() const { return type != ValueType::Text; }
    // The same value; a float equals another of the same number (0 and -0
    // alike) and NaN equals NaN, as the dump shows them.
    friend bool operator==(const FieldValue& a, const FieldValue& b);
};

template <class T>
FieldValue fieldValueOf(const T& v) {
    FieldValue f;
    if constexpr (std::is_same_v<T, float>) {
        f.type = ValueType::Float;
        f.real = v;
    } else if constexpr (std::is_same_v<T, Money64>) {
        f.type = ValueType::Money;
        f.integer = v.raw;
    } else if constexpr (std::is_same_v<T, std::string>) {
        f.type = ValueType::Text;
        f.text = v;
    } else {
        f.integer = static_cast<std::int64_t>(v);
    }
    return f;
}

struct Field {
    FieldName name;
    FieldValue value;
    unsigned flags = FieldDefault;  // FieldReadOnly: the kind's writer never stores it
    std::int64_t min = 0, max = 0;  // an integer's range in its width
    std::size_t width = 0;          // a text's bytes (0: any length)
};

// One differing field of a record pair. A side the pair lacks holds nothing.
struct FieldChange {
    FieldName name;
    std::optional<FieldValue> before, after;
    unsigned flags = FieldDefault;
};

// ---- walking a record -------------------------------------------------------

namespace detail {
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
void integerRange(Field& f) {
    if constexpr (std::is_integral_v<T>) {
        f.min = static_cast<std::int64_t>(std::numeric_limits<T>::min());
        f.max = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    }
}
}  // namespace detail

// Collects the fields of a record that the data command shows by name: every
// declared field but the hidden ones (raw bits decoded into other fields) and
// the values that only say where a record or a text lies (RecordPosition,
// Position: a rename or a longer text moves what follows, which is no change
// of its own). An array declared element by element is shown whole, once.
class FieldListIO {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = false;

    explicit FieldListIO(std::vector<Field>& out, const char* group = "", std::size_t slot = 0)
        : out_(out), group_(group), slot_(slot) {}

    template <FileNumber T>
    void field(const char* name, std::size_t, const T& v, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) add(name, 0, v, flags);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t, const std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) addArray(name, a, flags);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, const std::array<T, N>& a,
                   unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, const std::array<T, N>& a, std::size_t, unsigned flags = FieldDefault) {
        if (flags & FieldHidden) return;
        for (const char* shown : shownArrays_)
            if (std::string_view(shown) == name) return;
        shownArrays_.push_back(name);
        addArray(name, a, flags);
    }
    void text(const char* name, std::size_t, std::size_t width, const std::string& s, unsigned flags = FieldDefault) {
        if (flags & FieldHidden) return;
        add(name, 0, s, flags);
        out_.back().width = width;
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            FieldListIO sub(out_, name, i + 1);
            f(sub, a[i]);
        }
    }
    // Elements from `stored` on (when it is not 0) are not in the file in
    // this version: the writer never stores them, so they are read-only.
    template <class T>
    void value(const char* name, const T& v, unsigned flags = FieldDefault, std::size_t stored = 0) {
        if (flags & FieldHidden) return;
        if (std::string_view(name) == "RecordPosition" || std::string_view(name) == "Position") return;
        if constexpr (detail::IsArray<T>::value) {
            addArray(name, v, flags);
            if (stored)
                for (std::size_t i = stored; i < v.size(); ++i) out_[out_.size() - v.size() + i].flags |= FieldReadOnly;
        } else {
            add(name, 0, v, flags);
        }
    }

private:
    template <class T>
    void add(const char* name, std::size_t element, const T& v, unsigned flags) {
        Field& f = out_.emplace_back();
        f.name = {group_, slot_, name, element};
        f.value = fieldValueOf(v);
        f.flags = flags;
        detail::integerRange<T>(f);
    }
    template <class T, std::size_t N>
    void addArray(const char* name, const std::array<T, N>& a, unsigned flags) {
        for (std::size_t i = 0; i < N; ++i) add(name, i + 1, a[i], flags);
    }

    std::vector<Field>& out_;
    const char* group_;
    std::size_t slot_;
    std::vector<const char*> shownArrays_;
};
static_assert(LayoutWalker<FieldListIO>);

// The layout walk of each record type, as the data command's kinds walk them.
template <class IO> void walkRecord(IO& io, CharacterRecord& r, const GameVersion&) { layout(io, r); }
template <class IO> void walkRecord(IO& io, MonsterRecord& r, const GameVersion& v) { layoutMonster(io, r, v); }
template <class IO> void walkRecord(IO& io, ItemRecord& r, const GameVersion& v) { layoutItem(io, r, v); }
template <class IO> void walkRecord(IO& io, SpellRecord& r, const GameVersion& v) {
    if (v.isGameI()) layoutSpellGameI(io, r);
    else layoutSpellGameII(io, r);
}
template <class IO> void walkRecord(IO& io, RaceRecord& r, const GameVersion&) { layout(io, r); }
template <class IO> void walkRecord(IO& io, GuildRecord& r, const GameVersion&) { layout(io, r); }
template <class IO> void walkRecord(IO& io, StoreEntry& r, const GameVersion&) { layout(io, r); }
template <class IO> void walkRecord(IO& io, ConfinementEntry& r, const GameVersion&) { layout(io, r); }
template <class IO> void walkRecord(IO& io, DescriptionEntry& r, const GameVersion&) { layout(io, r); }

// Every field of `r` the dump shows, in declaration order, into `out` (cleared).
template <class Rec>
void recordFields(const Rec& r, const GameVersion& v, std::vector<Field>& out) {
    out.clear();
    FieldListIO io(out);
    // The walk only reads: the layouts take a record to fill or to show alike.
    walkRecord(io, const_cast<Rec&>(r), v);
}
template <class Rec>
std::vector<Field> recordFields(const Rec& r, const GameVersion& v) {
    std::vector<Field> out;
    recordFields(r, v, out);
    return out;
}

// Stores one value, named as recordFields names it, into a record: the layout
// declaration walked as FieldListIO walks it, so exactly the fields the dump
// shows can be set (a read-only one too: whether to store it is the caller's
// choice). The value's type is taken as the field's: an integer's value is
// cast to the field's width, which the caller has checked.
class FieldSetIO {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = false;

    FieldSetIO(const FieldName& target, const FieldValue& value, const char* group = "", std::size_t slot = 0)
        : target_(target), value_(value), group_(group), slot_(slot) {}
    bool done() const { return done_; }

    template <FileNumber T>
    void field(const char* name, std::size_t, T& x, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) set(name, 0, x);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t, std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) setElement(name, a);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, std::array<T, N>& a, unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, std::array<T, N>& a, std::size_t, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) setElement(name, a);
    }
    void text(const char* name, std::size_t, std::size_t, std::string& s, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) set(name, 0, s);
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        // Only the target's slot of its group is walked.
        if (done_ || *group_ || std::string_view(target_.group) != name || target_.slot < 1 || target_.slot > N) return;
        FieldSetIO sub(target_, value_, name, target_.slot);
        f(sub, a[target_.slot - 1]);
        done_ = sub.done_;
    }
    template <class T>
    void value(const char* name, T& x, unsigned flags = FieldDefault, std::size_t = 0) {
        if (flags & FieldHidden) return;
        if (std::string_view(name) == "RecordPosition" || std::string_view(name) == "Position") return;
        if constexpr (detail::IsArray<T>::value) setElement(name, x);
        else set(name, 0, x);
    }

private:
    template <class T, std::size_t N>
    void setElement(const char* name, std::array<T, N>& a) {
        if (target_.element >= 1 && target_.element <= N) set(name, target_.element, a[target_.element - 1]);
    }
    template <class T>
    void set(const char* name, std::size_t element, T& x) {
        if (done_ || !(FieldName{group_, slot_, name, element} == target_)) return;
        if constexpr (std::is_same_v<T, float>) x = value_.real;
        else if constexpr (std::is_same_v<T, Money64>) x.raw = value_.integer;
        else if constexpr (std::is_same_v<T, std::string>) x = value_.text;
        else x = static_cast<T>(value_.integer);
        done_ = true;
    }

    const FieldName& target_;
    const FieldValue& value_;
    const char* group_;
    std::size_t slot_;
    bool done_ = false;
};
static_assert(LayoutWalker<FieldSetIO>);

// Stores `value` into the field `name` of `r` (any field recordFields shows);
// false when the record has no such field.
template <class Rec>
bool setRecordField(Rec& r, const GameVersion& v, const FieldName& name, const FieldValue& value) {
    FieldSetIO io(name, value);
    walkRecord(io, r, v);
    return io.done();
}

// A record's name as diff shows it: its Name field as UTF-8, trailing blanks
// cut ("" for a record without one).
std::string recordName(const std::vector<Field>& fields);

// The differing fields of two field lists of one record type, in `a`'s order.
std::vector<FieldChange> fieldChanges(const std::vector<Field>* a, const std::vector<Field>* b);
bool fieldsDiffer(const std::vector<Field>& a, const std::vector<Field>& b);

namespace detail {
std::vector<Field>& scratchFields(int which);
}

template <class Rec>
bool recordsDiffer(const Rec& a, const Rec& b, const GameVersion& v) {
    std::vector<Field>& fa = detail::scratchFields(0);
    std::vector<Field>& fb = detail::scratchFields(1);
    recordFields(a, v, fa);
    recordFields(b, v, fb);
    return fieldsDiffer(fa, fb);
}

// The differing fields of a record pair; a null side is a record that set lacks.
template <class Rec>
std::vector<FieldChange> recordChanges(const Rec* a, const Rec* b, const GameVersion& v) {
    std::vector<Field> fa, fb;
    if (a) recordFields(*a, v, fa);
    if (b) recordFields(*b, v, fb);
    return fieldChanges(a ? &fa : nullptr, b ? &fb : nullptr);
}
template <class Rec>
std::vector<FieldChange> recordChanges(const Rec& a, const Rec& b, const GameVersion& v) {
    return recordChanges(&a, &b, v);
}

// ---- the bytes no field covers -------------------------------------------------

// Where one record lies in its file: its first byte (1-based) and its size.
struct RecordSpan {
    std::size_t first = 0;
    std::size_t size = 0;
};

// The record kind of a record type (descriptions have no record map).
template <class Rec> constexpr std::optional<RecordKind> recordKindOf() {
    if constexpr (std::is_same_v<Rec, CharacterRecord>) return RecordKind::Characters;
    else if constexpr (std::is_same_v<Rec, MonsterRecord>) return RecordKind::Monsters;
    else if constexpr (std::is_same_v<Rec, ItemRecord>) return RecordKind::Items;
    else if constexpr (std::is_same_v<Rec, SpellRecord>) return RecordKind::Spells;
    else if constexpr (std::is_same_v<Rec, RaceRecord>) return RecordKind::Races;
    else if constexpr (std::is_same_v<Rec, GuildRecord>) return RecordKind::Guilds;
    else if constexpr (std::is_same_v<Rec, StoreEntry>) return RecordKind::Store;
    else if constexpr (std::is_same_v<Rec, ConfinementEntry>) return RecordKind::Confinement;
    else return std::nullopt;
}

// The runs of one record that no field covers, as offsets from its first byte
// (made once per kind, version and name length).
const std::vector<MapGap>& uncoveredRuns(RecordKind kind, const GameVersion& v, std::size_t nameLength);
std::size_t recordMapBase(RecordKind kind, const GameVersion& v);

// Counts the bytes of the runs no field covers that differ between record a in
// file fa and record b in file fb, run by run in order (so a record whose
// longer name moved its runs compares them where they now lie); bytes one
// side's file lacks count as differing.
std::size_t uncoveredDifferences(const std::vector<MapGap>& runsA, const Bytes& fa, std::size_t firstA,
                                 const std::vector<MapGap>& runsB, const Bytes& fb, std::size_t firstB);

template <class Rec>
RecordSpan recordSpan(const Rec& r, std::size_t index, const GameVersion& v) {
    constexpr auto kind = recordKindOf<Rec>();
    static_assert(kind.has_value(), "a record kind with a record map");
    const std::size_t i = index - 1;
    if constexpr (*kind == RecordKind::Characters) return {kFirstCharacterPosition + kCharacterSlotSize * i, kCharacterSlotSize};
    else if constexpr (*kind == RecordKind::Store) return {kStoreFirstEntry + kStoreEntrySize * i, kStoreEntrySize};
    else if constexpr (*kind == RecordKind::Confinement)
        return {kConfinementFirstEntry + kConfinementEntrySize * i, kConfinementEntrySize};
    else {
        const std::size_t base = recordMapBase(*kind, v);
        const std::size_t pos = static_cast<std::size_t>(std::max<std::int32_t>(r.RecordPosition, 0));
        return {pos > base ? pos - base : 1, 0};
    }
}

// How many bytes no field covers differ between record `index` (from 1) as it
// lies in file fa and as it lies in file fb.
template <class Rec>
std::size_t uncoveredDifferences(const Rec& a, const Bytes& fa, const Rec& b, const Bytes& fb, std::size_t index,
                                 const GameVersion& v) {
    constexpr auto kind = recordKindOf<Rec>();
    if constexpr (!kind) {
        return 0;
    } else {
        auto nameLength = [](const Rec& r) -> std::size_t {
            if constexpr (requires { r.NameLength; }) return static_cast<std::size_t>(std::max<int>(r.NameLength, 0));
            else return 0;
        };
        return uncoveredDifferences(uncoveredRuns(*kind, v, nameLength(a)), fa, recordSpan(a, index, v).first,
                                    uncoveredRuns(*kind, v, nameLength(b)), fb, recordSpan(b, index, v).first);
    }
}

// Whether record `index` differs at all: a field, the name, or a byte no field covers.
template <class Rec>
bool recordDiffers(const Rec& a, const Bytes& fa, const Rec& b, const Bytes& fb, std::size_t index,
                   const GameVersion& v) {
    return recordsDiffer(a, b, v) || uncoveredDifferences(a, fa, b, fb, index, v) != 0;
}

// ---- whole data sets ---------------------------------------------------------------

// A set's file could not be read, or a kind is unknown or not in this version.
struct CompareError : std::runtime_error {
    CompareError(const std::string& what, bool badInput) : std::runtime_error(what), badInput(badInput) {}
    bool badInput;  // bad input (an unknown kind, a kind the version lacks), not a file
};

// The kinds the data command knows, with their files, by name.
struct DataKindInfo {
    const char* name;  // "monsters"
    int fileNumber;    // 5
    bool gameIIOnly;   // the description files
};
const std::vector<DataKindInfo>& dataKinds();
const DataKindInfo* dataKindNamed(std::string_view name);

// Where a data set's file N is read from: tdataN.tvl in the directory, else
// its tdataN.bak; empty when it has neither.
std::filesystem::path setFilePath(const std::filesystem::path& dir, int fileNumber);

struct RecordDifference {
    enum class What { Changed, Added, Gone };
    std::string kind;
    std::size_t record = 0;  // from 1; 0 for a value of the whole file
    std::string name;        // the record's name as UTF-8, trailing blanks cut ("" when it has none)
    What what = What::Changed;
    std::string field;       // diff's name of the field (Changed only)
    FieldValue before, after;
};

struct FileComparison {
    int number = 0;
    std::filesystem::path oldSource, newSource;
    std::vector<std::string> kinds;
    std::vector<RecordDifference> changes;
    std::size_t oldLength = 0, newLength = 0;
    std::size_t uncoveredBytes = 0;
};

// A reader warning, or a kind left out because its files could not be read
// ("characters not compared: tdata4.tvl not found in DIR, nor its backup
// tdata4.bak"), in the order they were met.
struct SetMessage {
    bool warning = false;
    std::string text;
};

struct SetComparison {
    std::vector<FileComparison> files;  // by file number
    std::vector<SetMessage> messages;
};

// Compares every kind (or the one named) of the set in oldDir with the set in
// newDir. A kind the version lacks is left out; a kind whose files cannot be
// read is left out with a note. When `kind` names one, those are thrown as
// CompareError instead (badInput for an unknown kind or one the version
// lacks).
SetComparison compareSets(const std::filesystem::path& oldDir, const std::filesystem::path& newDir,
                          const GameVersion& v, const std::string& kind = {});

}  // namespace tavrel
