// The race editor on byte-built guild and race files of both versions:
// stepping, the statistic pairs bounded by each other, the age and bonus boxes'
// two parameter sets, the one-digit experience factor, the alignment list, Save
// (the guild half untouched), Re-load and a failed save.
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/races/race_form.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

// The exact texts of Save's question and its success box; tests compare the whole sequence of
// boxes against them.
const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");
const QString kSaved = QStringLiteral("All races have been saved!");

// Race k is named with k+2 copies of the letter 'a'+k and given a maximum age of 100·k. So race 1
// is "bbb" and race 8 is ten 'i's with age 800, which is what the stepping test expects.
std::vector<RaceSpec> races(int n) {
    std::vector<RaceSpec> out;
    for (int k = 1; k <= n; ++k) {
        RaceSpec r{.name = std::string(std::size_t(k + 2), char('a' + k))};
        r.maxAge = static_cast<std::int16_t>(100 * k);
        out.push_back(r);
    }
    return out;
}
// Guild k is named "G" followed by k; only the count matters to these tests.
std::vector<GuildSpec> guilds(int n) {
    std::vector<GuildSpec> out;
    for (int k = 1; k <= n; ++k) out.push_back(GuildSpec{.name = "G" + std::to_string(k)});
    return out;
}

class RaceFormTest : public EditorTest {
protected:
    // Writes the built file as tdata1.tvl, starts the title screen and presses the race button.
    // The message boxes of the opening are kept in opening_, and the race window is returned, or
    // null if none opened.
    RaceForm* open(int game, std::vector<RaceSpec> raceSpecs, int guildCount) {
        built_ = guildRaceFile(game, raceSpecs, guilds(guildCount));
        writeBytes(gameFile("tdata1.tvl"), built_.bytes);
        start(game);
        opening_ = press(QStringLiteral("RaceButton"));
        return window<RaceForm>();
    }
    // 1-based position of a field of race k, counted from the byte after its name.
    std::size_t at(std::size_t k, std::size_t offset) const {
        // The name's length is a little-endian 16-bit value at 1-based positions p and p+1 (vector
        // indices p-1 and p), and the name follows it. With p = 10 and a 3-byte name, offset 0 is
        // position 15.
        const std::size_t p = built_.races[k - 1];
        return p + 2 + std::size_t(built_.bytes[p - 1] | (built_.bytes[p] << 8)) + offset;
    }
    // The live record k (1-based) of the application's race table; at() throws if k is out of
    // range.
    static RaceRecord& race(std::size_t k) { return app::variables().tables.RaceTable.records.at(k - 1); }

    GuildRaceFile built_;
    QStringList opening_;
};

// Offsets from the byte after a race's name. The tests address box i of a row at offset + 2·i:
// resistance 10 is kRes + 20 and high statistic 5 is kHigh + 10.
enum Offset : std::size_t { kLow = 0, kHigh = 14, kRes = 28, kAlign = 52, kBonus = 58, kAge = 60, kExp = 62 };

TEST_F(RaceFormTest, StepsThroughTheEightRacesOfTavrelI) {
    RaceForm* e = open(1, races(8), 12);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
    EXPECT_EQ(e->objectName(), "RaceForm");
    EXPECT_EQ(e->windowTitle(), "Race Editor");
    EXPECT_EQ(e->CurrentRace(), 1);
    EXPECT_EQ(e->RaceText->text(), "bbb");
    EXPECT_FALSE(e->MinusButton->isEnabled());
    // Seven presses move from the first race to the eighth and last, where Plus is disabled.
    for (int press = 1; press <= 7; ++press) click(e->PlusButton);
    EXPECT_EQ(e->CurrentRace(), 8);
    EXPECT_EQ(e->AgeText->text(), "800");
    EXPECT_FALSE(e->PlusButton->isEnabled());
    EXPECT_TRUE(e->MinusButton->isEnabled());
    EXPECT_EQ(e->AlignmentText->count(), 7);
    EXPECT_EQ(e->AlignmentText->itemText(6), "Good/Neutral/Evil");
}

// The statistic pairs: a low box never passes its high partner nor the reverse.
TEST_F(RaceFormTest, StatisticPairsAreBoundedByEachOther) {
    RaceForm* e = open(2, races(2), 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->LowStatText[0]->text(), "3");
    EXPECT_EQ(e->HighStatText[0]->text(), "18");
    struct Case {
        int row;
        bool high;
        const char* typed;
        bool enter;
        const char* shown;
    };
    // Each case is applied in order, so a row's later cases see the bounds its earlier cases left.
    const Case cases[] = {
        {1, false, "20", true, "18"},  {1, true, "2", true, "18"},   // low is now 18: high cannot go below it
        {1, false, "3", false, "3"},   {1, true, "2", true, "3"},    // typing 2 in the high box gives the low 3
        {2, true, "150", false, "99"}, {2, false, "0", false, "1"},
        {3, false, "120", true, "16"}, {4, true, "", false, "15"},   // an emptied box shows the record again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + (c.high ? " high " : " low ") + c.typed);
        // Rows are 1-based in the cases and 0-based in the box arrays.
        QLineEdit* box = (c.high ? e->HighStatText : e->LowStatText)[std::size_t(c.row - 1)];
        if (c.enter)
            typeAndEnter(box, QString::fromLatin1(c.typed));
        else
            typeAndLeave(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), c.shown);
    }
    e->LowStatText[2]->clearFocus();
    const RaceRecord& r = race(1);
    // The values kept in the record after every case: row 1 ended at 3/3, and the typed
    // out-of-range numbers were stored clamped.
    EXPECT_EQ(r.LowStats[0], 3);
    EXPECT_EQ(r.HighStats[0], 3);
    EXPECT_EQ(r.HighStats[1], 99);
    EXPECT_EQ(r.LowStats[1], 1);
    EXPECT_EQ(r.LowStats[2], 16);
    EXPECT_EQ(r.HighStats[3], 15);
}

TEST_F(RaceFormTest, AgeBonusAndExperienceFactorFollowTheirOwnRules) {
    std::vector<RaceSpec> specs = races(2);
    specs[1].maxAge = 1200;
    RaceForm* e = open(2, specs, 1);
    ASSERT_NE(e, nullptr);
    // The age and bonus minimums are checked once committed with Enter and once by leaving the
    // box.
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "leaving");
        enter ? typeAndEnter(e->AgeText, QStringLiteral("50")) : typeAndLeave(e->AgeText, QStringLiteral("50"));
        EXPECT_EQ(e->AgeText->text(), "100");
        typeAndLeave(e->BonusText, QStringLiteral("0"));
        EXPECT_EQ(e->BonusText->text(), "1");
    }
    typeAndEnter(e->BonusText, QStringLiteral("99"));
    EXPECT_EQ(race(1).BonusPoints, 99);
    EXPECT_EQ(race(1).MaxAge, 100);

    // A stored age above the maximum survives a visit, and becomes 999 on Enter.
    click(e->PlusButton);
    EXPECT_EQ(e->AgeText->text(), "1200");
    // Focus given and taken away without typing must not rewrite the stored value.
    e->AgeText->setFocus(Qt::TabFocusReason);
    e->AgeText->clearFocus();
    EXPECT_EQ(e->AgeText->text(), "1200");
    EXPECT_EQ(race(2).MaxAge, 1200);
    e->AgeText->setFocus(Qt::TabFocusReason);
    // Enter applies the bound to the shown value, so 1200 becomes 999 in both the box and the
    // record.
    QTest::keyClick(e->AgeText, Qt::Key_Return);
    EXPECT_EQ(e->AgeText->text(), "999");
    EXPECT_EQ(race(2).MaxAge, 999);

    // The experience factor: 1.5 shown and kept on leaving; one digit typed.
    EXPECT_EQ(e->ExpText->text(), "1.5");
    e->ExpText->setFocus(Qt::TabFocusReason);
    e->ExpText->clearFocus();
    EXPECT_FLOAT_EQ(race(2).ExpFactor, 1.5f);
    // The box keeps one character, so "2.5" becomes "2" and stores 2.0.
    typeAndLeave(e->ExpText, QStringLiteral("2.5"));
    EXPECT_EQ(e->ExpText->text(), "2");
    EXPECT_FLOAT_EQ(race(2).ExpFactor, 2.0f);
}

TEST_F(RaceFormTest, AlignmentsAreChosenFromTheListAndUnknownValuesKept) {
    std::vector<RaceSpec> specs = races(3);
    // Race 2 holds an alignment value of 9, which no list entry names.
    specs[1].alignments = 9;
    RaceForm* e = open(2, specs, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->AlignmentText->currentText(), "Good");
    e->AlignmentText->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, so the signal a user's choice would send is emitted
    // by hand.
    e->AlignmentText->activated(4);
    EXPECT_EQ(e->AlignmentText->currentText(), "Good/Evil");
    // List index 4, "Good/Evil", is stored as 5, so the index is not the stored value.
    EXPECT_EQ(race(1).AllowedAlignments, 5);
    click(e->PlusButton);
    EXPECT_EQ(e->AlignmentText->currentText(), "<unknown alignments 9>");
    // Choosing the marked entry again keeps the unknown 9 unchanged.
    e->AlignmentText->activated(e->AlignmentText->currentIndex());
    EXPECT_EQ(race(2).AllowedAlignments, 9);
    click(e->PlusButton);
    EXPECT_EQ(e->AlignmentText->count(), 7) << "the marked entry goes with its race";

    // Only race 1's alignment byte may differ, since race 2's 9 is written back as read. The byte
    // sits at at() − 1 in the 0-based vector.
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    const Bytes after = readBytes(gameFile("tdata1.tvl"));
    EXPECT_EQ(differingPositions(built_.bytes, after), (std::vector<std::size_t>{at(1, kAlign)}));
    EXPECT_EQ(after[at(1, kAlign) - 1], 5);
}

// Saving writes the races' fields only: names, the guild half and every
// unread byte stay as they were.
TEST_F(RaceFormTest, SaveChangesOnlyTheEditedFields) {
    // The same edits are made on Tavrel I (8 races, 12 guilds) and on Tavrel II (3 races, 2
    // guilds).
    for (int game : {1, 2}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        RaceForm* e = open(game, races(game == 1 ? 8 : 3), game == 1 ? 12 : 2);
        ASSERT_NE(e, nullptr);
        click(e->PlusButton);
        // Race 2's resistance 10 and bonus, then race 3's high statistic 5: the three positions
        // expected below.
        typeAndLeave(e->ResText[10], QStringLiteral("77"));
        typeAndLeave(e->BonusText, QStringLiteral("20"));
        click(e->PlusButton);
        typeAndLeave(e->HighStatText[5], QStringLiteral("40"));
        EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
        EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata1.tvl"))),
                  (std::vector<std::size_t>{at(2, kRes + 20), at(2, kBonus), at(3, kHigh + 10)}));
        click(e->CloseButton);
        EXPECT_EQ(window<RaceForm>(), nullptr);
        // Dropping the title screen lets the next game's open start again from nothing.
        frame_.reset();
    }
}

TEST_F(RaceFormTest, ReloadDropsTheEditsAndAFailedSaveKeepsThem) {
    RaceForm* e = open(1, races(8), 12);
    ASSERT_NE(e, nullptr);
    click(e->PlusButton);
    typeAndLeave(e->ResText[0], QStringLiteral("50"));
    // Re-load asks nothing, goes back to race 1 and drops the resistance typed for race 2, which
    // shows its built value 1 again.
    EXPECT_TRUE(click(e->RevertButton).isEmpty());
    EXPECT_EQ(e->CurrentRace(), 1);
    EXPECT_FALSE(e->MinusButton->isEnabled());
    EXPECT_TRUE(e->PlusButton->isEnabled());
    click(e->PlusButton);
    EXPECT_EQ(e->ResText[0]->text(), "1");

    typeAndLeave(e->ResText[0], QStringLiteral("60"));
    // With the file removed, Save shows its question and then an error naming the file instead of
    // the success box.
    fs::remove(gameFile("tdata1.tvl"));
    const QStringList boxes = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains("tdata1.tvl")) << boxes[1].toStdString();
    EXPECT_FALSE(boxes.contains(kSaved));
    // The file restored, the same edit is saved, so a failed save leaves the edits in memory.
    writeBytes(gameFile("tdata1.tvl"), built_.bytes);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata1.tvl"))),
              (std::vector<std::size_t>{at(2, kRes)}));
}

// A file cut inside the third race: one message at the opening, and the races
// read before the damage can be edited and saved.
TEST_F(RaceFormTest, ADamagedFileIsReportedOnceAndItsGoodRecordsStayEditable) {
    // A Tavrel II file with three races and no guilds, kept whole only up to 20 bytes past the
    // third race's start.
    built_ = guildRaceFile(2, races(3), {});
    const Bytes cut(built_.bytes.begin(), built_.bytes.begin() + static_cast<long>(built_.races[2] + 20));
    writeBytes(gameFile("tdata1.tvl"), cut);
    start(2);
    const QStringList boxes = press(QStringLiteral("RaceButton"));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains("tdata1.tvl")) << boxes[0].toStdString();
    auto* e = window<RaceForm>();
    ASSERT_NE(e, nullptr);
    click(e->PlusButton);
    EXPECT_EQ(e->CurrentRace(), 2);
    EXPECT_FALSE(e->PlusButton->isEnabled()) << "only the two whole races are shown";
    typeAndLeave(e->ResText[1], QStringLiteral("33"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    const Bytes after = readBytes(gameFile("tdata1.tvl"));
    // Saving must not grow the cut file; only race 2's second resistance differs.
    ASSERT_EQ(after.size(), cut.size());
    EXPECT_EQ(differingPositions(cut, after), (std::vector<std::size_t>{at(2, kRes + 2)}));
}

}  // namespace
}  // namespace tavrel::editors::test
