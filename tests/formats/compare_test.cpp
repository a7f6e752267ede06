// The comparison engine: the differing fields of a record pair by their three
// names, a record the other side lacks, bytes no field covers (also after a
// Tavrel II rename moved a record's runs), and the per-record answers agreeing
// with the whole-set comparison on two sample sets.
#include "formats/compare.h"
#include "formats/same_value.h"

#include "tests/formats/file_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/tavrel-sample-data/sample.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

void makeSet(const fs::path& dir, const GameVersion& v, unsigned seed) {
    std::mt19937 rng(seed);
    const auto counts = sample::writeCharacterMonsterItemStoreAndConfinementFiles(dir, v, rng);
    sample::writeSpellGuildRaceAndDescriptionFiles(dir, v, rng, counts.monsters, counts.items);
}

MonsterTable monsters(const fs::path& dir, const GameVersion& v) {
    MonsterTable t;
    EXPECT_TRUE(LoadMonsters(dir / "tdata5.tvl", v, t));
    return t;
}

TEST(CompareRecords, NamesEveryDifferingFieldInTheThreeFormsWithBothValues) {
    const GameVersion v{2, 1};
    TempDir dir;
    makeSet(dir.path(), v, 7);
    const MonsterTable t = monsters(dir.path(), v);
    MonsterRecord a = t.records.at(2), b = a;
    EXPECT_FALSE(recordsDiffer(a, b, v));
    EXPECT_TRUE(recordChanges(a, b, v).empty());
    b.HitPoints = static_cast<std::int16_t>(a.HitPoints + 5);
    b.Resistances[2] = static_cast<std::int16_t>(a.Resistances[2] + 1);
    b.Specials[20] = a.Specials[20] + 0.5f;
    b.RecordPosition += 100;  // where it lies is no field
    ASSERT_TRUE(recordsDiffer(a, b, v));
    const auto changes = recordChanges(a, b, v);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].name.diffName(), "HitPoints");
    EXPECT_EQ(changes[0].before->number(), a.HitPoints);
    EXPECT_EQ(changes[0].after->number(), b.HitPoints);
    EXPECT_EQ(changes[1].name.diffName(), "Resistances(3)");
    EXPECT_EQ(changes[1].name.columnName(), "Resistances[3]");
    EXPECT_EQ(changes[1].name.variableName(), "Resistances_3");
    EXPECT_EQ(changes[2].name.columnName(), "Specials[21]");
    EXPECT_EQ(changes[2].after->type, ValueType::Float);
    EXPECT_FLOAT_EQ(static_cast<float>(changes[2].after->number()), b.Specials[20]);

    // A rename: the name (and its length), as text.
    MonsterRecord c = a;
    c.Name = "Quite Another Name";
    c.NameLength = static_cast<std::int16_t>(c.Name.size());
    std::set<std::string> renamed;
    for (const FieldChange& ch : recordChanges(a, c, v)) renamed.insert(ch.name.columnName());
    EXPECT_EQ(renamed, (std::set<std::string>{"NameLength", "Name"}));

    // A slot's field: the group and slot are part of each name.
    CharacterFile chars;
    ASSERT_TRUE(loadCharacters(dir / "tdata4.tvl", chars));
    CharacterRecord x = chars.records.at(0), y = x;
    y.ItemSlots[1].Charges = static_cast<decltype(y.ItemSlots[1].Charges)>(x.ItemSlots[1].Charges + 1);
    const auto slot = recordChanges(x, y, v);
    ASSERT_EQ(slot.size(), 1u);
    EXPECT_EQ(slot[0].name.diffName(), "ItemSlots(2).Charges");
    EXPECT_EQ(slot[0].name.columnName(), "ItemSlots[2].Charges");
    EXPECT_EQ(slot[0].name.variableName(), "ItemSlots_2_Charges");
}

TEST(CompareRecords, ARecordTheOtherSideLacksDiffersInEveryField) {
    const GameVersion v{1, 1};
    TempDir dir;
    makeSet(dir.path(), v, 3);
    const MonsterTable t = monsters(dir.path(), v);
    const MonsterRecord& a = t.records.at(0);
    const auto fields = recordFields(a, v);
    const auto gone = recordChanges<MonsterRecord>(&a, nullptr, v);
    const auto added = recordChanges<MonsterRecord>(nullptr, &a, v);
    ASSERT_EQ(gone.size(), fields.size());
    ASSERT_EQ(added.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_TRUE(gone[i].before && !gone[i].after);
        EXPECT_TRUE(!added[i].before && added[i].after);
        EXPECT_EQ(*gone[i].before, fields[i].value);
    }
    // Hidden raw bits and the record's position are not fields; the decoded
    // Tavrel I flags are.
    std::set<std::string> names;
    for (const Field& f : fields) names.insert(f.name.columnName());
    EXPECT_FALSE(names.count("SpecialFlags") || names.count("RecordPosition"));
    EXPECT_TRUE(names.count("Specials[1]") && names.count("Spells[23]"));
}

TEST(CompareRecords, CountsTheDifferingBytesNoFieldCoversEvenWhereARenameMovedThem) {
    const GameVersion v{2, 0};
    TempDir dir;
    makeSet(dir.path(), v, 11);
    const Bytes file = readBytes(dir / "tdata5.tvl");
    const MonsterTable t = monsters(dir.path(), v);
    const MonsterRecord& r = t.records.at(1);
    EXPECT_EQ(uncoveredDifferences(r, file, r, file, 2, v), 0u);
    EXPECT_FALSE(recordDiffers(r, file, r, file, 2, v));

    // Bytes 9..13 of the fixed part (after Groups) are no field's.
    Bytes changed = file;
    const std::size_t fixed = static_cast<std::size_t>(r.RecordPosition) + 2 + r.Name.size();
    changed[fixed + 9 - 1] ^= 0x5A;
    changed[fixed + 10 - 1] ^= 0x5A;
    EXPECT_EQ(uncoveredDifferences(r, file, r, changed, 2, v), 2u);
    EXPECT_TRUE(recordDiffers(r, file, r, changed, 2, v));
    EXPECT_FALSE(recordsDiffer(r, r, v));  // no field differs
    // A byte of another record is not this one's.
    EXPECT_EQ(uncoveredDifferences(t.records.at(0), file, t.records.at(0), changed, 1, v), 0u);

    // The same record, renamed longer and moved: its runs lie elsewhere, and
    // compare equal where they now lie.
    MonsterTable renamed = t;
    const std::string longer = r.Name + " the Elder";
    // Everything before the record's NameLengthCopy, the new lengths and name,
    // then everything from the fixed part on.
    Bytes moved(file.begin(), file.begin() + (r.RecordPosition - 1 - 2));
    const auto len = static_cast<std::int16_t>(longer.size());
    for (int k = 0; k < 2; ++k) moved.push_back(static_cast<std::uint8_t>(len >> (8 * k)));  // NameLengthCopy
    for (int k = 0; k < 2; ++k) moved.push_back(static_cast<std::uint8_t>(len >> (8 * k)));  // NameLength
    moved.insert(moved.end(), longer.begin(), longer.end());
    moved.insert(moved.end(), file.begin() + static_cast<long>(fixed - 1), file.end());
    MonsterRecord b = r;
    b.Name = longer;
    b.NameLength = len;
    EXPECT_EQ(uncoveredDifferences(r, file, b, moved, 2, v), 0u);
    EXPECT_TRUE(recordDiffers(r, file, b, moved, 2, v));  // the name differs
}

// The per-record answers and the whole-set comparison agree: the records
// compareSets lists are exactly those recordsDiffer marks, in every kind.
// A float compares by the bytes it writes: -0 is not 0, and a NaN read from a
// file is the same NaN when nothing touched it. The rest compares by value.
TEST(SameValue, FloatsCompareByTheirBytesInEveryRecordThatHoldsThem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(MonsterRecord&)> change;
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](MonsterRecord&) {}, true},
        {"a special 0 to -0", [](MonsterRecord& r) { r.Specials[20] = -0.0f; }, false},
        {"a NaN on both sides", [&](MonsterRecord&) {}, true},
        {"an integer beside a NaN", [](MonsterRecord& r) { r.HitPoints += 1; }, false},
        {"the NaN's payload", [](MonsterRecord& r) { r.Specials[3] = std::bit_cast<float>(0x7fc00001u); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterRecord a;
        a.Name = "Orc";
        if (std::string_view(c.what) != "nothing") a.Specials[3] = nan;
        MonsterRecord b = a;
        c.change(b);
        EXPECT_EQ(sameValue(a, b), c.same);
        EXPECT_EQ(sameValue(std::vector<MonsterRecord>{a, a}, std::vector<MonsterRecord>{a, b}), c.same);
    }
    // Every record type holding floats: a float nested in a group or kept
    // beside the file's fields counts as well.
    CharacterRecord c1, c2;
    c2.AgeYears = -0.0f;
    EXPECT_FALSE(sameValue(c1, c2));
    ItemRecord i1, i2;
    i2.AttackModifier = -0.0f;
    EXPECT_FALSE(sameValue(i1, i2));
    GuildRecord g1, g2;
    g2.AbilityRates[5] = -0.0f;
    EXPECT_FALSE(sameValue(g1, g2));
    RaceRecord r1, r2;
    r2.ExpFactor = -0.0f;
    EXPECT_FALSE(sameValue(r1, r2));
    EXPECT_FALSE(sameValue(0.0f, -0.0f));
    EXPECT_TRUE(sameValue(nan, nan));
}

TEST(CompareRecords, AMinusZeroDiffersFromAZero) {
    const GameVersion v{2, 1};
    MonsterRecord a, b;
    b.Specials[20] = -0.0f;
    EXPECT_TRUE(recordsDiffer(a, b, v));
    b.Specials[20] = 0.0f;
    EXPECT_FALSE(recordsDiffer(a, b, v));
}

TEST(CompareSets, AgreesWithTheRecordComparisonAndNamesTheGivenDirectories) {
    for (const GameVersion v : {GameVersion{1, 1}, GameVersion{2, 1}}) {
        TempDir a, b;
        makeSet(a.path(), v, 21);
        makeSet(b.path(), v, 22);
        const SetComparison c = compareSets(a.path(), b.path(), v);
        ASSERT_FALSE(c.files.empty());
        std::map<std::string, std::set<std::size_t>> listed;
        for (const FileComparison& f : c.files)
            for (const RecordDifference& d : f.changes)
                if (d.record && d.what == RecordDifference::What::Changed) listed[d.kind].insert(d.record);

        auto marked = [&](const auto& ta, const auto& tb) {
            std::set<std::size_t> out;
            for (std::size_t i = 0; i < std::min(ta.size(), tb.size()); ++i)
                if (recordsDiffer(ta[i], tb[i], v)) out.insert(i + 1);
            return out;
        };
        MonsterTable ma, mb;
        ASSERT_TRUE(LoadMonsters(a / "tdata5.tvl", v, ma) && LoadMonsters(b / "tdata5.tvl", v, mb));
        EXPECT_EQ(listed["monsters"], marked(ma.records, mb.records));
        ItemTable ia, ib;
        ASSERT_TRUE(ItemFileReader(a / "tdata3.tvl", v, ia) && ItemFileReader(b / "tdata3.tvl", v, ib));
        EXPECT_EQ(listed["items"], marked(ia.records, ib.records));
        CharacterFile ca, cb;
        ASSERT_TRUE(loadCharacters(a / "tdata4.tvl", ca) && loadCharacters(b / "tdata4.tvl", cb));
        EXPECT_EQ(listed["characters"], marked(ca.records, cb.records));
        SpellTable sa, sb;
        ASSERT_TRUE(SpellFileReader(a / "tdata2.tvl", v.game, sa) && SpellFileReader(b / "tdata2.tvl", v.game, sb));
        EXPECT_EQ(listed["spells"], marked(sa.records, sb.records));
        EXPECT_FALSE(listed["monsters"].empty());

        // A file only one set holds as a backup is read from it; a missing
        // one is named with the directory given and the backup looked for.
        fs::rename(b / "tdata5.tvl", b / "tdata5.bak");
        fs::remove(b / "tdata4.tvl");
        const SetComparison d = compareSets(a.path(), b.path(), v);
        bool noted = false;
        for (const SetMessage& m : d.messages)
            if (!m.warning && m.text == "characters not compared: tdata4.tvl not found in " + b.path().string() +
                                            ", nor its backup tdata4.bak")
                noted = true;
        EXPECT_TRUE(noted);
        bool fromBackup = false;
        for (const FileComparison& f : d.files)
            if (f.number == 5) fromBackup = f.newSource.filename() == "tdata5.bak";
        EXPECT_TRUE(fromBackup);
        EXPECT_THROW(compareSets(a.path(), b.path(), v, "characters"), CompareError);
        try {
            compareSets(a.path(), b.path(), v, "no-such-kind");
            ADD_FAILURE();
        } catch (const CompareError& e) {
            EXPECT_TRUE(e.badInput);
        }
    }
}

}  // namespace
}  // namespace tavrel
