// tavrel-data --csv end to end: every kind's CSV dump shows what its JSON dump
// shows and applies back without changing a byte; a spreadsheet's re-save of a
// CSV file makes the same change as the same edits given as JSON; bad CSV exits
// with status 2 and writes nothing.
#include "csv_walker.h"

#include "tests/formats/file_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavrel {
namespace {

using test::differingPositions;
using test::FileFixture;
using test::readBytes;
using test::TempDir;
using Result = test::ProgramRun;
using Json = nlohmann::ordered_json;

Result runProgram(const std::string& exe, const std::vector<std::string>& args, const TempDir& scratch) {
    return test::runProgram(exe, args, scratch.path());
}

// Every file of a directory by name.
std::map<std::string, Bytes> snapshot(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files[e.path().filename().string()] = readBytes(e.path());
    return files;
}

struct Version {
    std::vector<std::string> args;  // --game ... [--game2-version ...]
    bool gameI;
    const char* label;
};

void PrintTo(const Version& v, std::ostream* os) { *os << v.label; }

const Version kVersions[] = {
    {{"--game", "1"}, true, "GameI"},
    {{"--game", "2", "--game2-version", "0"}, false, "GameII0"},
    {{"--game", "2", "--game2-version", "1"}, false, "GameII1"},
};

// A data directory of one version and the commands on it.
class DataDir {
public:
    DataDir(const Version& v, const TempDir& scratch) : version_(v), scratch_(scratch) {}

    // Writes a sample set (`extra`: more arguments of tavrel-sample-data).
    void makeSample(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{dir_.path().string()};
        args.insert(args.end(), version_.args.begin(), version_.args.end());
        args.insert(args.end(), extra.begin(), extra.end());
        const Result r = runProgram(TAVREL_SAMPLE_EXE, args, scratch_);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::vector<std::string> args(const std::string& command, const std::string& kind) const {
        std::vector<std::string> a{command};
        a.insert(a.end(), version_.args.begin(), version_.args.end());
        a.push_back(dir_.path().string());
        a.push_back(kind);
        return a;
    }
    Result run(std::vector<std::string> a) const { return runProgram(TAVREL_DATA_EXE, a, scratch_); }
    std::string dumpCsv(const std::string& kind) const {
        auto a = args("dump", kind);
        a.push_back("--csv");
        const Result r = run(a);
        EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
        EXPECT_EQ(r.err, "") << kind;
        return r.out;
    }
    Json dumpJson(const std::string& kind) const {
        const Result r = run(args("dump", kind));
        EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
        return r.status == 0 ? Json::parse(r.out) : Json();
    }
    // Applies CSV text given as a file (or the file `path` as it is, when text is empty).
    Result applyCsv(const std::string& kind, const std::string& text, std::filesystem::path path = {}) const {
        if (path.empty()) {
            path = scratch_ / "edits.csv";
            std::ofstream(path, std::ios::binary) << text;
        }
        auto a = args("apply", kind);
        a.push_back(path.string());
        a.push_back("--csv");
        return run(a);
    }
    Result applyJson(const std::string& kind, const Json& edits) const {
        const auto path = scratch_ / "edits.json";
        std::ofstream(path) << edits.dump();
        auto a = args("apply", kind);
        a.push_back(path.string());
        return run(a);
    }
    std::map<std::string, Bytes> files() const { return snapshot(dir_.path()); }
    const TempDir& dir() const { return dir_; }

private:
    Version version_;
    const TempDir& scratch_;
    TempDir dir_;
};

// The kinds the command lists under KINDS in its help that the version has.
std::vector<std::string> kindsOf(const Version& v, const TempDir& scratch) {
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
        if (!(v.gameI && kind.find("description") != std::string::npos)) kinds.push_back(kind);
    }
    EXPECT_GE(kinds.size(), v.gameI ? 8u : 11u);
    return kinds;
}

// A JSON dump's record as the columns and cells the CSV dump should show, named
// independently of the CSV code: element i of an array is "Name[i]" (from 1),
// member M of slot i "Name[i].M"; a float's cell is compared as a float32.
void flatten(const std::string& prefix, const Json& value, std::vector<std::pair<std::string, Json>>& out) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            flatten(prefix.empty() ? it.key() : prefix + "." + it.key(), it.value(), out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) flatten(prefix + "[" + std::to_string(i + 1) + "]", value[i], out);
    } else {
        out.emplace_back(prefix, value);
    }
}

bool cellShows(const std::string& cell, const Json& v) {
    if (v.is_null()) return cell.empty();
    if (v.is_string()) return cell == v.get<std::string>();
    if (v.is_number_float()) return !cell.empty() && std::strtof(cell.c_str(), nullptr) == static_cast<float>(v.get<double>());
    return cell == v.dump();
}

class CsvSampleSet : public ::testing::TestWithParam<Version> {
protected:
    TempDir scratch_;
};

// Both the usual and the largest sample set (the largest Tavrel I set has the
// spells whose SpellType lies in the next slot, which apply never changes).
TEST_P(CsvSampleSet, EveryKindDumpsItsJsonAsCsvAndAppliesItBackByteIdentical) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full set" : "usual set");
        DataDir set(GetParam(), scratch_);
        set.makeSample(full ? std::vector<std::string>{"--full"} : std::vector<std::string>{});
        const auto before = set.files();
        for (const std::string& kind : kindsOf(GetParam(), scratch_)) {
            SCOPED_TRACE(kind);
            const std::string csv = set.dumpCsv(kind);
            const Json json = set.dumpJson(kind);
            ASSERT_TRUE(json.contains("records"));

            const data::CsvTable table = data::parseCsv(csv);
            ASSERT_EQ(table.rows.size(), json["records"].size());
            ASSERT_GE(table.rows.size(), 5u);
            for (std::size_t k = 0; k < table.rows.size(); ++k) {
                // The JSON record starts with its "index", as the CSV row does.
                std::vector<std::pair<std::string, Json>> expected;
                flatten("", json["records"][k], expected);
                ASSERT_EQ(table.header.size(), expected.size()) << "record " << k + 1;
                EXPECT_EQ(table.header[0], "index");
                EXPECT_EQ(table.rows[k][0], std::to_string(k + 1));
                for (std::size_t c = 0; c < expected.size(); ++c) {
                    ASSERT_EQ(table.header[c], expected[c].first);
                    EXPECT_TRUE(cellShows(table.rows[k][c], expected[c].second))
                        << "record " << k + 1 << " " << expected[c].first << ": cell \"" << table.rows[k][c]
                        << "\", JSON " << expected[c].second.dump();
                }
            }

            const Result r = set.applyCsv(kind, csv);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(set.files() == before);
        }
    }
}

// Columns reordered and left out, a byte-order mark, CRLF line ends, quoted
// cells with commas, quotes and line ends, empty cells and read-only cells that
// hold the value read: the change is the one the same edits make as JSON.
TEST_P(CsvSampleSet, ASpreadsheetResaveMakesTheChangeTheSameJsonEditsMake) {
    DataDir byCsv(GetParam(), scratch_), byJson(GetParam(), scratch_);
    byCsv.makeSample();
    byJson.makeSample();
    const auto before = byCsv.files();
    ASSERT_TRUE(byJson.files() == before);

    const Json monsters = byCsv.dumpJson("monsters");
    const std::string name3 = monsters["records"][2]["Name"], name4 = monsters["records"][3]["Name"];
    const std::string characterName = "Smith, \"Bo\"\nthe 2nd";
    struct Case {
        const char* kind;
        std::string csv;
        Json edits;
    };
    const std::vector<Case> cases{
        {"characters",
         "\xEF\xBB\xBF" "ItemSlots[2].Charges,Name,Gold,index,AgeYears,CompanionSlots[4].CompanionName\r\n"
         "7,\"Smith, \"\"Bo\"\"\nthe 2nd\",1234.5,2,,\"Rex, \"\"the\"\"\"\r\n"
         ",,,3,,\r\n"
         "12,,,1,33,\r\n",
         {{"records",
           {{{"index", 2}, {"ItemSlots", {{"2", {{"Charges", 7}}}}}, {"Name", characterName}, {"Gold", "1234.5"},
             {"CompanionSlots", {{"4", {{"CompanionName", "Rex, \"the\""}}}}}},
            {{"index", 1}, {"ItemSlots", {{"2", {{"Charges", 12}}}}}, {"AgeYears", 33}}}}}},
        // Name is read-only here: its cells hold the names read, so they are
        // skipped. The empty last column is one a spreadsheet may add.
        {"monsters",
         "\xEF\xBB\xBF" "Resistances[11],HitPoints,Name,index,\r\n"
         "55,0,\"" + name3 + "\",3,\r\n"
         ",321,\"" + name4 + "\",4,\r\n",
         {{"records",
           {{{"index", 3}, {"Resistances", {{"11", 55}}}, {"HitPoints", 0}},
            {{"index", 4}, {"HitPoints", 321}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Result r = byCsv.applyCsv(c.kind, c.csv);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const Result j = byJson.applyJson(c.kind, c.edits);
        ASSERT_EQ(j.status, 0) << j.err;
    }
    EXPECT_FALSE(byCsv.files() == before);
    EXPECT_TRUE(byCsv.files() == byJson.files());
    EXPECT_EQ(byCsv.dumpJson("characters")["records"][1]["Name"], characterName + std::string(11, ' '));

    // The quoted names dump and apply back unchanged, and a spreadsheet's CRLF
    // and byte-order mark on that dump change nothing either.
    const auto edited = byCsv.files();
    std::string csv = byCsv.dumpCsv("characters");
    EXPECT_NE(csv.find("\"Smith, \"\"Bo\"\"\nthe 2nd           \""), std::string::npos);
    ASSERT_EQ(byCsv.applyCsv("characters", csv).status, 0);
    EXPECT_TRUE(byCsv.files() == edited);
    // Rows end in CRLF; the line end inside the quoted name stays as it is.
    std::string crlf = "\xEF\xBB\xBF";
    for (char ch : csv) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const std::string quotedName = "\"\"Bo\"\"\nthe";
    const auto at = crlf.find("\"\"Bo\"\"\r\nthe");
    ASSERT_NE(at, std::string::npos);
    crlf.replace(at, quotedName.size() + 1, quotedName);
    const Result r = byCsv.applyCsv("characters", crlf);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(byCsv.files() == edited);
}

TEST_P(CsvSampleSet, BadCsvExitsWithStatus2AndWritesNothing) {
    DataDir set(GetParam(), scratch_);
    set.makeSample();
    const auto before = set.files();
    const std::string name2 = set.dumpJson("monsters")["records"][1]["Name"];
    const std::size_t monsterCount = set.dumpJson("monsters")["records"].size();
    struct Case {
        const char* kind;
        std::string csv;
        std::string mentions;
    };
    const std::vector<Case> cases{
        {"monsters", "index,Toughness\n2,3\n", "unknown column \"Toughness\""},
        {"monsters", "index,Resistances\n2,3\n", "unknown column \"Resistances\""},  // arrays go by element
        {"monsters", "index,Resistances[12]\n2,3\n", "unknown column \"Resistances[12]\""},
        {"characters", "index,CharacterCount\n1,3\n", "unknown column \"CharacterCount\""},  // file-level: JSON only
        {"monsters", "index,HitPoints,HitPoints\n2,3,4\n", "appears twice"},
        {"monsters", "index,HitPoints,\n2,3,4\n", "row 2 has a value, \"4\", in a column whose header cell is empty"},
        {"monsters", "HitPoints\n3\n", "no \"index\" column"},
        {"monsters", "", "empty"},
        {"monsters", "index,HitPoints\n2,12x\n", "row 2 column \"HitPoints\": \"12x\" is not a whole number"},
        {"monsters", "index,HitPoints\n2,1.5\n", "not a whole number"},
        {"characters", "index,AttackScore\n1,\"1,5\"\n", "\"1,5\" is not a number"},
        {"characters", "index,Gold\n1,12.34567\n", "Gold"},  // money64: at most four decimals
        {"monsters", "index,HitPoints\n2,40000\n", "40000 is outside"},
        {"monsters", "index,Name\n2,\"" + name2 + "x\"\n", "\"Name\" is never written"},
        {"monsters", "index,HitPoints\n0,1\n", "index"},
        {"monsters", "index,HitPoints\n" + std::to_string(monsterCount + 1) + ",1\n", "outside 1.." + std::to_string(monsterCount)},
        {"monsters", "index,HitPoints\nsecond,1\n", "row 2: index \"second\" is not a whole number"},
        {"monsters", "index,HitPoints\n2,5\n,7\n", "row 3: the \"index\" cell is empty"},
        {"monsters", "index,HitPoints,Strength\n2,5,6\n3,5", "row 3 has 2 cells, the header row 3"},  // cut file
        {"characters", "index,Name\n1,\"Smith\n2,Jones\n", "ends inside the quoted cell"},      // cut in a quote
        {"monsters", "index,HitPoints\n2,5\"\n", "row 2 is not valid CSV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.csv);
        const Result r = set.applyCsv(c.kind, c.csv);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    const Result missing = set.applyCsv("monsters", "", set.dir() / "no-such.csv");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no-such.csv"), std::string::npos) << missing.err;
    EXPECT_TRUE(set.files() == before);
}

INSTANTIATE_TEST_SUITE_P(Versions, CsvSampleSet, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.label); });

// Tavrel I spells 5 and 7 (37-character names) and 6 (36) keep a SpellType that
// lies in the next slot: a CSV cell holding the value read is skipped, another
// value is refused as JSON refuses it.
TEST(TavrelDataCsv, ASpellTypeInTheNextSlotIsSkippedWhenUnchangedAndRefusedWhenChanged) {
    TempDir scratch;
    DataDir set(kVersions[0], scratch);
    const std::vector<std::size_t> lengths{4, 5, 6, 7, 37, 36, 37};
    FileFixture f(300 + 75 * 8, 0x23);
    for (std::size_t n = 1; n <= lengths.size(); ++n) {
        const std::size_t pos = 301 + 75 * (n - 1);
        f.name(pos, std::string(lengths[n - 1], static_cast<char>('a' + n)));
        if (lengths[n - 1] <= 35) f.i16(pos + 38 + lengths[n - 1], -1);
    }
    f.i16(301 + 75 * 7, 0);
    const std::size_t groups5 = 301 + 75 * 4 + 16 + 37;
    f.i16(groups5, 0x0101);
    test::writeBytes(set.dir() / "tdata2.tvl", f.bytes);
    const std::string csv = set.dumpCsv("spells");
    ASSERT_EQ(set.applyCsv("spells", csv).status, 0);
    EXPECT_EQ(readBytes(set.dir() / "tdata2.tvl"), f.bytes);

    const Json spells = set.dumpJson("spells");
    const std::string type5 = spells["records"][4]["SpellType"].dump();
    const Result refused = set.applyCsv("spells", "index,SpellType\n5," + std::to_string(std::stoi(type5) + 1) + "\n");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("\"SpellType\" cannot be changed"), std::string::npos) << refused.err;
    EXPECT_EQ(readBytes(set.dir() / "tdata2.tvl"), f.bytes);

    const Result ok = set.applyCsv("spells", "Groups,SpellType,index\n2," + type5 + ",5\n");
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(differingPositions(f.bytes, readBytes(set.dir() / "tdata2.tvl")),
              (std::vector<std::size_t>{groups5, groups5 + 1}));
}

}  // namespace
}  // namespace tavrel
