// tavrel-data layout: the map of a record kind as a table and as JSON, and its
// refusals of bad arguments.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavrel {
namespace {

using test::TempDir;
using Result = test::ProgramRun;
using Json = nlohmann::ordered_json;

// Runs the tool with "layout" put before the given arguments, passing a new TempDir's path as the
// run's directory. It returns the exit status and both output streams.
Result layout(std::vector<std::string> args) {
    TempDir scratch;
    args.insert(args.begin(), "layout");
    return test::runProgram(TAVREL_DATA_EXE, args, scratch.path());
}

// Splits output on '\n' with getline. A final newline adds no empty last element, and a last line
// without one is still kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The name's width follows --name-length, so SpellCode starts at 2 + 36 = 38. The record is 75
// bytes, but the SpellType slot at 74 is 2 wide and ends at 76, one byte past the record. That is
// why the row says it lies in the next record.
TEST(DataLayout, TableOfATavrelISpellWithItsSpellTypeInTheNextSlot) {
    const Result r = layout({"spells", "--game", "1", "--name-length", "36"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> expected{
        "spells (tdata2.tvl), Tavrel I, name length 36: 75 bytes a record",
        "offset  width  field",
        "     0      2  NameLength  int16, read-only",
        "     2     36  Name  text, read-only",
        "    38      2  SpellCode  int16",
        "    40      2  Class  int16",
        "    42      2  BaseLevel  int16",
        "    44      4  -- uncovered: kept as the file holds it",
        "    48      2  Effect  int16",
        "    50      2  Monsters  int16",
        "    52      2  Groups  int16",
        "    54      4  Damage[1..2]  2 x int16",
        "    58      2  Extra[25]  int16, hidden",
        "    60     12  RequiredStats[1..6]  6 x int16",
        "    72      2  -- uncovered: kept as the file holds it",
        "    74      2  SpellType  int16, read-only, in the next record",
    };
    // Compares whole lines, so the header, the column spacing and every row must match exactly.
    EXPECT_EQ(lines(r.out), expected);
}

TEST(DataLayout, JsonOfATavrelIIMonsterCoversTheRecordInOrder) {
    const Result r = layout({"monsters", "--game", "2", "--game2-version", "0", "--name-length", "7", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json doc = Json::parse(r.out);
    EXPECT_EQ(doc["kind"], "monsters");
    EXPECT_EQ(doc["file"], "tdata5.tvl");
    EXPECT_EQ(doc["game"], 2);
    EXPECT_EQ(doc["nameLength"], 7);
    // The record size is a fixed 336 bytes plus the name length: 336 + 7 = 343.
    EXPECT_EQ(doc["recordSize"], 336 + 7);
    // Entries follow each other without a hole or an overlap, from 0 to the record's end.
    std::size_t next = 0, uncovered = 0;
    // Each entry must start where the one before ended. A gap or an overlap fails here, and the
    // running sum must end at 343.
    for (const Json& e : doc["entries"]) {
        EXPECT_EQ(e["offset"].get<std::size_t>(), next) << e.dump();
        next += e["width"].get<std::size_t>();
        // Entries without an "uncovered" member count as covered, because value() falls back to
        // false.
        if (e.value("uncovered", false)) uncovered += e["width"].get<std::size_t>();
    }
    EXPECT_EQ(next, 343u);
    EXPECT_EQ(doc["entries"][0], Json::parse(R"({"offset": 0, "width": 2, "uncovered": true})"));  // NameLengthCopy
    bool sawSpecials = false;
    for (const Json& e : doc["entries"])
        if (e.value("field", "") == "Specials[7..21]") {
            sawSpecials = true;
            // Elements 7..21 are 21 - 7 + 1 = 15 values of float32, so 15 × 4 = 60 bytes.
            EXPECT_EQ(e, Json::parse(R"({"offset": 79, "width": 60, "field": "Specials[7..21]", "name": "Specials",
                                         "type": "float32", "count": 15, "firstElement": 7, "flags": []})"));
        }
    EXPECT_TRUE(sawSpecials);
    // The uncovered slots must add up to exactly 141 bytes of the 343.
    EXPECT_EQ(uncovered, 2u + 5 + 1 + 2 + 4 + 4 + 16 + 11 + 4 + 2 + 2 + 11 + 6 + 9 + 62);
}

TEST(DataLayout, BadArgumentsExitWithStatusTwoAndPrintNothing) {
    const std::vector<std::vector<std::string>> bad{
        {"monsters", "--game", "1"},                             // no name length
        {"monsters", "--game", "1", "--name-length", "25"},      // longer than a Tavrel I record holds
        {"items", "--game", "2", "--name-length", "0"},          // a name length of 0 ends the list
        {"store", "--game", "1", "--name-length", "3"},          // the store has no names
        {"treasure", "--game", "1"},                             // unknown kind
        {"store", "--game", "3"},                                // unknown version
        {"store"},                                               // no version
    };
    // Each argument set must end with status 2, nothing on stdout and a message on stderr. The
    // kind in args[0] labels the failure.
    for (const auto& args : bad) {
        const Result r = layout(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << r.err;
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_NE(r.err, "") << args[0];
    }
}

}  // namespace
}  // namespace tavrel
