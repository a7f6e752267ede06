// tavrel-data patch end to end on sample sets: make then apply gives the new
// set's bytes in every kind and version (renames included); the three states
// of a change, a moved record, dry runs and skipped conflicts; merge with and
// without --prefer; bad patches refused with nothing written; and a patch
// applied to all its files or to none when a save fails midway.
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include "formats/file_set.h"
#include "formats/file_watch.h"
#include "formats/files.h"
#include "formats/patch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using Json = nlohmann::ordered_json;

using Result = test::ProgramRun;
using test::fileText;
using test::shellQuote;

// Runs the tavrel-data program with the given arguments, using `scratch` as the run's directory.
Result run(const std::vector<std::string>& args, const fs::path& scratch) {
    return test::runProgram(TAVREL_DATA_EXE, args, scratch);
}

// Maps each file name in `dir` (not recursing) to its bytes. Comparing two snapshots checks both
// the set of names and every byte.
std::map<std::string, std::vector<std::uint8_t>> snapshot(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readBytes(e.path());
    return out;
}

// copy_file with default options fails if the target exists, so `to` must hold none of these names
// yet.
void copySet(const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), to / e.path().filename());
}

// `args` are the game options appended to every command for one game version. `label` names that
// version in test names and in failures.
struct Version {
    std::vector<std::string> args;
    const char* label;
};
// googletest calls this to print a Version in failure messages, showing only its label.
void PrintTo(const Version& v, std::ostream* os) { *os << v.label; }
const Version kVersions[] = {
    {{"--game", "1"}, "GameI"},
    {{"--game", "2", "--game2-version", "0"}, "GameII0"},
    {{"--game", "2", "--game2-version", "1"}, "GameII1"},
};

class Patch : public ::testing::TestWithParam<Version> {
protected:
    // Fills old_ with the sample set for this version by running the sample program with the
    // version's options. Its stdout is discarded, and a non-zero exit fails the test before it
    // starts.
    void SetUp() override {
        std::string cmd = shellQuote(TAVREL_SAMPLE_EXE) + " " + shellQuote(old_.path().string());
        for (const auto& a : GetParam().args) cmd += " " + a;
        ASSERT_EQ(std::system((cmd + " >/dev/null").c_str()), 0);
    }
    // Depends on args[1] being the game number, which holds for every entry of kVersions.
    bool gameI() const { return GetParam().args[1] == "1"; }
    // Builds the command as the subcommand words, then the version options, then the positional
    // arguments and options in `tail`.
    std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& tail) const {
        a.insert(a.end(), GetParam().args.begin(), GetParam().args.end());
        a.insert(a.end(), tail.begin(), tail.end());
        return a;
    }
    Result data(std::vector<std::string> sub, const std::vector<std::string>& tail) {
        return run(with(std::move(sub), tail), scratch_.path());
    }
    Json dump(const fs::path& dir, const std::string& kind) {
        const Result r = data({"dump"}, {dir.string(), kind});
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(r.out);
    }
    // Overwrites scratch_/edits.json on each call. A non-zero exit fails the test and names the
    // kind.
    void apply(const fs::path& dir, const std::string& kind, const Json& edits) {
        std::ofstream(scratch_ / "edits.json") << edits.dump();
        const Result r = data({"apply"}, {dir.string(), kind, (scratch_ / "edits.json").string()});
        ASSERT_EQ(r.status, 0) << kind << ": " << r.err;
    }
    void rename(const fs::path& dir, const std::string& kind, int index, const std::string& name) {
        const Result r = data({"rename"}, {dir.string(), kind, std::to_string(index), name});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Record `index` of `kind` in `dir` with the integer `field` moved by
    // `by` (within 0..100, where every one of these fields fits).
    void bump(const fs::path& dir, const std::string& kind, int index, const std::string& field, int by = 1) {
        // `index` is 1-based, so its record is records[index - 1]. Worked values: from 5 with by =
        // 7 it writes 12; from 100 with by = 1, 101 is over 100, so it writes 99.
        const Json r = dump(dir, kind)["records"][index - 1];
        const int now = r[field].get<int>();
        apply(dir, kind, {{"records", {{{"index", index}, {field, now + by <= 100 ? now + by : now - by}}}}});
    }
    // Pretty-prints the patch with an indent of 2 and returns where it was written.
    fs::path writePatch(const std::string& name, const Json& j) {
        std::ofstream(scratch_ / name) << j.dump(2);
        return scratch_ / name;
    }
    Result make(const fs::path& a, const fs::path& b, const fs::path& out) {
        return data({"patch", "make"}, {a.string(), b.string(), "-o", out.string()});
    }
    Result applyPatch(const fs::path& dir, const fs::path& patch, const std::vector<std::string>& options = {}) {
        std::vector<std::string> tail{dir.string(), patch.string()};
        tail.insert(tail.end(), options.begin(), options.end());
        return data({"patch", "apply"}, tail);
    }

    TempDir old_, scratch_;
};

// Suffixes each test name with the version label, for example Versions/Patch.X/GameII0.
INSTANTIATE_TEST_SUITE_P(Versions, Patch, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.label); });

// A change in every kind (a rename in each of the customiser's three), made
// into a patch and applied to a copy of the old set: every file then holds
// the new set's bytes, and applying it again changes nothing.
TEST_P(Patch, MakeThenApplyGivesTheNewSetInEveryKind) {
    TempDir mod, target;
    copySet(old_.path(), mod.path());
    copySet(old_.path(), target.path());
    // Gold is passed as a string. Array elements are keyed by their number, and
    // ItemSlots[2].Charges reaches a member inside an element. These become the change fields
    // "Resistances[3]" and "ItemSlots[2].Charges" checked below.
    apply(mod.path(), "characters",
          {{"records", {{{"index", 2}, {"Gold", "1234.5"}, {"Resistances", {{"3", 7}}}, {"ItemSlots", {{"2", {{"Charges", 3}}}}}}}}});
    bump(mod.path(), "monsters", 2, "HitPoints", 7);
    bump(mod.path(), "items", 2, "AttackScore");
    bump(mod.path(), "spells", 3, "BaseLevel");
    bump(mod.path(), "store", 1, "GoodCount");
    bump(mod.path(), "confinement", 2, "GoodCount");
    apply(mod.path(), "guilds", {{"records", {{{"index", 1}, {"MaxLevel", 77}}}}});
    apply(mod.path(), "races", {{"records", {{{"index", 2}, {"MaxAge", 321}}}}});
    rename(mod.path(), "monsters", 3, gameI() ? "Rock Beast" : "A Rather Longer Monster Name");
    rename(mod.path(), "items", 1, "Blade");
    // The customiser lists two Tavrel I slots before the first spell.
    rename(mod.path(), "spells", gameI() ? 4 : 2, "Frostbite Ray");
    // Item descriptions are edited only outside Tavrel I. The edit names a single record instead
    // of a "records" list.
    if (!gameI()) apply(mod.path(), "item-descriptions", {{"index", 2}, {"Text", "New words\r\nfor an old item"}});

    const Result made = make(old_.path(), mod.path(), scratch_ / "mod.tvpatch");
    ASSERT_EQ(made.status, 0) << made.err;
    const Json p = Json::parse(fileText(scratch_ / "mod.tvpatch"));
    EXPECT_EQ(p["format"], "tavrel-patch");
    EXPECT_EQ(p["formatVersion"], 1);
    // Collects "kind field" pairs. This checks that each expected change is present, not how often
    // it appears.
    std::set<std::string> fields;
    for (const Json& c : p["changes"]) fields.insert(c["kind"].get<std::string>() + " " + c["field"].get<std::string>());
    for (const char* f : {"characters Gold", "characters Resistances[3]", "characters ItemSlots[2].Charges",
                          "monsters HitPoints", "monsters Name", "items AttackScore", "items Name", "spells BaseLevel",
                          "spells Name", "store GoodCount", "confinement GoodCount", "guilds MaxLevel", "races MaxAge"})
        EXPECT_TRUE(fields.count(f)) << f << "\n" << p.dump(2);
    EXPECT_FALSE(fields.count("monsters NameLength")) << "a rename is one change of Name";

    const Result applied = applyPatch(target.path(), scratch_ / "mod.tvpatch");
    ASSERT_EQ(applied.status, 0) << applied.out << applied.err;
    // Apply prints one line for each change it makes, so the line count equals the number of
    // changes in the patch.
    EXPECT_EQ(std::count(applied.out.begin(), applied.out.end(), '\n'), static_cast<long>(p["changes"].size()));
    // The target must now equal the modified set byte for byte, with no file added or missing.
    EXPECT_EQ(snapshot(target.path()), snapshot(mod.path()));

    // Everything is already applied now: nothing to print or write.
    const auto before = snapshot(target.path());
    const Result again = applyPatch(target.path(), scratch_ / "mod.tvpatch");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(snapshot(target.path()), before);
}

// One change in each state on a small patch: one applies, one is already
// there, one meets another value, one meets another record (moved).
TEST_P(Patch, ChecksEveryChangeThreeWaysAndAMovedRecordConflicts) {
    const Json monsters = dump(old_.path(), "monsters")["records"];
    // Trims trailing spaces from the stored name. For a name that is all spaces, find_last_not_of
    // gives npos, and npos + 1 wraps to 0, so the whole name is erased.
    auto name = [&](int i) {
        std::string n = monsters[i - 1]["Name"].get<std::string>();
        return n.erase(n.find_last_not_of(' ') + 1);
    };
    auto hp = [&](int i) { return monsters[i - 1]["HitPoints"].get<int>(); };
    auto change = [&](int record, const std::string& n, int from, int to) {
        return Json{{"file", "tdata5.tvl"}, {"kind", "monsters"}, {"record", record}, {"name", n},
                    {"field", "HitPoints"}, {"from", from}, {"to", to}};
    };
    // game2Version is set only for Tavrel II, taken from args[3] ("0" or "1").
    Json head{{"format", "tavrel-patch"}, {"formatVersion", 1}, {"game", gameI() ? 1 : 2}};
    if (!gameI()) head["game2Version"] = std::stoi(GetParam().args[3]);
    Json p = head;
    // Record 2 already holds the "to" value. Record 3 holds neither hp + 1 nor hp + 2. Record 4's
    // stored name differs from the one the patch gives.
    p["changes"] = {change(1, name(1), hp(1), hp(1) + 10),          // applies
                    change(2, name(2), hp(2) - 10, hp(2)),          // already applied
                    change(3, name(3), hp(3) + 1, hp(3) + 2),       // here another value
                    change(4, "Some Other Monster", hp(4), hp(4) + 1)};  // another record
    const fs::path file = writePatch("states.tvpatch", p);
    const auto before = snapshot(old_.path());

    const std::string where3 = "tdata5.tvl monsters record 3 \"" + name(3) + "\": HitPoints: ";
    const std::string conflict3 = where3 + "patch " + std::to_string(hp(3) + 1) + " -> " + std::to_string(hp(3) + 2) +
                                  ", here " + std::to_string(hp(3)) + "\n";
    const std::string conflict4 = "tdata5.tvl monsters record 4 \"Some Other Monster\": HitPoints: patch " +
                                  std::to_string(hp(4)) + " -> " + std::to_string(hp(4) + 1) + ", here record 4 is \"" +
                                  name(4) + "\"\n";
    const std::string applied1 = "tdata5.tvl monsters record 1 \"" + name(1) + "\": HitPoints: " +
                                 std::to_string(hp(1)) + " -> " + std::to_string(hp(1) + 10) + "\n";

    // With conflicts and no options, apply exits with 4. It prints only the two conflicts, not the
    // change it could have made, and writes nothing. The already-applied change prints nothing.
    const Result refused = applyPatch(old_.path(), file);
    EXPECT_EQ(refused.status, 4) << refused.err;
    EXPECT_EQ(refused.out, conflict3 + conflict4);
    EXPECT_EQ(snapshot(old_.path()), before);

    // A dry run that skips conflicts reports the conflicts and then the change it would make, yet
    // leaves every byte as it was.
    const Result dry = applyPatch(old_.path(), file, {"--skip-conflicts", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, conflict3 + conflict4 + applied1);
    EXPECT_EQ(snapshot(old_.path()), before);

    const Result skipped = applyPatch(old_.path(), file, {"--skip-conflicts"});
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(skipped.out, conflict3 + conflict4 + applied1);
    const Json after = dump(old_.path(), "monsters")["records"];
    EXPECT_EQ(after[0]["HitPoints"], hp(1) + 10);
    // Only record 1's two HitPoints bytes changed.
    const auto b = before.at("tdata5.tvl"), a = snapshot(old_.path()).at("tdata5.tvl");
    ASSERT_EQ(a.size(), b.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
    EXPECT_GE(changed, 1u);
    EXPECT_LE(changed, 2u);
    // Every file other than tdata5.tvl must keep its bytes.
    for (const auto& [f, bytes] : before)
        if (f != "tdata5.tvl") {
            EXPECT_EQ(snapshot(old_.path()).at(f), bytes) << f;
        }
}

TEST_P(Patch, MergeKeepsOneOfTheSameChangeAndListsTheOnesThatDiffer) {
    const Json monsters = dump(old_.path(), "monsters")["records"];
    const int hp = monsters[0]["HitPoints"].get<int>();
    Json head{{"format", "tavrel-patch"}, {"formatVersion", 1}, {"game", gameI() ? 1 : 2}};
    if (!gameI()) head["game2Version"] = std::stoi(GetParam().args[3]);
    auto change = [&](int record, const char* field, int from, int to) {
        return Json{{"file", "tdata5.tvl"}, {"kind", "monsters"}, {"record", record}, {"name", "x"},
                    {"field", field}, {"from", from}, {"to", to}};
    };
    Json a = head, b = head;
    // Both patches hold the same Strength change. They give record 1's HitPoints different "to"
    // values, and only B has Dexterity.
    a["changes"] = {change(1, "HitPoints", hp, hp + 1), change(2, "Strength", 5, 6)};
    b["changes"] = {change(1, "HitPoints", hp, hp + 2), change(2, "Strength", 5, 6), change(3, "Dexterity", 1, 2)};
    const fs::path pa = writePatch("a.tvpatch", a), pb = writePatch("b.tvpatch", b);

    // Without --prefer, the differing HitPoints change makes merge exit with 4. It names both
    // sides on stderr and creates no output file.
    const Result clash = run({"patch", "merge", pa.string(), pb.string(), "-o", (scratch_ / "ab.tvpatch").string()},
                             scratch_.path());
    EXPECT_EQ(clash.status, 4);
    EXPECT_NE(clash.err.find("tdata5.tvl monsters record 1 \"x\": HitPoints: A " + std::to_string(hp) + " -> " +
                             std::to_string(hp + 1) + ", B " + std::to_string(hp) + " -> " + std::to_string(hp + 2)),
              std::string::npos)
        << clash.err;
    EXPECT_FALSE(fs::exists(scratch_ / "ab.tvpatch"));

    for (const char* prefer : {"A", "B"}) {
        // Without -o, the merged patch goes to stdout. The shared Strength change appears once,
        // the preferred side's HitPoints comes first, and Dexterity is third.
        const Result r = run({"patch", "merge", pa.string(), pb.string(), "--prefer", prefer}, scratch_.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const Json m = Json::parse(r.out);
        ASSERT_EQ(m["changes"].size(), 3u) << m.dump(2);  // the same Strength change once
        EXPECT_EQ(m["changes"][0]["to"], std::string(prefer) == "A" ? hp + 1 : hp + 2);
        EXPECT_EQ(m["changes"][2]["field"], "Dexterity");
    }
    // A patch for the other game cannot be merged with A and exits with 2.
    Json other = b;
    other["game"] = gameI() ? 2 : 1;
    other["game2Version"] = 1;
    EXPECT_EQ(run({"patch", "merge", pa.string(), writePatch("o.tvpatch", other).string()}, scratch_.path()).status, 2);
}

TEST_P(Patch, BadPatchesAreRefusedAndWriteNothing) {
    const Json monsters = dump(old_.path(), "monsters")["records"];
    const int hp = monsters[0]["HitPoints"].get<int>();
    Json head{{"format", "tavrel-patch"}, {"formatVersion", 1}, {"game", gameI() ? 1 : 2}};
    if (!gameI()) head["game2Version"] = std::stoi(GetParam().args[3]);
    Json good = head;
    good["changes"] = {{{"file", "tdata5.tvl"}, {"kind", "monsters"}, {"record", 1}, {"field", "HitPoints"},
                        {"from", hp}, {"to", hp + 1}}};
    auto withChange = [&](const char* member, const Json& value) {
        Json j = good;
        j["changes"][0][member] = value;
        return j;
    };
    Json otherGame = good;
    otherGame["game"] = gameI() ? 2 : 1;
    otherGame["game2Version"] = 1;
    Json version2 = good;
    version2["formatVersion"] = 2;
    const std::string text = good.dump();
    // Writes only the first half of the compact JSON, so parsing fails partway through.
    std::ofstream(scratch_ / "cut.tvpatch") << text.substr(0, text.size() / 2);
    const struct {
        const char* label;
        fs::path file;
        const char* says;
    } cases[] = {
        {"truncated", scratch_ / "cut.tvpatch", "not valid JSON"},
        {"format version", writePatch("v2.tvpatch", version2), "format version 2"},
        {"another game", writePatch("g.tvpatch", otherGame), "the patch is for"},
        {"unknown field", writePatch("f.tvpatch", withChange("field", "Sparkle")), "no field \"Sparkle\""},
        {"not a number", writePatch("n.tvpatch", withChange("to", "many")), "expected an integer"},
        {"out of range", writePatch("r.tvpatch", withChange("to", 70000)), "outside"},
        {"read-only field", writePatch("o.tvpatch", withChange("field", "MonsterType")), "never written"},
        {"file of another kind", writePatch("k.tvpatch", withChange("file", "tdata3.tvl")), "not tdata3.tvl"},
    };
    const auto before = snapshot(old_.path());
    // Each bad patch must exit with 2 and give exactly one stderr line containing the expected
    // words. old_ is checked once after all the cases.
    for (const auto& c : cases) {
        const Result r = applyPatch(old_.path(), c.file);
        EXPECT_EQ(r.status, 2) << c.label << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.label << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.label << ": " << r.err;
    }
    EXPECT_EQ(snapshot(old_.path()), before);
    // The same base takes the valid patch, so each refusal above came from the patch's defect.
    EXPECT_EQ(applyPatch(old_.path(), writePatch("good.tvpatch", good)).status, 0);
}

// A save that fails after another file was replaced: the replaced one gets its
// old bytes back, so no file of the set changed.
TEST_P(Patch, AFailedSaveMidwayLeavesEveryFileAsItWas) {
    TempDir mod;
    copySet(old_.path(), mod.path());
    // Three changes in three kinds give a patch that touches three files.
    bump(mod.path(), "monsters", 1, "HitPoints");
    bump(mod.path(), "items", 1, "AttackScore");
    bump(mod.path(), "store", 1, "GoodCount");
    ASSERT_EQ(make(old_.path(), mod.path(), scratch_ / "three.tvpatch").status, 0);
    const patch::Patch p = patch::readPatch(fileText(scratch_ / "three.tvpatch"));
    const auto before = snapshot(old_.path());

    FilesAsRead read;
    patch::Plan plan;
    {
        RememberReads reads(read);
        ReadWarnings warnings;
        plan = patch::planPatch(p, old_.path(), warnings);
    }
    const auto files = patch::buildPatchedFiles(plan, false);
    // buildPatchedFiles yields one entry for each file the plan changes: monsters, items and
    // store.
    ASSERT_EQ(files.size(), 3u);
    CheckedSaves saves(read);

    // Another program saves the second file between the read and the write
    // (the save path's fault seam runs just as the files are compared with what
    // was read): nothing is written, and the file is named.
    const fs::path second = files[1].path;
    // Keeps the second file's current bytes. The fault writes a copy with its last bit flipped,
    // and only at the CheckUnchanged step.
    const Bytes theirs = readBytes(second);
    setSaveFault([&](SaveCall call) {
        if (call == SaveCall::CheckUnchanged) {
            Bytes changed = theirs;
            changed.back() ^= 1;
            writeBytes(second, changed);
        }
        return 0;
    });
    const Status raced = writeFilesTogether(files);
    // Clears the fault so the writes below run without it.
    setSaveFault({});
    EXPECT_FALSE(raced);
    ASSERT_EQ(saves.changed().size(), 1u);
    EXPECT_EQ(saves.changed()[0], second);
    // Puts the second file's bytes back so the snapshot can be compared with `before`.
    writeBytes(second, theirs);
    EXPECT_EQ(snapshot(old_.path()), before);

    // The third file cannot be replaced after the first two were (a directory
    // took its place): the first two get their old bytes back.
    const fs::path third = files[2].path, aside = scratch_ / "aside";
    // The callback gets each file's index. At index 2 it moves the third file aside and puts a
    // directory in its place, so only the third replacement fails.
    const Status midway = writeFilesTogether(files, [&](std::size_t i) {
        if (i != 2) return;
        fs::rename(third, aside);
        fs::create_directories(third / "inside");
    });
    EXPECT_FALSE(midway);
    EXPECT_NE(midway.message.find("No file was changed"), std::string::npos) << midway.message;
    // Removes the directory and moves the original third file back before comparing.
    fs::remove_all(third);
    fs::rename(aside, third);
    EXPECT_EQ(snapshot(old_.path()), before);

    // Without a fault the same plan writes all three.
    const Status ok = writeFilesTogether(files);
    EXPECT_TRUE(ok) << ok.message;
    EXPECT_EQ(snapshot(old_.path()), snapshot(mod.path()));
}

}  // namespace
}  // namespace tavrel
