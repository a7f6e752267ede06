// A save never writes over what another program wrote since the window read
// the file: a list editor, the store and the customiser on a sample set, with
// the other program played by tavrel-data, and each answer to the question.
#include "app/variables.h"
#include "editors/customiser/customiser.h"
#include "editors/guilds/guild_editor.h"
#include "editors/monsters/monster_editor.h"
#include "editors/store/store_editor.h"
#include "tests/editors/editor_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

// This is the shared end of the change message; the single-file form is built below, and the
// two-file test expects a plural form with the same tail.
const QString kChangedTail =
    QStringLiteral(" (perhaps the game saved). Saving now would overwrite those changes.");
// Builds the message expected when exactly one file changed, such as "tdata5.tvl was changed by
// another program after it was read" followed by the tail.
QString changedOne(const QString& file) {
    return file + QStringLiteral(" was changed by another program after it was read") + kChangedTail;
}

// Drops the '&' mnemonic markers, so "&Overwrite" compares equal to the plain answer "Overwrite".
QString caption(const QAbstractButton* b) { return b->text().remove(QLatin1Char('&')); }

// Clicks `button` and answers the message boxes that open in turn, box k by its
// button captioned answers[k]; a box beyond the answers is closed by Escape.
// Returns the texts of the boxes, and the buttons the change question offers.
struct Answered {
    // These are the texts of every box answered, in the order the boxes opened.
    QStringList texts;
    QStringList changeButtons;  // captions, the default first, the others in name order
    // This is the caption of the change question's Escape button, left empty when that box never
    // opens.
    QString escapeButton;
};
// The click blocks while each modal box runs its own event loop. The timer fires inside that
// nested loop every 5 ms, finds the active modal box and answers it. Box k is matched against
// answers[k] by the number of texts recorded so far.
Answered clickAnswering(QAbstractButton* button, const QStringList& answers) {
    Answered out;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The "answered" property stops one box from being handled twice in the moments between a
        // button click and the box closing.
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        const qsizetype k = out.texts.size();
        out.texts << box->text();
        // Only the change question's buttons are recorded. The non-default captions are sorted, so
        // the check does not depend on button layout order.
        if (box->objectName() == "FileChangedMessage") {
            QStringList others;
            for (QAbstractButton* b : box->buttons())
                if (b != box->defaultButton()) others << caption(b);
            others.sort();
            if (box->defaultButton()) out.changeButtons << caption(box->defaultButton());
            out.changeButtons << others;
            if (box->escapeButton()) out.escapeButton = caption(box->escapeButton());
        }
        for (QAbstractButton* b : box->buttons())
            if (k < answers.size() && caption(b) == answers[k]) {
                b->click();
                return;
            }
        // A box with no matching answer, or one beyond the list, is rejected.
        box->reject();
    });
    timer.start();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Once mouseClick returns, every box the click opened has been closed, so polling can stop.
    timer.stop();
    return out;
}

class ChangedOnDiskTest : public EditorTest {
protected:
    // Runs the sample-set program on the game folder, discarding its output. A nonzero exit status
    // fails the test.
    void makeSampleSet(int game) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --game " + std::to_string(game) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    // Another program changes the data files: tavrel-data applies `edits` to `kind`.
    void otherProgram(int game, const std::string& kind, const nlohmann::json& edits) {
        // The edits file is written into the install folder and removed after the run.
        const fs::path editsFile = install_ / "edits.json";
        std::ofstream(editsFile) << edits.dump();
        // Standard error is merged into the output, and the command is streamed with a failure, so
        // a broken invocation can be seen.
        const std::string cmd = std::string("'") + TAVREL_DATA_EXE + "' apply --game " + std::to_string(game) + " '" +
                                game_.path().string() + "' " + kind + " '" + editsFile.string() + "' 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        fs::remove(editsFile);
    }
    // Only the time of the file changes.
    static void touch(const fs::path& p) {
        // The access time is set to now through UTIME_NOW. The modification time is set ten
        // seconds past the real-time clock, so it surely differs from the time seen when the file
        // was read, while the contents stay unchanged.
        struct timespec times[2] = {{0, UTIME_NOW}, {0, 0}};
        ::clock_gettime(CLOCK_REALTIME, &times[1]);
        times[1].tv_sec += 10;
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    }
};

const QString kMonsterQuestion = QStringLiteral("Do you REALLY want to save your changes?");
const QString kMonstersSaved = QStringLiteral("Monsters have been saved!");

// The monster editor: record 1 edited in the window, record 2 by the game.
TEST_F(ChangedOnDiskTest, AListEditorAsksAndDoesWhatTheUserChose) {
    // Each answer gets a fresh sample set and editor; the end of the loop resets the frame and
    // recreates the game folder.
    for (const QString answer : {"Cancel", "Overwrite", "Re-load"}) {
        SCOPED_TRACE(answer.toStdString());
        makeSampleSet(2);
        start(2);
        ASSERT_TRUE(press(QStringLiteral("MonsterEditorButton")).isEmpty());
        auto* e = window<MonsterEditor>();
        ASSERT_NE(e, nullptr);
        pick(e->ListofMonsters, 1);
        const std::int16_t hits1 = app::variables().tables.MonsterTable.at(1).HitPoints;
        const std::int16_t hits2 = app::variables().tables.MonsterTable.at(2).HitPoints;
        // Makes sure the typed value really differs from record 1's current hit points.
        ASSERT_NE(hits1, 4321);
        typeAndLeave(e->HitsText, QStringLiteral("4321"));

        // The other program changes record 2 only, after the window has read the file, and the
        // bytes it leaves become the baseline for "nothing written".
        otherProgram(2, "monsters", {{"records", {{{"index", 2}, {"HitPoints", 1234}}}}});
        const Bytes byTheGame = readBytes(gameFile("tdata5.tvl"));

        // "Yes" answers the editor's own question, and the loop's answer goes to the change
        // question that follows it.
        const Answered a = clickAnswering(e->SaveButton, {"Yes", answer});
        ASSERT_GE(a.texts.size(), 2);
        EXPECT_EQ(a.texts[0], kMonsterQuestion);
        EXPECT_EQ(a.texts[1], changedOne("tdata5.tvl"));
        // Cancel is both the default and the Escape button; the other two follow in name order.
        EXPECT_EQ(a.changeButtons, (QStringList{"Cancel", "Overwrite", "Re-load"}));
        EXPECT_EQ(a.escapeButton, "Cancel");
        auto& table = app::variables().tables.MonsterTable;
        if (answer == "Cancel") {
            EXPECT_EQ(a.texts.size(), 2) << "no confirmation";
            EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), byTheGame) << "nothing written";
            EXPECT_EQ(table.at(1).HitPoints, 4321) << "the edit is kept";
            // Asked again at the next Save, as the file is still not the one read.
            EXPECT_EQ(clickAnswering(e->SaveButton, {"Yes", "Cancel"}).texts.size(), 2);
            EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), byTheGame);
        } else if (answer == "Overwrite") {
            EXPECT_EQ(a.texts.size(), 3);
            EXPECT_EQ(a.texts.value(2), kMonstersSaved);
            MonsterTable onDisk;
            ASSERT_TRUE(LoadMonsters(gameFile("tdata5.tvl"), GameVersion{2, 1}, onDisk).ok);
            EXPECT_EQ(onDisk.at(1).HitPoints, 4321);
            // Overwrite writes the whole table the window holds, so the game's value for record 2
            // is replaced by the one read earlier.
            EXPECT_EQ(onDisk.at(2).HitPoints, hits2) << "the window's table, as the user chose";
            // The own save is no change: the next Save asks only its question.
            EXPECT_EQ(clickAnswering(e->SaveButton, {"Yes"}).texts, (QStringList{kMonsterQuestion, kMonstersSaved}));
        } else {
            EXPECT_EQ(a.texts.size(), 2) << "no confirmation";
            EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), byTheGame) << "nothing written";
            EXPECT_EQ(table.at(1).HitPoints, hits1) << "the edit is dropped";
            EXPECT_EQ(table.at(2).HitPoints, 1234) << "the game's change is read";
            EXPECT_EQ(e->SelectedMonster, 0) << "as Re-load leaves the window";
            pick(e->ListofMonsters, 1);
            EXPECT_EQ(clickAnswering(e->SaveButton, {"Yes"}).texts, (QStringList{kMonsterQuestion, kMonstersSaved}))
                << "after the Re-load, no question";
            // Saving the reloaded, unedited table gives back the game's bytes exactly.
            EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), byTheGame) << "the save of an unchanged table";
        }
        frame_.reset();
        fs::remove_all(game_.path());
        fs::create_directories(game_.path());
    }
}

// The file's time changes but not its contents. The save is expected to go through with no change
// question, which shows the check compares contents rather than time alone.
TEST_F(ChangedOnDiskTest, ATouchWithoutAChangeIsNoChange) {
    makeSampleSet(1);
    start(1);
    ASSERT_TRUE(press(QStringLiteral("MonsterEditorButton")).isEmpty());
    auto* e = window<MonsterEditor>();
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 2);
    typeAndLeave(e->HitsText, QStringLiteral("777"));
    touch(gameFile("tdata5.tvl"));
    EXPECT_EQ(clickAnswering(e->SaveButton, {"Yes"}).texts, (QStringList{kMonsterQuestion, kMonstersSaved}));
    MonsterTable onDisk;
    ASSERT_TRUE(LoadMonsters(gameFile("tdata5.tvl"), GameVersion{1, 1}, onDisk).ok);
    EXPECT_EQ(onDisk.at(2).HitPoints, 777);
}

// The store: its own question, no confirmation; the game changes entry 3.
TEST_F(ChangedOnDiskTest, TheStoreAsksAfterItsOwnQuestion) {
    // The store's question text, including its leading spaces, must match exactly.
    const QString question = QStringLiteral("         Really save changes?");
    for (const QString answer : {"Cancel", "Overwrite", "Re-load"}) {
        SCOPED_TRACE(answer.toStdString());
        makeSampleSet(1);
        start(1);
        ASSERT_TRUE(press(QStringLiteral("StoreButton")).isEmpty());
        auto* e = window<StoreEditor>();
        ASSERT_NE(e, nullptr);
        pick(e->ItemNames, 2);
        typeAndEnter(e->GoodText, QStringLiteral("7"));
        const std::int16_t good3 = app::variables().tables.StoreTable.at(3).GoodCount;
        // Chooses a value that differs from the current count: 5, or 6 when the count is already
        // 5.
        const std::int16_t good3ByTheGame = good3 == 5 ? 6 : 5;
        otherProgram(1, "store", {{"records", {{{"index", 3}, {"GoodCount", good3ByTheGame}}}}});
        const Bytes byTheGame = readBytes(gameFile("tdata6.tvl"));

        const Answered a = clickAnswering(e->SaveButton, {"Yes", answer});
        EXPECT_EQ(a.texts, (QStringList{question, changedOne("tdata6.tvl")}));
        StoreTable onDisk;
        // Reading the store entries takes the item count from the loaded item table.
        ASSERT_TRUE(ReadStoreEntries(gameFile("tdata6.tvl"), app::variables().tables.ItemTable.ItemCount(), onDisk).ok);
        auto& table = app::variables().tables.StoreTable;
        if (answer == "Overwrite") {
            EXPECT_EQ(onDisk.at(2).GoodCount, 7);
            EXPECT_EQ(onDisk.at(3).GoodCount, good3) << "the window's table, as the user chose";
        } else {
            EXPECT_EQ(readBytes(gameFile("tdata6.tvl")), byTheGame) << "nothing written";
            // Cancel keeps the window's edit of entry 2; Re-load replaces it with what the file
            // holds.
            EXPECT_EQ(table.at(2).GoodCount, answer == "Cancel" ? 7 : onDisk.at(2).GoodCount);
            EXPECT_EQ(table.at(3).GoodCount, answer == "Cancel" ? good3 : good3ByTheGame);
        }
        frame_.reset();
        fs::remove_all(game_.path());
        fs::create_directories(game_.path());
    }
}

// The customiser saves six files together: one of them changed, one question
// naming it, and all six written or none.
TEST_F(ChangedOnDiskTest, TheCustomiserWritesAllSixOrNone) {
    // These six files are compared one by one after each answer.
    const std::vector<std::string> six{"tdata5.tvl", "tdata3.tvl", "tdata2.tvl",
                                       "tdata19.tvl", "tdata20.tvl", "tdata31.tvl"};
    const QString saved = QStringLiteral("     Everything Saved !");
    for (const QString answer : {"Cancel", "Overwrite", "Re-load"}) {
        SCOPED_TRACE(answer.toStdString());
        makeSampleSet(2);
        start(2);
        ASSERT_TRUE(press(QStringLiteral("CustomiserButton")).isEmpty());
        auto* c = window<Customiser>();
        ASSERT_NE(c, nullptr);
        std::map<std::string, Bytes> before;
        for (const std::string& f : six) before[f] = readBytes(gameFile(f));
        // The first save writes the six files as the customiser writes them.
        ASSERT_EQ(clickAnswering(c->SaveButton, {}).texts, QStringList{saved});
        std::map<std::string, Bytes> own;
        for (const std::string& f : six) own[f] = readBytes(gameFile(f));

        otherProgram(2, "monster-descriptions", {{"index", 1}, {"Text", "Changed by the game."}});
        const Bytes byTheGame = readBytes(gameFile("tdata19.tvl"));
        // Guards that the other program's edit actually changed the descriptions file.
        ASSERT_NE(byTheGame, own["tdata19.tvl"]);

        const Answered a = clickAnswering(c->SaveButton, {answer});
        ASSERT_GE(a.texts.size(), 1);
        EXPECT_EQ(a.texts[0], changedOne("tdata19.tvl"));
        for (const std::string& f : six) {
            SCOPED_TRACE(f);
            // Overwrite writes all six as the window has them; Cancel and
            // Re-load write none.
            const Bytes expected = f != "tdata19.tvl" ? own[f] : answer == "Overwrite" ? own[f] : byTheGame;
            EXPECT_EQ(readBytes(gameFile(f)), expected);
        }
        // Only Overwrite goes on to the saved message.
        EXPECT_EQ(a.texts.size(), answer == "Overwrite" ? 2 : 1);
        if (answer == "Re-load") {
            // The game's text is read; the next Save writes it back unasked.
            EXPECT_EQ(clickAnswering(c->SaveButton, {}).texts, QStringList{saved});
            // The reloaded text is the game's, so writing it back leaves the file unchanged.
            EXPECT_EQ(readBytes(gameFile("tdata19.tvl")), byTheGame);
        }
        frame_.reset();
        fs::remove_all(game_.path());
        fs::create_directories(game_.path());
    }
}

// Two of the six changed: one question names both.
TEST_F(ChangedOnDiskTest, TheCustomiserNamesEveryChangedFileOnce) {
    makeSampleSet(2);
    start(2);
    ASSERT_TRUE(press(QStringLiteral("CustomiserButton")).isEmpty());
    auto* c = window<Customiser>();
    ASSERT_NE(c, nullptr);
    otherProgram(2, "monsters", {{"records", {{{"index", 1}, {"HitPoints", 1234}}}}});
    otherProgram(2, "monster-descriptions", {{"index", 1}, {"Text", "Changed by the game."}});
    const Bytes monsters = readBytes(gameFile("tdata5.tvl"));
    const Bytes texts = readBytes(gameFile("tdata19.tvl"));
    // With no answers given, the single question naming both files is rejected, and neither file
    // may change.
    EXPECT_EQ(clickAnswering(c->SaveButton, {}).texts,
              QStringList{"tdata5.tvl, tdata19.tvl were changed by another program after they were read" +
                          kChangedTail})
        << "Escape cancels";
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), monsters);
    EXPECT_EQ(readBytes(gameFile("tdata19.tvl")), texts);
}

// A data file removed, or replaced by a directory, while the window was open:
// the save fails with a message naming the file, and the edit stays.
TEST_F(ChangedOnDiskTest, AFileReplacedByADirectoryIsAFailedSave) {
    // One round removes the file; the other puts a directory in its place.
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a directory" : "removed");
        makeSampleSet(2);
        start(2);
        ASSERT_TRUE(press(QStringLiteral("GuildButton")).isEmpty());
        auto* e = window<GuildEditor>();
        ASSERT_NE(e, nullptr);
        // The edit lands in guild record 0, and its value is read back so it can be compared after
        // the failed save.
        typeAndLeave(e->HitRatingText, QStringLiteral("7"));
        const std::int16_t edited = app::variables().tables.GuildTable.records.at(0).HitRating;
        fs::remove(gameFile("tdata1.tvl"));
        if (directory) fs::create_directories(gameFile("tdata1.tvl"));

        // "OK" dismisses the failure message; the last text recorded must name tdata1.tvl and must
        // not be the success message.
        const Answered a = clickAnswering(e->SaveButton, {"Yes", "OK"});
        ASSERT_FALSE(a.texts.isEmpty());
        EXPECT_TRUE(a.texts.last().contains(QStringLiteral("tdata1.tvl"))) << a.texts.join('|').toStdString();
        EXPECT_FALSE(a.texts.last().contains(QStringLiteral("saved!"))) << a.texts.join('|').toStdString();
        // The save must not create a file where the data file was removed, nor replace the
        // directory.
        EXPECT_EQ(directory, fs::is_directory(gameFile("tdata1.tvl"))) << "nothing written in its place";
        EXPECT_EQ(app::variables().tables.GuildTable.records.at(0).HitRating, edited) << "the edit is kept";
        // The window stays marked as modified, so the unsaved edit is still flagged.
        EXPECT_TRUE(e->isWindowModified());
        frame_.reset();
        fs::remove_all(game_.path());
        fs::create_directories(game_.path());
    }
}

}  // namespace
}  // namespace tavrel::editors::test
