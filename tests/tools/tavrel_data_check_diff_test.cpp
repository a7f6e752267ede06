// tavrel-data check and diff end to end on sample sets: a clean set reports
// nothing; every kind of broken reference, a wrong header count and a damaged
// file are each reported once with file, record, field and value; diff lists
// exactly the fields an edit changed, reads an install directory's backups, and
// counts the changed bytes no field covers. Neither command writes.
#include "tests/formats/file_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using test::shellQuote;
using Result = test::ProgramRun;
using Json = nlohmann::ordered_json;

Result run(const std::vector<std::string>& args, const TempDir& scratch) {
    return test::runProgram(TAVREL_DATA_EXE, args, scratch.path());
}

std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readBytes(e.path());
    return out;
}

struct Version {
    std::vector<std::string> args;
    const char* label;
};
void PrintTo(const Version& v, std::ostream* os) { *os << v.label; }
const Version kVersions[] = {
    {{"--game", "1"}, "GameI"},
    {{"--game", "2", "--game2-version", "0"}, "GameII0"},
    {{"--game", "2", "--game2-version", "1"}, "GameII1"},
};

class CheckDiff : public ::testing::TestWithParam<Version> {
protected:
    void SetUp() override { makeSample(dir_.path()); }
    void makeSample(const fs::path& dir) {
        std::string cmd = shellQuote(TAVREL_SAMPLE_EXE) + " " + shellQuote(dir.string());
        for (const auto& a : GetParam().args) cmd += " " + a;
        ASSERT_EQ(std::system((cmd + " >/dev/null").c_str()), 0);
    }
    bool gameI() const { return GetParam().args[1] == "1"; }
    std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& tail) const {
        a.insert(a.end(), GetParam().args.begin(), GetParam().args.end());
        a.insert(a.end(), tail.begin(), tail.end());
        return a;
    }
    Json dump(const std::string& kind) {
        const Result r = run(with({"dump"}, {dir_.path().string(), kind}), scratch_);
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(r.out);
    }
    void apply(const std::string& kind, const Json& edits) {
        std::ofstream(scratch_ / "edits.json") << edits.dump();
        const Result r = run(with({"apply"}, {dir_.path().string(), kind, (scratch_ / "edits.json").string()}), scratch_);
        ASSERT_EQ(r.status, 0) << kind << ": " << r.err;
    }
    Result check(const std::vector<std::string>& extra = {}) {
        auto tail = extra;
        tail.push_back(dir_.path().string());
        return run(with({"check"}, tail), scratch_);
    }
    Result diff(const fs::path& oldDir, const fs::path& newDir, const std::vector<std::string>& options = {},
                const std::string& kind = "") {
        auto tail = options;
        tail.push_back(oldDir.string());
        tail.push_back(newDir.string());
        if (!kind.empty()) tail.push_back(kind);
        return run(with({"diff"}, tail), scratch_);
    }

    TempDir dir_, scratch_;
};

INSTANTIATE_TEST_SUITE_P(Versions, CheckDiff, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_P(CheckDiff, ACleanSampleSetReportsNothing) {
    const auto before = snapshot(dir_.path());
    const Result text = check();
    EXPECT_EQ(text.status, 0) << text.out << text.err;
    EXPECT_EQ(text.out, "");
    const Result json = check({"--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(Json::parse(json.out)["count"], 0);
    EXPECT_EQ(snapshot(dir_.path()), before);
}

// Every kind of fault at once, each at a known place: the findings are exactly
// those (nothing missed, nothing reported twice, no false alarm on the edge
// cases that are fine: a monster slot naming type 35 or the placeholder item, an
// empty confinement entry that still names its monster, SpellNumber at the
// last spell).
TEST_P(CheckDiff, ReportsEveryBrokenReferenceOnceWithFileRecordFieldAndValue) {
    const Json items = dump("items")["records"];
    const Json monsters = dump("monsters")["records"];
    const Json characters = dump("characters")["records"];
    // The item editor's spell list: in Tavrel I it starts two slots before the
    // spell editor's.
    const std::size_t spellNames = dump("spells")["records"].size() + (gameI() ? 2 : 0);

    std::size_t who = 0;  // the first named character
    while (characters[who]["Name"].get<std::string>().find_first_not_of(' ') == std::string::npos) ++who;
    const auto num = [](const Json& r, const char* f) { return r[f].get<int>(); };
    apply("characters",
          {{"records",
            {{{"index", who + 1},
              {"ItemSlots",
               {{"1", {{"ItemIndex", 2}, {"ItemNumber", 9999}}},
                {"2", {{"ItemIndex", 3}, {"ItemNumber", num(items[2], "ItemNumber")}}},
                {"3", {{"ItemIndex", 2}, {"ItemNumber", num(items[2], "ItemNumber")}}},
                {"4", {{"ItemIndex", 0}, {"ItemNumber", -1}}}}},
              {"CompanionSlots",
               {{"1", {{"MonsterIndex", 1}, {"MonsterNumber", num(monsters[2], "MonsterNumber")}}},
                {"2", {{"MonsterIndex", -1}}},
                {"3", {{"MonsterIndex", 0}, {"MonsterNumber", 9999}}},
                {"4", {{"MonsterIndex", 3}, {"MonsterNumber", num(monsters[3], "MonsterNumber")}}}}}}}}});
    apply("monsters", {{"records",
                        {{{"index", 2},
                          {"ItemSlots",
                           {{"1", 36}, {"2", -10001}, {"3", 35}, {"4", -2 - num(items[0], "ItemNumber")}, {"5", -1}}}}}}});
    apply("items", {{"records",
                     {{{"index", 2}, {"SpellNumber", spellNames + 1}},
                      {{"index", 3}, {"SpellNumber", spellNames}},
                      {{"index", 4}, {"SpellNumber", -3}}}}});
    apply("store", {{"records",
                     {{{"index", 5}, {"GoodCount", 1}, {"ItemIndex", 0}, {"ItemNumber", 0}},
                      {{"index", 6},
                       {"UnalignedCount", 0},
                       {"GoodCount", 0},
                       {"NeutralCount", 0},
                       {"EvilCount", 0},
                       {"ItemIndex", 7},
                       {"ItemNumber", 7}}}}});
    apply("confinement", {{"records",
                           {{{"index", 4},
                             {"GoodCount", 0},
                             {"NeutralCount", 0},
                             {"EvilCount", 0},
                             {"MonsterIndex", 3},
                             {"MonsterNumber", num(monsters[3], "MonsterNumber")}},
                            {{"index", 5}, {"GoodCount", 2}, {"MonsterIndex", 4}, {"MonsterNumber", 9999}}}}});
    using Finding = std::tuple<std::string, int, std::string, std::string>;  // file, record, field, value
    std::set<Finding> expected = {
        {"tdata4.tvl", int(who + 1), "ItemSlots(1).ItemNumber", "9999"},
        {"tdata4.tvl", int(who + 1), "ItemSlots(2).ItemIndex", "3"},
        {"tdata4.tvl", int(who + 1), "CompanionSlots(1).MonsterIndex", "1"},
        {"tdata4.tvl", int(who + 1), "CompanionSlots(3).MonsterNumber", "9999"},
        {"tdata5.tvl", 2, "ItemSlots(1)", "36"},
        {"tdata5.tvl", 2, "ItemSlots(2)", "-10001"},
        {"tdata3.tvl", 2, "SpellNumber", std::to_string(spellNames + 1)},
        {"tdata3.tvl", 4, "SpellNumber", "-3"},
        {"tdata6.tvl", 5, "ItemIndex/ItemNumber", "0/0"},
        {"tdata6.tvl", 6, "ItemIndex/ItemNumber", "7/7"},
        {"tdata15.tvl", 5, "MonsterIndex/MonsterNumber", "4/9999"},
    };
    if (!gameI()) {
        apply("spells", {{"records", {{{"index", 1}, {"DescriptionNumber", 5000}}, {{"index", 2}, {"DescriptionNumber", -1}}}}});
        expected.insert({"tdata2.tvl", 1, "DescriptionNumber", "5000"});
        // The monster file's header says one record more than it holds.
        const std::size_t countAt = GetParam().args[3] == "1" ? 11 : 10;
        auto bytes = readBytes(dir_ / "tdata5.tvl");
        bytes[countAt - 1] = static_cast<std::uint8_t>(monsters.size() + 1);
        bytes[countAt] = 0;
        writeBytes(dir_ / "tdata5.tvl", bytes);
        expected.insert({"tdata5.tvl", 0, "header record count", std::to_string(monsters.size() + 1)});
    }

    const auto before = snapshot(dir_.path());
    const Result r = check({"--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    const Json out = Json::parse(r.out);
    std::set<Finding> got;
    for (const Json& f : out["findings"])
        EXPECT_TRUE(got.insert({f["file"], f["record"].is_null() ? 0 : f["record"].get<int>(), f["field"], f["value"]})
                        .second)
            << "reported twice: " << f.dump();
    EXPECT_EQ(got, expected) << out.dump(2);
    EXPECT_EQ(out["count"], expected.size());

    // The text form: one line per finding, naming file, record and name, field and value.
    const Result text = check();
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), static_cast<long>(expected.size())) << text.out;
    std::string name = items[1]["Name"].get<std::string>();
    EXPECT_NE(text.out.find("tdata3.tvl record 2 \"" + name + "\": SpellNumber = " + std::to_string(spellNames + 1) +
                            ": "),
              std::string::npos)
        << text.out;
    EXPECT_EQ(snapshot(dir_.path()), before);  // nothing written
}

TEST_P(CheckDiff, ADamagedOrMissingFileIsAFinding) {
    // The confinement file ends inside its last entry: the reader's warning is
    // reported.
    auto bytes = readBytes(dir_ / "tdata15.tvl");
    bytes.resize(bytes.size() - 8);
    writeBytes(dir_ / "tdata15.tvl", bytes);
    fs::remove(dir_ / "tdata6.tvl");
    const Result r = check({"--json"});
    EXPECT_EQ(r.status, 1);
    const Json out = Json::parse(r.out);
    ASSERT_EQ(out["count"], 2) << out.dump(2);
    std::map<std::string, std::string> problems;
    for (const Json& f : out["findings"]) problems[f["file"]] = f["problem"];
    EXPECT_NE(problems["tdata15.tvl"].find("reader warning"), std::string::npos) << out.dump(2);
    EXPECT_NE(problems["tdata6.tvl"].find("missing"), std::string::npos) << out.dump(2);

    EXPECT_EQ(run(with({"check"}, {(dir_ / "no-such-dir").string()}), scratch_).status, 2);
}

// The usual use: the backups in the install directory against the game
// directory after an editor's save.
TEST_P(CheckDiff, DiffListsTheChangedFieldsAgainstTheBackups) {
    TempDir install;
    for (int n : {3, 5}) fs::copy_file(dir_ / ("tdata" + std::to_string(n) + ".tvl"),
                                       install / ("tdata" + std::to_string(n) + ".bak"));
    const Json monsters = dump("monsters")["records"];
    const Json items = dump("items")["records"];
    apply("monsters", {{"records", {{{"index", 3}, {"HitPoints", 4321}, {"ItemSlots", {{"2", 17}}}}}}});
    apply("items", {{"records", {{{"index", 2}, {"Cost", 777777}}}}});

    const auto before = snapshot(dir_.path());
    const Result r = diff(install.path(), dir_.path(), {"--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    const Json out = Json::parse(r.out);
    ASSERT_EQ(out["files"].size(), 2u) << out.dump(2);  // only the files both sets hold
    const Json& f3 = out["files"][0];
    const Json& f5 = out["files"][1];
    EXPECT_EQ(f3["file"], "tdata3.tvl");
    EXPECT_EQ(fs::path(f3["old"].get<std::string>()).filename(), "tdata3.bak");
    EXPECT_EQ(f3["changes"], Json::parse(R"([{"kind":"items","record":2,"name":)" +
                                         items[1]["Name"].dump() + R"(,"what":"changed","field":"Cost","old":)" +
                                         items[1]["Cost"].dump() + R"(,"new":777777}])"));
    EXPECT_EQ(f5["file"], "tdata5.tvl");
    ASSERT_EQ(f5["changes"].size(), 2u) << f5.dump(2);
    EXPECT_EQ(f5["changes"][0]["field"], "HitPoints");
    EXPECT_EQ(f5["changes"][0]["old"], monsters[2]["HitPoints"]);
    EXPECT_EQ(f5["changes"][0]["new"], 4321);
    EXPECT_EQ(f5["changes"][1]["field"], "ItemSlots(2)");
    EXPECT_EQ(f5["changes"][1]["new"], 17);
    EXPECT_EQ(f3["uncoveredBytes"], 0);
    EXPECT_EQ(f5["uncoveredBytes"], 0);

    const Result text = diff(install.path(), dir_.path(), {}, "items");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "tdata3.tvl items record 2 \"" + items[1]["Name"].get<std::string>() + "\": Cost: " +
                            items[1]["Cost"].dump() + " -> 777777\n");

    // The same set against itself: nothing.
    const Result same = diff(dir_.path(), dir_.path());
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(snapshot(dir_.path()), before);

    EXPECT_EQ(diff(install.path(), dir_.path(), {}, "no-such-kind").status, 2);
}

TEST_P(CheckDiff, DiffCountsChangedBytesNoFieldCoversAndRecordsAddedOrGone) {
    TempDir other;
    makeSample(other.path());
    // A byte between two fields of monster 2 (one of the five bytes after Groups),
    // the store file's header, and the filler after the last store entry.
    const Json monster2 = dump("monsters")["records"][1];
    auto m = readBytes(other / "tdata5.tvl");
    const std::size_t groupsAt = monster2["RecordPosition"].get<std::size_t>() + 2 +
                                 monster2["NameLength"].get<std::size_t>() + 8;
    m[groupsAt + 1 - 1] ^= 0xFF;
    writeBytes(other / "tdata5.tvl", m);
    auto s = readBytes(other / "tdata6.tvl");
    s[0] ^= 0xFF;
    s[13 - 1 + 48] ^= 0xFF;  // bytes 12..15 of entry 1 are not interpreted
    writeBytes(other / "tdata6.tvl", s);
    // One more character slot.
    auto c = readBytes(other / "tdata4.tvl");
    std::vector<std::uint8_t> slot(2900, ' ');
    c.insert(c.end(), slot.begin(), slot.end());
    writeBytes(other / "tdata4.tvl", c);

    const Result r = diff(dir_.path(), other.path(), {"--json"});
    ASSERT_EQ(r.status, 1) << r.err;
    std::map<std::string, Json> byFile;
    const Json out = Json::parse(r.out);
    for (const Json& f : out["files"]) byFile[f["file"].get<std::string>()] = f;
    EXPECT_EQ(byFile["tdata5.tvl"]["uncoveredBytes"], 1);
    EXPECT_EQ(byFile["tdata5.tvl"]["changes"].size(), 0u);
    EXPECT_EQ(byFile["tdata6.tvl"]["uncoveredBytes"], 2);
    EXPECT_EQ(byFile["tdata6.tvl"]["changes"].size(), 0u);
    const Json& chars = byFile["tdata4.tvl"];
    ASSERT_FALSE(chars["changes"].empty());
    EXPECT_EQ(chars["changes"].back()["what"], "added");
    EXPECT_EQ(chars["newLength"].get<std::size_t>(), chars["oldLength"].get<std::size_t>() + 2900);
    // Everything else of the sets is the same.
    for (const auto& [file, f] : byFile)
        if (file != "tdata5.tvl" && file != "tdata6.tvl" && file != "tdata4.tvl") {
            EXPECT_TRUE(f["changes"].empty() && f["uncoveredBytes"] == 0) << f.dump(2);
        }
}

// A Tavrel II rename moves every later record: diff still pairs the records by
// their place, lists only the renamed record's name, and counts no moved byte.
TEST_P(CheckDiff, DiffOfATavrelIIRenameListsOnlyTheNameAndCountsNoMovedByte) {
    if (gameI()) GTEST_SKIP() << "Tavrel I records keep their place";
    TempDir before;
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::copy_file(e.path(), before / e.path().filename().string());
    const Result renamed = run(with({"rename"}, {dir_.path().string(), "monsters", "2", "A Much Longer Monster Name"}),
                               scratch_);
    ASSERT_EQ(renamed.status, 0) << renamed.err;

    const Result r = diff(before.path(), dir_.path(), {"--json"}, "monsters");
    ASSERT_EQ(r.status, 1) << r.err;
    const Json out = Json::parse(r.out);
    ASSERT_EQ(out["files"].size(), 1u);
    const Json& f = out["files"][0];
    EXPECT_GT(f["newLength"].get<std::size_t>(), f["oldLength"].get<std::size_t>());
    std::set<std::string> fields;
    for (const Json& c : f["changes"]) {
        EXPECT_EQ(c["record"], f["changes"][0]["record"]) << c.dump();
        fields.insert(c["field"]);
    }
    EXPECT_EQ(fields, (std::set<std::string>{"NameLength", "Name"})) << f.dump(2);
    EXPECT_EQ(f["uncoveredBytes"], 0) << f.dump(2);
}

// One change, one line: a description's line break is shown as \x0D\x0A.
TEST_P(CheckDiff, DiffShowsEachChangeOnOneLine) {
    if (gameI()) GTEST_SKIP() << "Tavrel I has no description files";
    TempDir before;
    for (const auto& e : fs::directory_iterator(dir_.path())) fs::copy_file(e.path(), before / e.path().filename().string());
    apply("item-descriptions", {{"index", 2}, {"Text", "Two\r\nlines"}});
    const Result r = diff(before.path(), dir_.path(), {}, "item-descriptions");
    EXPECT_EQ(r.status, 1) << r.err;
    // Length, Text and the file's new length; the later texts' positions moved,
    // which is no change of theirs.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
    EXPECT_NE(r.out.find("tdata20.tvl item-descriptions record 2: Length: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tdata20.tvl item-descriptions record 2: Text: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" -> Two\\x0D\\x0Alines\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tavrel
