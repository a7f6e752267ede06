// tavrel-data end to end: the spells, races, guilds and description kinds, and
// rename through the customiser's save.
#include "tests/formats/file_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace tavrel {
namespace {

using test::differingPositions;
using test::FileFixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using Json = nlohmann::ordered_json;

using CommandRun = test::ProgramRun;
using test::shellQuote;

// Runs tavrel-data with the arguments; output is collected in `scratch`.
CommandRun tavrelData(const TempDir& scratch, std::initializer_list<std::string> args) {
    // The argument list goes to runProgram as given, with no --game added.
    return test::runProgram(TAVREL_DATA_EXE, args, scratch.path());
}

// A successful dump must also leave stderr empty; on a failed run it returns a null value instead
// of parsing the output, so the caller's checks fail rather than the parse throwing.
Json dump(const TempDir& scratch, const std::string& game, const std::filesystem::path& dir, const std::string& kind) {
    const CommandRun r = tavrelData(scratch, {"dump", "--game", game, dir.string(), kind});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.status == 0 ? Json::parse(r.out) : Json();
}

// Writes the edits to edits.json in scratch, overwritten by each call, and returns the run so
// refusals can be checked by status.
CommandRun apply(const TempDir& scratch, const std::string& game, const std::filesystem::path& dir, const std::string& kind,
          const Json& edits) {
    const auto path = scratch / "edits.json";
    std::ofstream(path) << edits.dump();
    return tavrelData(scratch, {"apply", "--game", game, dir.string(), kind, path.string()});
}

// A Tavrel II spell file: count at 8, records of 130 + L bytes from 10.
FileFixture spellFileII(const std::vector<std::string>& names) {
    FileFixture f(9, 0x31);
    f.i16(8, static_cast<std::int16_t>(names.size()));
    std::size_t pos = 10;
    // DescriptionNumbers run 0, 1, ... in record order, so record 2's is 1, as the dump test
    // expects.
    std::int16_t d = 0;
    for (const auto& n : names) {
        // Each record is grown as 130 + L bytes: "Blaze" takes 10 to 144 and "Cure" starts at 145.
        f.grow(pos, 130 + n.size());
        f.i16(pos, static_cast<std::int16_t>(n.size()));
        f.name(pos + 2, n);
        f.i16(pos + 6 + n.size(), 7);    // Class
        f.i16(pos + 42 + n.size(), d++);  // DescriptionNumber
        pos += 130 + n.size();
    }
    return f;
}

// A Tavrel I spell file: 150-byte header, 75-byte slots from 151 (the spell
// editor's list starts at 301).
FileFixture spellFileI(const std::vector<std::string>& names) {
    // Slot k begins at 151 + 75k, so with four names the slots begin at 151, 226, 301 and 376, and
    // only the last two lie in the list from 301.
    FileFixture f(150 + 75 * names.size(), 0x41);
    for (std::size_t k = 0; k < names.size(); ++k) {
        f.name(151 + 75 * k, names[k]);
        f.text(151 + 75 * k + 2 + names[k].size() + 38, std::string(35 - names[k].size(), ' '));
    }
    return f;
}

// A Tavrel II item file with GameIIVersion 1: count at 11, records of 296 + L from 13.
FileFixture itemFileII(const std::vector<std::string>& names) {
    FileFixture f(12, 0x51);
    f.i16(11, static_cast<std::int16_t>(names.size()));
    std::size_t pos = 13;
    for (const auto& n : names) {
        f.grow(pos, 296 + n.size());
        f.i16(pos, static_cast<std::int16_t>(n.size()));
        f.name(pos + 2, n);
        f.i16(pos + 4 + n.size() + 244, -1);
        pos += 296 + n.size();
    }
    return f;
}

// Count at 1, then one int32 position per entry at 3 + 4d, then each text taking 2 + its length
// bytes from its position. With three texts the table ends at 14 and the first text is at 15; "A
// rat." takes 8 bytes, so "" is at 23 and "A bat." at 25.
FileFixture descriptionFile(const std::vector<std::string>& texts) {
    FileFixture f;
    f.i16(1, static_cast<std::int16_t>(texts.size()));
    std::size_t pos = 3 + 4 * texts.size();
    for (std::size_t d = 0; d < texts.size(); ++d) {
        f.i32(3 + 4 * d, static_cast<std::int32_t>(pos));
        f.name(pos, texts[d]);
        pos += 2 + texts[d].size();
    }
    return f;
}

// Tavrel II guild and race file: 2 races, 1 guild.
FileFixture guildRaceFileII() {
    FileFixture f(21, 0x61);
    f.i16(8, 2);
    f.i16(10, 1);
    // Room for race records of 70 + L bytes, "Elf" from 22 and "Dwarf" from 95, then the guild
    // record "Mage" of 300 + L from 170.
    f.grow(22, 70 + 3 + 70 + 5 + 300 + 4);
    f.name(22, "Elf");
    // MaxAge sits 62 + L into the race record; here L is 3.
    f.i16(22 + 62 + 3, 400);  // MaxAge
    f.name(95, "Dwarf");
    f.name(170, "Mage");
    f.i16(170 + 2 + 4, 11);  // HitRating
    return f;
}

TEST(TavrelDataSpells, DumpAndApplyInBothVersions) {
    TempDir scratch, dir2, dir1;
    const FileFixture f2 = spellFileII({"Blaze", "Cure"});
    writeBytes(dir2 / "tdata2.tvl", f2.bytes);
    Json j = dump(scratch, "2", dir2.path(), "spells");
    EXPECT_EQ(j["kind"], "spells");
    EXPECT_EQ(j["file"], "tdata2.tvl");
    EXPECT_EQ(j["SpellCount"], 2);
    ASSERT_EQ(j["records"].size(), 2u);
    EXPECT_EQ(j["records"][1]["Name"], "Cure");
    EXPECT_EQ(j["records"][1]["Class"], 7);
    EXPECT_EQ(j["records"][1]["DescriptionNumber"], 1);
    // A Tavrel II record's Extra holds 26 elements.
    EXPECT_EQ(j["records"][1]["Extra"].size(), 26u);

    // 265 differs from the planted 7 in both of its bytes, so exactly two positions must change.
    CommandRun r = apply(scratch, "2", dir2.path(), "spells", Json::parse(R"({"records": [{"index": 2, "Class": 265}]})"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t cls = 10 + 135 + 6 + 4;  // record 2 starts at 145; Class at 6 + L
    EXPECT_EQ(differingPositions(f2.bytes, readBytes(dir2 / "tdata2.tvl")), (std::vector<std::size_t>{cls, cls + 1}));

    // A name belongs to the customiser; a count above the spells read is refused.
    for (const char* edits : {R"({"records": [{"index": 1, "Name": "Fire"}]})", R"({"SpellCount": 3})",
                              R"({"records": [{"index": 3, "Class": 1}]})"}) {
        SCOPED_TRACE(edits);
        // Each refused edit exits 2 with a message: a name change, a SpellCount of 3 over the 2
        // spells read, and a record 3 that does not exist.
        r = apply(scratch, "2", dir2.path(), "spells", Json::parse(edits));
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err, "");
    }

    const FileFixture f1 = spellFileI({"Light", "Dark", "Fire", "Ice"});
    writeBytes(dir1 / "tdata2.tvl", f1.bytes);
    j = dump(scratch, "1", dir1.path(), "spells");
    EXPECT_FALSE(j.contains("SpellCount"));
    // Of four slots from 151, only "Fire" and "Ice" lie at or past 301, so record 1 is "Fire".
    ASSERT_EQ(j["records"].size(), 2u);  // the spell editor starts at 301
    EXPECT_EQ(j["records"][0]["Name"], "Fire");
    r = apply(scratch, "1", dir1.path(), "spells", Json::parse(R"({"records": [{"index": 1, "Extra": {"1": 5}}]})"));
    EXPECT_EQ(r.status, 2);  // a Tavrel I slot holds only element 25
    r = apply(scratch, "1", dir1.path(), "spells", Json::parse(R"({"records": [{"index": 1, "Extra": {"25": 5}}]})"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Extra element 25 of record 1 sits at 22 + L into its slot, 301 + 22 + 4 for "Fire", and both
    // of its bytes change.
    EXPECT_EQ(differingPositions(f1.bytes, readBytes(dir1 / "tdata2.tvl")),
              (std::vector<std::size_t>{301 + 22 + 4, 301 + 23 + 4}));
}

// Spells 5 and 7 have 37-character names, spell 6 one of 36: their SpellTypes
// lie in the next slot's first bytes (spell 7's on the zero that ends the list).
// apply refuses to change them and writes nothing; other edits still save.
TEST(TavrelDataSpells, ASpellTypeInTheNextSlotCannotBeApplied) {
    TempDir dir, scratch;
    // Names of 37 and 36 characters push the SpellType place, 38 + L, past the 75-byte slot, while
    // the shorter ones keep it inside.
    const std::vector<std::size_t> lengths{4, 5, 6, 7, 37, 36, 37};
    // Eight slots from 301: seven spells and an eighth whose first bytes end the list.
    FileFixture f(300 + 75 * 8, 0x23);
    for (std::size_t n = 1; n <= lengths.size(); ++n) {
        const std::size_t pos = 301 + 75 * (n - 1);
        f.name(pos, std::string(lengths[n - 1], static_cast<char>('a' + n)));
        // The -1 SpellType is written only for names of 35 or fewer characters; longer ones would
        // put it into the next slot.
        if (lengths[n - 1] <= 35) f.i16(pos + 38 + lengths[n - 1], -1);
    }
    // A zero at the eighth slot ends the list, so the dump shows 7 records; spell 7's SpellType at
    // 38 + 37 = 75 bytes into its slot falls exactly here.
    f.i16(301 + 75 * 7, 0);
    // type4 is spell 4's SpellType at 38 + 7 into its slot, groups5 is spell 5's Groups at 16 +
    // 37.
    const std::size_t type4 = 301 + 75 * 3 + 38 + 7, groups5 = 301 + 75 * 4 + 16 + 37;
    // 0x0101 differs in both bytes from the 2 written later, so both positions show in the
    // comparison.
    f.i16(groups5, 0x0101);
    writeBytes(dir / "tdata2.tvl", f.bytes);

    // For each overrunning spell the refusal must leave the file byte for byte as written.
    for (int index : {5, 6, 7}) {
        SCOPED_TRACE("spell " + std::to_string(index));
        const CommandRun r = apply(scratch, "1", dir.path(), "spells",
                                   Json{{"records", {{{"index", index}, {"SpellType", 1234}}}}});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("\"SpellType\" cannot be changed"), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(dir / "tdata2.tvl"), f.bytes);
    }
    // An edit of spell 4's SpellType, inside its own slot, and of spell 5's Groups saves together;
    // the -1 turned to 0 changes both bytes, giving four positions in all.
    const CommandRun ok = apply(scratch, "1", dir.path(), "spells",
                                Json{{"records", {{{"index", 4}, {"SpellType", 0}}, {{"index", 5}, {"Groups", 2}}}}});
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(differingPositions(f.bytes, readBytes(dir / "tdata2.tvl")),
              (std::vector<std::size_t>{type4, type4 + 1, groups5, groups5 + 1}));
    EXPECT_EQ(dump(scratch, "1", dir.path(), "spells")["records"].size(), 7u);
}

// A read-only data file is refused with the reason, and left as it was.
TEST(TavrelDataSpells, AReadOnlyFileIsNotSaved) {
    TempDir dir, scratch;
    const FileFixture f = spellFileII({"Fire", "Heal"});
    writeBytes(dir / "tdata2.tvl", f.bytes);
    // Only read permission is left, for owner, group and others; the apply must fail with status
    // 1, not a refusal's 2.
    std::filesystem::permissions(dir / "tdata2.tvl", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    const CommandRun r = apply(scratch, "2", dir.path(), "spells", Json{{"records", {{{"index", 1}, {"Class", 3}}}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir / "tdata2.tvl"), f.bytes);
}

TEST(TavrelDataGuildsRaces, DumpShowsTheCountsAndApplyWritesOnlyItsHalf) {
    TempDir scratch, dir;
    const FileFixture f = guildRaceFileII();
    writeBytes(dir / "tdata1.tvl", f.bytes);
    const Json races = dump(scratch, "2", dir.path(), "races");
    EXPECT_EQ(races["RaceCount"], 2);
    ASSERT_EQ(races["records"].size(), 2u);
    EXPECT_EQ(races["records"][0]["MaxAge"], 400);
    EXPECT_EQ(races["records"][1]["Name"], "Dwarf");
    const Json guilds = dump(scratch, "2", dir.path(), "guilds");
    EXPECT_EQ(guilds["GuildCount"], 1);
    ASSERT_EQ(guilds["records"].size(), 1u);
    EXPECT_EQ(guilds["records"][0]["Name"], "Mage");
    EXPECT_EQ(guilds["records"][0]["HitRating"], 11);

    // Editing the guild must change nothing before 170, where the guild record starts, and keep
    // the file's size.
    CommandRun r = apply(scratch, "2", dir.path(), "guilds",
                  Json::parse(R"({"records": [{"index": 1, "HitRating": 12, "AbilityRates": {"6": 1.5}}]})"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes after = readBytes(dir / "tdata1.tvl");
    for (std::size_t p : differingPositions(f.bytes, after)) EXPECT_GE(p, 170u);
    EXPECT_EQ(after.size(), f.bytes.size());

    // Each refusal exits 2 and leaves the file as the guild edit left it: a count other than the
    // file's, a guild Name, and a race record 3 beyond the two.
    for (const auto& [kind, edits] : std::vector<std::pair<std::string, std::string>>{
             {"races", R"({"RaceCount": 3})"},
             {"guilds", R"({"GuildCount": 2})"},  // 1 stands, as the file holds it
             {"guilds", R"({"records": [{"index": 1, "Name": "Sage"}]})"},
             {"races", R"({"records": [{"index": 3, "MaxAge": 1}]})"}}) {
        SCOPED_TRACE(edits);
        r = apply(scratch, "2", dir.path(), kind, Json::parse(edits));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(readBytes(dir / "tdata1.tvl"), after);
    }
}

TEST(TavrelDataDescriptions, DumpAndApplyRewriteTheFileWithANewIndex) {
    TempDir scratch, dir;
    const FileFixture f = descriptionFile({"A rat.", "", "A bat."});
    // The same bytes go to all three files, so each kind is read from its own file with equal
    // results.
    for (const char* file : {"tdata19.tvl", "tdata20.tvl", "tdata31.tvl"}) writeBytes(dir / file, f.bytes);
    for (const auto& [kind, file] : std::vector<std::pair<std::string, std::string>>{
             {"monster-descriptions", "tdata19.tvl"},
             {"item-descriptions", "tdata20.tvl"},
             {"spell-descriptions", "tdata31.tvl"}}) {
        SCOPED_TRACE(kind);
        const Json j = dump(scratch, "2", dir.path(), kind);
        EXPECT_EQ(j["file"], file);
        EXPECT_EQ(j["Count"], 3);
        ASSERT_EQ(j["records"].size(), 3u);
        // Position 15 is the first text after a table of three 4-byte positions from 3.
        EXPECT_EQ(j["records"][0]["Position"], 15);
        EXPECT_EQ(j["records"][2]["Text"], "A bat.");
    }

    CommandRun r = apply(scratch, "2", dir.path(), "item-descriptions",
                  Json::parse(R"({"records": [{"index": 2, "Text": "Now a text, café."}]})"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Editing item descriptions rewrites only tdata20.tvl.
    EXPECT_EQ(readBytes(dir / "tdata19.tvl"), f.bytes);
    EXPECT_EQ(readBytes(dir / "tdata31.tvl"), f.bytes);
    const Json j = dump(scratch, "2", dir.path(), "item-descriptions");
    EXPECT_EQ(j["records"][1]["Text"], "Now a text, café.");
    EXPECT_EQ(j["records"][1]["Length"], 17);  // é is one byte in the file
    // Entry 3 moves to 15 + 8 + 2 + 17 = 42: entry 1 takes 8 bytes, entry 2 now 2 + 17.
    EXPECT_EQ(j["records"][2]["Position"], 15 + 8 + 2 + 17);
    EXPECT_EQ(j["records"][2]["Text"], "A bat.");

    // One entry's edit given alone, without "records".
    r = apply(scratch, "2", dir.path(), "spell-descriptions", Json::parse(R"({"index": 3, "Text": "A big bat."})"));
    // A bare entry without "records" is taken as one record edit.
    ASSERT_EQ(r.status, 0) << r.err;
    const Json spells = dump(scratch, "2", dir.path(), "spell-descriptions");
    EXPECT_EQ(spells["records"][2]["Text"], "A big bat.");
    EXPECT_EQ(spells["records"][0]["Text"], "A rat.");
    // "A bat." grows to "A big bat.", 4 more bytes, and as the last entry it moves no other text.
    EXPECT_EQ(readBytes(dir / "tdata31.tvl").size(), f.bytes.size() + 4);

    // The item description file after the edits above, against which each refusal is checked.
    const Bytes now = readBytes(dir / "tdata20.tvl");
    // Refused edits: a changed Count, an index past the three entries given alone or in records, a
    // Length set by hand, and a text with no 8-bit form.
    for (const char* edits : {R"({"Count": 2})", R"({"index": 4, "Text": "x"})", R"({"index": 1, "Length": 3})", R"({"records": [{"index": 1, "Length": 3}]})",
                              R"({"records": [{"index": 4, "Text": "x"}]})",
                              R"({"records": [{"index": 1, "Text": "\u4e00"}]})"}) {
        SCOPED_TRACE(edits);
        r = apply(scratch, "2", dir.path(), "item-descriptions", Json::parse(edits));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(readBytes(dir / "tdata20.tvl"), now);
    }
    // Description kinds are refused for Tavrel I; asking for one with --game 1 exits 2 naming the
    // version.
    r = tavrelData(scratch, {"dump", "--game", "1", dir.path().string(), "item-descriptions"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Tavrel I"), std::string::npos);
}

TEST(TavrelDataDescriptions, ADamagedFileIsReportedAndNotRewritten) {
    TempDir scratch, dir;
    FileFixture f = descriptionFile({"A rat.", "A bat."});
    // 7 is entry 2's place in the table, 3 + 4; a position of 9000 lies past the end of the file.
    f.i32(7, 9000);
    writeBytes(dir / "tdata19.tvl", f.bytes);
    CommandRun r = tavrelData(scratch, {"dump", "--game", "2", dir.path().string(), "monster-descriptions"});
    // The dump still exits 0 and names the damaged place on stderr.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("tdata19.tvl at position 7"), std::string::npos) << r.err;
    r = apply(scratch, "2", dir.path(), "monster-descriptions",
              Json::parse(R"({"records": [{"index": 1, "Text": "x"}]})"));
    // apply refuses to rewrite the damaged file, exits 1 and leaves its bytes as they were.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readBytes(dir / "tdata19.tvl"), f.bytes);
}

// rename writes the renamed file alone, as the customiser's save writes it.
TEST(TavrelDataRename, GameIIRenameMovesLaterRecordsAndTouchesNoOtherFile) {
    TempDir scratch, dir;
    const FileFixture items = itemFileII({"Dagger", "Mace", "Bow"});
    const FileFixture spells = spellFileII({"Blaze"});
    const FileFixture descs = descriptionFile({"x"});
    writeBytes(dir / "tdata3.tvl", items.bytes);
    writeBytes(dir / "tdata2.tvl", spells.bytes);
    writeBytes(dir / "tdata20.tvl", descs.bytes);

    // "Daggers!" is 8 characters against the 6 of "Dagger", so the file grows by 2.
    CommandRun r = tavrelData(scratch, {"rename", "--game", "2", "--game2-version", "1", dir.path().string(), "items", "1",
                                 "Daggers!"});
    ASSERT_EQ(r.status, 0) << r.err;
    FileFixture a;
    a.bytes = readBytes(dir / "tdata3.tvl");
    ASSERT_EQ(a.bytes.size(), items.bytes.size() + 2);
    // The count stays 3, and the record's length at 13 and the name's length at 15 both read 8.
    EXPECT_EQ(a.get16(11), 3);
    EXPECT_EQ(a.get16(13), 8);
    EXPECT_EQ(a.get16(15), 8);
    // The tail of the file after the renamed record's name matches the old tail byte for byte,
    // only moved 2 later.
    EXPECT_EQ(Bytes(a.bytes.begin() + 12 + 4 + 8 + 292, a.bytes.end()),
              Bytes(items.bytes.begin() + 12 + 4 + 6 + 292, items.bytes.end()));
    EXPECT_EQ(readBytes(dir / "tdata2.tvl"), spells.bytes);
    EXPECT_EQ(readBytes(dir / "tdata20.tvl"), descs.bytes);

    // Shortening it again gives back the original file.
    r = tavrelData(scratch, {"rename", "--game", "2", dir.path().string(), "items", "1", "Dagger"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Renaming back to "Dagger" restores the exact bytes the fixture wrote.
    EXPECT_EQ(readBytes(dir / "tdata3.tvl"), items.bytes);

    r = tavrelData(scratch, {"rename", "--game", "2", dir.path().string(), "spells", "1", "Blazing Fire"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = dump(scratch, "2", dir.path(), "spells");
    EXPECT_EQ(j["records"][0]["Name"], "Blazing Fire");
    // The spell's Class, 7 in the fixture, survives a rename that changes the record's length.
    EXPECT_EQ(j["records"][0]["Class"], 7);
}

TEST(TavrelDataRename, GameIRenameKeepsTheRecordLength) {
    TempDir scratch, dir;
    const FileFixture spells = spellFileI({"Light", "Dark", "Fire"});
    writeBytes(dir / "tdata2.tvl", spells.bytes);
    // 14 characters replace "Dark" in slot 2, which begins at 226.
    const CommandRun r = tavrelData(scratch, {"rename", "--game", "1", dir.path().string(), "spells", "2", "Darkness Falls"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes after = readBytes(dir / "tdata2.tvl");
    ASSERT_EQ(after.size(), spells.bytes.size());
    // Every changed byte lies in slot 2, from 226 up to the list's start at 301.
    for (std::size_t p : differingPositions(spells.bytes, after)) {
        EXPECT_GE(p, 226u);
        EXPECT_LT(p, 301u);
    }
    // The new name's text starts at 227.
    EXPECT_EQ(std::string(after.begin() + 227, after.begin() + 227 + 14), "Darkness Falls");
    // The name area stays padded with spaces to 35 characters: 35 - 14 leaves 21.
    EXPECT_EQ(std::string(after.end() - 75 - 21, after.end() - 75), std::string(21, ' '));
}

TEST(TavrelDataRename, RefusedRenamesWriteNothing) {
    TempDir scratch, dir1, dir2;
    const FileFixture spells1 = spellFileI({"Light", "Dark"});
    const FileFixture items2 = itemFileII({"Dagger", "Mace"});
    writeBytes(dir1 / "tdata2.tvl", spells1.bytes);
    writeBytes(dir2 / "tdata3.tvl", items2.bytes);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;  // part of stderr
    };
    const std::string d1 = dir1.path().string(), d2 = dir2.path().string();
    // Each refused case names its part in the message: the record for an empty name or one over 35
    // characters, INDEX for 0 or one past the list, the kind for guilds, NEWNAME for a name with
    // no 8-bit form; a missing file exits 1 instead of 2.
    const Case cases[] = {
        {"empty name", {"--game", "2", d2, "items", "2", ""}, 2, "item 2"},
        {"name beyond a Tavrel I record", {"--game", "1", d1, "spells", "1", std::string(36, 'x')}, 2, "spell 1"},
        {"index past the list", {"--game", "2", d2, "items", "3", "Axe"}, 2, "INDEX 3"},
        {"index 0", {"--game", "2", d2, "items", "0", "Axe"}, 2, "INDEX 0"},
        {"not a record kind", {"--game", "2", d2, "guilds", "1", "Axe"}, 2, "guilds"},
        {"no 8-bit form", {"--game", "2", d2, "items", "1", "\xe4\xb8\x80"}, 2, "NEWNAME"},
        {"missing file", {"--game", "2", d2, "monsters", "1", "Rat"}, 1, "tdata5.tvl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"rename"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandRun r = test::runProgram(TAVREL_DATA_EXE, args, scratch.path());
        ASSERT_NE(r.status, -1);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // After every case both files must still hold their fixture bytes.
        EXPECT_EQ(readBytes(dir1 / "tdata2.tvl"), spells1.bytes);
        EXPECT_EQ(readBytes(dir2 / "tdata3.tvl"), items2.bytes);
    }
}

// The sample set's spells, guilds and races hold values the spell, guild and race
// editors' boxes accept (so showing a record and leaving a box changes nothing),
// and every spell's description number names an entry of tdata31.tvl.
TEST(TavrelSampleData, SpellsGuildsAndRacesStayWithinTheEditorsBounds) {
    TempDir scratch;
    // Inclusive on both ends.
    auto within = [](const Json& v, int lo, int hi) { return v.get<int>() >= lo && v.get<int>() <= hi; };
    // The shortest text of a float32 rate, as a box shows it.
    auto shown = [](const Json& v) {
        std::ostringstream s;
        s << v.get<double>();
        return s.str();
    };
    for (const char* game : {"1", "2"})
        for (const char* seed : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
            SCOPED_TRACE(std::string("game ") + game + " seed " + seed);
            TempDir dir;
            // Eight seeds per game, each into a fresh directory; the program's output and errors
            // are discarded.
            const std::string cmd = shellQuote(TAVREL_SAMPLE_EXE) + " " + shellQuote(dir.path().string()) + " --game " + game +
                                    " --seed " + seed + " >/dev/null 2>&1";
            ASSERT_EQ(std::system(cmd.c_str()), 0);

            const Json spells = dump(scratch, game, dir.path(), "spells");
            ASSERT_GE(spells["records"].size(), 5u);
            std::size_t descriptions = 0;
            // Only Tavrel II has spell descriptions, so only there is the count read and the
            // numbers checked.
            if (std::string(game) == "2")
                descriptions = dump(scratch, game, dir.path(), "spell-descriptions")["records"].size();
            for (const Json& r : spells["records"]) {
                SCOPED_TRACE(r["Name"].get<std::string>());
                EXPECT_TRUE(within(r["Class"], 0, 22));
                EXPECT_TRUE(within(r["Effect"], 0, 16));
                EXPECT_TRUE(within(r["BaseLevel"], -99, 999));  // three characters
                EXPECT_TRUE(within(r["Damage"][0], -99, 999));
                // The second damage number is checked as shown, one above what is stored.
                EXPECT_TRUE(r["Damage"][1].get<int>() + 1 >= -99 && r["Damage"][1].get<int>() + 1 <= 999);
                EXPECT_TRUE(within(r["Monsters"], 0, 20));
                EXPECT_TRUE(within(r["Groups"], 0, 4));
                for (const Json& v : r["RequiredStats"]) EXPECT_TRUE(within(v, 0, 50));
                EXPECT_LE(r["Name"].get<std::string>().size(), 24u);  // the customiser's spell name box
                if (std::string(game) == "2") {
                    // -1 or the index of an existing entry, 0 to count - 1.
                    EXPECT_TRUE(within(r["DescriptionNumber"], -1, static_cast<int>(descriptions) - 1));
                }
            }

            const Json guilds = dump(scratch, game, dir.path(), "guilds");
            ASSERT_GE(guilds["records"].size(), 12u);
            for (const Json& r : guilds["records"]) {
                SCOPED_TRACE(r["Name"].get<std::string>());
                EXPECT_TRUE(within(r["HitRating"], 1, 99));
                EXPECT_TRUE(within(r["MaxLevel"], 1, 999));
                for (const Json& v : r["RequiredStats"]) EXPECT_TRUE(within(v, 0, 99));  // two characters
                for (const Json& v : r["AbilityRates"]) {
                    EXPECT_TRUE(v.get<double>() >= 0 && v.get<double>() <= 20) << v;
                    EXPECT_LE(shown(v).size(), 3u) << v;
                }
            }

            const Json races = dump(scratch, game, dir.path(), "races");
            ASSERT_GE(races["records"].size(), 8u);
            for (const Json& r : races["records"]) {
                SCOPED_TRACE(r["Name"].get<std::string>());
                // The same 100 to 999 bounds the BothBoundsOfAnAge set case clamps to.
                EXPECT_TRUE(within(r["MaxAge"], 100, 999)) << r["MaxAge"];
                EXPECT_TRUE(within(r["BonusPoints"], 1, 99));
                EXPECT_TRUE(within(r["AllowedAlignments"], 1, 7));
                for (const Json& v : r["Resistances"]) EXPECT_TRUE(within(v, 0, 100));
                // Each of the six stat pairs keeps its low value from 1, low at most high, and
                // high at most 99, the rule the races window keeps.
                for (std::size_t i = 0; i < 6; ++i) {
                    EXPECT_GE(r["LowStats"][i].get<int>(), 1);
                    EXPECT_LE(r["LowStats"][i].get<int>(), r["HighStats"][i].get<int>());
                    EXPECT_LE(r["HighStats"][i].get<int>(), 99);
                }
            }
        }
}

}  // namespace
}  // namespace tavrel
