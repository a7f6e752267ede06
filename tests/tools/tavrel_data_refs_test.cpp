// tavrel-data refs end to end on sample sets with references planted by apply:
// every place that names the record (by number, so two items with one
// ItemNumber both get it), one line each or JSON with the same facts, a Tavrel
// I SpellNumber two above its spell's index, a missing file named with exit 1,
// and bad arguments with exit 2.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::shellQuote;
using test::TempDir;
using Result = test::ProgramRun;
using Json = nlohmann::ordered_json;

// All of a test's runs go through here with the fixture's scratch directory as runProgram's third
// argument, kept apart from the sample set in dir_.
Result run(const std::string& exe, const std::vector<std::string>& args, const TempDir& scratch) {
    return test::runProgram(exe, args, scratch.path());
}

// Splits on newlines with getline, so a trailing newline adds no empty last element and empty text
// gives an empty vector: "a\nb\n" becomes {"a", "b"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Strips trailing spaces only. On an all-space name find_last_not_of gives npos, npos + 1 wraps to
// 0 and the whole string is erased, so a blank name comes back empty, which firstCharacter and the
// expected walk take as a deleted slot; "Rat  " becomes "Rat".
std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Runs once per game, 1 and 2; every test gets a fresh sample set in dir_, which the helpers below
// read and change, while scratch_ holds the edits file.
class Refs : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const std::string make = shellQuote(TAVREL_SAMPLE_EXE) + " " + shellQuote(dir_.path().string()) + " --game " +
                                 std::to_string(GetParam()) + " >/dev/null";
        // The sample program's stdout is discarded; a nonzero status stops the test before any
        // helper touches dir_.
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    bool gameI() const { return GetParam() == 1; }
    // Appends --game with the test's parameter to every call, so callers never pass it; the test
    // of a missing --game calls run directly instead.
    Result data(const std::vector<std::string>& args) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--game", std::to_string(GetParam())});
        return run(TAVREL_DATA_EXE, a, scratch_);
    }
    // Builds "refs DIR KIND INDEX", adding --json when asked; INDEX is the 1-based record number.
    Result refs(const std::string& kind, std::size_t index, bool json = false) {
        std::vector<std::string> a{"refs", dir_.path().string(), kind, std::to_string(index)};
        if (json) a.push_back("--json");
        return data(a);
    }
    // Returns only the "records" array of the dump, so records[k] is record k + 1.
    Json dump(const std::string& kind) {
        const Result r = data({"dump", dir_.path().string(), kind});
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(r.out)["records"];
    }
    // Each call overwrites edits.json; the unnamed ofstream is flushed and closed at the end of
    // its statement, before the program reads the file. A refused apply stops the test, so later
    // steps always see the planted values.
    void apply(const std::string& kind, const Json& edits) {
        std::ofstream(scratch_ / "edits.json") << edits.dump();
        const Result r = data({"apply", dir_.path().string(), kind, (scratch_ / "edits.json").string()});
        ASSERT_EQ(r.status, 0) << kind << ": " << r.err;
    }
    // The first character whose slot is not deleted.
    std::size_t firstCharacter(const Json& characters) {
        // Walks from slot 0 while the trimmed name is empty and returns the 1-based record number;
        // it relies on the set holding at least one named character.
        std::size_t who = 0;
        while (trimmed(characters[who]["Name"].get<std::string>()).empty()) ++who;
        return who + 1;
    }

    TempDir dir_, scratch_;
};

// Names the instances Game1 and Game2 instead of plain numbers.
INSTANTIATE_TEST_SUITE_P(Games, Refs, ::testing::Values(1, 2),
                         [](const auto& info) { return "Game" + std::to_string(info.param); });

// Item 3 gets a possession, a monster's item slot and stock, and item 4 its
// ItemNumber: refs of either lists every place the dumps show naming that
// number (and the store entry of its own record while it holds stock), with
// the planted ones where they were put.
TEST_P(Refs, ItemsAreNamedByEveryPossessionMonsterSlotAndStockedStoreEntry) {
    // Item 3 is items[2]; its ItemNumber is the number every planted reference below carries.
    Json items = dump("items");
    const int number = items[2]["ItemNumber"].get<int>();
    const Json characters = dump("characters");
    const std::size_t who = firstCharacter(characters);
    // Giving item 4 the same ItemNumber makes refs of item 3 and of item 4 match the same places,
    // which the loop below checks for both.
    apply("items", {{"records", {{{"index", 4}, {"ItemNumber", number}}}}});
    apply("characters", {{"records",
                          {{{"index", who},
                            {"ItemSlots", {{"2", {{"ItemIndex", 2}, {"ItemNumber", number}, {"Equipped", 1}}}}}}}}});
    // Monster slots hold the number in the form -number - 2, the same form the expected walk
    // matches: an ItemNumber of 17 would be stored as -19.
    apply("monsters", {{"records", {{{"index", 2}, {"ItemSlots", {{"4", -number - 2}}}}}}});
    // A GoodCount of 2 on store entry 3 gives item 3 stock, so its own store line is listed.
    apply("store", {{"records", {{{"index", 3}, {"ItemIndex", 2}, {"ItemNumber", number}, {"GoodCount", 2}}}}});

    // What the dumps say, walked here on their own.
    const Json chars = dump("characters"), monsters = dump("monsters"), store = dump("store");
    // Builds the expected lines in the order refs must print them: character possessions, then
    // monster slots, then the item's own store entry, since the vectors are compared element by
    // element.
    auto expected = [&](std::size_t item) {
        std::vector<std::string> out;
        for (std::size_t c = 0; c < chars.size(); ++c) {
            const std::string name = trimmed(chars[c]["Name"].get<std::string>());
            // Characters whose trimmed name is empty are deleted slots and are never listed.
            if (name.empty()) continue;
            for (std::size_t s = 0; s < chars[c]["ItemSlots"].size(); ++s)
                if (chars[c]["ItemSlots"][s]["ItemNumber"] == number)
                    out.push_back("tdata4.tvl character " + std::to_string(c + 1) + " \"" + name +
                                  "\": possession slot " + std::to_string(s + 1));
        }
        // Only the first 10 item slots of each monster are walked.
        for (std::size_t m = 0; m < monsters.size(); ++m)
            for (std::size_t s = 0; s < 10; ++s)
                if (monsters[m]["ItemSlots"][s] == -number - 2)
                    out.push_back("tdata5.tvl monster " + std::to_string(m + 1) + " \"" +
                                  monsters[m]["Name"].get<std::string>() + "\": item slot " + std::to_string(s + 1));
        // The store entry shares the item's record number and is listed only while one of its four
        // counts is above zero; item 4's line therefore depends on the sample set's own stock.
        const Json& e = store[item - 1];
        if (e["UnalignedCount"] > 0 || e["GoodCount"] > 0 || e["NeutralCount"] > 0 || e["EvilCount"] > 0)
            out.push_back("tdata6.tvl store entry " + std::to_string(item) + " \"" +
                          items[item - 1]["Name"].get<std::string>() + "\": stock");
        return out;
    };

    for (std::size_t item : {3, 4}) {
        SCOPED_TRACE("item " + std::to_string(item));
        const Result text = refs("items", item);
        EXPECT_EQ(text.status, 0) << text.err;
        const auto got = lines(text.out);
        EXPECT_EQ(got, expected(item));
        // who is 1-based, so the character's name is read from chars[who - 1].
        const std::string planted = "tdata4.tvl character " + std::to_string(who) + " \"" +
                                    trimmed(chars[who - 1]["Name"].get<std::string>()) + "\": possession slot 2";
        EXPECT_NE(std::find(got.begin(), got.end(), planted), got.end()) << planted;
        EXPECT_NE(std::find(got.begin(), got.end(),
                            "tdata5.tvl monster 2 \"" + monsters[1]["Name"].get<std::string>() + "\": item slot 4"),
                  got.end());

        // The JSON array holds the same facts, place by place.
        const Result json = refs("items", item, true);
        // The JSON run must hold one entry per text line, in the same order.
        EXPECT_EQ(json.status, 0);
        const Json list = Json::parse(json.out);
        ASSERT_EQ(list.size(), got.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            // The keys are compared in order: ordered_json keeps the order in which the output
            // wrote them.
            EXPECT_EQ(std::vector<std::string>({"file", "kind", "record", "name", "field", "slot"}),
                      [&] {
                          std::vector<std::string> keys;
                          for (const auto& [k, v] : p.items()) keys.push_back(k);
                          return keys;
                      }());
            std::string line = p["file"].get<std::string>() + " " + p["kind"].get<std::string>() + " " +
                               std::to_string(p["record"].get<int>()) + " \"" + p["name"].get<std::string>() +
                               "\": " + p["field"].get<std::string>();
            // A null slot, as for a store entry's stock, adds nothing, which matches the text
            // form.
            if (!p["slot"].is_null()) line += " slot " + std::to_string(p["slot"].get<int>());
            EXPECT_EQ(line, got[i]);
        }
    }
    // The store stock line comes last, after every possession and monster slot.
    EXPECT_NE(lines(refs("items", 3).out).back().find("tdata6.tvl store entry 3 "), std::string::npos);
}

TEST_P(Refs, MonstersAreNamedByCompanionsAndConfinementSpellsByItems) {
    const Json monsters = dump("monsters");
    const Json characters = dump("characters");
    const std::size_t who = firstCharacter(characters);
    // As ItemIndex 2 went with item 3 above, MonsterIndex 4 is planted with the number of monster
    // 5, once in a companion slot and once in a confinement entry.
    const int number = monsters[4]["MonsterNumber"].get<int>();
    apply("characters",
          {{"records", {{{"index", who}, {"CompanionSlots", {{"3", {{"MonsterIndex", 4}, {"MonsterNumber", number}}}}}}}}});
    apply("confinement", {{"records", {{{"index", 5}, {"MonsterIndex", 4}, {"MonsterNumber", number}, {"EvilCount", 1}}}}});
    const std::string name = trimmed(characters[who - 1]["Name"].get<std::string>());
    const auto got = lines(refs("monsters", 5).out);
    EXPECT_NE(std::find(got.begin(), got.end(),
                        "tdata4.tvl character " + std::to_string(who) + " \"" + name + "\": companion slot 3"),
              got.end());
    // Checked before back(), which needs a nonempty list.
    ASSERT_FALSE(got.empty());
    // The confinement entry is listed after the character's companion slot.
    EXPECT_EQ(got.back(), "tdata15.tvl confinement entry 5 \"" + monsters[4]["Name"].get<std::string>() +
                              "\": confinement");

    // SpellNumber 5 is spell 3 of the spells kind in Tavrel I, spell 5 in Tavrel II.
    apply("items", {{"records", {{{"index", 2}, {"SpellNumber", 5}}}}});
    const std::string itemName = dump("items")[1]["Name"].get<std::string>();
    const std::string line = "tdata3.tvl item 2 \"" + itemName + "\": spell";
    const std::size_t spell = gameI() ? 3 : 5;
    // Spells 1 through 6 are each asked, and only the expected one may list the item's line.
    for (std::size_t s = 1; s <= 6; ++s) {
        const auto spells = lines(refs("spells", s).out);
        EXPECT_EQ(std::find(spells.begin(), spells.end(), line) != spells.end(), s == spell) << "spell " << s;
    }
}

TEST_P(Refs, AFileThatCannotBeReadIsNamedAndBadArgumentsRefused) {
    // The item count gives the first index past the list, used as a refused index below.
    const std::size_t count = dump("items").size();
    const Result before = refs("items", 3);
    ASSERT_EQ(before.status, 0);
    // tdata6.tvl holds the store entries; with it gone refs still finishes, with status 1 and the
    // file named.
    fs::remove(dir_.path() / "tdata6.tvl");
    const Result missing = refs("items", 3);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("tdata6.tvl: the file is missing"), std::string::npos) << missing.err;
    // The places in the files that were read are still listed.
    std::string kept;
    // rfind with position 0 tests a prefix: every line from the store file is dropped and the rest
    // must be printed unchanged.
    for (const std::string& l : lines(before.out))
        if (l.rfind("tdata6.tvl", 0) != 0) kept += l + "\n";
    EXPECT_EQ(missing.out, kept);

    struct Bad {
        std::vector<std::string> args;
        int status;
    };
    const std::string dir = dir_.path().string();
    // Each refusal exits 2 with nothing on stdout and a message on stderr: a kind refs does not
    // take, index 0, one past the last item, an index that is no number, and a directory that does
    // not exist.
    for (const Bad& b : {Bad{{"refs", dir, "races", "1"}, 2}, Bad{{"refs", dir, "items", "0"}, 2},
                         Bad{{"refs", dir, "items", std::to_string(count + 1)}, 2},
                         Bad{{"refs", dir, "items", "x"}, 2}, Bad{{"refs", dir + "/nowhere", "items", "1"}, 2}}) {
        const Result r = data(b.args);
        EXPECT_EQ(r.status, b.status) << b.args[2] << " " << b.args[3] << ": " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
    // data would add --game, so run is called directly to leave it out.
    EXPECT_EQ(run(TAVREL_DATA_EXE, {"refs", dir, "items", "1"}, scratch_).status, 2) << "--game is required";
    // With the items file itself gone this still exits 1, not 2, and names tdata3.tvl.
    fs::remove(dir_.path() / "tdata3.tvl");
    const Result noItems = refs("items", 1);
    EXPECT_EQ(noItems.status, 1);
    EXPECT_NE(noItems.err.find("tdata3.tvl"), std::string::npos);
}

}  // namespace
}  // namespace tavrel
