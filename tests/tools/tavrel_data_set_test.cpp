// tavrel-data set end to end on sample sets. Each case's saved file is
// compared byte for byte with the file the editor's writer makes of the
// records as read with the expected values put in by hand, so a field or a
// record the formula must leave alone that changed shows too. Refusals exit
// with status 2 and leave every file as it was; a dry run prints the same
// lines as the run and writes nothing.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include "fields/box_limits.h"
#include "formats/characters.h"
#include "formats/compare.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;

// Maps each file name in dir to its bytes; comparing two snapshots catches a changed, added or
// removed file.
std::map<std::string, Bytes> snapshot(const fs::path& dir) {
    std::map<std::string, Bytes> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readBytes(e.path());
    return out;
}

// Counts newline characters, so one line of stderr ending in a newline counts 1 and one without a
// final newline counts 0.
std::size_t lineCount(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

// A whole number as a box rounds a result: a half away from zero.
long whole(double v) { return std::lround(v); }

// The file `file` of `dir` as read, with `expect` applied to every record, as
// the editor's writer saves it.
using Expect = std::function<Bytes(const Bytes& original, const GameVersion& v)>;

// The index passed is 1-based, i + 1 below, matching the index a --where condition reads.
template <class Rec>
using Change = std::function<void(Rec&, std::size_t index)>;

// Reads the whole table from the original bytes, applies the change to every record and writes it
// into a copy of the original, so every byte the writer does not set stays as it was; the other
// builders below follow the same steps.
Expect monsters(Change<MonsterRecord> change) {
    return [change](const Bytes& original, const GameVersion& v) {
        MonsterTable t = readMonsters(original, v);
        for (std::size_t i = 0; i < t.records.size(); ++i) change(t.records[i], i + 1);
        Bytes out = original;
        EXPECT_TRUE(writeMonsters(out, v, t));
        return out;
    };
}
// readSpells fills the table and returns whether the file read; a failure is marked but the copy
// is still returned.
Expect spells(Change<SpellRecord> change) {
    return [change](const Bytes& original, const GameVersion& v) {
        SpellTable t;
        EXPECT_TRUE(readSpells(original, v.game, t));
        for (std::size_t i = 0; i < t.records.size(); ++i) change(t.records[i], i + 1);
        Bytes out = original;
        EXPECT_TRUE(writeSpells(out, v.game, t));
        return out;
    };
}
// Character files are read without a version, so the parameter goes unused.
Expect characters(Change<CharacterRecord> change) {
    return [change](const Bytes& original, const GameVersion&) {
        CharacterFile f = readCharacters(original);
        for (std::size_t i = 0; i < f.records.size(); ++i) change(f.records[i], i + 1);
        Bytes out = original;
        EXPECT_TRUE(writeCharacters(out, f));
        return out;
    };
}
Expect guilds(Change<GuildRecord> change) {
    return [change](const Bytes& original, const GameVersion& v) {
        GuildTable t;
        EXPECT_TRUE(readGuilds(original, v.game, t));
        for (std::size_t i = 0; i < t.records.size(); ++i) change(t.records[i], i + 1);
        Bytes out = original;
        EXPECT_TRUE(writeGuilds(out, t));
        return out;
    };
}
Expect races(Change<RaceRecord> change) {
    return [change](const Bytes& original, const GameVersion& v) {
        RaceTable t;
        EXPECT_TRUE(readRaces(original, v.game, t));
        for (std::size_t i = 0; i < t.records.size(); ++i) change(t.records[i], i + 1);
        Bytes out = original;
        EXPECT_TRUE(writeRaces(out, t));
        return out;
    };
}
Expect items(Change<ItemRecord> change) {
    return [change](const Bytes& original, const GameVersion& v) {
        ItemTable t = readItems(original, v);
        for (std::size_t i = 0; i < t.records.size(); ++i) change(t.records[i], i + 1);
        Bytes out = original;
        EXPECT_TRUE(writeItems(out, v, t));
        return out;
    };
}

// One set run: kind, file and field as the program takes them, the formula, a --where condition or
// empty for none, and the builder of the bytes that run must save.
struct Case {
    const char* label;
    int game;
    std::string kind, file, field, formula, where;
    Expect expect;
};
// Lets gtest print a case by its label.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

const Case kCases[] = {
    {"WhereChoosesTheRecords", 2, "monsters", "tdata5.tvl", "HitPoints", "x*1.5", "index <= 3",
     monsters([](MonsterRecord& r, std::size_t i) {
         // The box's maximum 5000 caps the rounded value; a HitPoints of 101 becomes 151.5,
         // rounded to 152, on records 1 to 3 only.
         if (i <= 3) r.HitPoints = std::int16_t(std::min(5000L, whole(r.HitPoints * 1.5)));
     })},
    {"ClampedAtTheMaximum", 1, "monsters", "tdata5.tvl", "HitPoints", "x*1000", "",
     monsters([](MonsterRecord& r, std::size_t) { r.HitPoints = std::int16_t(std::min(5000L, r.HitPoints * 1000L)); })},
    // The attack score box takes "-": down to its minimum, -10.
    {"ClampedAtANegativeMinimum", 2, "monsters", "tdata5.tvl", "AttackScore", "-100", "",
     monsters([](MonsterRecord& r, std::size_t) { r.AttackScore = -10; })},
    // Every element of an array, and another field of the record by name.
    {"EveryElementWithAnotherField", 2, "monsters", "tdata5.tvl", "Resistances", "FirstLevel >= 5 ? x + 7 : x", "",
     monsters([](MonsterRecord& r, std::size_t) {
         // The condition reads FirstLevel of the same record and, when true, raises every
         // Resistances element by 7, each capped at 100.
         if (r.FirstLevel >= 5)
             for (auto& e : r.Resistances) e = std::int16_t(std::min(100, e + 7));
     })},
    {"OneElement", 1, "monsters", "tdata5.tvl", "Resistances(3)", "Resistances_1 + index", "x < 50",
     monsters([](MonsterRecord& r, std::size_t i) {
         // Resistances(3) is element [2] and the formula's Resistances_1 is element [0]; the
         // --where x reads the element being set. With Resistances[0] of 20 on record 4 the result
         // is 24.
         if (r.Resistances[2] < 50) r.Resistances[2] = std::int16_t(std::min<long>(100, r.Resistances[0] + long(i)));
     })},
    // The box shows the second damage number one above what is stored.
    {"ShownOffset", 2, "spells", "tdata2.tvl", "Damage(2)", "x*2", "",
     spells([](SpellRecord& r, std::size_t) {
         // The formula sees the shown value: a stored 4 shows as 5, doubles to 10 and is stored
         // back as 9; the 0 to 999 clamp applies to the shown value.
         r.Damage[1] = std::int16_t(std::clamp(2L * (r.Damage[1] + 1), 0L, 999L) - 1);
     })},
    // Gold as shown, in whole pieces: the box takes no point.
    {"MoneyAsShown", 2, "characters", "tdata4.tvl", "Gold", "x*1.5", "index <= 4",
     characters([](CharacterRecord& r, std::size_t i) {
         // raw holds ten thousand units per gold piece: a raw 30000 shows 3, times 1.5 is 4.5,
         // rounded half away from zero to 5 and stored as 50000.
         if (i <= 4) r.Gold.raw = whole(double(r.Gold.raw) / 10000 * 1.5) * 10000;
     })},
    // One value in two boxes: the maximum follows the hit points.
    {"MirroredPair", 1, "characters", "tdata4.tvl", "HitPoints", "x*2", "index <= 3",
     characters([](CharacterRecord& r, std::size_t i) {
         // Both fields take the same clamped value, 1 to 999; a HitPoints of 600 gives 999 in
         // each.
         if (i <= 3) r.HitPoints = r.MaxHitPoints = std::int16_t(std::clamp(r.HitPoints * 2, 1, 999));
     })},
    // The box takes a point and four characters: 1.125 is cut to "1.12".
    {"FourCharactersOfAFraction", 2, "items", "tdata3.tvl", "AttackModifier", "1.125", "index == 2",
     items([](ItemRecord& r, std::size_t i) {
         if (i == 2) r.AttackModifier = 1.12f;
     })},
    // Two characters: 150 is cut to "15".
    {"TwoCharactersOfThree", 1, "guilds", "tdata1.tvl", "RequiredStats(2)", "150", "index <= 2",
     guilds([](GuildRecord& r, std::size_t i) {
         if (i <= 2) r.RequiredStats[1] = 15;
     })},
    // Clamped to both bounds, though the window's box tests only the minimum on leaving.
    {"BothBoundsOfAnAge", 2, "races", "tdata1.tvl", "MaxAge", "x*10", "",
     races([](RaceRecord& r, std::size_t) { r.MaxAge = std::int16_t(std::clamp(r.MaxAge * 10, 100, 999)); })},
};

// Each case makes its own sample set in dir_; runs take scratch_ as runProgram's directory.
class DataSetTest : public ::testing::TestWithParam<Case> {
protected:
    std::vector<std::string> versionArgs(int game) const { return {"--game", std::to_string(game)}; }
    void makeSet(int game) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + dir_.path().string() + "' --game " +
                                 std::to_string(game) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    // Puts "set --game N DIR" before the case's own arguments.
    test::ProgramRun set(int game, const std::vector<std::string>& rest) {
        std::vector<std::string> args{"set", "--game", std::to_string(game), dir_.path().string()};
        args.insert(args.end(), rest.begin(), rest.end());
        return test::runProgram(TAVREL_DATA_EXE, args, scratch_.path());
    }
    TempDir dir_, scratch_;
};

INSTANTIATE_TEST_SUITE_P(Cases, DataSetTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_P(DataSetTest, SavesTheExpectedBytesAndTouchesNothingElse) {
    const Case& c = GetParam();
    makeSet(c.game);
    // The whole directory before any run, against which the dry run and the real run are checked.
    const auto before = snapshot(dir_.path());
    std::vector<std::string> rest{c.kind, c.field, c.formula};
    // The --where option is given only when the case has a condition.
    if (!c.where.empty()) rest.insert(rest.end(), {"--where", c.where});

    // The dry run goes first so the snapshot compared after it is still the untouched set.
    std::vector<std::string> dry = rest;
    dry.push_back("--dry-run");
    const test::ProgramRun preview = set(c.game, dry);
    ASSERT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(snapshot(dir_.path()), before) << "a dry run wrote";

    const test::ProgramRun r = set(c.game, rest);
    ASSERT_EQ(r.status, 0) << r.err;
    // The printed lines of the real run must equal the dry run's.
    EXPECT_EQ(r.out, preview.out);
    const GameVersion v{c.game, 1};
    // The expected bytes are built from the file as it was before the runs, the same input the
    // program read.
    const Bytes expected = c.expect(before.at(c.file), v);
    // A case whose builder changes nothing would pass the byte comparison without testing the
    // formula.
    ASSERT_NE(expected, before.at(c.file)) << "the case changes nothing";
    EXPECT_EQ(readBytes(dir_ / c.file), expected);
    // Every other file of the set is compared against the snapshot.
    for (const auto& [name, bytes] : snapshot(dir_.path()))
        if (name != c.file) {
            EXPECT_EQ(bytes, before.at(name)) << name;
        }
    // One line per changed field, each in diff's form.
    std::istringstream lines(r.out);
    // rfind from position 0 checks that each line starts with the file, the kind and " record ".
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind(c.file + " " + c.kind + " record ", 0), 0u) << line;
    EXPECT_NE(r.out, "");

    // The same formula again where every value already holds its result, or a
    // bound holds it, changes nothing more for a constant.
    if (c.formula == "-100") {
        // -100 is a constant already clamped to -10 on every monster by the first run, so a second
        // run finds nothing to change, prints nothing and leaves the bytes as they were saved.
        const test::ProgramRun again = set(c.game, rest);
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.out, "");
        EXPECT_EQ(readBytes(dir_ / c.file), expected);
    }
}

TEST(DataSetLines, AChangeIsPrintedAsDiffPrintsIt) {
    TempDir dir, scratch, copy;
    ASSERT_EQ(std::system((std::string("'") + TAVREL_SAMPLE_EXE + "' '" + dir.path().string() + "' --game 2 >/dev/null").c_str()), 0);
    // set works on a copy so the untouched files in dir can be diffed against it.
    for (const auto& e : fs::directory_iterator(dir.path())) fs::copy_file(e.path(), copy / e.path().filename().string());
    const test::ProgramRun r = test::runProgram(
        TAVREL_DATA_EXE, {"set", "--game", "2", copy.path().string(), "monsters", "HitPoints", "x + 1", "--where", "index == 2"},
        scratch.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The unchanged record 2 gives the name and the HitPoints before the change; records[1] is
    // record 2.
    const MonsterTable t = readMonsters(readBytes(dir / "tdata5.tvl"), GameVersion{2, 1});
    std::string name = t.records[1].Name;
    // Trailing spaces are trimmed, as the printed name shows.
    name.erase(name.find_last_not_of(' ') + 1);
    const std::string line = "tdata5.tvl monsters record 2 \"" + name + "\": HitPoints: " +
                             std::to_string(t.records[1].HitPoints) + " -> " + std::to_string(t.records[1].HitPoints + 1) + "\n";
    EXPECT_EQ(r.out, line);
    const test::ProgramRun diff =
        test::runProgram(TAVREL_DATA_EXE, {"diff", "--game", "2", dir.path().string(), copy.path().string(), "monsters"},
                         scratch.path());
    // diff of the untouched set against the copy must print the very line set printed.
    EXPECT_EQ(diff.out, line);
}

struct Refusal {
    const char* label;
    int game;
    std::vector<std::string> args;  // KIND FIELD FORMULA [...]
    const char* message;            // part of the one line on stderr
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.label; }

// Each label names the rule the refusal tests; the message is matched as a part of stderr.
const Refusal kRefusals[] = {
    {"UnknownField", 2, {"monsters", "HitPoint", "x"}, "monsters has no field \"HitPoint\""},
    {"ReadOnlyField", 2, {"monsters", "MonsterType", "x"}, "MonsterType is read-only"},
    {"TextField", 2, {"monsters", "Name", "1"}, "Name is no number"},
    {"NoBox", 2, {"monsters", "MonsterNumber", "x+1"}, "MonsterNumber has no box in the window"},
    {"ShownOnlyBox", 1, {"monsters", "FirstLevel", "x+1"}, "set does not edit monsters field FirstLevel: the window shows"},
    {"BoxThatDoesMore", 2, {"items", "SpellQuantity", "x+1"}, "set does not edit items field SpellQuantity: "},
    {"NoBoxInThisVersion", 1, {"monsters", "Spells(19)", "1"}, "Spells(19) has no box in the window in Tavrel I"},
    {"ReadOnlyInThisVersion", 1, {"monsters", "Specials(21)", "1"}, "Specials(21) is read-only"},
    {"KindWithoutBoxes", 2, {"store", "GoodCount", "x"}, "set does not edit store"},
    {"RelativeBound", 2, {"races", "LowStats(2)", "x"}, "the window keeps a low value at most its high partner"},
    {"FormulaDoesNotRead", 2, {"monsters", "HitPoints", "x*"}, "the formula does not read"},
    {"UnknownName", 2, {"monsters", "HitPoints", "Hitpoints*2"}, "the formula does not read: unknown name"},
    {"WhereDoesNotRead", 2, {"monsters", "HitPoints", "x", "--where", "x >"}, "the --where condition does not read"},
    {"UnknownKind", 2, {"goblins", "HitPoints", "x"}, "unknown kind \"goblins\""},
};

class DataSetRefusalTest : public ::testing::TestWithParam<Refusal> {};
INSTANTIATE_TEST_SUITE_P(Refusals, DataSetRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

// A refusal must exit 2 with a single line on stderr, nothing on stdout and every file of the set
// as it was.
TEST_P(DataSetRefusalTest, ExitsWith2AndWritesNothing) {
    const Refusal& c = GetParam();
    TempDir dir, scratch;
    ASSERT_EQ(std::system((std::string("'") + TAVREL_SAMPLE_EXE + "' '" + dir.path().string() + "' --game " +
                           std::to_string(c.game) + " >/dev/null")
                              .c_str()),
              0);
    const auto before = snapshot(dir.path());
    std::vector<std::string> args{"set", "--game", std::to_string(c.game), dir.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::ProgramRun r = test::runProgram(TAVREL_DATA_EXE, args, scratch.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// Every declared box names a number a record of its kind shows, in both
// versions: a misspelt declaration would leave a field unbounded for set.
TEST(BoxDeclarations, EachNamesANumberOfItsKind) {
    // Both game versions are checked, since a field's box can differ between them.
    for (const int game : {1, 2}) {
        const GameVersion v{game, 1};
        // Fields are taken from default-built records; only their names and whether a value is
        // numeric are compared.
        std::map<std::string, std::vector<Field>> kinds{{"monsters", recordFields(MonsterRecord{}, v)},
                                                        {"items", recordFields(ItemRecord{}, v)},
                                                        {"spells", recordFields(SpellRecord{}, v)},
                                                        {"characters", recordFields(CharacterRecord{}, v)},
                                                        {"guilds", recordFields(GuildRecord{}, v)},
                                                        {"races", recordFields(RaceRecord{}, v)}};
        for (const fields::BoxDeclaration& b : fields::boxDeclarations()) {
            SCOPED_TRACE(b.kind + " " + b.group + " " + b.field);
            // A declaration of a kind outside these six stops the check.
            ASSERT_TRUE(kinds.count(b.kind));
            const auto& all = kinds[b.kind];
            // A declaration element of 0 matches a field of any element; otherwise the element
            // numbers must be equal.
            const auto named = std::find_if(all.begin(), all.end(), [&](const Field& f) {
                return f.name.group == b.group && f.name.name == b.field && (b.element == 0 || f.name.element == b.element);
            });
            ASSERT_NE(named, all.end());
            EXPECT_TRUE(named->value.isNumeric());
            // findBox must return this very declaration by address, so each declaration has to be
            // the one found for its own kind, group, field and element.
            EXPECT_EQ(fields::findBox(b.kind, b.group, b.field, named->name.element), &b);
        }
    }
}

}  // namespace
}  // namespace tavrel
