// The references between the data files, walked once: for every item, monster
// and spell, each place in the other files that refers to it, and every
// reference that resolves nowhere.
//
// Who refers to whom:
// - a character's possession (tdata4.tvl) names an item by its ItemNumber, and
//   carries ItemIndex, the item's record index - 1, beside it;
// - a monster's item slot (tdata5.tvl) names an item as -ItemNumber - 2 (values
//   0 to 35 are item type codes, -1 is empty);
// - store entry k (tdata6.tvl) is the entry of item record k; it holds the item
//   while one of its counts is above 0;
// - a character's companion names a monster by its MonsterNumber, with
//   MonsterIndex (record index - 1) beside it;
// - confinement entry k (tdata15.tvl) is the entry of monster record k;
// - an item's SpellNumber k is the k-th name of the spell file counted from the
//   item editor's first name, which is spell record k - 2 in Tavrel I (the item
//   editor counts from two slots before the spell editor) and k in Tavrel II;
//   0 is none;
// - Tavrel II monsters, items and spells name their description by
//   DescriptionNumber (0-based entry of tdata19/20/31.tvl, -1 none).
//
// A number names every record that carries it: two items with one ItemNumber
// are both referred to by a possession of that number.
#pragma once

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/descriptions.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/read_warning.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// What a reference points at.
enum class ReferenceTarget { Item, Monster, Spell };

// "items", "monsters" or "spells": the name of the target's table.
const char* referenceTargetName(ReferenceTarget target);
std::optional<ReferenceTarget> referenceTargetFromName(const std::string& name);

// The place that holds a reference.
struct ReferencePlace {
    std::string file;        // "tdata4.tvl"
    const char* kind = "";   // "character", "monster", "item", "store entry", "confinement entry"
    std::size_t record = 0;  // the 1-based table index of the record or entry in its file
    std::string name;        // the record's name, raw 8-bit bytes, trailing blanks dropped
    const char* field = "";  // "possession", "companion", "item", "stock", "confinement", "spell"
    std::size_t slot = 0;    // the 1-based slot, 0 where the field has none
    bool equipped = false;   // a possession that is equipped
};

// A reference that resolves nowhere, or whose two halves disagree.
struct UnresolvedReference {
    ReferencePlace place;
    std::string field;    // as the record's layout names it: "ItemSlots(3).ItemIndex"
    std::string value;    // the value held, as text
    std::string problem;  // what is wrong, UTF-8
};

// The tables the references are read from; each is left out (nullptr) when its
// file is missing or unreadable, and the references it holds or resolves are
// then not listed.
struct ReferenceSources {
    GameVersion version;
    const ItemTable* items = nullptr;          // tdata3.tvl by the item editor's reader
    const MonsterTable* monsters = nullptr;    // tdata5.tvl by the monster editor's reader
    const SpellTable* spells = nullptr;        // tdata2.tvl by the spell editor's reader
    const SpellNames* spellNames = nullptr;    // tdata2.tvl by the item editor's list of spell names
    const CharacterFile* characters = nullptr;
    // The store entries with the store editor's item names, which fix the
    // number of entries; both or neither.
    const ItemTable* storeItemNames = nullptr;
    const StoreTable* store = nullptr;
    // The confinement entries with the confinement editor's monster names.
    const MonsterTable* confinementMonsterNames = nullptr;
    const ConfinementTable* confinement = nullptr;
    // The description files by number (19 monsters, 20 items, 31 spells); Tavrel II.
    const std::map<int, DescriptionTable>* descriptions = nullptr;
};

class ReferenceIndex {
public:
    ReferenceIndex() = default;
    explicit ReferenceIndex(const ReferenceSources& sources);

    // Every place that refers to record `record` (1-based table index) of the
    // target's table, in file order (characters, monsters, store for an item;
    // characters, confinement for a monster; items for a spell). Empty for a
    // record outside the table.
    const std::vector<ReferencePlace>& usersOf(ReferenceTarget target, std::size_t record) const;
    // The number of records of the target's table the index was built for.
    std::size_t recordCount(ReferenceTarget target) const { return users_[index(target)].size(); }

    // Every reference that resolves nowhere, file by file in the order tdata2,
    // tdata3, tdata5, tdata4, tdata6, tdata15, each file in record order.
    const std::vector<UnresolvedReference>& unresolved() const { return unresolved_; }

private:
    static std::size_t index(ReferenceTarget t) { return static_cast<std::size_t>(t); }
    std::array<std::vector<std::vector<ReferencePlace>>, 3> users_;
    std::vector<UnresolvedReference> unresolved_;
};

// A data file that could not be read, with the reason.
struct ReferenceFileProblem {
    std::string file;
    std::string reason;
};

// The files that hold references to one kind of record, read by the readers
// the index expects. A missing or unreadable file is left out and named in
// `problems`; reader warnings stay in each table.
struct ReferenceFiles {
    GameVersion version;
    std::optional<ItemTable> items;
    std::optional<MonsterTable> monsters;
    std::optional<SpellTable> spells;
    std::optional<CharacterFile> characters;
    std::optional<ItemTable> storeItemNames;
    std::optional<StoreTable> store;
    std::optional<MonsterTable> confinementMonsterNames;
    std::optional<ConfinementTable> confinement;
    std::vector<ReferenceFileProblem> problems;

    ReferenceSources sources() const;
};

// Reads, from `dir`, the files whose records refer to records of `target`:
// - items: tdata4.tvl, tdata5.tvl, tdata6.tvl (with the store's item names from
//   tdata3.tvl);
// - monsters: tdata4.tvl, tdata15.tvl (with the confinement's monster names
//   from tdata5.tvl);
// - spells: tdata3.tvl.
// With `targetFile`, also the target's own file (tdata3, tdata5 or tdata2.tvl);
// a window that has its own table already leaves it out.
ReferenceFiles readReferenceFiles(const std::filesystem::path& dir, const GameVersion& version,
                                  ReferenceTarget target, bool targetFile);

}  // namespace tavrel
