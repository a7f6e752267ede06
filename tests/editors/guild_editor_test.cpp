// The guild editor on byte-built guild and race files of both versions:
// stepping through the guilds, the boxes' bounds, Save (the race half and the
// names untouched), Re-load and a failed save.
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/guilds/guild_editor.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <bit>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

// click() returns the texts of the message boxes shown, in order, so a Save answered Yes is
// expected to yield this question and then the saved message, while No yields only the question.
const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");
const QString kSaved = QStringLiteral("All guilds have been saved!");

// Race k is named with k copies of 'r' (races(3) gives "r", "rr", "rrr"), so the race half of the
// built file holds names of distinct lengths 1 to n.
std::vector<RaceSpec> races(int n) {
    std::vector<RaceSpec> out;
    for (int k = 1; k <= n; ++k) out.push_back(RaceSpec{.name = std::string(std::size_t(k), 'r')});
    return out;
}
// Guild k is named "Guild k" and gets hit rating k, so the hit rating box tells which guild is
// shown: "12" after eleven Plus clicks, "2" after Re-load and one Plus.
std::vector<GuildSpec> guilds(int n) {
    std::vector<GuildSpec> out;
    for (int k = 1; k <= n; ++k) {
        GuildSpec g{.name = "Guild " + std::to_string(k)};
        g.hitRating = static_cast<std::int16_t>(k);
        out.push_back(g);
    }
    return out;
}

// Reads a little-endian int16 at a 1-based position: the low byte is b[pos - 1] and the high byte
// is b[pos], so bytes 0x41 0x01 at positions 5 and 6 give 321.
std::int16_t get16(const Bytes& b, std::size_t pos) {
    return static_cast<std::int16_t>(b[pos - 1] | (b[pos] << 8));
}

// Lists the n positions from pos upwards, e.g. run(50, 4) gives 50, 51, 52, 53.
std::vector<std::size_t> run(std::size_t pos, std::size_t n) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(pos + i);
    return out;
}

class GuildEditorTest : public EditorTest {
protected:
    // Writes the built file as tdata1.tvl, starts the given game, presses the guild button and
    // keeps the texts of any message boxes shown while opening in opening_.
    GuildEditor* open(int game, int raceCount, int guildCount) {
        built_ = guildRaceFile(game, races(raceCount), guilds(guildCount));
        writeBytes(gameFile("tdata1.tvl"), built_.bytes);
        start(game);
        opening_ = press(QStringLiteral("GuildButton"));
        return window<GuildEditor>();
    }
    // 1-based position of a field of guild k, counted from the byte after its name.
    std::size_t at(std::size_t k, std::size_t offset) const {
        // p is where guild k's name length word sits, and the int16 there is the name length L, so
        // the fields begin at p + 2 + L; for "Guild 3" (L = 7) at p = 100, offset 2 gives 111.
        const std::size_t p = built_.guilds[k - 1];
        return p + 2 + std::size_t(get16(built_.bytes, p)) + offset;
    }
    // Takes k - 1 because the guild table's records are 0-based, and at() rejects a k beyond the
    // record count.
    static GuildRecord& guild(std::size_t k) { return app::variables().tables.GuildTable.records.at(k - 1); }

    // Kept so that saved bytes can be compared with the original ones and fields can be located
    // through at().
    GuildRaceFile built_;
    QStringList opening_;
};

TEST_F(GuildEditorTest, StepsThroughTheTwelveGuildsOfTavrelI) {
    GuildEditor* e = open(1, 8, 12);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
    EXPECT_EQ(e->objectName(), "GuildEditor");
    // Opening the editor leaves a copy of the unchanged file as tdata1.bak.
    EXPECT_EQ(readBytes(install_ / "tdata1.bak"), built_.bytes);
    EXPECT_EQ(e->CurrentGuild(), 1);
    EXPECT_EQ(e->NameText->text(), "Guild 1");
    EXPECT_FALSE(e->MinusButton->isEnabled());
    EXPECT_TRUE(e->PlusButton->isEnabled());
    EXPECT_TRUE(e->SaveButton->isEnabled()) << "a guild is always shown";
    // Eleven presses from guild 1 reach guild 12, the last, and each press must find Plus still
    // enabled.
    for (int press = 1; press <= 11; ++press) {
        ASSERT_TRUE(e->PlusButton->isEnabled()) << press;
        click(e->PlusButton);
    }
    EXPECT_EQ(e->CurrentGuild(), 12);
    EXPECT_EQ(e->NameText->text(), "Guild 12");
    EXPECT_EQ(e->HitRatingText->text(), "12");
    EXPECT_FALSE(e->PlusButton->isEnabled());
    EXPECT_TRUE(e->MinusButton->isEnabled());
    click(e->MinusButton);
    EXPECT_EQ(e->CurrentGuild(), 11);
    EXPECT_TRUE(e->PlusButton->isEnabled());
    EXPECT_EQ(e->MinusButton->text(), "&-");
    EXPECT_EQ(e->PlusButton->text(), "&+");
}

// Every box clamps by its table and stores into the guild it was typed for.
TEST_F(GuildEditorTest, BoxesClampAndStoreByTheirTable) {
    // One Plus click shows guild 2, so every edit below goes to record 2, and guild 1 can be
    // checked as untouched.
    GuildEditor* e = open(2, 2, 3);
    ASSERT_NE(e, nullptr);
    click(e->PlusButton);
    struct Case {
        const char* box;
        const char* typed;
        bool enter;
        const char* shown;
    };
    // Worked cases: "123" in the hit rating box keeps two characters, "12"; "0" is raised to 1;
    // "25" in an ability box drops to 20; "1.25" keeps one decimal, "1.2"; "-3" loses its refused
    // minus and becomes 3.
    const Case cases[] = {
        {"HitRatingText", "0", false, "1"},    {"HitRatingText", "123", true, "12"},  // two characters
        {"MaxHitLevelText", "0", true, "1"},   {"StatText(4)", "999", false, "99"},    // two characters
        {"AbilityText(1)", "25", true, "20"},  {"AbilityText(2)", ".5", false, ".5"},
        {"AbilityText(3)", "1.25", false, "1.2"}, {"AbilityText(4)", "-3", false, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " typed " + c.typed);
        // A box named with a number is one place ahead of its array index: "StatText(4)" stores
        // into RequiredStats[3] and "AbilityText(1)" into AbilityRates[0].
        auto* box = e->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        if (c.enter)
            typeAndEnter(box, QString::fromLatin1(c.typed));
        else
            typeAndLeave(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), c.shown);
    }
    e->AbilityText[3]->clearFocus();
    const GuildRecord& g = guild(2);
    EXPECT_EQ(g.HitRating, 12);
    EXPECT_EQ(g.MaxLevel, 1);
    EXPECT_EQ(g.RequiredStats[3], 99);
    EXPECT_FLOAT_EQ(g.AbilityRates[0], 20.0f);
    EXPECT_FLOAT_EQ(g.AbilityRates[1], 0.5f);
    EXPECT_FLOAT_EQ(g.AbilityRates[2], 1.2f);
    EXPECT_FLOAT_EQ(g.AbilityRates[3], 3.0f);
    EXPECT_EQ(guild(1).HitRating, 1) << "the other guilds keep their values";
    // A stored 2.5 is shown as 2.5, and edits survive stepping away and back.
    click(e->MinusButton);
    EXPECT_EQ(e->AbilityText[1]->text(), "2.5");
    click(e->PlusButton);
    EXPECT_EQ(e->AbilityText[0]->text(), "20");
}

// Saving writes the guild's fields only: names, the race half and every unread
// byte stay as they were.
TEST_F(GuildEditorTest, SaveChangesOnlyTheEditedFields) {
    for (int game : {1, 2}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        // Game 1 is built with 8 races and 12 guilds, game 2 with 3 and 4; two Plus clicks put
        // guild 3 on screen.
        GuildEditor* e = open(game, game == 1 ? 8 : 3, game == 1 ? 12 : 4);
        ASSERT_NE(e, nullptr);
        click(e->PlusButton);
        click(e->PlusButton);
        typeAndLeave(e->MaxHitLevelText, QStringLiteral("321"));
        typeAndEnter(e->AbilityText[5], QStringLiteral("7.5"));
        EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
        // The sixth ability rate lies at offset 30 + 4 * 5, four bytes per float; 50 and 321
        // differ in both bytes of the max hit level word.
        std::vector<std::size_t> expected{at(3, 2), at(3, 3)};  // 50 -> 321
        for (std::size_t p : run(at(3, 30 + 20), 4)) expected.push_back(p);  // 20.0 -> 7.5
        const Bytes after = readBytes(gameFile("tdata1.tvl"));
        std::vector<std::size_t> differing = differingPositions(built_.bytes, after);
        // Only the float bytes that differ between 20 and 7.5 change.
        std::vector<std::size_t> wanted;
        // wanted keeps, in order, the expected positions that actually changed, so the equality
        // below fails if any other byte changed.
        for (std::size_t p : expected)
            if (std::find(differing.begin(), differing.end(), p) != differing.end()) wanted.push_back(p);
        // 20.0f is 00 00 A0 41 and 7.5f is 00 00 F0 40 in little-endian order, so only the float's
        // last two bytes may appear here.
        EXPECT_EQ(differing, wanted);
        EXPECT_EQ(get16(after, at(3, 2)), 321);
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(7.5f);
        // after is 0-based, so the float's first byte, at 1-based position at(3, 50), is
        // after[at(3, 50) - 1]; byte i must equal bits shifted right by 8 * i.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(after[at(3, 30 + 20) - 1 + i], (bits >> (8 * i)) & 0xFF);
        click(e->CloseButton);
        // A fresh frame is needed before the next game is opened.
        frame_.reset();
    }
}

TEST_F(GuildEditorTest, ReloadDropsTheEditsAndStartsAtTheFirstGuild) {
    GuildEditor* e = open(2, 1, 3);
    ASSERT_NE(e, nullptr);
    click(e->PlusButton);
    typeAndLeave(e->HitRatingText, QStringLiteral("55"));
    // Answering No shows only the question and leaves the file byte for byte as built.
    EXPECT_EQ(click(e->SaveButton, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata1.tvl")), built_.bytes);
    // The backup is overwritten with one byte so that any backup taken by Re-load would show up.
    writeBytes(install_ / "tdata1.bak", {9});
    EXPECT_TRUE(click(e->RevertButton).isEmpty());
    EXPECT_EQ(readBytes(install_ / "tdata1.bak"), Bytes{9}) << "no new backup";
    EXPECT_EQ(e->CurrentGuild(), 1);
    EXPECT_FALSE(e->MinusButton->isEnabled());
    EXPECT_TRUE(e->PlusButton->isEnabled());
    click(e->PlusButton);
    // Guild 2 shows its file value 2 again, not the 55 typed before Re-load.
    EXPECT_EQ(e->HitRatingText->text(), "2");
}

TEST_F(GuildEditorTest, AFailedSaveSaysSoAndKeepsTheEdits) {
    GuildEditor* e = open(1, 8, 12);
    ASSERT_NE(e, nullptr);
    // Guild 1's first stat becomes 42; only that one byte is expected to change once the save
    // succeeds.
    typeAndLeave(e->StatText[0], QStringLiteral("42"));
    // Removing the file makes the save fail after Yes; the second message box names the file.
    fs::remove(gameFile("tdata1.tvl"));
    const QStringList boxes = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains("tdata1.tvl")) << boxes[1].toStdString();
    EXPECT_FALSE(boxes.contains(kSaved));
    // The edit is still held, so with the file back the same save succeeds and writes it.
    writeBytes(gameFile("tdata1.tvl"), built_.bytes);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata1.tvl"))),
              (std::vector<std::size_t>{at(1, 12)}));
}

// A file with no guilds at all opens, with nothing to edit.
TEST_F(GuildEditorTest, AFileWithoutGuildsOpensWithNothingToEdit) {
    // With no guilds the current guild is 0, every control is disabled and a save writes back the
    // same bytes.
    GuildEditor* e = open(2, 2, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->CurrentGuild(), 0);
    EXPECT_FALSE(e->PlusButton->isEnabled());
    EXPECT_FALSE(e->MinusButton->isEnabled());
    EXPECT_FALSE(e->HitRatingText->isEnabled());
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(readBytes(gameFile("tdata1.tvl")), built_.bytes);
}

}  // namespace
}  // namespace tavrel::editors::test
