// tavrel-data check: every reference between the files that does not resolve,
// every header count that disagrees with the records read, and every reader
// warning. Reads only. The references are walked by the shared reference index;
// this file reads the files and puts each file's findings in their place.
#include "check_diff.h"

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/descriptions.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/references.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace tavrel::data {

// Each byte below 0x20, and 0x7F, becomes a four-character \xNN escape in upper-case hex, so a
// line break 0x0A becomes \x0A. Bytes from 0x80 up pass through unchanged, which keeps multi-byte
// UTF-8 names whole.
std::string oneLine(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Builds the file, then a record part only when record is not 0, then a colon, then "field =
// value:" only when a field is set, then the problem. For example, file tdata5.tvl, record 3, name
// Orc, no field and problem P give `tdata5.tvl record 3 "Orc": P`. A name on record 0 is not
// shown.
std::string CheckFinding::line() const {
    std::string out = file;
    if (record) out += " record " + std::to_string(record) + (name.empty() ? "" : " \"" + oneLine(name) + "\"");
    out += ":";
    if (!field.empty()) out += " " + field + " = " + oneLine(value) + ":";
    return out + " " + oneLine(problem);
}

namespace {

// The finding's name is the string that textJson makes of the record's raw name bytes.
std::string utf8(const std::string& raw) { return textJson(raw).get<std::string>(); }
std::string num(long long v) { return std::to_string(v); }

// Collects the findings, and keeps the reader warnings each once.
class Findings {
public:
    std::vector<CheckFinding> list;
    // Where each file's unresolved references go: after the findings of its reading.
    std::vector<std::pair<std::size_t, std::string>> referencePlaces;

    // Marks the current end of the list as the place for this file's unresolved references. It is
    // called after the file's warnings and counts are added, so those references come right after
    // them.
    void referencesHere(const std::string& file) { referencePlaces.emplace_back(list.size(), file); }
    // Puts the index's unresolved references at their files' places.
    void addReferences(const ReferenceIndex& index) {
        // Rebuilds the list by walking the places in the order they were marked. Since the list
        // only grows, each place is at or after the last one. For places (2, tdata2.tvl) and (5,
        // tdata3.tvl), the result is findings 0–1, then tdata2.tvl's references, then findings
        // 2–4, then tdata3.tvl's references, then the rest. A reference whose file has no place is
        // left out.
        std::vector<CheckFinding> out;
        std::size_t done = 0;
        for (const auto& [at, file] : referencePlaces) {
            out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(done),
                       list.begin() + static_cast<std::ptrdiff_t>(at));
            done = at;
            for (const UnresolvedReference& u : index.unresolved())
                if (u.place.file == file)
                    out.push_back({file, u.place.record, utf8(u.place.name), u.field, u.value, u.problem});
        }
        out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(done), list.end());
        list = std::move(out);
    }

    void add(const std::string& file, std::size_t record, const std::string& rawName, std::string field,
             std::string value, std::string problem) {
        list.push_back({file, record, utf8(rawName), std::move(field), std::move(value), std::move(problem)});
    }
    // Duplicates are dropped by w.text() across every call, not per file, so a warning that two
    // readers of one file both report appears once. The record is 0, so the line has no record
    // part.
    void warnings(const ReadWarnings& ws) {
        for (const ReadWarning& w : ws)
            if (seen_.insert(w.text()).second)
                list.push_back({w.file, 0, "", "", "", "reader warning at position " + num(w.position) + ": " + w.what});
    }
    // The path of data file N, or nothing (with a finding) when it is missing or
    // cannot be read whole.
    std::optional<std::filesystem::path> file(const DataContext& ctx, int number) {
        // Only existence is checked here. Each call for a missing file adds another "missing"
        // finding.
        const std::string name = dataFileName(number);
        if (!dataFileExists(ctx.dir, name)) {
            add(name, 0, "", "", "", "the file is missing from " + ctx.dir.string());
            return std::nullopt;
        }
        return dataFilePath(ctx.dir, name);
    }
    // Runs a reader; a file that cannot be read at all is a finding.
    bool read(const std::string& fileName, const Status& s) {
        // A failed reader leaves nothing stored for that file. The caller skips its warnings,
        // counts and reference place.
        if (s.ok) return true;
        add(fileName, 0, "", "", "", "cannot be read: " + s.message);
        return false;
    }
    // A header count against the records read.
    void count(const std::string& fileName, const std::string& what, long long inFile, std::size_t read) {
        // The two counts are compared as long long. A header of 120 with 118 records read gives
        // field = what, value "120" and problem "118 records were read".
        if (inFile != static_cast<long long>(read))
            add(fileName, 0, "", what, num(inFile), num(static_cast<long long>(read)) + " records were read");
    }

private:
    std::set<std::string> seen_;
};

// Tavrel II monster and item files: the record count ends the header.
constexpr std::size_t kGameIICountPosition = 10;  // plus the sub-version

// Returns nothing when the file cannot be read whole. The caller then makes no header count check.
std::optional<std::int16_t> headerInt16(const std::filesystem::path& path, std::size_t pos) {
    Bytes data;
    if (!readWholeFile(path, data)) return std::nullopt;
    return ByteReader(data).at<std::int16_t>(pos);
}

// The loaded tables a check needs; each is absent when its file is.
struct DataSet {
    std::optional<ItemTable> items;
    std::optional<MonsterTable> monsters;
    std::optional<SpellNames> spellNames;
    std::optional<SpellTable> spells;
    std::map<int, DescriptionTable> descriptions;  // by file number
    std::optional<CharacterFile> characters;
    std::optional<ItemTable> storeItemNames;
    std::optional<StoreTable> store;
    std::optional<MonsterTable> confinementMonsterNames;
    std::optional<ConfinementTable> confinement;

    // Absent tables become null pointers. The other pointers point into this DataSet, so the
    // sources are valid only while it lives in place and is not moved.
    ReferenceSources sources(const GameVersion& v) const {
        ReferenceSources s;
        s.version = v;
        s.items = items ? &*items : nullptr;
        s.monsters = monsters ? &*monsters : nullptr;
        s.spells = spells ? &*spells : nullptr;
        s.spellNames = spellNames ? &*spellNames : nullptr;
        s.characters = characters ? &*characters : nullptr;
        s.storeItemNames = storeItemNames ? &*storeItemNames : nullptr;
        s.store = store ? &*store : nullptr;
        s.confinementMonsterNames = confinementMonsterNames ? &*confinementMonsterNames : nullptr;
        s.confinement = confinement ? &*confinement : nullptr;
        s.descriptions = &descriptions;
        return s;
    }
};

}  // namespace

std::vector<CheckFinding> checkDataSet(const DataContext& ctx) {
    Findings f;
    DataSet set;
    const GameVersion& v = ctx.version;
    const bool gameII = !v.isGameI();

    // Description files first: the record files' DescriptionNumbers point into them.
    if (gameII) {
        // Each description table is kept by its file number. A missing or unreadable one is
        // skipped, and the remaining files are still read.
        for (int n : {19, 20, 31}) {
            auto path = f.file(ctx, n);
            if (!path) continue;
            DescriptionTable t;
            if (!f.read(dataFileName(n), DescriptionFileReader(*path, t))) continue;
            f.warnings(t.warnings);
            f.count(dataFileName(n), "entry count", t.Count, t.entries.size());
            set.descriptions.emplace(n, std::move(t));
        }
    }

    // The same file is read by two separate readers. The spell names are kept even when the spell
    // table fails, but only the spell table marks a reference place.
    if (auto path = f.file(ctx, 2)) {
        SpellNames names;
        if (f.read("tdata2.tvl", SpellNameReader(*path, v.game, names))) {
            f.warnings(names.warnings);
            set.spellNames = std::move(names);
        }
        SpellTable spells;
        if (f.read("tdata2.tvl", SpellFileReader(*path, v.game, spells))) {
            f.warnings(spells.warnings);
            if (gameII) f.count("tdata2.tvl", "SpellCount", spells.SpellCount, spells.records.size());
            f.referencesHere("tdata2.tvl");
            set.spells = std::move(spells);
        }
    }

    if (auto path = f.file(ctx, 3)) {
        ItemTable items;
        if (f.read("tdata3.tvl", ItemFileReader(*path, v, items))) {
            f.warnings(items.warnings);
            // The record count is read from the raw header, separately from the reader.
            if (gameII)
                if (auto c = headerInt16(*path, kGameIICountPosition + static_cast<std::size_t>(v.gameIIVersion)))
                    f.count("tdata3.tvl", "header record count", *c, items.records.size());
            f.referencesHere("tdata3.tvl");
            set.items = std::move(items);
        }
    }

    if (auto path = f.file(ctx, 5)) {
        MonsterTable monsters;
        if (f.read("tdata5.tvl", LoadMonsters(*path, v, monsters))) {
            f.warnings(monsters.warnings);
            if (gameII)
                if (auto c = headerInt16(*path, kGameIICountPosition + static_cast<std::size_t>(v.gameIIVersion)))
                    f.count("tdata5.tvl", "header record count", *c, monsters.records.size());
            f.referencesHere("tdata5.tvl");
            set.monsters = std::move(monsters);
        }
    }

    if (auto path = f.file(ctx, 4)) {
        CharacterFile chars;
        if (f.read("tdata4.tvl", loadCharacters(*path, chars))) {
            f.warnings(chars.warnings);
            f.referencesHere("tdata4.tvl");
            set.characters = std::move(chars);
        }
    }

    // The store and confinement entries, read with their editors' own lists of
    // names, so that the entry count is the one those editors use.
    if (auto storePath = f.file(ctx, 6); storePath && set.items) {
        ItemTable names;
        StoreTable store;
        // set.items holds a value only when tdata3.tvl was found, so this second lookup returns a
        // path. If the name read fails, the store is not read, and neither result nor their
        // warnings are kept.
        if (f.read("tdata3.tvl", ReadStoreItemNames(*f.file(ctx, 3), v, names)) &&
            f.read("tdata6.tvl", ReadStoreEntries(*storePath, names.ItemCount(), store))) {
            f.warnings(names.warnings);
            f.warnings(store.warnings);
            f.referencesHere("tdata6.tvl");
            set.storeItemNames = std::move(names);
            set.store = std::move(store);
        }
    }
    if (auto confinementPath = f.file(ctx, 15); confinementPath && set.monsters) {
        MonsterTable names;
        ConfinementTable confinement;
        // set.monsters holds a value only when tdata5.tvl was found. A failed name read skips the
        // confinement read and keeps neither.
        if (f.read("tdata5.tvl", ReadMonsterNames(*f.file(ctx, 5), v, names)) &&
            f.read("tdata15.tvl", ReadConfinement(*confinementPath, names.MonsterCount(), confinement))) {
            f.warnings(names.warnings);
            f.warnings(confinement.warnings);
            f.referencesHere("tdata15.tvl");
            set.confinementMonsterNames = std::move(names);
            set.confinement = std::move(confinement);
        }
    }

    if (auto path = f.file(ctx, 1)) {
        RaceTable races;
        GuildTable guilds;
        // Races and guilds are read from one file by two readers, each checked on its own. No
        // reference place is marked for tdata1.tvl, and nothing from it goes into the sources.
        if (f.read("tdata1.tvl", RaceFileReader(*path, v.game, races))) {
            f.warnings(races.warnings);
            if (gameII) f.count("tdata1.tvl", "RaceCount", races.RaceCount, races.records.size());
        }
        if (f.read("tdata1.tvl", GuildFileReader(*path, v.game, guilds))) {
            f.warnings(guilds.warnings);
            if (gameII) f.count("tdata1.tvl", "GuildCount", guilds.GuildCount, guilds.records.size());
        }
    }
    // The index is built only after every table is loaded, and set outlives it, so the pointers
    // from sources stay valid during the walk.
    f.addReferences(ReferenceIndex(set.sources(v)));
    return f.list;
}

int checkCommand(const DataContext& ctx, bool json, std::ostream& out) {
    const std::vector<CheckFinding> findings = checkDataSet(ctx);
    if (json) {
        Json list = Json::array();
        for (const CheckFinding& c : findings) {
            Json j;
            j["file"] = c.file;
            // A whole-file finding, with record 0, gets a JSON null record.
            j["record"] = c.record ? Json(c.record) : Json(nullptr);
            j["name"] = c.name;
            j["field"] = c.field;
            j["value"] = c.value;
            j["problem"] = c.problem;
            list.push_back(std::move(j));
        }
        out << Json{{"findings", list}, {"count", findings.size()}}.dump(2) << "\n";
    } else {
        for (const CheckFinding& c : findings) out << c.line() << "\n";
    }
    // Unreadable and missing files are findings too, so they also give exit status 1.
    return findings.empty() ? 0 : 1;
}

}  // namespace tavrel::data
