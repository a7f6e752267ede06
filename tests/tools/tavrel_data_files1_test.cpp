// tavrel-data end to end on sample sets written by tavrel-sample-data: every
// kind dumps the sample files without a warning; apply changes exactly the
// edited fields' bytes; bad edits exit with status 2 and leave the files alone.
#include "formats/confinement.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/store.h"
#include "tests/formats/file_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavrel {
namespace {

using test::differingPositions;
using test::readBytes;
using test::TempDir;
using Result = test::ProgramRun;
using Json = nlohmann::ordered_json;

// Forwards to the shared runner with the scratch directory's path, so callers hand over the
// fixture's TempDir rather than a path.
Result runProgram(const std::string& exe, const std::vector<std::string>& args, const TempDir& scratch) {
    return test::runProgram(exe, args, scratch.path());
}

struct Version {
    std::vector<std::string> args;  // --game ... [--game2-version ...]
    bool gameI;
    const char* label;
    GameVersion version;
};

// Lets GoogleTest print a Version by its label in failure messages instead of as raw bytes.
void PrintTo(const Version& v, std::ostream* os) { *os << v.label; }

// The three versions every SampleSet test runs on; GameII1 passes --game2-version 1 explicitly,
// where the streaming test leaves it to the default.
const Version kVersions[] = {
    {{"--game", "1"}, true, "GameI", {1, 1}},
    {{"--game", "2", "--game2-version", "0"}, false, "GameII0", {2, 0}},
    {{"--game", "2", "--game2-version", "1"}, false, "GameII1", {2, 1}},
};

// A sample set of one version in a temporary directory.
class SampleSet : public ::testing::TestWithParam<Version> {
protected:
    // Writes the usual sample set (no --full or --worst) into dir_, with the directory as the
    // first argument and the version flags after it; the assertion shows the program's stderr if
    // it fails.
    void SetUp() override {
        std::vector<std::string> args{dir_.path().string()};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        const Result r = runProgram(TAVREL_SAMPLE_EXE, args, scratch_);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Builds the argument order tavrel-data takes here: command, version flags, sample directory,
    // kind. Every dump and apply call in this file goes through it.
    std::vector<std::string> common(const std::string& command, const std::string& kind) const {
        std::vector<std::string> a{command};
        a.insert(a.end(), GetParam().args.begin(), GetParam().args.end());
        a.push_back(dir_.path().string());
        a.push_back(kind);
        return a;
    }
    // Runs dump and fails the test on a non-zero status or on any stderr output, so a reader
    // warning counts as a failure. On a failed run it returns a null Json instead of parsing, the
    // failure having already been recorded.
    Json dump(const std::string& kind) {
        const Result r = runProgram(TAVREL_DATA_EXE, common("dump", kind), scratch_);
        EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
        EXPECT_EQ(r.err, "") << kind;
        return r.status == 0 ? Json::parse(r.out) : Json();
    }
    // Writes the edits to scratch_/edits.json, overwriting the previous call's file, and passes
    // that path last. The result is returned unchecked so tests can expect failing statuses.
    Result apply(const std::string& kind, const Json& edits) {
        const auto path = scratch_ / "edits.json";
        std::ofstream(path) << edits.dump();
        std::vector<std::string> a = common("apply", kind);
        a.push_back(path.string());
        return runProgram(TAVREL_DATA_EXE, a, scratch_);
    }
    // Reads one file of the sample set as it stands now, so calls made after an apply see the
    // bytes that apply wrote.
    Bytes file(const std::string& name) const { return readBytes(dir_ / name); }

    // dir_ holds the sample files that the programs read and apply rewrites; scratch_ holds the
    // edits file and is given to the runner, so neither program's side files land among the sample
    // files.
    TempDir dir_, scratch_;
};

// The kinds the command lists under KINDS in its help.
std::vector<std::string> listedKinds(const TempDir& scratch) {
    // Scans the help text: after the line "KINDS:", each line that starts with two spaces gives
    // its first word as a kind, and the first line without that indent ends the list. For example,
    // "  monsters  ..." yields "monsters".
    const Result r = runProgram(TAVREL_DATA_EXE, {"--help"}, scratch);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> kinds;
    std::istringstream in(r.out);
    std::string line;
    bool inKinds = false;
    while (std::getline(in, line)) {
        if (line == "KINDS:") { inKinds = true; continue; }
        if (!inKinds) continue;
        if (line.rfind("  ", 0) != 0) break;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        kinds.push_back(kind);
    }
    return kinds;
}

// Checks that the five kinds this suite edits are listed, then dumps every listed kind, expecting
// each to name itself and to hold at least five records.
TEST_P(SampleSet, EveryKindDumpsTheSampleFilesWithoutAWarning) {
    const std::vector<std::string> kinds = listedKinds(scratch_);
    for (const char* mine : {"characters", "monsters", "items", "store", "confinement"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), mine), kinds.end()) << mine;
    for (const std::string& kind : kinds) {
        // The description files belong to Tavrel II only.
        if (GetParam().gameI && kind.find("description") != std::string::npos) continue;
        SCOPED_TRACE(kind);
        const Json d = dump(kind);
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d["kind"], kind);
        ASSERT_TRUE(d["records"].is_array());
        EXPECT_GE(d["records"].size(), 5u);
    }
    // A few things the sample set promises.
    const Json c = dump("characters");
    int deleted = 0;
    // A deleted character slot is one whose Name is thirty spaces; the bool comparison adds 0 or 1
    // to the count.
    for (const Json& r : c["records"]) deleted += r["Name"] == std::string(30, ' ');
    EXPECT_GE(deleted, 1);
    bool spell = false, specificItem = false;
    const Json items = dump("items"), monsters = dump("monsters");
    // At least one item must carry a spell, and at least one monster item slot must be -2 or
    // lower, so both of those value forms appear in the sample set.
    for (const Json& r : items["records"]) spell |= r["SpellNumber"].get<int>() > 0;
    for (const Json& r : monsters["records"])
        for (const Json& s : r["ItemSlots"]) specificItem |= s.get<int>() <= -2;
    EXPECT_TRUE(spell);
    EXPECT_TRUE(specificItem);
    // The readers' record counts sit beside the records.
    EXPECT_EQ(items["ItemCount"], items["records"].size());
    EXPECT_EQ(monsters["MonsterCount"], monsters["records"].size());
}

// Every value the sample set gives a field lies within the bounds of that field's
// box in its editor, so a newcomer's first edits meet no clamped values. Deleted
// character slots count too: "Un-delete all characters" brings them back.
TEST_P(SampleSet, EveryValueLiesWithinItsEditorsBounds) {
    // An inclusive range for one field, applied to every element when the field is an array.
    struct Bound {
        const char* field;
        double min, max;
    };
    const bool gameI = GetParam().gameI;
    // Values dumped as JSON strings are converted with stod, so fields written as text are
    // range-checked like numbers.
    auto number = [](const Json& j) { return j.is_string() ? std::stod(j.get<std::string>()) : j.get<double>(); };
    // Asserts that each bounded field is present, wraps a scalar into a one-element list, and
    // reports any value out of range with its 1-based element number.
    auto checkRecord = [&](const Json& r, const std::vector<Bound>& bounds, const std::string& where) {
        for (const Bound& b : bounds) {
            ASSERT_TRUE(r.contains(b.field)) << where << " " << b.field;
            const Json& v = r[b.field];
            const std::vector<Json> values = v.is_array() ? std::vector<Json>(v.begin(), v.end()) : std::vector<Json>{v};
            for (std::size_t i = 0; i < values.size(); ++i) {
                const double x = number(values[i]);
                EXPECT_TRUE(x >= b.min && x <= b.max) << where << " " << b.field << "[" << i + 1 << "] = " << x;
            }
        }
    };

    const Json c = dump("characters");
    // SlotCount equals the number of records, so deleted slots are among the records checked
    // below.
    ASSERT_EQ(c["SlotCount"], c["records"].size());
    const std::vector<Bound> character{{"AgeYears", 1, 1000},  {"HitPoints", 1, 999},  {"MaxHitPoints", 1, 999},
                                       {"AttackScore", -30000, 30000}, {"DefenceScore", -30000, 30000},
                                       {"Stats", 1, 100},      {"Resistances", 0, 100}, {"Race", 0, 8},
                                       {"Alignment", 0, 2},    {"Sex", 0, 1},          {"CurrentGuild", 0, 11},
                                       {"Gold", 0, 1e14},      {"BankGold", 0, 1e14},  {"Experience", 0, 1e14}};
    const std::vector<Bound> guild{{"Level", 0, 998}, {"GuildExperience", 0, 1e14}};
    const std::vector<Bound> possession{{"Alignment", 0, 3}, {"Charges", 0, 1000}};
    const std::vector<Bound> companion{{"HitPoints", 1, 5000}, {"AttackScore", -50, 2000}, {"DefenceScore", -50, 2000}};
    for (std::size_t n = 0; n < c["records"].size(); ++n) {
        const Json& r = c["records"][n];
        const std::string where = "character " + std::to_string(n + 1);
        checkRecord(r, character, where);
        // Picture is checked only for Tavrel II, and only there is it required to be present.
        if (!gameI) checkRecord(r, {{"Picture", 1, 24}}, where);
        for (const Json& g : r["GuildSlots"]) checkRecord(g, guild, where);
        for (const Json& s : r["ItemSlots"]) checkRecord(s, possession, where);
        // Companion slots are bounded only when MonsterIndex is 1 or more; the other slots are
        // skipped.
        for (const Json& k : r["CompanionSlots"])
            if (k["MonsterIndex"].get<int>() >= 1) checkRecord(k, companion, where);
    }

    const std::vector<Bound> monster{{"Groups", 1, 4},         {"GroupSize", 1, 15},     {"FirstLevel", 1, 20},
                                     {"HitPoints", 1, 5000},   {"AttackScore", -10, 5000}, {"DefenceScore", -10, 5000},
                                     {"Strength", 0, 500},     {"Constitution", 0, 500}, {"Dexterity", 0, 500},
                                     {"Resistances", 0, 100},  {"Spells", 0, gameI ? 1.0 : 10.0},
                                     {"Specials", 0, gameI ? 1.0 : 5.0}, {"MonsterType", 0, 18}, {"MonsterSize", 0, 5}};
    const Json m = dump("monsters");
    for (std::size_t k = 0; k < m["records"].size(); ++k) checkRecord(m["records"][k], monster, "monster " + std::to_string(k + 1));

    // Cost may go down to the smallest 32-bit signed value, while its upper bound is 999999999.
    const std::vector<Bound> item{{"AttackScore", -999, 999},  {"DefenceScore", -999, 999}, {"Cost", -2147483648.0, 999999999},
                                  {"Swings", 0, 999},          {"Hands", 0, 2},            {"AttackModifier", -9.9, 9.9},
                                  {"SpellQuantity", 0, 999},   {"GuildRatio", 0, 999},     {"RequiredStats", 0, 99},
                                  {"StatModifiers", -99, 99},  {"Specials", 0, gameI ? 1.0 : 5.0}, {"AllowedGuilds", 0, 1}};
    const Json items = dump("items");
    for (std::size_t k = 0; k < items["records"].size(); ++k) checkRecord(items["records"][k], item, "item " + std::to_string(k + 1));

    const std::vector<Bound> store{{"UnalignedCount", 0, 9}, {"GoodCount", 0, 9}, {"NeutralCount", 0, 9}, {"EvilCount", 0, 9}};
    // The dumps are held in locals: a range-for over a member of a temporary
    // would walk freed memory.
    const Json storeDump = dump("store");
    for (const Json& e : storeDump["records"]) checkRecord(e, store, "store entry");
    const std::vector<Bound> confinement{{"GoodCount", 0, 9}, {"NeutralCount", 0, 9}, {"EvilCount", 0, 9}};
    const Json confinementDump = dump("confinement");
    for (const Json& e : confinementDump["records"]) checkRecord(e, confinement, "confinement entry");
}

// Each edit below checks that only the expected byte positions differ afterwards, and then that
// the new value reads back from the bytes, from a fresh dump, or both.
TEST_P(SampleSet, ApplyChangesExactlyTheEditedFieldsBytes) {
    // Monsters: record 3's hit points and its second resistance.
    const Json before = dump("monsters");
    const Json& m = before["records"][2];
    // The fixed part of a monster record starts after its two-byte name length and the name. With
    // RecordPosition 100 and NameLength 9, fixed is 111, HitPoints sit at 117–118 and the second
    // resistance at 129–130.
    const std::size_t fixed = m["RecordPosition"].get<std::size_t>() + 2 + m["NameLength"].get<std::size_t>();
    const Bytes monsters = file("tdata5.tvl");
    // Indexes are 1-based, and an object keyed "2" edits only the second element of Resistances,
    // which the dump shows at array position 1.
    Result r = apply("monsters", {{"records", {{{"index", 3}, {"HitPoints", 4321}, {"Resistances", {{"2", 77}}}}}}});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::size_t> allowedMonster{fixed + 6, fixed + 7, fixed + 18, fixed + 19};
    const Bytes monstersAfter = file("tdata5.tvl");
    // This only restricts where bytes may change: an unchanged position passes, and the two reads
    // that follow prove the new values.
    for (std::size_t p : differingPositions(monsters, monstersAfter)) EXPECT_TRUE(allowedMonster.count(p)) << p;
    EXPECT_EQ(*ByteReader(monstersAfter).at<std::int16_t>(fixed + 6), 4321);
    EXPECT_EQ(*ByteReader(monstersAfter).at<std::int16_t>(fixed + 18), 77);
    const Json after = dump("monsters");
    EXPECT_EQ(after["records"][2]["HitPoints"], 4321);
    EXPECT_EQ(after["records"][2]["Resistances"][1], 77);

    // Characters: the count, an age and one slot's charges; an unedited age keeps its days.
    const Bytes characters = file("tdata4.tvl");
    const Json c = dump("characters");
    // Raising the age by one year forces AgeDays to be rewritten; the same apply also sets
    // CharacterCount to 3 and the third item slot's Charges to 9.
    const float years = c["records"][0]["AgeYears"].get<float>() + 1;
    r = apply("characters", {{"CharacterCount", 3},
                             {"records", {{{"index", 1}, {"AgeYears", years}, {"ItemSlots", {{"3", {{"Charges", 9}}}}}}}}});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes changed = file("tdata4.tvl");
    std::set<std::size_t> allowed{2901, 2902, 5837, 5838, 5839, 5840};  // the count, character 1's AgeDays
    // Character 1 starts at 5801. Its item slots start 102 bytes in and are 18 bytes each, and
    // Charges sit 10 bytes into a slot, so the third slot's Charges are at 5801 + 102 + 36 + 10 =
    // 5949, covering bytes 5949 and 5950.
    const std::size_t charges = 5801 + 102 + 18 * 2 + 10;
    allowed.insert(charges);
    allowed.insert(charges + 1);
    for (std::size_t p : differingPositions(characters, changed)) EXPECT_TRUE(allowed.count(p)) << "position " << p;
    ByteReader cr(changed);
    EXPECT_EQ(*cr.at<std::int16_t>(2901), 3);
    // The age is stored as a float count of days, years × 365, and the test compares it with exact
    // equality.
    EXPECT_EQ(*cr.at<float>(5801 + 36), years * 365);
    EXPECT_EQ(*cr.at<std::int16_t>(charges), 9);
    // Character 2 starts 2900 bytes after character 1. Its AgeDays must keep the original float,
    // so an age that is not edited is left exactly as it was.
    EXPECT_EQ(*cr.at<float>(5801 + 2900 + 36), *ByteReader(characters).at<float>(5801 + 2900 + 36));

    // Store and confinement: entry 4's counts at 49 + 16 * 3.
    const Bytes store = file("tdata6.tvl");
    r = apply("store", {{"records", {{{"index", 4}, {"EvilCount", 8}}}}});
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t p : differingPositions(store, file("tdata6.tvl"))) EXPECT_TRUE(p == 107 || p == 108) << p;
    EXPECT_EQ(*ByteReader(file("tdata6.tvl")).at<std::int16_t>(107), 8);
    const Bytes confinement = file("tdata15.tvl");
    r = apply("confinement", {{"records", {{{"index", 4}, {"GoodCount", 7}}}}});
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t p : differingPositions(confinement, file("tdata15.tvl"))) EXPECT_TRUE(p == 101 || p == 102) << p;
    EXPECT_EQ(*ByteReader(file("tdata15.tvl")).at<std::int16_t>(101), 7);

    // Items: a guild flag and a stat modifier.
    const Json items = dump("items");
    const Json& it = items["records"][1];
    const Bytes itemBytes = file("tdata3.tvl");
    // 1 - allowedFirst flips the first guild flag between 0 and 1, so that edit always changes a
    // value. Hands may already be 1, which the position check allows.
    const int allowedFirst = it["AllowedGuilds"][0].get<int>();
    r = apply("items", {{"records", {{{"index", 2}, {"AllowedGuilds", {{"1", 1 - allowedFirst}}}, {"Hands", 1}}}}});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json again = dump("items");
    EXPECT_EQ(again["records"][1]["AllowedGuilds"][0], 1 - allowedFirst);
    EXPECT_EQ(again["records"][1]["Hands"], 1);
    const std::size_t L = it["NameLength"].get<std::size_t>(), at = it["RecordPosition"].get<std::size_t>();
    // Within an item record, the guild flags word and Hands come after the name. They are 32 and
    // 46 bytes in for Tavrel I, 84 and 98 for Tavrel II, plus the name length, and each is two
    // bytes wide.
    const std::size_t guildWord = at + (GetParam().gameI ? 32 : 84) + L, hands = at + (GetParam().gameI ? 46 : 98) + L;
    for (std::size_t p : differingPositions(itemBytes, file("tdata3.tvl")))
        EXPECT_TRUE(p == guildWord || p == guildWord + 1 || p == hands || p == hands + 1) << p;
}

// The narrower readers other windows use must count as many records as the full reader and report
// no warnings on the same files.
TEST_P(SampleSet, TheOtherWindowsPartialReadersReadTheSampleFilesWithoutAWarning) {
    const GameVersion v = GetParam().version;
    const Bytes items = file("tdata3.tvl"), monsters = file("tdata5.tvl");
    const ItemTable all = readItems(items, v);
    ASSERT_GE(all.ItemCount(), 10u);
    const ItemTable characterItems = readCharacterItemNames(items, v), storeItems = readStoreItemNames(items, v);
    const ItemChoices choices = readItemChoices(items, v);
    EXPECT_EQ(characterItems.ItemCount(), all.ItemCount());
    EXPECT_EQ(storeItems.ItemCount(), all.ItemCount());
    EXPECT_EQ(choices.entries.size(), all.ItemCount() - 1);  // the first record is never offered
    const MonsterTable allMonsters = readMonsters(monsters, v);
    ASSERT_GE(allMonsters.MonsterCount(), 10u);
    const MonsterTable characterMonsters = readCharacterMonsterNames(monsters, v);
    const MonsterTable confinementMonsters = readConfinementMonsterNames(monsters, v);
    EXPECT_EQ(characterMonsters.MonsterCount(), allMonsters.MonsterCount());
    EXPECT_EQ(confinementMonsters.MonsterCount(), allMonsters.MonsterCount());
    // Every reader's warning list must be empty; on failure the message shows that list's first
    // warning.
    for (const ReadWarnings* w : {&all.warnings, &characterItems.warnings, &storeItems.warnings, &choices.warnings,
                                  &allMonsters.warnings, &characterMonsters.warnings, &confinementMonsters.warnings})
        EXPECT_TRUE(w->empty()) << w->front().text();
}

// An edits file with an empty records list must succeed and rewrite nothing, so apply must not
// reformat a file it has not changed.
TEST_P(SampleSet, ApplyWithoutEditsLeavesEveryFileByteIdentical) {
    const std::pair<const char*, const char*> kinds[] = {{"characters", "tdata4.tvl"}, {"monsters", "tdata5.tvl"},
                                                         {"items", "tdata3.tvl"}, {"store", "tdata6.tvl"},
                                                         {"confinement", "tdata15.tvl"}};
    for (const auto& [kind, name] : kinds) {
        const Bytes before = file(name);
        const Result r = apply(kind, {{"records", Json::array()}});
        EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
        EXPECT_EQ(file(name), before) << kind;
    }
}

TEST_P(SampleSet, BadEditsExitWithStatus2AndWriteNothing) {
    struct Case {
        const char* kind;
        Json edits;
        const char* mentions;
    };
    // Each case must be rejected. The cases cover non-editable fields, unknown fields, wrong
    // types, values outside a field's range, indexes outside the records, a read-only field given
    // a new value, a list given where an object of edits is expected, a name one byte past thirty,
    // a non-integer count, a records value that is not a list, and an unknown kind.
    const std::vector<Case> cases{
        {"monsters", {{"records", {{{"index", 2}, {"Name", "Bob"}}}}}, "Name"},
        {"monsters", {{"records", {{{"index", 2}, {"Toughness", 3}}}}}, "Toughness"},
        {"monsters", {{"records", {{{"index", 2}, {"HitPoints", "many"}}}}}, "HitPoints"},
        {"monsters", {{"records", {{{"index", 2}, {"HitPoints", 40000}}}}}, "40000"},
        {"monsters", {{"records", {{{"index", 0}, {"HitPoints", 1}}}}}, "index"},
        {"monsters", {{"records", {{{"index", 41}, {"HitPoints", 1}}}}}, "index"},
        {"monsters", {{"records", {{{"index", 2}, {"Groups", 256}}}}}, "Groups"},
        // A read-only field set to a value it does not hold (no sample monster has type 255).
        {"monsters", {{"records", {{{"index", 2}, {"MonsterType", 255}}}}}, "MonsterType"},
        {"items", {{"records", {{{"index", 2}, {"Specials", {1, 2, 3}}}}}}, "Specials"},
        {"items", {{"records", {{{"index", 2}, {"RecordPosition", 1}}}}}, "RecordPosition"},
        {"characters", {{"records", {{{"index", 1}, {"Gold", 12}}}}}, "Gold"},
        {"characters", {{"records", {{{"index", 1}, {"Name", std::string(31, 'x')}}}}}, "Name"},
        {"characters", {{"SlotCount", 3}}, "SlotCount"},
        {"store", {{"records", {{{"index", 2}, {"GoodCount", 1.5}}}}}, "GoodCount"},
        {"confinement", {{"records", "all"}}, "records"},
        {"potions", {{"records", Json::array()}}, "potions"},
    };
    std::vector<std::string> files{"tdata3.tvl", "tdata4.tvl", "tdata5.tvl", "tdata6.tvl", "tdata15.tvl"};
    std::vector<Bytes> before;
    for (const auto& f : files) before.push_back(file(f));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.edits.dump());
        const Result r = apply(c.kind, c.edits);
        EXPECT_EQ(r.status, 2);
        // The error must take exactly one line of stderr and name the field, value or kind given
        // in mentions.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    if (GetParam().gameI) {  // special 21 has no bit in Tavrel I
        const Result r = apply("monsters", {{"records", {{{"index", 2}, {"Specials", {{"21", 1}}}}}}});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Specials"), std::string::npos) << r.err;
    }
    // The files are compared only once, after all cases have run, so a write by any single case
    // shows up here.
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(file(files[i]), before[i]) << files[i];
}

// A missing file makes dump exit with status 1, and the error names the file.
TEST_P(SampleSet, AMissingFileExitsWith1AndDamageIsReportedOnStderr) {
    std::filesystem::remove(dir_ / "tdata15.tvl");
    Result r = runProgram(TAVREL_DATA_EXE, common("dump", "confinement"), scratch_);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tdata15.tvl"), std::string::npos) << r.err;

    // A negative name length in the third monster: two records, a warning naming the place.
    const Json before = dump("monsters");
    // The int16 at a record's position is its name length. Writing -4 there makes the dump keep
    // the first two records and warn with the file and byte position. The run is made directly
    // because dump() would fail on any stderr output.
    const std::size_t third = before["records"][2]["RecordPosition"].get<std::size_t>();
    Bytes b = file("tdata5.tvl");
    ByteWriter(b).put<std::int16_t>(third, -4);
    test::writeBytes(dir_ / "tdata5.tvl", b);
    r = runProgram(TAVREL_DATA_EXE, common("dump", "monsters"), scratch_);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out)["records"].size(), 2u);
    EXPECT_NE(r.err.find("tdata5.tvl at position " + std::to_string(third)), std::string::npos) << r.err;
}

// Each bad invocation of the sample program must exit with status 2, print an error, and not
// create the target directory; --help alone must exit with status 0.
TEST(SampleDataCommand, BadUsageExitsWith2AndWritesNothing) {
    TempDir dir, scratch;
    const std::vector<std::vector<std::string>> cases{
        {(dir / "set").string()},                       // no --game
        {(dir / "set").string(), "--game", "3"},
        {(dir / "set").string(), "--game", "2", "--game2-version", "2"},
        {"--game", "1"},                                 // no DIR
    };
    for (const auto& args : cases) {
        const Result r = runProgram(TAVREL_SAMPLE_EXE, args, scratch);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "set"));
    }
    EXPECT_EQ(runProgram(TAVREL_SAMPLE_EXE, {"--help"}, scratch).status, 0);
}

// Runs every SampleSet test once per entry in kVersions, naming each instance by its label.
INSTANTIATE_TEST_SUITE_P(Versions, SampleSet, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tavrel
