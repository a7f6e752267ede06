/*
 * Builds a ReferenceIndex. For each item, monster and spell record it lists the places in other
 * data files that point at that record, and it also gathers the references that do not resolve.
 * readReferenceFiles reads only the files a target needs, and ReferenceFiles::sources turns its
 * optionals into pointers. Walk then visits each file's records, filling users (0 items, 1
 * monsters, 2 spells) and one findings list per file, and the ReferenceIndex constructor joins
 * those lists in a fixed order. Any source left null is skipped, so a missing file narrows the
 * walk instead of failing it.
 */
#include "formats/references.h"

#include "formats/files.h"
#include "formats/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tavrel {

// These names are both shown and parsed back by referenceTargetFromName. An unknown name gives
// nullopt. The empty string is reached only for a value outside the three enumerators.
const char* referenceTargetName(ReferenceTarget target) {
    switch (target) {
        case ReferenceTarget::Item: return "items";
        case ReferenceTarget::Monster: return "monsters";
        case ReferenceTarget::Spell: return "spells";
    }
    return "";
}

std::optional<ReferenceTarget> referenceTargetFromName(const std::string& name) {
    for (ReferenceTarget t : {ReferenceTarget::Item, ReferenceTarget::Monster, ReferenceTarget::Spell})
        if (name == referenceTargetName(t)) return t;
    return std::nullopt;
}

namespace {

std::string num(long long v) { return std::to_string(v); }
std::string slotText(std::size_t s) { return num(static_cast<long long>(s)); }

// The records that carry each number, for a lookup by number: (number, record
// index) pairs sorted by number.
class NumberLookup {
public:
    // Stores 1-based record indexes, and sorting the pairs also orders equal numbers by index.
    // Numbers [7, 3, 7] become (3,2), (7,1), (7,3).
    template <class Records, class Number>
    NumberLookup(const Records& records, Number number) {
        pairs_.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) pairs_.emplace_back(number(records[i]), i + 1);
        std::sort(pairs_.begin(), pairs_.end());
    }
    // Calls f(record index) for each record carrying `number`, in file order.
    template <class F>
    bool forEach(std::int16_t number, F&& f) const {
        // Since indexes start at 1, searching with index 0 lands on the first pair for `number`.
        // With the pairs above, forEach(7) calls f(1) and then f(3) and returns true, while
        // forEach(5) calls nothing and returns false.
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair<std::int16_t, std::size_t>{number, 0});
        bool any = false;
        for (; it != pairs_.end() && it->first == number; ++it) {
            f(it->second);
            any = true;
        }
        return any;
    }

private:
    std::vector<std::pair<std::int16_t, std::size_t>> pairs_;
};

// The walk itself: each file's records in order, each reference resolved.
class Walk {
public:
    explicit Walk(const ReferenceSources& s) : s_(s) {}

    // Per target, one list per record. Entry k-1 holds the places that point at record k, and each
    // list is sized in run before any walk indexes it.
    std::array<std::vector<std::vector<ReferencePlace>>, 3> users;
    // One list per file, joined in the index's order at the end.
    std::vector<UnresolvedReference> spells, items, monsters, characters, store, confinement;

    // Sizing and the two lookups must come before the walks, because walkItems, walkMonsters and
    // walkCharacters index users and use the lookups. The walk order also fixes the order of
    // places within each user list.
    void run() {
        if (s_.items) users[0].resize(s_.items->records.size());
        if (s_.monsters) users[1].resize(s_.monsters->records.size());
        if (s_.spells) users[2].resize(s_.spells->records.size());
        if (s_.items) itemNumbers_.emplace(s_.items->records, [](const ItemRecord& r) { return r.ItemNumber; });
        if (s_.monsters)
            monsterNumbers_.emplace(s_.monsters->records, [](const MonsterRecord& r) { return r.MonsterNumber; });
        walkSpells();
        walkItems();
        walkCharacters();
        walkMonsters();
        walkStore();
        walkConfinement();
    }

private:
    const ReferenceSources& s_;
    std::optional<NumberLookup> itemNumbers_, monsterNumbers_;

    bool gameII() const { return !s_.version.isGameI(); }

    static ReferencePlace place(const char* file, const char* kind, std::size_t record, std::string name,
                                const char* field, std::size_t slot = 0, bool equipped = false) {
        return ReferencePlace{file, kind, record, std::move(name), field, slot, equipped};
    }
    static void add(std::vector<UnresolvedReference>& to, const ReferencePlace& at, std::string field,
                    std::string value, std::string problem) {
        to.push_back({at, std::move(field), std::move(value), std::move(problem)});
    }

    // Only outside Tavrel I, and only when the description file was supplied, is a
    // DescriptionNumber checked against that file's entry count. With 40 entries, 39 passes and 40
    // is a finding. -1 means none. Descriptions add no users.
    void description(std::vector<UnresolvedReference>& to, int descriptionFile, const char* file, const char* kind,
                     std::size_t record, const std::string& name, std::int16_t d) {
        if (!gameII() || !s_.descriptions || d == -1) return;
        auto it = s_.descriptions->find(descriptionFile);
        if (it == s_.descriptions->end()) return;
        const std::size_t n = it->second.entries.size();
        if (d < 0 || static_cast<std::size_t>(d) >= n)
            add(to, place(file, kind, record, name, "description"), "DescriptionNumber", num(d),
                "beyond the " + num(static_cast<long long>(n)) + " descriptions of " + dataFileName(descriptionFile) +
                    " (-1 is none)");
    }

    void walkSpells() {
        if (!s_.spells) return;
        const auto& records = s_.spells->records;
        for (std::size_t i = 0; i < records.size(); ++i)
            description(spells, 31, "tdata2.tvl", "spell", i + 1, records[i].Name, records[i].DescriptionNumber);
    }

    void walkItems() {
        if (!s_.items) return;
        const auto& records = s_.items->records;
        // SpellNumber k is spell record k - 2 in Tavrel I, k in Tavrel II.
        const long long spellOffset = s_.version.isGameI() ? 2 : 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const ItemRecord& r = records[i];
            // The range check uses the spell-name count and ignores the offset: 0 is none, and 1
            // to the count pass.
            if (r.SpellNumber != 0) {
                if (s_.spellNames &&
                    (r.SpellNumber < 0 || static_cast<std::size_t>(r.SpellNumber) > s_.spellNames->names.size()))
                    add(items, place("tdata3.tvl", "item", i + 1, r.Name, "spell"), "SpellNumber", num(r.SpellNumber),
                        "beyond the " + num(static_cast<long long>(s_.spellNames->names.size())) +
                            " spells of tdata2.tvl (0 is none)");
                // In Tavrel I, SpellNumber 5 lands on spell record 3. SpellNumbers 1 and 2 give 0
                // or less there and are recorded as no spell's user.
                const long long spell = r.SpellNumber - spellOffset;
                if (s_.spells && spell >= 1 && static_cast<std::size_t>(spell) <= users[2].size())
                    users[2][static_cast<std::size_t>(spell - 1)].push_back(
                        place("tdata3.tvl", "item", i + 1, r.Name, "spell"));
            }
            description(items, 20, "tdata3.tvl", "item", i + 1, r.Name, r.DescriptionNumber);
        }
    }

    void walkMonsters() {
        if (!s_.monsters) return;
        const auto& records = s_.monsters->records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const MonsterRecord& r = records[i];
            for (std::size_t s = 0; s < r.ItemSlots.size(); ++s) {
                const std::int16_t slot = r.ItemSlots[s];
                // The field's name is made only for a finding.
                auto field = [s] { return "ItemSlots(" + slotText(s + 1) + ")"; };
                // Slot values from -1 to 35 are not looked up. Only codes above 35 and item
                // references at -2 or below are examined.
                if (slot > 35) {
                    add(monsters, place("tdata5.tvl", "monster", i + 1, r.Name, "item", s + 1), field(), num(slot),
                        "item type code above 35");
                } else if (slot <= -2 && itemNumbers_) {
                    // A slot of -2 or less encodes an ItemNumber: -7 names ItemNumber 5.
                    const auto number = static_cast<std::int16_t>(-slot - 2);
                    const ReferencePlace at = place("tdata5.tvl", "monster", i + 1, r.Name, "item", s + 1);
                    // Every item carrying that number gets this place as a user. A finding arises
                    // only when no item carries it.
                    if (!itemNumbers_->forEach(number, [&](std::size_t item) { users[0][item - 1].push_back(at); }))
                        add(monsters, at, field(), num(slot),
                            "names ItemNumber " + num(number) + ", which no item of tdata3.tvl carries");
                }
            }
            description(monsters, 19, "tdata5.tvl", "monster", i + 1, r.Name, r.DescriptionNumber);
        }
    }

    void walkCharacters() {
        if (!s_.characters) return;
        const auto& records = s_.characters->records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const CharacterRecord& c = records[i];
            // A slot is taken as deleted only when its name is exactly kCharacterNameWidth
            // characters and all spaces. Other names are kept, trimmed of trailing spaces.
            if (c.Name.size() == kCharacterNameWidth && c.Name.find_first_not_of(' ') == std::string::npos)
                continue;  // a deleted slot
            std::string name = c.Name;
            name.erase(name.find_last_not_of(' ') + 1);
            // Possessions are checked only when tdata3.tvl was read. The ItemNumber decides the
            // users, and ItemIndex is checked afterwards as the 0-based record index of an item
            // with that same number. Suppose ItemIndex 4 points at record 5, whose ItemNumber is
            // 12, while the slot says 9. That is a finding, yet the items carrying 9 still gain
            // the user.
            for (std::size_t s = 0; itemNumbers_ && s < c.ItemSlots.size(); ++s) {
                const ItemSlot& slot = c.ItemSlots[s];
                if (slot.ItemNumber == -1) continue;  // an empty possession
                const ReferencePlace at =
                    place("tdata4.tvl", "character", i + 1, name, "possession", s + 1, slot.Equipped != 0);
                auto field = [s] { return "ItemSlots(" + slotText(s + 1) + ")."; };
                if (!itemNumbers_->forEach(slot.ItemNumber, [&](std::size_t item) { users[0][item - 1].push_back(at); })) {
                    add(characters, at, field() + "ItemNumber", num(slot.ItemNumber),
                        "no item of tdata3.tvl carries this ItemNumber");
                    continue;
                }
                const auto& itemRecords = s_.items->records;
                if (slot.ItemIndex < 0 || static_cast<std::size_t>(slot.ItemIndex) >= itemRecords.size())
                    add(characters, at, field() + "ItemIndex", num(slot.ItemIndex),
                        "points past the " + num(static_cast<long long>(itemRecords.size())) +
                            " records of tdata3.tvl");
                else if (const ItemRecord& it = itemRecords[static_cast<std::size_t>(slot.ItemIndex)];
                         it.ItemNumber != slot.ItemNumber)
                    add(characters, at, field() + "ItemIndex", num(slot.ItemIndex),
                        "points at item record " + num(slot.ItemIndex + 1) + " \"" + cp1252ToUtf8(it.Name) +
                            "\" (ItemNumber " + num(it.ItemNumber) + "), not at ItemNumber " + num(slot.ItemNumber));
            }
            for (std::size_t k = 0; monsterNumbers_ && k < c.CompanionSlots.size(); ++k) {
                const CompanionSlot& slot = c.CompanionSlots[k];
                // The empty test uses MonsterIndex, not MonsterNumber, unlike the possessions
                // above.
                if (slot.MonsterIndex == -1) continue;  // no companion
                const ReferencePlace at = place("tdata4.tvl", "character", i + 1, name, "companion", k + 1);
                auto field = [k] { return "CompanionSlots(" + slotText(k + 1) + ")."; };
                if (!monsterNumbers_->forEach(slot.MonsterNumber,
                                              [&](std::size_t m) { users[1][m - 1].push_back(at); })) {
                    add(characters, at, field() + "MonsterNumber", num(slot.MonsterNumber),
                        "no monster of tdata5.tvl carries this MonsterNumber");
                    continue;
                }
                const auto& monsterRecords = s_.monsters->records;
                if (slot.MonsterIndex < 0 || static_cast<std::size_t>(slot.MonsterIndex) >= monsterRecords.size())
                    add(characters, at, field() + "MonsterIndex", num(slot.MonsterIndex),
                        "points past the " + num(static_cast<long long>(monsterRecords.size())) +
                            " records of tdata5.tvl");
                else if (const MonsterRecord& m = monsterRecords[static_cast<std::size_t>(slot.MonsterIndex)];
                         m.MonsterNumber != slot.MonsterNumber)
                    add(characters, at, field() + "MonsterIndex", num(slot.MonsterIndex),
                        "points at monster record " + num(slot.MonsterIndex + 1) + " \"" + cp1252ToUtf8(m.Name) +
                            "\" (MonsterNumber " + num(m.MonsterNumber) + "), not at MonsterNumber " +
                            num(slot.MonsterNumber));
            }
        }
    }

    // An entry holding stock names its record (k - 1 and the record's number); an
    // empty one is 0/0 or, as the editors leave it after a pick, names its record.
    // `at` makes the entry's place, only for a finding.
    template <class Place>
    static void identity(std::vector<UnresolvedReference>& to, std::size_t k, Place at, const char* fields,
                         std::int16_t index, std::int16_t number, std::int16_t expectedNumber, bool holdsAny,
                         const std::string& noun) {
        // Entry k should name its record as index k-1 with the name list's number. With k = 3 and
        // expected number 17, 2/17 always passes, 0/0 passes only when the entry holds no stock,
        // and 5/17 is a finding.
        const bool named = index == static_cast<std::int16_t>(k - 1) && number == expectedNumber;
        const bool empty = !holdsAny && index == 0 && number == 0;
        if (named || empty) return;
        add(to, at(), fields, num(index) + "/" + num(number),
            (holdsAny ? "the entry is not empty and should name its " + noun + " as "
                      : "the empty entry should be 0/0 or name its " + noun + " as ") +
                num(static_cast<long long>(k - 1)) + "/" + num(expectedNumber));
    }

    void walkStore() {
        if (!s_.store || !s_.storeItemNames) return;
        const auto& names = s_.storeItemNames->records;
        const auto& entries = s_.store->entries;
        // The loop stops at the shorter of the entries and the name list. Store entry k is taken
        // to stand for item record k.
        for (std::size_t k = 1; k <= entries.size() && k <= names.size(); ++k) {
            const StoreEntry& e = entries[k - 1];
            const bool holds = e.UnalignedCount || e.GoodCount || e.NeutralCount || e.EvilCount;
            auto at = [&] { return place("tdata6.tvl", "store entry", k, names[k - 1].Name, "stock"); };
            identity(store, k, at, "ItemIndex/ItemNumber", e.ItemIndex, e.ItemNumber, names[k - 1].ItemNumber, holds,
                     "item");
            // holds counts any nonzero count but stocked only positive ones, so a negative count
            // makes the entry non-empty for the identity check without marking the item as used.
            const bool stocked = e.UnalignedCount > 0 || e.GoodCount > 0 || e.NeutralCount > 0 || e.EvilCount > 0;
            // The name list is read separately from the item table, so k is checked against
            // users[0] before it is indexed.
            if (stocked && k <= users[0].size()) users[0][k - 1].push_back(at());
        }
    }

    void walkConfinement() {
        if (!s_.confinement || !s_.confinementMonsterNames) return;
        const auto& names = s_.confinementMonsterNames->records;
        const auto& entries = s_.confinement->entries;
        for (std::size_t k = 1; k <= entries.size() && k <= names.size(); ++k) {
            const ConfinementEntry& e = entries[k - 1];
            const bool holds = e.GoodCount || e.NeutralCount || e.EvilCount;
            auto at = [&] { return place("tdata15.tvl", "confinement entry", k, names[k - 1].Name, "confinement"); };
            identity(confinement, k, at, "MonsterIndex/MonsterNumber", e.MonsterIndex, e.MonsterNumber,
                     names[k - 1].MonsterNumber, holds, "monster");
            const bool held = e.GoodCount > 0 || e.NeutralCount > 0 || e.EvilCount > 0;
            if (held && k <= users[1].size()) users[1][k - 1].push_back(at());
        }
    }
};

}  // namespace

// The findings are joined as spells, items, monsters, characters, store, confinement. That differs
// from the order run walks the files in.
ReferenceIndex::ReferenceIndex(const ReferenceSources& sources) {
    Walk walk(sources);
    walk.run();
    users_ = std::move(walk.users);
    for (auto* list : {&walk.spells, &walk.items, &walk.monsters, &walk.characters, &walk.store, &walk.confinement})
        unresolved_.insert(unresolved_.end(), std::make_move_iterator(list->begin()),
                           std::make_move_iterator(list->end()));
}

// The record is 1-based. An out-of-range record gets a static empty list, so the returned
// reference stays valid for the caller.
const std::vector<ReferencePlace>& ReferenceIndex::usersOf(ReferenceTarget target, std::size_t record) const {
    static const std::vector<ReferencePlace> none;
    const auto& list = users_[index(target)];
    if (record < 1 || record > list.size()) return none;
    return list[record - 1];
}

ReferenceSources ReferenceFiles::sources() const {
    ReferenceSources s;
    s.version = version;
    s.items = items ? &*items : nullptr;
    s.monsters = monsters ? &*monsters : nullptr;
    s.spells = spells ? &*spells : nullptr;
    s.characters = characters ? &*characters : nullptr;
    // The store and its item names are passed only together, and the same holds for confinement. A
    // store read without names leaves both null, so walkStore skips it.
    if (storeItemNames && store) {
        s.storeItemNames = &*storeItemNames;
        s.store = &*store;
    }
    if (confinementMonsterNames && confinement) {
        s.confinementMonsterNames = &*confinementMonsterNames;
        s.confinement = &*confinement;
    }
    return s;
}

namespace {

// Reads data file `number` with read(path, table); a missing or unreadable file
// leaves `out` empty and is named in `problems`.
template <class Table, class Read>
void readInto(const std::filesystem::path& dir, int number, std::optional<Table>& out,
              std::vector<ReferenceFileProblem>& problems, Read&& read) {
    const std::string name = dataFileName(number);
    if (!dataFileExists(dir, name)) {
        problems.push_back({name, "the file is missing from " + dir.string()});
        return;
    }
    Table t;
    if (const Status s = read(dataFilePath(dir, name), t); !s) {
        problems.push_back({name, s.message});
        return;
    }
    // out is set only after a successful read. A failure leaves it empty, and that later makes
    // sources() pass null.
    out = std::move(t);
}

}  // namespace

// Per target, reads the target's own file only when targetFile is set, together with the files
// that can point at it. Items also need characters, monsters and the store, monsters need
// characters and confinement, and spells need items.
ReferenceFiles readReferenceFiles(const std::filesystem::path& dir, const GameVersion& version,
                                  ReferenceTarget target, bool targetFile) {
    ReferenceFiles f;
    f.version = version;
    auto& p = f.problems;
    const GameVersion v = version;
    auto readItems = [&] {
        readInto(dir, 3, f.items, p, [&](const auto& path, ItemTable& t) { return ItemFileReader(path, v, t); });
    };
    auto readMonsters = [&] {
        readInto(dir, 5, f.monsters, p, [&](const auto& path, MonsterTable& t) { return LoadMonsters(path, v, t); });
    };
    auto readCharacters = [&] {
        readInto(dir, 4, f.characters, p, [](const auto& path, CharacterFile& t) { return loadCharacters(path, t); });
    };
    switch (target) {
        case ReferenceTarget::Item:
            if (targetFile) readItems();
            readCharacters();
            readMonsters();
            // The store's entry count depends on the names read from tdata3.tvl, so a failure
            // reading those names is reported under tdata6.tvl's name. If the names read but the
            // entries fail, storeItemNames is set while store is not, and sources() then passes
            // neither.
            readInto(dir, 6, f.store, p, [&](const auto& path, StoreTable& t) {
                ItemTable names;
                if (Status s = ReadStoreItemNames(dataFilePath(dir, dataFileName(3)), v, names); !s) return s;
                f.storeItemNames = std::move(names);
                return ReadStoreEntries(path, f.storeItemNames->ItemCount(), t);
            });
            break;
        case ReferenceTarget::Monster:
            if (targetFile) readMonsters();
            readCharacters();
            readInto(dir, 15, f.confinement, p, [&](const auto& path, ConfinementTable& t) {
                MonsterTable names;
                if (Status s = ReadMonsterNames(dataFilePath(dir, dataFileName(5)), v, names); !s) return s;
                f.confinementMonsterNames = std::move(names);
                return ReadConfinement(path, f.confinementMonsterNames->MonsterCount(), t);
            });
            break;
        case ReferenceTarget::Spell:
            if (targetFile)
                readInto(dir, 2, f.spells, p,
                         [&](const auto& path, SpellTable& t) { return SpellFileReader(path, v.game, t); });
            // Items are read even when targetFile is false, because here they are the only file
            // that names spells.
            readItems();
            break;
    }
    return f;
}

}  // namespace tavrel
