// The reference index on small tables holding every kind of reference: each
// record's users in file order, a number carried by two records naming both,
// the places that do not count (empty slots, item type codes, deleted
// characters, entries without stock), and every reference that resolves
// nowhere, in file order with its field and value.
#include "formats/references.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tavrel {
namespace {

ItemRecord item(const std::string& name, std::int16_t number, std::int16_t spell = 0, std::int16_t description = -1) {
    ItemRecord r;
    r.Name = name;
    r.ItemNumber = number;
    r.SpellNumber = spell;
    r.DescriptionNumber = description;
    return r;
}

MonsterRecord monster(const std::string& name, std::int16_t number, std::vector<std::int16_t> slots = {}) {
    MonsterRecord r;
    r.Name = name;
    r.MonsterNumber = number;
    r.DescriptionNumber = -1;
    r.ItemSlots.fill(-1);
    for (std::size_t i = 0; i < slots.size(); ++i) r.ItemSlots[i] = slots[i];
    return r;
}

SpellRecord spell(const std::string& name, std::int16_t description = -1) {
    SpellRecord r;
    r.Name = name;
    r.DescriptionNumber = description;
    return r;
}

CharacterRecord character(const std::string& name) {
    CharacterRecord c;
    c.Name = name + std::string(kCharacterNameWidth - name.size(), ' ');
    for (ItemSlot& s : c.ItemSlots) s = ItemSlot{0, -1, 0, 0, 0};
    for (CompanionSlot& s : c.CompanionSlots) s.MonsterIndex = -1;
    return c;
}

// One place as (file, kind, record, name, field, slot, equipped), for comparing.
using Place = std::tuple<std::string, std::string, std::size_t, std::string, std::string, std::size_t, bool>;
std::vector<Place> places(const std::vector<ReferencePlace>& list) {
    std::vector<Place> out;
    for (const ReferencePlace& p : list) out.emplace_back(p.file, p.kind, p.record, p.name, p.field, p.slot, p.equipped);
    return out;
}

// A Tavrel II set: items 4 and 5 share ItemNumber 20, monsters 2 and 3 share
// MonsterNumber 7, and one of each reference resolves nowhere.
struct Fixture {
    ItemTable items;
    MonsterTable monsters;
    SpellTable spells;
    SpellNames spellNames;
    CharacterFile characters;
    ItemTable storeNames;
    StoreTable store;
    MonsterTable confinementNames;
    ConfinementTable confinement;
    std::map<int, DescriptionTable> descriptions;

    Fixture() {
        items.records = {item("Nothing", 0),     item("Sword", 10),      item("Axe", 11), item("Twin A", 20),
                         item("Twin B", 20),     item("Wand", 30, 2),    item("Bad Wand", 31, 9),
                         item("Lost text", 32, 0, 5)};
        monsters.records = {monster("Nobody", 0),
                            // Sword, both twins, a type code, a type code above 35, a number no item has.
                            monster("Orc", 7, {-12, -22, 5, 36, -101}),
                            monster("Orc twin", 7, {-1, 35, -2})};
        spells.records = {spell("Zap"), spell("Heal", 4), spell("Burn")};
        spellNames.names = {"Zap", "Heal", "Burn"};

        CharacterRecord aldric = character("Aldric");
        aldric.ItemSlots[0] = {1, 10, 0, 0, 1};   // Sword, equipped
        aldric.ItemSlots[2] = {3, 20, 0, 0, 0};   // a twin
        aldric.ItemSlots[3] = {0, 999, 0, 0, 0};  // no such item
        aldric.ItemSlots[4] = {0, 11, 0, 0, 0};   // Axe, but its ItemIndex points at record 1
        aldric.ItemSlots[5] = {40, 10, 0, 0, 0};  // Sword, ItemIndex past the end
        aldric.CompanionSlots[0].MonsterIndex = 1;
        aldric.CompanionSlots[0].MonsterNumber = 7;   // both Orcs
        aldric.CompanionSlots[1].MonsterIndex = 0;
        aldric.CompanionSlots[1].MonsterNumber = 55;  // no such monster
        CharacterRecord deleted = character("");
        deleted.ItemSlots[0] = {1, 10, 0, 0, 0};
        CharacterRecord bea = character("Bea");
        bea.ItemSlots[38] = {4, 20, 0, 0, 0};
        bea.CompanionSlots[3].MonsterIndex = 2;
        bea.CompanionSlots[3].MonsterNumber = 7;
        bea.CompanionSlots[2].MonsterIndex = 0;
        bea.CompanionSlots[2].MonsterNumber = 0;  // names the first record, which is a monster too
        bea.CompanionSlots[1].MonsterIndex = 9;
        bea.CompanionSlots[1].MonsterNumber = 7;  // both Orcs, MonsterIndex past the end
        characters.records = {aldric, deleted, bea};

        storeNames.records = items.records;
        store.entries.resize(items.records.size());
        store.entries[1] = {1, 10, 0, 2, 0, 0};  // Sword in stock
        store.entries[2] = {0, 0, 0, 0, 0, 0};   // Axe: none
        store.entries[3] = {3, 20, 0, 0, 0, 1};  // Twin A in stock
        store.entries[4] = {7, 7, 0, 0, 0, 0};   // Twin B: empty, but names another record
        store.entries[5] = {0, 0, -1, 0, 0, 0};  // Wand: a count below 0 is no stock

        confinementNames.records = monsters.records;
        confinement.entries.resize(3);
        confinement.entries[1] = {1, 7, 0, 3, 0};  // Orc held
        confinement.entries[2] = {0, 0, 1, 0, 0};  // Orc twin held, but the entry names nothing

        DescriptionTable d;
        d.entries.resize(3);
        descriptions.emplace(31, d);
        descriptions.emplace(20, d);
    }

    ReferenceSources sources(int game = 2) const {
        ReferenceSources s;
        s.version = GameVersion{game, 1};
        s.items = &items;
        s.monsters = &monsters;
        s.spells = &spells;
        s.spellNames = &spellNames;
        s.characters = &characters;
        s.storeItemNames = &storeNames;
        s.store = &store;
        s.confinementMonsterNames = &confinementNames;
        s.confinement = &confinement;
        s.descriptions = &descriptions;
        return s;
    }
};

TEST(ReferenceIndex, ListsEveryPlaceThatRefersToEachRecordInFileOrder) {
    const Fixture f;
    const ReferenceIndex index(f.sources());
    using R = ReferenceTarget;

    EXPECT_EQ(places(index.usersOf(R::Item, 2)),
              (std::vector<Place>{{"tdata4.tvl", "character", 1, "Aldric", "possession", 1, true},
                                  {"tdata4.tvl", "character", 1, "Aldric", "possession", 6, false},
                                  {"tdata5.tvl", "monster", 2, "Orc", "item", 1, false},
                                  {"tdata6.tvl", "store entry", 2, "Sword", "stock", 0, false}}));
    // Two items with one ItemNumber: each is named by every reference to it.
    const std::vector<Place> twinUsers{{"tdata4.tvl", "character", 1, "Aldric", "possession", 3, false},
                                       {"tdata4.tvl", "character", 3, "Bea", "possession", 39, false},
                                       {"tdata5.tvl", "monster", 2, "Orc", "item", 2, false}};
    auto twinA = twinUsers;
    twinA.push_back({"tdata6.tvl", "store entry", 4, "Twin A", "stock", 0, false});
    EXPECT_EQ(places(index.usersOf(R::Item, 4)), twinA);
    EXPECT_EQ(places(index.usersOf(R::Item, 5)), twinUsers);
    // The Axe: only the possession whose ItemIndex is wrong names it by number.
    EXPECT_EQ(places(index.usersOf(R::Item, 3)),
              (std::vector<Place>{{"tdata4.tvl", "character", 1, "Aldric", "possession", 5, false}}));
    // Monster slot -2 is ItemNumber 0, which the first record carries.
    EXPECT_EQ(places(index.usersOf(R::Item, 1)),
              (std::vector<Place>{{"tdata5.tvl", "monster", 3, "Orc twin", "item", 3, false}}));
    EXPECT_TRUE(index.usersOf(R::Item, 6).empty()) << "a count below 0 is no stock";

    const std::vector<Place> orcUsers{{"tdata4.tvl", "character", 1, "Aldric", "companion", 1, false},
                                      {"tdata4.tvl", "character", 3, "Bea", "companion", 2, false},
                                      {"tdata4.tvl", "character", 3, "Bea", "companion", 4, false}};
    auto orc = orcUsers;
    orc.push_back({"tdata15.tvl", "confinement entry", 2, "Orc", "confinement", 0, false});
    EXPECT_EQ(places(index.usersOf(R::Monster, 2)), orc);
    auto twin = orcUsers;
    twin.push_back({"tdata15.tvl", "confinement entry", 3, "Orc twin", "confinement", 0, false});
    EXPECT_EQ(places(index.usersOf(R::Monster, 3)), twin);
    EXPECT_EQ(places(index.usersOf(R::Monster, 1)),
              (std::vector<Place>{{"tdata4.tvl", "character", 3, "Bea", "companion", 3, false}}));

    EXPECT_EQ(places(index.usersOf(R::Spell, 2)),
              (std::vector<Place>{{"tdata3.tvl", "item", 6, "Wand", "spell", 0, false}}));
    EXPECT_TRUE(index.usersOf(R::Spell, 1).empty());
    // Outside the tables: nothing, and no fault.
    EXPECT_TRUE(index.usersOf(R::Item, 0).empty());
    EXPECT_TRUE(index.usersOf(R::Item, 99).empty());
    EXPECT_EQ(index.recordCount(R::Item), 8u);
}

TEST(ReferenceIndex, ListsEveryReferenceThatResolvesNowhereInFileOrder) {
    const Fixture f;
    const ReferenceIndex index(f.sources());
    std::vector<std::tuple<std::string, std::size_t, std::string, std::string>> got;
    for (const UnresolvedReference& u : index.unresolved())
        got.emplace_back(u.place.file, u.place.record, u.field, u.value);
    EXPECT_EQ(got, (decltype(got){
                       {"tdata2.tvl", 2, "DescriptionNumber", "4"},
                       {"tdata3.tvl", 7, "SpellNumber", "9"},
                       {"tdata3.tvl", 8, "DescriptionNumber", "5"},
                       {"tdata5.tvl", 2, "ItemSlots(4)", "36"},
                       {"tdata5.tvl", 2, "ItemSlots(5)", "-101"},
                       {"tdata4.tvl", 1, "ItemSlots(4).ItemNumber", "999"},
                       {"tdata4.tvl", 1, "ItemSlots(5).ItemIndex", "0"},
                       {"tdata4.tvl", 1, "ItemSlots(6).ItemIndex", "40"},
                       {"tdata4.tvl", 1, "CompanionSlots(2).MonsterNumber", "55"},
                       {"tdata4.tvl", 3, "CompanionSlots(2).MonsterIndex", "9"},
                       {"tdata6.tvl", 5, "ItemIndex/ItemNumber", "7/7"},
                       {"tdata6.tvl", 6, "ItemIndex/ItemNumber", "0/0"},
                       {"tdata15.tvl", 3, "MonsterIndex/MonsterNumber", "0/0"},
                   }));
    // The problems say what the reference should have been.
    EXPECT_EQ(index.unresolved()[6].problem,
              "points at item record 1 \"Nothing\" (ItemNumber 0), not at ItemNumber 11");
    EXPECT_EQ(index.unresolved()[4].problem, "names ItemNumber 99, which no item of tdata3.tvl carries");
    EXPECT_EQ(index.unresolved()[10].problem, "the empty entry should be 0/0 or name its item as 4/20");
    EXPECT_EQ(index.unresolved()[11].problem, "the entry is not empty and should name its item as 5/30");
}

// A file left out takes its references with it, and those that point into it
// are not judged.
TEST(ReferenceIndex, AFileLeftOutListsNothingFromOrIntoIt) {
    const Fixture f;
    ReferenceSources s = f.sources();
    s.items = nullptr;
    s.descriptions = nullptr;
    const ReferenceIndex index(s);
    EXPECT_EQ(index.recordCount(ReferenceTarget::Item), 0u);
    EXPECT_TRUE(index.usersOf(ReferenceTarget::Spell, 2).empty());
    EXPECT_EQ(places(index.usersOf(ReferenceTarget::Monster, 2)).size(), 4u);
    for (const UnresolvedReference& u : index.unresolved()) {
        EXPECT_NE(u.field, "SpellNumber");
        EXPECT_NE(u.field, "DescriptionNumber");
        EXPECT_EQ(u.field.find(".Item"), std::string::npos) << u.field;
        EXPECT_EQ(u.problem.find("no item"), std::string::npos) << u.problem;
    }
}

// SpellNumber k is the k-th name of the item editor's list: in Tavrel I that
// list starts two slots before the spell editor's, so k names spell k - 2.
TEST(ReferenceIndex, SpellNumberCountsFromTheItemEditorsFirstName) {
    struct Case {
        int game;
        std::int16_t spellNumber;
        std::size_t spell;  // 0: none
    };
    for (const Case c : {Case{2, 1, 1}, Case{2, 3, 3}, Case{2, 4, 0}, Case{1, 3, 1}, Case{1, 5, 3}, Case{1, 2, 0},
                         Case{1, 6, 0}, Case{1, -1, 0}}) {
        Fixture f;
        f.items.records = {item("Wand", 1, c.spellNumber)};
        const ReferenceIndex index(f.sources(c.game));
        for (std::size_t k = 1; k <= 3; ++k)
            EXPECT_EQ(index.usersOf(ReferenceTarget::Spell, k).size(), k == c.spell ? 1u : 0u)
                << "game " << c.game << " SpellNumber " << c.spellNumber << " spell " << k;
    }
}

}  // namespace
}  // namespace tavrel
