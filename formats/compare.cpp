/*
 * Compares two directories' data sets kind by kind and reports what changed. readKind loads one
 * kind with the format readers into file-level values and per-record field lists. compareKind
 * pairs records by index and fields by name, producing Changed, Added and Gone entries.
 * compareSets groups the kinds by data file, then reads each file's bytes again from both sets. It
 * marks every byte a layout declares through CoverageIO and counts the changed bytes outside those
 * marks. Failures travel as CompareError: with one named kind they propagate, while with all kinds
 * a failing kind becomes a message and the rest go on.
 */
#include "formats/compare.h"

#include "formats/files.h"
#include "formats/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace fs = std::filesystem;

namespace tavrel {

// ---- one field ---------------------------------------------------------------

std::string FieldName::diffName() const {
    std::string out;
    // An empty group string means a top-level field, and element 0 means no element. Group
    // "ItemSlots", slot 3 and name "Charges" give "ItemSlots(3).Charges".
    if (*group) out = std::string(group) + "(" + std::to_string(slot) + ").";
    out += name;
    if (element) out += "(" + std::to_string(element) + ")";
    return out;
}

std::string FieldName::columnName() const {
    std::string out;
    // Square brackets here, giving "ItemSlots[3].Charges".
    if (*group) out = std::string(group) + "[" + std::to_string(slot) + "].";
    out += name;
    if (element) out += "[" + std::to_string(element) + "]";
    return out;
}

std::string FieldName::variableName() const {
    std::string out;
    // Underscores here, giving "ItemSlots_3_Charges".
    if (*group) out = std::string(group) + "_" + std::to_string(slot) + "_";
    out += name;
    if (element) out += "_" + std::to_string(element);
    return out;
}

bool operator==(const FieldName& a, const FieldName& b) {
    // Names and groups are compared by their text, not by pointer.
    return a.slot == b.slot && a.element == b.element && std::string_view(a.name) == b.name &&
           std::string_view(a.group) == b.group;
}

double FieldValue::number() const {
    switch (type) {
    case ValueType::Integer: return static_cast<double>(integer);
    case ValueType::Float: return real;
    // A raw money value of 25000 gives 2.5.
    case ValueType::Money: return static_cast<double>(integer) / 10000.0;
    case ValueType::Text: break;
    }
    // Text has no number, so it gives NaN.
    return std::nan("");
}

bool operator==(const FieldValue& a, const FieldValue& b) {
    // Values of different types never match, so an Integer 1 and a Float 1.0 count as a change.
    if (a.type != b.type) return false;
    switch (a.type) {
    case ValueType::Integer:
    case ValueType::Money: return a.integer == b.integer;
    // -0 and 0 are different bytes in the file.
    case ValueType::Float:
        // Any two NaNs count as equal whatever their bits.
        return (a.real == b.real && std::signbit(a.real) == std::signbit(b.real)) ||
               (std::isnan(a.real) && std::isnan(b.real));
    case ValueType::Text: return a.text == b.text;
    }
    return false;
}

namespace detail {
std::vector<Field>& scratchFields(int which) {
    // Each thread has its own two lists, reused across calls. The index is used unchecked, so
    // which must be 0 or 1.
    thread_local std::vector<Field> lists[2];
    return lists[which];
}
}  // namespace detail

bool fieldsDiffer(const std::vector<Field>& a, const std::vector<Field>& b) {
    // Only values are compared, position by position. Names are not checked, and lists of
    // different lengths always differ.
    if (a.size() != b.size()) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].value == b[i].value)) return true;
    return false;
}

std::vector<FieldChange> fieldChanges(const std::vector<Field>* a, const std::vector<Field>* b) {
    std::vector<FieldChange> out;
    if (!a && !b) return out;
    if (!a || !b) {
        // When one side is missing, every field of the other is reported with only its before or
        // only its after value set.
        for (const Field& f : a ? *a : *b) {
            FieldChange& c = out.emplace_back();
            c.name = f.name;
            c.flags = f.flags;
            (a ? c.before : c.after) = f.value;
        }
        return out;
    }
    // One record type walks to the same list of names; pair them by place,
    // and by name where a list is another shape.
    const bool sameShape = a->size() == b->size();
    for (std::size_t i = 0; i < a->size(); ++i) {
        const Field& x = (*a)[i];
        const Field* y = nullptr;
        // The field at the same index is tried first, and the whole of b is searched by name only
        // when it does not match. Fields found only in b are never reported, since the loop walks
        // a. The flags of the pair are joined.
        if (sameShape && (*b)[i].name == x.name) y = &(*b)[i];
        else
            for (const Field& f : *b)
                if (f.name == x.name) {
                    y = &f;
                    break;
                }
        if (!y || x.value == y->value) continue;
        out.push_back({x.name, x.value, y->value, x.flags | y->flags});
    }
    return out;
}

// ---- the bytes no field covers ---------------------------------------------------

std::size_t recordMapBase(RecordKind kind, const GameVersion& v) {
    // Tavrel II monsters, items and spells give 2; every other kind, and all of Tavrel I, give 0.
    // uncoveredRuns drops the gap bytes below this base.
    if (v.isGameI()) return 0;
    return kind == RecordKind::Monsters || kind == RecordKind::Items || kind == RecordKind::Spells ? 2 : 0;
}

const std::vector<MapGap>& uncoveredRuns(RecordKind kind, const GameVersion& v, std::size_t nameLength) {
    thread_local std::unordered_map<std::uint64_t, std::vector<MapGap>> made;
    // The key packs the kind from bit 40, the game from bit 36, only the lowest bit of
    // gameIIVersion at bit 35, and the low 32 bits of the name length. Versions with the same
    // parity therefore share cached runs.
    const std::uint64_t key = (static_cast<std::uint64_t>(kind) << 40) | (static_cast<std::uint64_t>(v.game) << 36) |
                              (static_cast<std::uint64_t>(v.gameIIVersion & 1) << 35) | (nameLength & 0xFFFFFFFFu);
    auto it = made.find(key);
    if (it == made.end()) {
        const LayoutMap map = recordMap(kind, v, nameLength);
        std::vector<MapGap> runs;
        // A Tavrel II record's NameLengthCopy goes with its name: the
        // customiser's rename writes both.
        for (MapGap g : map.gaps()) {
            if (g.end() <= map.base) continue;
            // A gap that straddles the base is trimmed: with base 2, a gap at offset 0 of size 5
            // becomes offset 2, size 3.
            if (g.offset < map.base) {
                g.size -= map.base - g.offset;
                g.offset = map.base;
            }
            runs.push_back(g);
        }
        // The cache lives per thread. The returned reference stays valid after later inserts,
        // because unordered_map never moves its elements.
        it = made.emplace(key, std::move(runs)).first;
    }
    return it->second;
}

std::size_t uncoveredDifferences(const std::vector<MapGap>& runsA, const Bytes& fa, std::size_t firstA,
                                 const std::vector<MapGap>& runsB, const Bytes& fb, std::size_t firstB) {
    // The bytes of the runs in order; -1 for a byte past the file's end.
    auto collect = [](const std::vector<MapGap>& runs, const Bytes& file, std::size_t first, std::vector<int>& out) {
        out.clear();
        for (const MapGap& g : runs)
            for (std::size_t k = 0; k < g.size; ++k) {
                const std::size_t pos = first + g.offset + k;  // 1-based
                // A byte past the file's end is kept as -1 so that the two sequences stay aligned.
                out.push_back(pos >= 1 && pos <= file.size() ? file[pos - 1] : -1);
            }
    };
    thread_local std::vector<int> a, b;
    collect(runsA, fa, firstA, a);
    collect(runsB, fb, firstB, b);
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t n = std::max(a.size(), b.size()) - common;
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i] || a[i] < 0) ++n;
    return n;
}

// ---- whole data sets -------------------------------------------------------------------

std::string recordName(const std::vector<Field>& fields) {
    for (const Field& f : fields)
        if (!*f.name.group && std::string_view(f.name.name) == "Name" && f.value.type == ValueType::Text) {
            // The name is converted from CP1252 to UTF-8 and stripped of trailing blanks; an
            // all-blank name becomes empty, since npos + 1 is 0.
            std::string n = cp1252ToUtf8(f.value.text);
            n.erase(n.find_last_not_of(' ') + 1);
            return n;
        }
    return "";
}

namespace {

// By name, as the data command lists them.
const std::vector<DataKindInfo> kDataKinds{
    {"characters", 4, false},          {"confinement", 15, false}, {"guilds", 1, false},
    {"item-descriptions", 20, true},   {"items", 3, false},        {"monster-descriptions", 19, true},
    {"monsters", 5, false},            {"races", 1, false},        {"spell-descriptions", 31, true},
    {"spells", 2, false},              {"store", 6, false},
};

void ok(const Status& s) {
    // Read failures are thrown with false, while the checks on the request in compareSets throw
    // with true.
    if (!s) throw CompareError(s.message, false);
}

fs::path need(const fs::path& dir, int n) {
    // The data file is preferred over its backup. A set with neither fails the whole kind.
    fs::path p = setFilePath(dir, n);
    if (p.empty())
        throw CompareError(dataFileName(n) + " not found in " + dir.string() + ", nor its backup " + backupFileName(n),
                           false);
    return p;
}

// What one kind of one set holds: its file-level values and its records' fields.
struct KindRead {
    // File-level values such as counts, paired by name with the other set.
    std::vector<std::pair<std::string, FieldValue>> fileValues;
    // One field list per record, in table order.
    std::vector<std::vector<Field>> records;
};

template <class Rec>
void addRecords(KindRead& out, const std::vector<Rec>& records, const GameVersion& v) {
    out.records.reserve(records.size());
    for (const Rec& r : records) out.records.push_back(recordFields(r, v));
}

template <class T>
void addValue(KindRead& out, const char* name, const T& value) {
    out.fileValues.emplace_back(name, fieldValueOf(value));
}

template <class Table>
void takeWarnings(const Table& t, ReadWarnings& warnings) {
    warnings.insert(warnings.end(), t.warnings.begin(), t.warnings.end());
}

// Both sets share one warnings list. The store and confinement kinds first read item or monster
// names from files 3 and 5, because their readers need those counts.
KindRead readKind(const std::string& kind, const fs::path& dir, const GameVersion& v, ReadWarnings& warnings) {
    KindRead out;
    const int game = v.game;
    if (kind == "characters") {
        CharacterFile f;
        ok(loadCharacters(need(dir, 4), f));
        takeWarnings(f, warnings);
        // SlotCount is widened to int64 before fieldValueOf converts it.
        addValue(out, "SlotCount", static_cast<std::int64_t>(f.SlotCount));
        addValue(out, "CharacterCount", f.CharacterCount);
        addRecords(out, f.records, v);
    } else if (kind == "monsters") {
        MonsterTable t;
        ok(LoadMonsters(need(dir, 5), v, t));
        takeWarnings(t, warnings);
        addValue(out, "MonsterCount", static_cast<std::int64_t>(t.MonsterCount()));
        addRecords(out, t.records, v);
    } else if (kind == "items") {
        ItemTable t;
        ok(ItemFileReader(need(dir, 3), v, t));
        takeWarnings(t, warnings);
        addValue(out, "ItemCount", static_cast<std::int64_t>(t.ItemCount()));
        addRecords(out, t.records, v);
    } else if (kind == "spells") {
        SpellTable t;
        ok(SpellFileReader(need(dir, 2), game, t));
        takeWarnings(t, warnings);
        if (game == 2) addValue(out, "SpellCount", t.SpellCount);
        addRecords(out, t.records, v);
    } else if (kind == "races") {
        RaceTable t;
        ok(RaceFileReader(need(dir, 1), game, t));
        takeWarnings(t, warnings);
        if (game == 2) addValue(out, "RaceCount", t.RaceCount);
        addRecords(out, t.records, v);
    } else if (kind == "guilds") {
        GuildTable t;
        ok(GuildFileReader(need(dir, 1), game, t));
        takeWarnings(t, warnings);
        if (game == 2) addValue(out, "GuildCount", t.GuildCount);
        addRecords(out, t.records, v);
    } else if (kind == "store") {
        ItemTable items;
        ok(ReadStoreItemNames(need(dir, 3), v, items));
        takeWarnings(items, warnings);
        StoreTable t;
        ok(ReadStoreEntries(need(dir, 6), items.ItemCount(), t));
        takeWarnings(t, warnings);
        addValue(out, "StoreEntryCount", static_cast<std::int64_t>(t.StoreEntryCount));
        addRecords(out, t.entries, v);
    } else if (kind == "confinement") {
        MonsterTable monsters;
        ok(ReadMonsterNames(need(dir, 5), v, monsters));
        takeWarnings(monsters, warnings);
        ConfinementTable t;
        ok(ReadConfinement(need(dir, 15), monsters.MonsterCount(), t));
        takeWarnings(t, warnings);
        addValue(out, "EntryCount", static_cast<std::int64_t>(t.EntryCount));
        addRecords(out, t.entries, v);
    } else {  // the description files
        DescriptionTable t;
        // The kind name here always comes from kDataKinds through compareSets, so dataKindNamed
        // finds it.
        ok(DescriptionFileReader(need(dir, dataKindNamed(kind)->fileNumber), t));
        takeWarnings(t, warnings);
        addValue(out, "Count", t.Count);
        addRecords(out, t.entries, v);
    }
    return out;
}

void compareKind(const std::string& kind, const KindRead& a, const KindRead& b, std::vector<RecordDifference>& out) {
    using What = RecordDifference::What;
    // File-level values, by name.
    std::map<std::string, const FieldValue*> fb;
    // Both maps key by name, so a later duplicate name replaces an earlier one. Only names present
    // in both sets are compared; a value in one set alone is not reported.
    for (const auto& [name, value] : b.fileValues) fb[name] = &value;
    std::map<std::string, const FieldValue*> fa;
    for (const auto& [name, value] : a.fileValues) fa[name] = &value;
    for (const auto& [name, value] : fa)
        if (auto it = fb.find(name); it != fb.end() && !(*it->second == *value))
            out.push_back({kind, 0, "", What::Changed, name, *value, *it->second});

    const std::size_t common = std::min(a.records.size(), b.records.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (!fieldsDiffer(a.records[i], b.records[i])) continue;
        // The record is named by its new version.
        const std::string name = recordName(b.records[i]);
        std::vector<RecordDifference> record;
        for (FieldChange& c : fieldChanges(&a.records[i], &b.records[i]))
            record.push_back({kind, i + 1, name, What::Changed, c.name.diffName(), std::move(*c.before),
                              std::move(*c.after)});
        // Fields in the order of their names.
        std::stable_sort(record.begin(), record.end(),
                         [](const RecordDifference& x, const RecordDifference& y) { return x.field < y.field; });
        for (RecordDifference& d : record) out.push_back(std::move(d));
    }
    // Records past the shorter table are Added when only the new set has them and Gone when only
    // the old set has them.
    for (std::size_t i = common; i < b.records.size(); ++i)
        out.push_back({kind, i + 1, recordName(b.records[i]), What::Added, "", {}, {}});
    for (std::size_t i = common; i < a.records.size(); ++i)
        out.push_back({kind, i + 1, recordName(a.records[i]), What::Gone, "", {}, {}});
}

// Marks the bytes a record layout declares (every field, read-only ones too).
class CoverageIO {
public:
    // This walker neither reads nor writes; it only marks which positions the walked layout
    // touches.
    static constexpr bool reading = false;
    static constexpr bool writing = false;
    CoverageIO(std::vector<bool>& covered, std::size_t base) : covered_(covered), base_(base) {}
    std::size_t base() const { return base_; }

    template <FileNumber T>
    void field(const char*, std::size_t offset, const T&, unsigned = FieldDefault) { mark(offset, sizeOf<T>()); }
    template <FileNumber T, std::size_t N>
    void array(const char*, std::size_t offset, const std::array<T, N>&, unsigned = FieldDefault) {
        mark(offset, N * sizeOf<T>());
    }
    template <FileNumber T, std::size_t N>
    void element(const char*, std::size_t offset, const std::array<T, N>&, std::size_t, unsigned = FieldDefault) {
        mark(offset, sizeOf<T>());
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char*, std::initializer_list<ArrayRun> runs, const std::array<T, N>&, unsigned = FieldDefault) {
        for (const ArrayRun& r : runs) mark(r.offset, r.count * sizeOf<T>());
    }
    template <class T>
    void value(const char*, const T&, unsigned = FieldDefault, std::size_t = 0) {}
    void text(const char*, std::size_t offset, std::size_t width, const std::string&, unsigned = FieldDefault) {
        mark(offset, width);
    }
    template <class E, std::size_t N, class F>
    void group(const char*, std::size_t offset, std::size_t stride, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            // Each element gets its own walker at base + offset + i * stride. With
            // CharacterRecord's item slots at 102 with stride 18, slot 3's Charges lies at base +
            // 102 + 36 + 10.
            CoverageIO sub(covered_, base_ + offset + i * stride);
            f(sub, a[i]);
        }
    }
    // Bytes at a 1-based position, outside any record.
    static void markAt(std::vector<bool>& covered, std::size_t pos, std::size_t n) {
        // Marking stops at the file's end. A run starting at position 0 marks nothing at all,
        // because the loop condition fails on the first step.
        for (std::size_t p = pos; p < pos + n && p >= 1 && p <= covered.size(); ++p) covered[p - 1] = true;
    }

private:
    // base is the record's 1-based position and offset a 0-based offset within it, so their sum is
    // the field's 1-based position.
    void mark(std::size_t offset, std::size_t n) { markAt(covered_, base_ + offset, n); }
    std::vector<bool>& covered_;
    std::size_t base_;
};
static_assert(LayoutWalker<CoverageIO>);

// The positions of data file N of a set that the editors' readers interpret.
std::vector<bool> coverage(const fs::path& dir, int n, const GameVersion& v, std::size_t size) {
    // The file is read again through the same readers. A reader that fails leaves its records
    // unmarked, so every byte of them counts as uncovered.
    std::vector<bool> cov(size, false);
    const fs::path path = setFilePath(dir, n);
    const bool gameII = !v.isGameI();
    // In Tavrel II, the monster and item counts lie at position 10 plus gameIIVersion.
    const std::size_t countPos = 10 + static_cast<std::size_t>(v.gameIIVersion);  // monsters and items
    auto at = [&](std::size_t pos) { return CoverageIO(cov, pos); };
    switch (n) {
    // File 1 holds both the races and the guilds, so both layouts are walked over it.
    case 1: {
        RaceTable races;
        GuildTable guilds;
        if (RaceFileReader(path, v.game, races))
            for (RaceRecord& r : races.records) { auto io = at(r.RecordPosition); layout(io, r); }
        if (GuildFileReader(path, v.game, guilds))
            for (GuildRecord& r : guilds.records) { auto io = at(r.RecordPosition); layout(io, r); }
        if (gameII) {
            CoverageIO::markAt(cov, kRaceCountPosition, 2);
            CoverageIO::markAt(cov, kGuildCountPosition, 2);
        }
        break;
    }
    case 2: {
        SpellTable t;
        if (SpellFileReader(path, v.game, t))
            for (SpellRecord& r : t.records) {
                auto io = at(r.RecordPosition);
                walkRecord(io, r, v);
                // The two bytes before a Tavrel II record are marked with it.
                if (gameII) CoverageIO::markAt(cov, r.RecordPosition - 2, 2);  // NameLengthCopy
            }
        if (gameII) CoverageIO::markAt(cov, kSpellGameIICountPosition, 2);
        break;
    }
    case 3: {
        ItemTable t;
        if (ItemFileReader(path, v, t))
            for (ItemRecord& r : t.records) {
                auto io = at(r.RecordPosition);
                layoutItem(io, r, v);
                if (gameII) CoverageIO::markAt(cov, r.RecordPosition - 2, 2);
            }
        if (gameII) CoverageIO::markAt(cov, countPos, 2);
        break;
    }
    case 4: {
        CharacterFile f;
        if (loadCharacters(path, f))
            for (std::size_t i = 0; i < f.records.size(); ++i) {
                // Characters lie at fixed slot positions, the same ones writeCharacterSlot uses.
                auto io = at(kFirstCharacterPosition + kCharacterSlotSize * i);
                layout(io, f.records[i]);
            }
        // The count is marked even when the load fails.
        CoverageIO::markAt(cov, kCharacterCountPosition, 2);
        break;
    }
    case 5: {
        MonsterTable t;
        if (LoadMonsters(path, v, t))
            for (MonsterRecord& r : t.records) {
                auto io = at(r.RecordPosition);
                layoutMonster(io, r, v);
                if (gameII) CoverageIO::markAt(cov, r.RecordPosition - 2, 2);
            }
        if (gameII) CoverageIO::markAt(cov, countPos, 2);
        break;
    }
    case 6: {
        ItemTable names;
        StoreTable t;
        const fs::path items = setFilePath(dir, 3);
        // The store layout needs the item count from file 3. Without file 3, nothing of file 6 is
        // marked.
        if (!items.empty() && ReadStoreItemNames(items, v, names) && ReadStoreEntries(path, names.ItemCount(), t))
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                auto io = at(kStoreFirstEntry + kStoreEntrySize * i);
                layout(io, t.entries[i]);
            }
        break;
    }
    case 15: {
        MonsterTable names;
        ConfinementTable t;
        const fs::path monsters = setFilePath(dir, 5);
        if (!monsters.empty() && ReadMonsterNames(monsters, v, names) && ReadConfinement(path, names.MonsterCount(), t))
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                auto io = at(kConfinementFirstEntry + kConfinementEntrySize * i);
                layout(io, t.entries[i]);
            }
        break;
    }
    default: {  // description files: the count, the index and every text block
        DescriptionTable t;
        if (DescriptionFileReader(path, t)) {
            // Marks the 2-byte count and a 4-byte index entry per entry from position 1: 10
            // entries cover bytes 1 to 42. Each text block with a positive position then covers 2
            // bytes plus its text.
            CoverageIO::markAt(cov, 1, 2 + 4 * t.entries.size());
            for (const DescriptionEntry& e : t.entries)
                if (e.Position > 0) CoverageIO::markAt(cov, static_cast<std::size_t>(e.Position), 2 + e.Text.size());
        }
    }
    }
    return cov;
}

// The changed bytes that no field covers. Files of one length (every editor's
// save) are compared position by position. When the length changed (a Tavrel II
// rename moves the records after it), the bytes no field covers are compared in
// file order instead, so that moved bytes count only where they changed.
std::size_t uncoveredChanges(const Bytes& a, const std::vector<bool>& ca, const Bytes& b, const std::vector<bool>& cb) {
    std::size_t n = 0;
    if (a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && !ca[i] && !cb[i]) ++n;
        return n;
    }
    Bytes ua, ub;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!ca[i]) ua.push_back(a[i]);
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!cb[i]) ub.push_back(b[i]);
    const std::size_t common = std::min(ua.size(), ub.size());
    for (std::size_t i = 0; i < common; ++i)
        if (ua[i] != ub[i]) ++n;
    // With different lengths, the uncovered bytes are compared in order. Uncovered "ABCD" against
    // "ABXDE" gives one differing byte plus one extra, 2.
    return n + std::max(ua.size(), ub.size()) - common;
}

}  // namespace

const std::vector<DataKindInfo>& dataKinds() { return kDataKinds; }

const DataKindInfo* dataKindNamed(std::string_view name) {
    for (const DataKindInfo& k : kDataKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// Returns an empty path when neither the data file nor its backup exists.
fs::path setFilePath(const fs::path& dir, int n) {
    if (dataFileExists(dir, dataFileName(n))) return dataFilePath(dir, dataFileName(n));
    if (dataFileExists(dir, backupFileName(n))) return dataFilePath(dir, backupFileName(n));
    return {};
}

SetComparison compareSets(const fs::path& oldDir, const fs::path& newDir, const GameVersion& v,
                          const std::string& kindName) {
    std::vector<const DataKindInfo*> kinds;
    // An empty kindName means every kind. An unknown name fails with the known names listed.
    if (kindName.empty()) {
        for (const DataKindInfo& k : kDataKinds) kinds.push_back(&k);
    } else if (const DataKindInfo* k = dataKindNamed(kindName)) {
        kinds.push_back(k);
    } else {
        std::string known;
        for (const DataKindInfo& k : kDataKinds) known += (known.empty() ? "" : ", ") + std::string(k.name);
        throw CompareError("unknown kind \"" + kindName + "\" (known: " + known + ")", true);
    }
    for (const fs::path& d : {oldDir, newDir})
        if (!fs::is_directory(d)) throw CompareError(d.string() + " is not a directory", true);

    SetComparison result;
    // The map keys on the file number, so races and guilds share the file 1 entry and files come
    // out in number order.
    std::map<int, FileComparison> files;
    for (const DataKindInfo* k : kinds) {
        if (k->gameIIOnly && v.isGameI()) {
            if (!kindName.empty()) throw CompareError("Tavrel I has no description files; use --game 2", true);
            continue;
        }
        KindRead a, b;
        ReadWarnings warnings;
        try {
            a = readKind(k->name, oldDir, v, warnings);
            b = readKind(k->name, newDir, v, warnings);
        } catch (const CompareError& e) {
            // A kind asked for by name passes its failure on; otherwise the failure becomes a
            // message and the kind is left out of files.
            if (!kindName.empty()) throw;
            result.messages.push_back({false, std::string(k->name) + " not compared: " + e.what()});
            continue;
        }
        // Warnings from both sets become messages flagged true; failures above are flagged false.
        for (const ReadWarning& w : warnings) result.messages.push_back({true, w.text()});
        FileComparison& fc = files[k->fileNumber];
        fc.number = k->fileNumber;
        fc.kinds.push_back(k->name);
        compareKind(k->name, a, b, fc.changes);
    }
    for (auto& [n, fc] : files) {
        fc.oldSource = setFilePath(oldDir, n);
        fc.newSource = setFilePath(newDir, n);
        Bytes a, b;
        // Files are resolved again the same way as during the reads, and their whole bytes are
        // reread for the uncovered-byte count.
        if (!readWholeFile(fc.oldSource, a) || !readWholeFile(fc.newSource, b))
            throw CompareError("cannot read " + dataFileName(n) + " again", false);
        fc.oldLength = a.size();
        fc.newLength = b.size();
        // Each side's coverage is built from its own set and length, so moved records are marked
        // where they lie in each file.
        fc.uncoveredBytes = uncoveredChanges(a, coverage(oldDir, n, v, a.size()), b, coverage(newDir, n, v, b.size()));
        result.files.push_back(std::move(fc));
    }
    return result;
}

}  // namespace tavrel
