// Shared pieces of the editors' window tests: a frame started on a game
// directory of the test's own, the user's actions on the real window (pressing
// a title-screen button, picking a record, typing into a box and leaving it),
// and small data files built byte by byte at explicit positions, apart from the
// program's own layout declarations.
#pragma once

#include "app/main_form.h"
#include "editors/record_list_box.h"
#include "formats/bytes.h"
#include "tests/app/app_test_support.h"
#include "tests/formats/file_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::editors::test {

class EditorTest : public app::test::ShellTest {
protected:
    void TearDown() override;

    // Starts the frame as a user who chose `game` and the test's game directory
    // in the options window.
    void start(int game, int gameIIVersion = 1);
    // Presses a title-screen button (or any button) and answers every message
    // box that opens meanwhile with `answer`; returns their texts.
    QStringList press(const QString& titleButton, QMessageBox::StandardButton answer = QMessageBox::Ok);
    QStringList click(QAbstractButton* button, QMessageBox::StandardButton answer = QMessageBox::Ok);
    // The open window of that class, or nullptr.
    template <class W>
    W* window() const {
        return frame_ ? frame_->findChild<W*>() : nullptr;
    }
    // Clicks the list entry of record `index`.
    static void pick(RecordListBox* list, int index);
    // Gives the box the focus, replaces its text by typing `text` key by key, and
    // then leaves it (Tab) or presses Enter.
    static void typeAndLeave(QLineEdit* box, const QString& text);
    static void typeAndEnter(QLineEdit* box, const QString& text);
    static void typeOnly(QLineEdit* box, const QString& text);

    std::filesystem::path gameFile(const std::string& name) const { return game_.path() / name; }

    tavrel::test::TempDir game_;
    std::unique_ptr<app::MainForm> frame_;
};

// --- fixtures -------------------------------------------------------------------------

struct MonsterSpec {
    std::string name;
    std::int16_t attack = 3, defence = 4, number = 0, hits = 10;
    std::uint8_t groups = 2, firstLevel = 3, groupSize = 5;
    std::array<std::int16_t, 11> resistances{};
    std::array<float, 21> specials{};          // Tavrel I: 0 or 1
    std::array<std::int16_t, 23> spells{};      // Tavrel I: 0 or 1
    std::int16_t strength = 50, constitution = 60, dexterity = 70;
    std::uint8_t type = 0, size = 2;
    std::array<std::int16_t, 10> itemSlots{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int16_t description = -1;  // Tavrel II
    // Tavrel I: bits of the three flag words that no box shows.
    std::int16_t extraSpecialBits = 0, extraAbilityBits = 0;
    std::int32_t extraSpellBits = 0;
};

struct BuiltFile {
    Bytes bytes;
    std::vector<std::size_t> fixedPart;  // per record, the 1-based position of the byte after its name
};

// The record layout of a monster or item file: Tavrel I has a header and
// fixed-size records; Tavrel II has an 11 + v byte header ending in the count,
// then packed records of a length copy, the name length, the name and a fixed
// part.
struct RecordFileShape {
    std::size_t gameIHeader, gameIRecord, gameIIFixed;
};

// A file of `shape` holding the records in order, then a name length of 0;
// `fields(f, f0, record)` writes a record's fields from f0, the byte after its name.
template <class Spec, class WriteFields>
BuiltFile recordFile(int game, int gameIIVersion, RecordFileShape shape, const std::vector<Spec>& records,
                     WriteFields fields) {
    BuiltFile out;
    if (game == 1) {
        tavrel::test::FileFixture f(shape.gameIHeader + shape.gameIRecord * (records.size() + 1));
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::size_t pos = shape.gameIHeader + 1 + shape.gameIRecord * k;
            f.name(pos, records[k].name);
            const std::size_t f0 = pos + 2 + records[k].name.size();
            fields(f, f0, records[k]);
            out.fixedPart.push_back(f0);
        }
        f.i16(shape.gameIHeader + 1 + shape.gameIRecord * records.size(), 0);
        out.bytes = f.bytes;
        return out;
    }
    const std::size_t v = static_cast<std::size_t>(gameIIVersion);
    tavrel::test::FileFixture f(11 + v);
    f.i16(10 + v, static_cast<std::int16_t>(records.size()));
    std::size_t pos = 14 + v;
    for (const Spec& r : records) {
        f.i16(pos - 2, static_cast<std::int16_t>(r.name.size()));
        f.name(pos, r.name);
        const std::size_t f0 = pos + 2 + r.name.size();
        f.grow(f0, shape.gameIIFixed);
        fields(f, f0, r);
        out.fixedPart.push_back(f0);
        pos += 4 + r.name.size() + shape.gameIIFixed;
    }
    f.i16(pos - 2, 0);
    f.i16(pos, 0);
    f.grow(pos, 40);
    out.bytes = f.bytes;
    return out;
}

// A monster file of `game` (1 or 2; gameIIVersion extra header bytes in Tavrel
// II) holding the records in order, then a name length of 0.
BuiltFile monsterFile(int game, int gameIIVersion, const std::vector<MonsterSpec>& monsters);

// Offsets of the fields from the byte after the name.
struct MonsterOffsets {
    std::size_t hits = 6, groups = 8, firstLevel = 14, resistances = 16;
    std::size_t groupSize, strength, itemSlots, specialsII = 40, spellsII = 132, flagsI = 40;
    explicit MonsterOffsets(int game) {
        const std::size_t g = game == 1 ? 0 : 130;
        groupSize = g + 64;
        strength = g + 76;
        itemSlots = g + 102;
    }
};

// An item file whose first record is a placeholder, then `items` (name, item
// number) in order, then a name length of 0.
Bytes itemFile(int game, int gameIIVersion, const std::vector<std::pair<std::string, std::int16_t>>& items);

// A description file holding `texts` as entries 0, 1, ...
Bytes descriptionFile(const std::vector<std::string>& texts);

// The guild and race file tdata1.tvl.
struct RaceSpec {
    std::string name;
    std::array<std::int16_t, 6> low{3, 4, 5, 6, 7, 8};
    std::array<std::int16_t, 6> high{18, 17, 16, 15, 14, 13};
    std::array<std::int16_t, 11> resistances{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::int16_t alignments = 1, maxAge = 300, extra1 = 0x1234, bonus = 10;
    float expFactor = 1.5f;
};
struct GuildSpec {
    std::string name;
    std::int16_t hitRating = 8, maxLevel = 50, extra1 = 0x2345;
    std::int32_t extra2 = 0x01020304;
    std::array<std::int16_t, 6> stats{9, 10, 11, 12, 13, 14};
    std::array<float, 6> abilities{1, 2.5f, 0, 0.5f, 3, 20};
};
struct GuildRaceFile {
    Bytes bytes;
    std::vector<std::size_t> races, guilds;  // 1-based position of each record's name length
};
// Tavrel I: 260-byte slots, the races in slots 8 to 15 and the guilds in 17 to
// 28 (give 8 and 12). Tavrel II: the counts at 8 and 10, the races packed from
// position 22 (70 + L bytes each), then the guilds (300 + L bytes each).
GuildRaceFile guildRaceFile(int game, const std::vector<RaceSpec>& races, const std::vector<GuildSpec>& guilds);

}  // namespace tavrel::editors::test
