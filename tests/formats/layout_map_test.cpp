/*
 * Checks recordMap, the per-kind field layout of a record, against hand-kept lists of the bytes
 * that no field covers. Each Case pairs a record kind and game version with name lengths to try,
 * the expected record size for the first of them, and a function that gives the untouched runs as
 * (offset, size) pairs for a name of L bytes. The main test walks every case and length. It
 * requires fields in offset order without overlap, and requires fields plus gaps() to cover each
 * byte of the record exactly once. Further tests cover fields that run past the record end, how
 * array, slot and piece fields are named and flagged, and MapOffsets lookups.
 */
#include "formats/layout_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {
namespace {

const GameVersion kGameI{1, 0};
const GameVersion kGameII{2, 1};

using Runs = std::vector<std::pair<std::size_t, std::size_t>>;  // offset, size

// The bytes each kind's files hold but no field of the editor reads or writes,
// as the file descriptions give them, for a record whose name has L bytes.
struct Case {
    RecordKind kind;
    GameVersion v;
    // Lengths to try, each passed to untouched; kinds without a name use {0}.
    std::vector<std::size_t> nameLengths;
    std::size_t recordSize;  // for the first name length
    // Must return the gaps in increasing offset order, since the test compares the whole vector
    // with gaps().
    std::function<Runs(std::size_t L)> untouched;
};

// Characters have a fixed 2900-byte layout, so L is ignored. Item slots are 18 bytes from 102 with
// fields in bytes 4 to 14 of each slot. Guild slots are 24 bytes from 1678 with fields in their
// first 14 bytes. Companion slots are 33 bytes from 2062.
Runs characterRuns(std::size_t) {
    Runs r{{40, 2}, {44, 4}, {68, 38}};  // up to the first item slot's ItemIndex
    // For k = 1 the run is {116, 8}: the last 4 bytes of slot 1 (102 to 120) and the first 4 of
    // slot 2.
    for (std::size_t k = 1; k < 39; ++k) r.push_back({102 + 18 * k - 4, 8});  // end of slot k, start of slot k + 1
    r.push_back({800, 844});                                                  // the last item slot's end to Picture
    r.push_back({1674, 2});
    // Twelve guild slots: k = 0 to 10 get a 10-byte tail here, and the twelfth slot's tail runs on
    // to the companions.
    for (std::size_t k = 0; k < 11; ++k) r.push_back({1678 + 24 * k + 14, 10});
    r.push_back({1678 + 24 * 11 + 14, 106});  // the last guild slot's end to the companions
    // Each companion leaves bytes 23 to 25 and 31 to 33 untouched; for k < 3 the second run ends
    // where the next companion starts, while the fourth's runs to 2363.
    for (std::size_t k = 0; k < 4; ++k) {
        r.push_back({2062 + 33 * k + 23, 2});
        if (k < 3) r.push_back({2062 + 33 * k + 31, 2});
    }
    r.push_back({2062 + 33 * 3 + 31, 171});  // the last companion's end to Resistances
    // The last run ends at 2417 + 483 = 2900, the record size.
    r.push_back({2385, 30});
    r.push_back({2417, 483});
    return r;
}

Runs monsterRunsI(std::size_t L) {
    const std::size_t f = 2 + L;  // the fixed part
    return {{f + 9, 5},   {f + 15, 1},  {f + 38, 2},  {f + 42, 2}, {f + 46, 2},  {f + 52, 12},
            {f + 65, 11}, {f + 78, 4},  {f + 84, 2},  {f + 88, 2}, {f + 91, 11}, {f + 122, 6},
            {f + 129, 160 - (f + 129)}};
}

Runs monsterRunsII(std::size_t L) {
    const std::size_t f = 4 + L;  // after NameLengthCopy, NameLength and the name
    // {0, 2} is the NameLengthCopy. The tail ends at f + 332 = 336 + L, so L = 1 gives the
    // 337-byte record size in cases().
    return {{0, 2},       {f + 9, 5},   {f + 15, 1},  {f + 38, 2},  {f + 64, 4},  {f + 128, 4}, {f + 178, 16},
            {f + 195, 11}, {f + 208, 4}, {f + 214, 2}, {f + 218, 2}, {f + 221, 11}, {f + 252, 6}, {f + 259, 9},
            {f + 270, 62}};
}

Runs itemRunsI(std::size_t L) {
    const std::size_t n = L;  // offsets below count from NameLength, plus the name
    // The record stays 125 bytes, so the tail is 125 − (L + 80); L = 37 leaves 8 bytes.
    return {{n + 12, 4}, {n + 18, 2}, {n + 22, 2}, {n + 30, 2}, {n + 34, 2},
            {n + 42, 4}, {n + 48, 6}, {n + 66, 2}, {n + 80, 125 - (n + 80)}};
}

Runs itemRunsII(std::size_t L) {
    const std::size_t n = 2 + L;
    // As with Tavrel II monsters, the first two bytes are untouched. The tail ends at n + 294 =
    // 296 + L, so L = 1 gives 297.
    return {{0, 2},      {n + 12, 4}, {n + 68, 4}, {n + 74, 2},  {n + 82, 2},  {n + 86, 2},
            {n + 94, 4}, {n + 100, 26}, {n + 138, 2}, {n + 152, 94}, {n + 248, 46}};
}

Runs spellRunsI(std::size_t L) {
    Runs r{{L + 8, 4}, {L + 36, 2}};
    // A tail exists only while L < 35. At L = 35 the runs end exactly at 75, and at 36 and 37
    // SpellType lies past the record, which the spell test checks.
    if (L + 40 < 75) r.push_back({L + 40, 75 - (L + 40)});
    return r;
}

Runs spellRunsII(std::size_t L) {
    const std::size_t n = 2 + L;
    // Ends at n + 128 = 130 + L, so L = 1 gives 131.
    return {{0, 2}, {n + 10, 2}, {n + 36, 2}, {n + 42, 8}, {n + 74, 8}, {n + 106, 22}};
}

// A name at its full room leaves nothing after the fields of a Tavrel I slot.
Runs withEnd(Runs r, std::size_t from, std::size_t size) {
    if (from < size) r.push_back({from, size - from});
    return r;
}

Runs raceRuns(std::size_t L, std::size_t size) {
    return withEnd({{L + 14, 2}, {L + 28, 2}, {L + 52, 2}, {L + 56, 2}}, L + 68, size);
}

// Guild fields end at L + 56, so a Tavrel II guild of 300 + L bytes always ends with a 244-byte
// untouched tail.
Runs guildRuns(std::size_t L, std::size_t size) { return withEnd({{L + 8, 2}, {L + 26, 6}}, L + 56, size); }

const std::vector<Case>& cases() {
    // Built once on first call and shared by every test. Store and Confinement records are 16
    // bytes with no name, so their runs ignore L.
    static const std::vector<Case> all{
        {RecordKind::Characters, kGameI, {0}, 2900, characterRuns},
        {RecordKind::Characters, kGameII, {0}, 2900, characterRuns},
        {RecordKind::Monsters, kGameI, {1, 10, 24}, 160, monsterRunsI},
        {RecordKind::Monsters, kGameII, {1, 10, 300}, 337, monsterRunsII},
        {RecordKind::Items, kGameI, {1, 20, 37}, 125, itemRunsI},
        {RecordKind::Items, kGameII, {1, 20, 300}, 297, itemRunsII},
        {RecordKind::Spells, kGameI, {1, 12, 35, 36, 37}, 75, spellRunsI},
        {RecordKind::Spells, kGameII, {1, 12, 300}, 131, spellRunsII},
        {RecordKind::Races, kGameI, {1, 8, 192}, 260, [](std::size_t L) { return raceRuns(L, 260); }},
        {RecordKind::Races, kGameII, {1, 8, 300}, 71, [](std::size_t L) { return raceRuns(L, 70 + L); }},
        {RecordKind::Guilds, kGameI, {1, 8, 204}, 260, [](std::size_t L) { return guildRuns(L, 260); }},
        {RecordKind::Guilds, kGameII, {1, 8, 300}, 301, [](std::size_t L) { return guildRuns(L, 300 + L); }},
        {RecordKind::Store, kGameI, {0}, 16, [](std::size_t) { return Runs{{12, 4}}; }},
        {RecordKind::Store, kGameII, {0}, 16, [](std::size_t) { return Runs{{12, 4}}; }},
        {RecordKind::Confinement, kGameI, {0}, 16, [](std::size_t) { return Runs{{10, 6}}; }},
        {RecordKind::Confinement, kGameII, {0}, 16, [](std::size_t) { return Runs{{10, 6}}; }},
    };
    return all;
}

std::string caseName(const Case& c, std::size_t L) {
    // Labels failures with the kind's name from recordKindInfo, the game from isGameI, and the
    // length.
    return std::string(recordKindInfo(c.kind).name) + " Tavrel " + (c.v.isGameI() ? "I" : "II") + " name length " +
           std::to_string(L);
}

TEST(LayoutMap, EveryKindHasACaseInBothVersions) {
    // Every kind that recordKinds lists needs a case for game 1 and game 2, so a newly listed kind
    // cannot skip the layout test.
    for (const RecordKindInfo& k : recordKinds())
        for (int game : {1, 2}) {
            bool found = false;
            for (const Case& c : cases()) found = found || (c.kind == k.kind && c.v.game == game);
            EXPECT_TRUE(found) << k.name << " Tavrel " << game;
        }
}

TEST(LayoutMap, FieldsTileTheRecordAndLeaveExactlyTheUntouchedRuns) {
    for (const Case& c : cases()) {
        for (std::size_t L : c.nameLengths) {
            SCOPED_TRACE(caseName(c, L));
            const LayoutMap m = recordMap(c.kind, c.v, L);
            // recordSize is given only for the first length because Tavrel II records grow with L.
            if (L == c.nameLengths.front()) {
                EXPECT_EQ(m.recordSize, c.recordSize);
            }
            ASSERT_FALSE(m.fields.empty());
            // No two fields share a byte, and every field but one that lies
            // beyond the record starts inside it.
            for (std::size_t i = 0; i < m.fields.size(); ++i) {
                if (!m.beyondRecord(m.fields[i])) {
                    EXPECT_LT(m.fields[i].offset, m.recordSize) << m.fields[i].label();
                }
                EXPECT_GT(m.fields[i].size(), 0u) << m.fields[i].label();
                // Comparing neighbours only works because fields must come in increasing offset
                // order; a field out of order fails here as an overlap.
                if (i > 0) {
                    EXPECT_LE(m.fields[i - 1].end(), m.fields[i].offset)
                        << m.fields[i - 1].label() << " overlaps " << m.fields[i].label();
                }
            }
            // Fields and gaps together are the record, byte for byte.
            Runs gaps;
            std::size_t covered = 0;
            for (const MapGap& g : m.gaps()) {
                gaps.push_back({g.offset, g.size});
                covered += g.size;
            }
            // Fields are clipped to the record, so a Tavrel I SpellType at 74 with L = 36 counts
            // one byte, and a field wholly beyond the record adds nothing.
            for (const MapField& f : m.fields) covered += std::min(f.end(), m.recordSize) - std::min(f.offset, m.recordSize);
            EXPECT_EQ(covered, m.recordSize);
            EXPECT_EQ(gaps, c.untouched(L));
            // Byte by byte: a byte lies in a gap exactly when fieldAt finds no field there.
            for (std::size_t b = 0; b < m.recordSize; ++b) {
                const bool inGap = std::any_of(gaps.begin(), gaps.end(), [&](const auto& g) {
                    return b >= g.first && b < g.first + g.second;
                });
                EXPECT_NE(inGap, m.fieldAt(b) != nullptr) << "byte " << b;
            }
        }
    }
}

TEST(LayoutMap, OnlyTheLongNamedTavrelISpellsReachIntoTheNextSlot) {
    for (const Case& c : cases())
        for (std::size_t L : c.nameLengths) {
            SCOPED_TRACE(caseName(c, L));
            const LayoutMap m = recordMap(c.kind, c.v, L);
            for (const MapField& f : m.fields) {
                // The record is 75 bytes and SpellType moves with L, reaching 74 at L = 36 as
                // checked below.
                const bool expected = c.kind == RecordKind::Spells && c.v.isGameI() && L > 35 && f.name == "SpellType";
                EXPECT_EQ(m.beyondRecord(f), expected) << f.label();
                // Such a SpellType is kept as read.
                if (expected) {
                    EXPECT_TRUE(f.flags & FieldReadOnly);
                }
            }
        }
    const LayoutMap m = recordMap(RecordKind::Spells, kGameI, 36);
    EXPECT_EQ(m.offsetOf("SpellType"), 74u);
}

TEST(LayoutMap, NamesArraysSlotsAndPiecesAsTheDataCommandDoes) {
    const LayoutMap c = recordMap(RecordKind::Characters, kGameI);
    ASSERT_NE(c.find("ItemSlots[3].Charges"), nullptr);
    // Slot 3 starts at 102 + 2 × 18 and Charges lies 10 bytes into it, so 148.
    EXPECT_EQ(c.offsetOf("ItemSlots[3].Charges"), 102u + 2 * 18 + 10);
    EXPECT_EQ(c.find("CompanionSlots[4].CompanionName")->type, std::string("text"));
    EXPECT_EQ(c.find("CompanionSlots[4].CompanionName")->size(), 15u);
    EXPECT_EQ(c.find("Stats")->label(), "Stats[1..6]");
    EXPECT_TRUE(c.find("AgeDays")->flags & FieldHidden);

    const LayoutMap m = recordMap(RecordKind::Monsters, kGameII, 5);
    // Tavrel II monsters start with a 2-byte NameLengthCopy, so base and NameLength both sit at 2.
    EXPECT_EQ(m.base, 2u);
    EXPECT_EQ(m.offsetOf("NameLength"), 2u);
    std::vector<std::string> specials;
    for (const MapField& f : m.fields)
        if (f.name == "Specials") specials.push_back(f.label() + " " + f.type);
    // Specials comes in two pieces around the 4 untouched bytes at f + 64, and each piece is
    // labelled with its own index range.
    EXPECT_EQ(specials, (std::vector<std::string>{"Specials[1..6] float32", "Specials[7..21] float32"}));
    EXPECT_EQ(recordMap(RecordKind::Spells, kGameII, 5).find("Extra")->label(), "Extra[26]");
    EXPECT_THROW(m.offsetOf("NoSuchField"), std::logic_error);
}

TEST(LayoutMap, OffsetsForAFewFieldsFollowTheNameLength) {
    // Name stays at 2 while SpellQuantity is 80 + L: 83 for L = 3 and 90 for L = 10.
    MapOffsets<2> items(RecordKind::Items, kGameII, {"Name", "SpellQuantity"});
    EXPECT_EQ(items.at(3), (std::array<std::size_t, 2>{2, 83}));
    EXPECT_EQ(items.at(10), (std::array<std::size_t, 2>{2, 90}));
    MapOffsets<1> monsters(RecordKind::Monsters, kGameI, {"Strength"});
    // Strength lies 76 bytes after the name, which follows the 2-byte NameLength.
    EXPECT_EQ(monsters.at(4)[0], 2u + 4 + 76);
}

}  // namespace
}  // namespace tavrel
