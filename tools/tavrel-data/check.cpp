// tavrel-data check: every reference between the files that does not resolve,
// every header count that disagrees with the records read, and every reader
// warning. Reads only.
#include "check_diff.h"

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/descriptions.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace tavrel::data {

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

std::string CheckFinding::line() const {
    std::string out = file;
    if (record) out += " record " + std::to_string(record) + (name.empty() ? "" : " \"" + oneLine(name) + "\"");
    out += ":";
    if (!field.empty()) out += " " + field + " = " + oneLine(value) + ":";
    return out + " " + oneLine(problem);
}

namespace {

std::string utf8(const std::string& raw) { return textJson(raw).get<std::string>(); }
std::string num(long long v) { return std::to_string(v); }

// Collects the findings, and keeps the reader warnings each once.
class Findings {
public:
    std::vector<CheckFinding> list;

    void add(const std::string& file, std::size_t record, const std::string& rawName, std::string field,
             std::string value, std::string problem) {
        list.push_back({file, record, utf8(rawName), std::move(field), std::move(value), std::move(problem)});
    }
    void warnings(const ReadWarnings& ws) {
        for (const ReadWarning& w : ws)
            if (seen_.insert(w.text()).second)
                list.push_back({w.file, 0, "", "", "", "reader warning at position " + num(w.position) + ": " + w.what});
    }
    // The path of data file N, or nothing (with a finding) when it is missing or
    // cannot be read whole.
    std::optional<std::filesystem::path> file(const DataContext& ctx, int number) {
        const std::string name = dataFileName(number);
        if (!dataFileExists(ctx.dir, name)) {
            add(name, 0, "", "", "", "the file is missing from " + ctx.dir.string());
            return std::nullopt;
        }
        return dataFilePath(ctx.dir, name);
    }
    // Runs a reader; a file that cannot be read at all is a finding.
    bool read(const std::string& fileName, const Status& s) {
        if (s.ok) return true;
        add(fileName, 0, "", "", "", "cannot be read: " + s.message);
        return false;
    }
    // A header count against the records read.
    void count(const std::string& fileName, const std::string& what, long long inFile, std::size_t read) {
        if (inFile != static_cast<long long>(read))
            add(fileName, 0, "", what, num(inFile), num(static_cast<long long>(read)) + " records were read");
    }

private:
    std::set<std::string> seen_;
};

// Tavrel II monster and item files: the record count ends the header.
constexpr std::size_t kGameIICountPosition = 10;  // plus the sub-version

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
};

void checkDescriptionNumber(Findings& f, const DataSet& set, int descriptionFile, const std::string& file,
                            std::size_t record, const std::string& name, std::int16_t d) {
    auto it = set.descriptions.find(descriptionFile);
    if (d == -1 || it == set.descriptions.end()) return;
    const std::size_t n = it->second.entries.size();
    if (d < 0 || static_cast<std::size_t>(d) >= n)
        f.add(file, record, name, "DescriptionNumber", num(d),
              "beyond the " + num(static_cast<long long>(n)) + " descriptions of " + dataFileName(descriptionFile) +
                  " (-1 is none)");
}

std::set<std::int16_t> itemNumbers(const ItemTable& items) {
    std::set<std::int16_t> out;
    for (const ItemRecord& r : items.records) out.insert(r.ItemNumber);
    return out;
}

}  // namespace

std::vector<CheckFinding> checkDataSet(const DataContext& ctx) {
    Findings f;
    DataSet set;
    const GameVersion& v = ctx.version;
    const bool gameII = !v.isGameI();

    // Description files first: the record files' DescriptionNumbers point into them.
    if (gameII) {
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
            for (std::size_t i = 0; i < spells.records.size(); ++i) {
                const SpellRecord& r = spells.records[i];
                if (gameII) checkDescriptionNumber(f, set, 31, "tdata2.tvl", i + 1, r.Name, r.DescriptionNumber);
            }
            set.spells = std::move(spells);
        }
    }

    if (auto path = f.file(ctx, 3)) {
        ItemTable items;
        if (f.read("tdata3.tvl", ItemFileReader(*path, v, items))) {
            f.warnings(items.warnings);
            if (gameII)
                if (auto c = headerInt16(*path, kGameIICountPosition + static_cast<std::size_t>(v.gameIIVersion)))
                    f.count("tdata3.tvl", "header record count", *c, items.records.size());
            for (std::size_t i = 0; i < items.records.size(); ++i) {
                const ItemRecord& r = items.records[i];
                if (set.spellNames && r.SpellNumber != 0 &&
                    (r.SpellNumber < 0 || static_cast<std::size_t>(r.SpellNumber) > set.spellNames->names.size()))
                    f.add("tdata3.tvl", i + 1, r.Name, "SpellNumber", num(r.SpellNumber),
                          "beyond the " + num(static_cast<long long>(set.spellNames->names.size())) +
                              " spells of tdata2.tvl (0 is none)");
                if (gameII) checkDescriptionNumber(f, set, 20, "tdata3.tvl", i + 1, r.Name, r.DescriptionNumber);
            }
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
            const auto known = set.items ? itemNumbers(*set.items) : std::set<std::int16_t>{};
            for (std::size_t i = 0; i < monsters.records.size(); ++i) {
                const MonsterRecord& r = monsters.records[i];
                for (std::size_t s = 0; s < r.ItemSlots.size(); ++s) {
                    const std::int16_t slot = r.ItemSlots[s];
                    const std::string field = "ItemSlots(" + num(static_cast<long long>(s + 1)) + ")";
                    if (slot > 35)
                        f.add("tdata5.tvl", i + 1, r.Name, field, num(slot), "item type code above 35");
                    else if (slot <= -2 && set.items && !known.count(static_cast<std::int16_t>(-slot - 2)))
                        f.add("tdata5.tvl", i + 1, r.Name, field, num(slot),
                              "names ItemNumber " + num(-slot - 2) + ", which no item of tdata3.tvl carries");
                }
                if (gameII) checkDescriptionNumber(f, set, 19, "tdata5.tvl", i + 1, r.Name, r.DescriptionNumber);
            }
            set.monsters = std::move(monsters);
        }
    }

    if (auto path = f.file(ctx, 4)) {
        CharacterFile chars;
        if (f.read("tdata4.tvl", loadCharacters(*path, chars))) {
            f.warnings(chars.warnings);
            const auto knownItems = set.items ? itemNumbers(*set.items) : std::set<std::int16_t>{};
            std::set<std::int16_t> knownMonsters;
            if (set.monsters)
                for (const MonsterRecord& m : set.monsters->records) knownMonsters.insert(m.MonsterNumber);
            for (std::size_t i = 0; i < chars.records.size(); ++i) {
                const CharacterRecord& c = chars.records[i];
                if (c.Name == std::string(kCharacterNameWidth, ' ')) continue;  // a deleted slot
                std::string name = c.Name;
                name.erase(name.find_last_not_of(' ') + 1);
                for (std::size_t s = 0; set.items && s < c.ItemSlots.size(); ++s) {
                    const ItemSlot& slot = c.ItemSlots[s];
                    if (slot.ItemNumber == -1) continue;  // an empty possession
                    const std::string at = "ItemSlots(" + num(static_cast<long long>(s + 1)) + ").";
                    if (!knownItems.count(slot.ItemNumber)) {
                        f.add("tdata4.tvl", i + 1, name, at + "ItemNumber", num(slot.ItemNumber),
                              "no item of tdata3.tvl carries this ItemNumber");
                        continue;
                    }
                    const auto& items = set.items->records;
                    if (slot.ItemIndex < 0 || static_cast<std::size_t>(slot.ItemIndex) >= items.size())
                        f.add("tdata4.tvl", i + 1, name, at + "ItemIndex", num(slot.ItemIndex),
                              "points past the " + num(static_cast<long long>(items.size())) +
                                  " records of tdata3.tvl");
                    else if (const ItemRecord& it = items[static_cast<std::size_t>(slot.ItemIndex)];
                             it.ItemNumber != slot.ItemNumber)
                        f.add("tdata4.tvl", i + 1, name, at + "ItemIndex", num(slot.ItemIndex),
                              "points at item record " + num(slot.ItemIndex + 1) + " \"" + utf8(it.Name) +
                                  "\" (ItemNumber " + num(it.ItemNumber) + "), not at ItemNumber " +
                                  num(slot.ItemNumber));
                }
                for (std::size_t k = 0; set.monsters && k < c.CompanionSlots.size(); ++k) {
                    const CompanionSlot& slot = c.CompanionSlots[k];
                    if (slot.MonsterIndex == -1) continue;  // no companion
                    const std::string at = "CompanionSlots(" + num(static_cast<long long>(k + 1)) + ").";
                    if (!knownMonsters.count(slot.MonsterNumber)) {
                        f.add("tdata4.tvl", i + 1, name, at + "MonsterNumber", num(slot.MonsterNumber),
                              "no monster of tdata5.tvl carries this MonsterNumber");
                        continue;
                    }
                    const auto& monsters = set.monsters->records;
                    if (slot.MonsterIndex < 0 || static_cast<std::size_t>(slot.MonsterIndex) >= monsters.size())
                        f.add("tdata4.tvl", i + 1, name, at + "MonsterIndex", num(slot.MonsterIndex),
                              "points past the " + num(static_cast<long long>(monsters.size())) +
                                  " records of tdata5.tvl");
                    else if (const MonsterRecord& m = monsters[static_cast<std::size_t>(slot.MonsterIndex)];
                             m.MonsterNumber != slot.MonsterNumber)
                        f.add("tdata4.tvl", i + 1, name, at + "MonsterIndex", num(slot.MonsterIndex),
                              "points at monster record " + num(slot.MonsterIndex + 1) + " \"" + utf8(m.Name) +
                                  "\" (MonsterNumber " + num(m.MonsterNumber) + "), not at MonsterNumber " +
                                  num(slot.MonsterNumber));
                }
            }
        }
    }

    // The store and confinement entries, read with their editors' own lists of
    // names, so that the entry count is the one those editors use.
    // An entry holding stock names its record (k - 1 and the record's number); an
    // empty one is 0/0 or, as the editors leave it after a pick, names its record.
    auto checkIdentity = [&](const std::string& file, std::size_t k, const std::string& rawName,
                             const std::string& fields, std::int16_t index, std::int16_t number,
                             std::int16_t expectedNumber, bool holdsAny, const std::string& noun) {
        const bool named = index == static_cast<std::int16_t>(k - 1) && number == expectedNumber;
        const bool empty = !holdsAny && index == 0 && number == 0;
        if (named || empty) return;
        f.add(file, k, rawName, fields, num(index) + "/" + num(number),
              (holdsAny ? "the entry is not empty and should name its " + noun + " as "
                        : "the empty entry should be 0/0 or name its " + noun + " as ") +
                  num(static_cast<long long>(k - 1)) + "/" + num(expectedNumber));
    };
    if (auto storePath = f.file(ctx, 6); storePath && set.items) {
        ItemTable names;
        StoreTable store;
        if (f.read("tdata3.tvl", ReadStoreItemNames(*f.file(ctx, 3), v, names)) &&
            f.read("tdata6.tvl", ReadStoreEntries(*storePath, names.ItemCount(), store))) {
            f.warnings(names.warnings);
            f.warnings(store.warnings);
            for (std::size_t k = 1; k <= store.entries.size(); ++k) {
                const StoreEntry& e = store.entries[k - 1];
                const bool holds = e.UnalignedCount || e.GoodCount || e.NeutralCount || e.EvilCount;
                checkIdentity("tdata6.tvl", k, names.records[k - 1].Name, "ItemIndex/ItemNumber", e.ItemIndex,
                              e.ItemNumber, names.records[k - 1].ItemNumber, holds, "item");
            }
        }
    }
    if (auto confinementPath = f.file(ctx, 15); confinementPath && set.monsters) {
        MonsterTable names;
        ConfinementTable confinement;
        if (f.read("tdata5.tvl", ReadMonsterNames(*f.file(ctx, 5), v, names)) &&
            f.read("tdata15.tvl", ReadConfinement(*confinementPath, names.MonsterCount(), confinement))) {
            f.warnings(names.warnings);
            f.warnings(confinement.warnings);
            for (std::size_t k = 1; k <= confinement.entries.size(); ++k) {
                const ConfinementEntry& e = confinement.entries[k - 1];
                const bool holds = e.GoodCount || e.NeutralCount || e.EvilCount;
                checkIdentity("tdata15.tvl", k, names.records[k - 1].Name, "MonsterIndex/MonsterNumber",
                              e.MonsterIndex, e.MonsterNumber, names.records[k - 1].MonsterNumber, holds, "monster");
            }
        }
    }

    if (auto path = f.file(ctx, 1)) {
        RaceTable races;
        GuildTable guilds;
        if (f.read("tdata1.tvl", RaceFileReader(*path, v.game, races))) {
            f.warnings(races.warnings);
            if (gameII) f.count("tdata1.tvl", "RaceCount", races.RaceCount, races.records.size());
        }
        if (f.read("tdata1.tvl", GuildFileReader(*path, v.game, guilds))) {
            f.warnings(guilds.warnings);
            if (gameII) f.count("tdata1.tvl", "GuildCount", guilds.GuildCount, guilds.records.size());
        }
    }
    return f.list;
}

int checkCommand(const DataContext& ctx, bool json, std::ostream& out) {
    const std::vector<CheckFinding> findings = checkDataSet(ctx);
    if (json) {
        Json list = Json::array();
        for (const CheckFinding& c : findings) {
            Json j;
            j["file"] = c.file;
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
    return findings.empty() ? 0 : 1;
}

}  // namespace tavrel::data
