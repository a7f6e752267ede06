// A dump is an apply input as it stands: tavrel-data dump | (a filter) | tavrel-data
// apply - changes only what the filter changed. Every kind and version applied
// unchanged through the standard input keeps every file's bytes; an edited dump
// makes the very change the same few fields given alone make; a changed
// read-only value or count is refused. The spreadsheet side: dump --csv --bom
// and its round trip, and the message for a file saved with another separator.
#include "csv_walker.h"

#include "tests/formats/file_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tavrel {
namespace {

using test::differingPositions;
using test::ProgramRun;
using test::readBytes;
using test::TempDir;
using Json = nlohmann::ordered_json;

struct Version {
    std::vector<std::string> args;
    bool gameI;
    const char* label;
};
void PrintTo(const Version& v, std::ostream* os) { *os << v.label; }
const Version kVersions[] = {
    {{"--game", "1"}, true, "GameI"},
    {{"--game", "2", "--game2-version", "0"}, false, "GameII0"},
    {{"--game", "2", "--game2-version", "1"}, false, "GameII1"},
};

const char* const kKinds[] = {"characters", "monsters", "items", "spells", "guilds", "races", "store",
                              "confinement", "monster-descriptions", "item-descriptions", "spell-descriptions"};

// A sample set of one version and the data command on it.
class DataSet {
public:
    DataSet(const Version& v, const std::vector<std::string>& sampleOptions) : version_(v) {
        std::vector<std::string> args{dir_.path().string()};
        args.insert(args.end(), v.args.begin(), v.args.end());
        args.insert(args.end(), sampleOptions.begin(), sampleOptions.end());
        const ProgramRun r = test::runProgram(TAVREL_SAMPLE_EXE, args, scratch_.path());
        EXPECT_EQ(r.status, 0) << r.err;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const char* k : kKinds)
            if (!(version_.gameI && std::string(k).find("description") != std::string::npos)) out.push_back(k);
        return out;
    }
    // tavrel-data COMMAND VERSION DIR KIND MORE..., reading `input` (text) as its
    // standard input when given.
    ProgramRun run(const std::string& command, const std::string& kind, const std::vector<std::string>& more = {},
                   const std::string* input = nullptr) const {
        std::vector<std::string> a{command};
        a.insert(a.end(), version_.args.begin(), version_.args.end());
        a.push_back(dir_.path().string());
        a.push_back(kind);
        a.insert(a.end(), more.begin(), more.end());
        std::filesystem::path in;
        if (input) {
            in = scratch_ / "stdin";
            std::ofstream(in, std::ios::binary) << *input;
        }
        return test::runProgram(TAVREL_DATA_EXE, a, scratch_.path(), in);
    }
    std::string dumpText(const std::string& kind, const std::vector<std::string>& more = {}) const {
        const ProgramRun r = run("dump", kind, more);
        EXPECT_EQ(r.status, 0) << kind << ": " << r.err;
        return r.out;
    }
    Json dump(const std::string& kind) const { return Json::parse(dumpText(kind)); }
    // apply KIND - with `text` on the standard input.
    ProgramRun applyStdin(const std::string& kind, const std::string& text, bool csv = false) const {
        return run("apply", kind, csv ? std::vector<std::string>{"-", "--csv"} : std::vector<std::string>{"-"}, &text);
    }
    std::map<std::string, Bytes> files() const {
        std::map<std::string, Bytes> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
            out[e.path().filename().string()] = readBytes(e.path());
        return out;
    }

private:
    Version version_;
    TempDir dir_, scratch_;
};

class ApplyDump : public ::testing::TestWithParam<Version> {};

INSTANTIATE_TEST_SUITE_P(Versions, ApplyDump, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.label); });

// The usual set, the largest (the Tavrel I spells whose SpellType lies in the
// next slot) and the worst (names of control characters, every number at its
// width's ends): each kind's dump, through a pipe, changes no byte of any file.
TEST_P(ApplyDump, EveryKindsDumpAppliedThroughStandardInputChangesNoByte) {
    for (const auto& options : std::vector<std::vector<std::string>>{{}, {"--full"}, {"--worst"}}) {
        SCOPED_TRACE(options.empty() ? "usual set" : options[0]);
        const DataSet set(GetParam(), options);
        const auto before = set.files();
        for (const std::string& kind : set.kinds()) {
            SCOPED_TRACE(kind);
            const std::string text = set.dumpText(kind);
            const Json doc = Json::parse(text);
            ASSERT_GE(doc["records"].size(), 1u);
            for (std::size_t k = 0; k < doc["records"].size(); ++k) {
                const Json& record = doc["records"][k];
                ASSERT_TRUE(record.is_object() && !record.empty());
                EXPECT_EQ(record.begin().key(), "index");
                EXPECT_EQ(record.begin().value(), k + 1);
            }
            const ProgramRun r = set.applyStdin(kind, text);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(set.files() == before);
        }
    }
}

// What a jq filter does: the whole dump comes back with a few fields changed
// (a record's number, an array element, a money value, a text). The files are
// then what the same fields given alone make, and no other file changes.
TEST_P(ApplyDump, AnEditedDumpChangesOnlyTheFieldsTheFilterChanged) {
    const DataSet whole(GetParam(), {"--full"}), alone(GetParam(), {"--full"});
    const auto before = whole.files();
    ASSERT_TRUE(alone.files() == before);

    Json monsters = whole.dump("monsters");
    Json& m3 = monsters["records"][2];
    m3["HitPoints"] = m3["HitPoints"].get<int>() == 7 ? 8 : 7;
    m3["Resistances"][4] = m3["Resistances"][4].get<int>() == 1 ? 2 : 1;
    Json& m9 = monsters["records"][8];
    m9["HitPoints"] = m9["HitPoints"].get<int>() == 5 ? 6 : 5;
    Json characters = whole.dump("characters");
    Json& c2 = characters["records"][1];
    c2["Gold"] = c2["Gold"] == "1234.5" ? "1234.25" : "1234.5";
    c2["Name"] = "Renamed";
    const Json monsterEdits = {
        {"records",
         {{{"index", 3}, {"HitPoints", m3["HitPoints"]}, {"Resistances", {{"5", m3["Resistances"][4]}}}},
          {{"index", 9}, {"HitPoints", m9["HitPoints"]}}}}};
    const Json characterEdits = {{"records", {{{"index", 2}, {"Gold", c2["Gold"]}, {"Name", "Renamed"}}}}};

    for (const auto& [kind, doc, edits] : {std::tuple{"monsters", monsters, monsterEdits},
                                           std::tuple{"characters", characters, characterEdits}}) {
        SCOPED_TRACE(kind);
        ProgramRun r = whole.applyStdin(kind, doc.dump(2));
        ASSERT_EQ(r.status, 0) << r.err;
        r = alone.applyStdin(kind, edits.dump());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const auto after = whole.files();
    EXPECT_TRUE(after == alone.files());
    for (const auto& [name, bytes] : after) {
        SCOPED_TRACE(name);
        const std::size_t changed = differingPositions(before.at(name), bytes).size();
        if (name == "tdata5.tvl") EXPECT_TRUE(changed >= 3 && changed <= 3 * 2) << changed;  // three fields of one or two bytes
        else if (name == "tdata4.tvl") EXPECT_GE(changed, 2u);
        else EXPECT_EQ(changed, 0u);
    }
    const Json now = whole.dump("characters");
    EXPECT_EQ(now["records"][1]["Gold"], c2["Gold"]);
    EXPECT_EQ(now["records"][1]["Name"].get<std::string>().substr(0, 8), "Renamed ");
    EXPECT_EQ(now["records"][0], characters["records"][0]);
    EXPECT_EQ(now["records"][2], characters["records"][2]);
}

// A dump's read-only values and counts are taken only as the file holds them:
// another value exits with status 2, says what it is, and writes nothing.
TEST_P(ApplyDump, AChangedReadOnlyValueOrCountIsRefused) {
    const DataSet set(GetParam(), {});
    const auto before = set.files();
    const Json monsters = set.dump("monsters"), characters = set.dump("characters");
    struct Case {
        const char* what;
        const char* kind;
        Json doc;
        std::string message;
    };
    std::vector<Case> cases;
    auto changed = [](Json doc, const std::vector<std::string>& path, const Json& value) {
        Json* at = &doc;
        for (const std::string& key : path) at = key.find_first_not_of("0123456789") == std::string::npos
                                                     ? &(*at)[std::stoul(key)]
                                                     : &(*at)[key];
        *at = value;
        return doc;
    };
    const int count = monsters["MonsterCount"];
    cases.push_back({"a count", "monsters", changed(monsters, {"MonsterCount"}, count + 1),
                     "\"MonsterCount\" is " + std::to_string(count + 1) + " in the edits, but the file holds " +
                         std::to_string(count)});
    cases.push_back({"a read-only count beside a settable one", "characters",
                     changed(characters, {"SlotCount"}, characters["SlotCount"].get<int>() - 1), "\"SlotCount\""});
    cases.push_back({"another kind's dump", "monsters", changed(monsters, {"kind"}, "items"),
                     "\"kind\" is \"items\" in the edits, but \"monsters\" here"});
    cases.push_back({"another file", "monsters", changed(monsters, {"file"}, "tdata3.tvl"), "\"file\""});
    cases.push_back({"a read-only name", "monsters", changed(monsters, {"records", "1", "Name"}, "Renamed"),
                     "record 2 field \"Name\" is never written"});
    cases.push_back({"a record's place", "monsters",
                     changed(monsters, {"records", "3", "RecordPosition"},
                             monsters["records"][3]["RecordPosition"].get<int>() + 1),
                     "record 4 field \"RecordPosition\" is never written"});
    cases.push_back({"an unknown member", "monsters", changed(monsters, {"Monsters"}, 3),
                     "unknown top-level member \"Monsters\""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = set.applyStdin(c.kind, c.doc.dump());
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(set.files() == before);
    }
    // The same through a file named "-" that is not there: the standard input
    // is read, so an empty one is no JSON.
    const ProgramRun empty = set.applyStdin("monsters", "");
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("the standard input is not valid JSON"), std::string::npos) << empty.err;
    EXPECT_TRUE(set.files() == before);
}

// dump --csv --bom is the CSV dump after a UTF-8 byte-order mark; a spreadsheet's
// re-save of it (CRLF, every text cell quoted, one cell changed) applies
// through the standard input and changes that field alone.
TEST_P(ApplyDump, ACsvDumpWithAByteOrderMarkGoesThroughASpreadsheetAndBack) {
    const DataSet set(GetParam(), {"--full"}), twin(GetParam(), {"--full"});
    const auto before = set.files();
    const std::string plain = set.dumpText("monsters", {"--csv"});
    const std::string marked = set.dumpText("monsters", {"--csv", "--bom"});
    ASSERT_EQ(marked, "\xEF\xBB\xBF" + plain);
    ASSERT_EQ(set.applyStdin("monsters", marked, true).status, 0);
    EXPECT_TRUE(set.files() == before);

    // The re-save as a spreadsheet writes it: CRLF line ends, every cell that
    // is not a number quoted, HitPoints of record 3 changed.
    data::CsvTable table = data::parseCsv(marked);
    std::size_t hp = 0;
    while (hp < table.header.size() && table.header[hp] != "HitPoints") ++hp;
    ASSERT_LT(hp, table.header.size());
    ASSERT_GE(table.rows.size(), 3u);
    const int newHitPoints = table.rows[2][hp] == "77" ? 78 : 77;
    const std::string hitPoints = std::to_string(newHitPoints);
    table.rows[2][hp] = hitPoints;
    auto line = [](const std::vector<std::string>& cells) {
        std::string out;
        for (const std::string& c : cells) {
            if (!out.empty()) out += ',';
            if (!c.empty() && c.find_first_not_of("-0123456789.e") == std::string::npos) {
                out += c;
                continue;
            }
            out += '"';
            for (char ch : c) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += '"';
        }
        return out + "\r\n";
    };
    std::string resaved = "\xEF\xBB\xBF" + line(table.header);
    for (const auto& row : table.rows) resaved += line(row);
    const ProgramRun r = set.applyStdin("monsters", resaved, true);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(twin.applyStdin("monsters", R"({"records": [{"index": 3, "HitPoints": )" + hitPoints + "}]}").status, 0);
    EXPECT_TRUE(set.files() == twin.files());
    EXPECT_EQ(set.dump("monsters")["records"][2]["HitPoints"], newHitPoints);

    // --bom belongs to the CSV form.
    const ProgramRun json = set.run("dump", "monsters", {"--bom"});
    EXPECT_EQ(json.status, 2);
    EXPECT_NE(json.err.find("--bom"), std::string::npos) << json.err;
}

// A file saved with ';' or tabs between its cells is refused with the
// separator found, before anything is read or written.
TEST_P(ApplyDump, ACsvFileWithAnotherSeparatorIsRefusedWithTheSeparatorItUses) {
    const DataSet set(GetParam(), {});
    const auto before = set.files();
    struct Case {
        std::string csv, separator;
    };
    const std::vector<Case> cases{
        {"index;HitPoints\n2;40\n", "';'"},
        {"\xEF\xBB\xBF" "index;HitPoints;Name\r\n2;40;\"Giant, Rat\"\r\n", "';'"},
        {"index\tHitPoints\n2\t40\n", "tabs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const ProgramRun r = set.applyStdin("monsters", c.csv, true);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tavrel-data: the header row has no commas; the file seems to use " + c.separator +
                             " as its separator: save it with commas\n");
        EXPECT_TRUE(set.files() == before);
    }
    // One column alone has no commas either, and is no other separator.
    const ProgramRun one = set.applyStdin("monsters", "index\n2\n", true);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(set.files() == before);
}

}  // namespace
}  // namespace tavrel
