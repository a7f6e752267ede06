/*
 * Merges a recovery copy's edits to one data file into that file's current bytes.
 * mergeRecoveredFile picks the kind from the number in the file name and reads base, mine and
 * theirs with that kind's reader. mergeRecords then compares base with mine record by record and
 * stores each changed field into theirs, but only where theirs still holds the base value. The
 * kind's writer writes theirs over the current bytes, and confirm reads the result back, counting
 * only the fields that arrived. Conflicts and fields not taken are collected as text lines in the
 * MergedFile.
 */
#include "formats/recovery_merge.h"

#include "formats/characters.h"
#include "formats/compare.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace tavrel {
namespace {

// Renders a value for a conflict line. Text is quoted so that an empty or space-ended value stays
// visible. Float uses %g, so 1.5 reads "1.5". Money splits the stored integer at 10000 into a
// whole part and a remainder.
std::string shown(const FieldValue& v) {
    switch (v.type) {
    case ValueType::Integer: return std::to_string(v.integer);
    case ValueType::Money: return std::to_string(v.integer / 10000) + "." + std::to_string(std::abs(v.integer % 10000));
    case ValueType::Float: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v.real));
        return buf;
    }
    case ValueType::Text: return "\"" + v.text + "\"";
    }
    return {};
}

// Only record types with a Name member get a name. Trailing spaces and NULs (fixed-width padding)
// are stripped, so "Bat  " gives ` "Bat"`, with the leading space ready to follow the record
// number.
template <class Rec>
std::string recordName(const Rec& r) {
    if constexpr (requires { r.Name; }) {
        std::string n = r.Name;
        while (!n.empty() && (n.back() == ' ' || n.back() == '\0')) n.pop_back();
        return " \"" + n + "\"";
    } else {
        return {};
    }
}

// A linear search through a record's field list. It returns null when the record has no field of
// that name, and mergeRecords treats that as not taken.
const FieldValue* valueOf(const std::vector<Field>& fields, const FieldName& name) {
    for (const Field& f : fields)
        if (f.name == name) return &f.value;
    return nullptr;
}

// A field stored into theirs, kept with its record index and label so that confirm can check it
// after writing.
struct Applied {
    std::size_t index;
    FieldChange change;
    std::string label;
};

// The window's changes of one table (base to mine) stored into theirs.
template <class Rec>
std::vector<Applied> mergeRecords(const std::vector<Rec>& base, const std::vector<Rec>& mine, std::vector<Rec>& theirs,
                                  const GameVersion& v, const std::string& what, MergedFile& out) {
    std::vector<Applied> applied;
    // Only records that both base and mine have are compared. Records that base has past mine's
    // end are never visited, so they produce neither changes nor lines.
    const std::size_t common = std::min(base.size(), mine.size());
    for (std::size_t i = 0; i < common; ++i) {
        const std::vector<FieldChange> changes = recordChanges(base[i], mine[i], v);
        if (changes.empty()) continue;
        // Record numbers are 1-based in labels, giving for example `tdata5.tvl monsters record 2
        // "Bat": `.
        const std::string record = what + " record " + std::to_string(i + 1) + recordName(mine[i]) + ": ";
        if (i >= theirs.size()) {
            for (const FieldChange& c : changes)
                out.notTaken.push_back(record + c.name.diffName() + " (the file no longer has the record)");
            continue;
        }
        const std::vector<Field> now = recordFields(theirs[i], v);
        for (const FieldChange& c : changes) {
            const std::string label = record + c.name.diffName();
            const FieldValue* theirsValue = valueOf(now, c.name);
            // A field the comparison gives no before or after value for, one the current record
            // lacks, or one flagged read-only is named as not taken.
            if (!c.after || !c.before || !theirsValue || (c.flags & FieldReadOnly)) {
                out.notTaken.push_back(label);
                continue;
            }
            // A field already at the window's value is neither applied nor a conflict, so it is
            // not counted.
            if (*theirsValue == *c.after) continue;  // the file already holds it
            // Suppose base HitPoints is 100 and mine is 150. If the file now holds 90, this gives
            // "...: 150 here, 90 in the file" and the file keeps 90. If the file still holds 100,
            // the 150 is stored.
            if (!(*theirsValue == *c.before)) {
                out.conflicts.push_back(label + ": " + shown(*c.after) + " here, " + shown(*theirsValue) +
                                        " in the file");
                continue;
            }
            // setRecordField may still refuse the value; such a field is not taken.
            if (!setRecordField(theirs[i], v, c.name, *c.after)) {
                out.notTaken.push_back(label);
                continue;
            }
            applied.push_back({i, c, label});
        }
    }
    // Each record the window added gets one line for the whole record, not one per field.
    for (std::size_t i = common; i < mine.size(); ++i)
        out.notTaken.push_back(what + " record " + std::to_string(i + 1) + recordName(mine[i]) +
                               " (a record the window added)");
    return applied;
}

// Each applied field as the written file reads it back: one that did not land
// (the writer does not store it) is not taken after all.
template <class Rec>
void confirm(std::vector<Applied>& applied, const std::vector<Rec>& written, const GameVersion& v, MergedFile& out) {
    for (const Applied& a : applied) {
        // The fields are kept while their value is compared.
        const std::vector<Field> fields =
            a.index < written.size() ? recordFields(written[a.index], v) : std::vector<Field>{};
        // A record index past the written table's end counts as a field that did not land.
        const FieldValue* now = a.index < written.size() ? valueOf(fields, a.change.name) : nullptr;
        if (now && *now == *a.change.after)
            ++out.applied;
        else
            out.notTaken.push_back(a.label);
    }
}

// Lowercases the name, then accepts only the exact form. "TDATA5.TVL" gives 5. "tdata05.tvl"
// parses 5 but fails the rebuilt-string check, so it gives 0, as does "tdata5.tvl.bak". A result
// of 0 falls to the default case.
int fileNumber(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int number = 0;
    if (std::sscanf(n.c_str(), "tdata%d.tvl", &number) != 1 || n != "tdata" + std::to_string(number) + ".tvl") return 0;
    return number;
}

Status readFailed(const std::string& file, const Status& s) {
    return Status::failure(file + " could not be read for the merge: " + s.message);
}

}  // namespace

Status mergeRecoveredFile(const std::string& fileName, const GameVersion& v, const Bytes& base, const Bytes& mine,
                          const Bytes& theirs, MergedFile& out) {
    // out is reset so that nothing from an earlier call remains. Its bytes start as theirs, so the
    // writers replace only what they store.
    out = MergedFile{};
    out.bytes = theirs;
    const std::string prefix = fileName + " ";
    switch (fileNumber(fileName)) {
    case 1: {
        RaceTable rb, rm, rt;
        GuildTable gb, gm, gt;
        // tdata1 holds both races and guilds. All three versions are read in full before any
        // merging, and both writers then write into the same out.bytes, guilds after races.
        for (auto [bytes, races, guilds] : {std::tuple{&base, &rb, &gb}, std::tuple{&mine, &rm, &gm},
                                            std::tuple{&theirs, &rt, &gt}}) {
            if (Status s = readRaces(*bytes, v.game, *races, fileName); !s) return readFailed(fileName, s);
            if (Status s = readGuilds(*bytes, v.game, *guilds, fileName); !s) return readFailed(fileName, s);
        }
        std::vector<Applied> races = mergeRecords(rb.records, rm.records, rt.records, v, prefix + "races", out);
        std::vector<Applied> guilds = mergeRecords(gb.records, gm.records, gt.records, v, prefix + "guilds", out);
        // A writer failure is returned as it is, leaving the conflicts and notTaken gathered so
        // far in out.
        if (Status s = writeRaces(out.bytes, rt, fileName); !s) return s;
        if (Status s = writeGuilds(out.bytes, gt, fileName); !s) return s;
        RaceTable rw;
        GuildTable gw;
        if (Status s = readRaces(out.bytes, v.game, rw, fileName); !s) return readFailed(fileName, s);
        if (Status s = readGuilds(out.bytes, v.game, gw, fileName); !s) return readFailed(fileName, s);
        confirm(races, rw.records, v, out);
        confirm(guilds, gw.records, v, out);
        return Status::success();
    }
    case 2: {
        SpellTable b, m, t, w;
        if (Status s = readSpells(base, v.game, b, fileName); !s) return readFailed(fileName, s);
        if (Status s = readSpells(mine, v.game, m, fileName); !s) return readFailed(fileName, s);
        if (Status s = readSpells(theirs, v.game, t, fileName); !s) return readFailed(fileName, s);
        std::vector<Applied> applied = mergeRecords(b.records, m.records, t.records, v, prefix + "spells", out);
        if (Status s = writeSpells(out.bytes, v.game, t, fileName); !s) return s;
        if (Status s = readSpells(out.bytes, v.game, w, fileName); !s) return readFailed(fileName, s);
        confirm(applied, w.records, v, out);
        return Status::success();
    }
    case 3: {
        // These readers return a table directly, so no read failure is reported here, unlike in
        // the first two cases.
        const ItemTable b = readItems(base, v, fileName), m = readItems(mine, v, fileName);
        ItemTable t = readItems(theirs, v, fileName);
        std::vector<Applied> applied = mergeRecords(b.records, m.records, t.records, v, prefix + "items", out);
        if (Status s = writeItems(out.bytes, v, t); !s) return s;
        confirm(applied, readItems(out.bytes, v, fileName).records, v, out);
        return Status::success();
    }
    case 4: {
        const CharacterFile b = readCharacters(base, fileName), m = readCharacters(mine, fileName);
        CharacterFile t = readCharacters(theirs, fileName);
        std::vector<Applied> applied = mergeRecords(b.records, m.records, t.records, v, prefix + "characters", out);
        if (Status s = writeCharacters(out.bytes, t); !s) return s;
        confirm(applied, readCharacters(out.bytes, fileName).records, v, out);
        return Status::success();
    }
    case 5: {
        const MonsterTable b = readMonsters(base, v, fileName), m = readMonsters(mine, v, fileName);
        MonsterTable t = readMonsters(theirs, v, fileName);
        std::vector<Applied> applied = mergeRecords(b.records, m.records, t.records, v, prefix + "monsters", out);
        if (Status s = writeMonsters(out.bytes, v, t); !s) return s;
        confirm(applied, readMonsters(out.bytes, v, fileName).records, v, out);
        return Status::success();
    }
    // Any number other than 1 to 5, including the 0 given for an unrecognized name, fails before
    // out.bytes is changed from theirs.
    default:
        return Status::failure(fileName + " changed since the unsaved changes were kept, and its changes cannot be "
                                          "taken field by field");
    }
}

}  // namespace tavrel
