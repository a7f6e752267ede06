// The title screen: its texts, its states by game version, the launcher's file
// tests and messages, backups, and which window is usable while another is open.
#include "app/about_box.h"
#include "app/credits_form.h"
#include "app/help.h"
#include "app/main_form.h"
#include "app/options_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "tests/app/app_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace tavrel::app::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;
using tavrel::test::TempDir;
using tavrel::test::writeBytes;

// Both messages are compared as whole strings, so any change to their text breaks the tests.
const QString kDataMissing = QStringLiteral(
    "A data file is missing - perhaps this is your backup directory?  Check the directory for your files.");
const QString kNoCharacterFile = QStringLiteral("There is no character file here - Check the directory for your files.");

// These ten buttons are enabled or disabled according to the game version. The six in the next
// list must be enabled in every state.
const QStringList kEditorButtons = {"CharacterEditorButton", "MonsterEditorButton", "ItemEditorButton",
                                    "RaceButton",            "GuildButton",         "SpellButton",
                                    "StoreButton",           "ConfinementButton",   "CustomiserButton",
                                    "ConverterButton"};
const QStringList kOtherButtons = {"OptionsButton", "HelpButton", "MapButton", "AboutButton", "CreditsButton",
                                   "ExitButton"};

// Each test builds its frame through start. The ended field counts calls to the frame's end
// action, which replaces ending the program.
class TitleScreenTest : public ShellTest {
protected:
    // A frame started from a store holding `version` and the two directories.
    std::unique_ptr<MainForm> start(int version, const QString& dirI = "None", const QString& dirII = "None") {
        // The keys are written before the frame exists, because constructing the frame reads the
        // store.
        storeRaw("Tavrel Version", QString::number(version));
        storeRaw("Tavrel Directory", dirI);
        storeRaw("Tavrel 2 Directory", dirII);
        auto frame = std::make_unique<MainForm>();
        frame->setEndProgram([this] { ++ended; });
        frame->show();
        return frame;
    }
    QPushButton* button(MainForm& f, const QString& name) {
        QPushButton* b = f.titleScreen()->findChild<QPushButton*>(name);
        // EXPECT rather than ASSERT is used because gtest's ASSERT macros can only be used in
        // functions that return void. A missing button is reported and null is returned.
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    // Unlike button, this helper does not check for null, so a wrong name crashes the test.
    QLabel* label(MainForm& f, const QString& name) { return f.titleScreen()->findChild<QLabel*>(name); }

    QString dir(const TempDir& t) const { return QString::fromStdString(t.path().string()); }

    int ended = 0;
};

TEST_F(TitleScreenTest, ShowsTheCaptionsAccessKeysAndToolTips) {
    auto frame = start(0);
    TitleScreen* title = frame->titleScreen();
    EXPECT_EQ(title->objectName(), "TitleScreen");
    EXPECT_EQ(label(*frame, "VersionLabel")->text(), "(1.80)");
    EXPECT_EQ(label(*frame, "WarningLabel")->text(), "You must set up your directory in Options!");
    EXPECT_TRUE(label(*frame, "WarningLabel")->font().bold());

    QStringList texts;
    for (QLabel* l : title->findChildren<QLabel*>()) texts << l->text();
    // The heading is split over several labels, with "T" apart from "he Game Customiser", so each
    // piece is looked for as a separate label text.
    for (const char* t : {"Tavrel I + II:", "T", "he Game Customiser"}) EXPECT_TRUE(texts.contains(t)) << t;

    // Each entry gives a button's caption, with & marking its access key, and its tool tip; the
    // map button has none.
    const struct {
        const char* name;
        const char* caption;
        const char* toolTip;
    } expected[] = {
        {"CharacterEditorButton", "&Character Editor", "Edit a character."},
        {"MonsterEditorButton", "&Monster Editor", "Edit a monster."},
        {"ItemEditorButton", "&Item Editor", "Edit items."},
        {"RaceButton", "R&ace Editor", "Edit race stats."},
        {"GuildButton", "&Guild Editor", "Edit guild stats."},
        {"SpellButton", "S&pell Editor", "Edit spells."},
        {"StoreButton", "&Store Editor", "Edit which items are in the store."},
        {"ConfinementButton", "Con&finement Editor", "Edit which monsters are in confinement."},
        {"CustomiserButton", "C&ustomise", "Change Item/Monster/Spell names and descriptions."},
        {"ConverterButton", "  Tra&nsfer Characters", "Transfer characters between files."},
        {"OptionsButton", "&Options", "Set your directory."},
        {"HelpButton", "&Help File!", "Need help?  Then click here!"},
        {"MapButton", "&View Map Editor Screen-shot", ""},
        {"AboutButton", "A&bout", "What's all this then?"},
        {"CreditsButton", "C&redits", "Who's responsible for this, then?"},
        {"ExitButton", "E&xit", "Let me go . . ."},
    };
    for (const auto& e : expected) {
        QPushButton* b = button(*frame, e.name);
        // The test stops here if a button is missing, so a null pointer is never dereferenced.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), e.caption) << e.name;
        EXPECT_EQ(b->toolTip(), e.toolTip) << e.name;
    }
    // Sixteen buttons in total, which is exactly the table above: any extra button fails the test.
    EXPECT_EQ(title->findChildren<QPushButton*>().size(), 16);
}

// Activation sets the buttons from the game version alone, and the directory
// in use and the start positions only when that version's directory is set.
TEST_F(TitleScreenTest, ActivationFollowsTheGameVersionAndItsDirectory) {
    TempDir g1, g2;
    struct Case {
        int version;
        bool dirSet;
        bool editorsEnabled;
        bool warning;
        int whichDir;  // 0 none (stays empty), 1 or 2
        qint32 monster, item, spell;
    };
    // Version 0 disables the editors and shows the warning even with both directories set. Version
    // 1 with its directory uses g1 with start positions 481, 376 and 151; version 2 uses g2 with
    // 14, 14 and 12. Without a directory, both versions enable the editors but leave the positions
    // at 0.
    const Case cases[] = {
        {0, false, false, true, 0, 0, 0, 0},   {0, true, false, true, 0, 0, 0, 0},
        {1, false, true, false, 0, 0, 0, 0},   {1, true, true, false, 1, 481, 376, 151},
        {2, false, true, false, 0, 0, 0, 0},   {2, true, true, false, 2, 14, 14, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + (c.dirSet ? " with" : " without") + " directory");
        // The globals outlive each frame, so they are reset or the last case's directory and
        // positions would carry over.
        variables() = Variables{};
        // The two versions are given different directories, so the chosen DataDirectory shows
        // which version was used.
        auto frame = c.dirSet ? start(c.version, dir(g1), dir(g2)) : start(c.version);
        for (const QString& name : kEditorButtons) EXPECT_EQ(button(*frame, name)->isEnabled(), c.editorsEnabled) << name.toStdString();
        for (const QString& name : kOtherButtons) EXPECT_TRUE(button(*frame, name)->isEnabled()) << name.toStdString();
        EXPECT_EQ(label(*frame, "WarningLabel")->isVisible(), c.warning);
        const Variables& v = variables();
        EXPECT_EQ(v.DataDirectory, c.whichDir == 1 ? dir(g1) : c.whichDir == 2 ? dir(g2) : QString());
        EXPECT_EQ(v.MonsterStartPosition, c.monster);
        EXPECT_EQ(v.ItemStartPosition, c.item);
        EXPECT_EQ(v.SpellStartPosition, c.spell);
    }
}

TEST_F(TitleScreenTest, EachEditorButtonTestsItsFilesAndNamesWhatIsMissing) {
    struct Case {
        const char* button;
        int version;
        std::vector<int> present;
        QString message;  // empty: all there
    };
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 15, 19, 20, 31};
    // Each row lists the numbered data files present. For example, the character editor in version
    // 1 needs 5, 3 and 4. The customiser in version 2 also needs 19, 20 and 31. The converter in
    // version 1 reports a missing character file when 4 is absent, while in version 2 file 4 alone
    // is enough.
    const Case cases[] = {
        {"CharacterEditorButton", 1, {5, 3}, kDataMissing},
        {"CharacterEditorButton", 1, {3, 4}, kDataMissing},
        {"CharacterEditorButton", 1, {5, 3, 4}, {}},
        {"MonsterEditorButton", 1, {5}, kDataMissing},
        {"MonsterEditorButton", 2, {5, 3}, {}},
        {"ItemEditorButton", 1, {3}, kDataMissing},
        {"ItemEditorButton", 1, {2, 3}, {}},
        {"RaceButton", 1, {2, 3, 4, 5}, kDataMissing},
        {"RaceButton", 2, {1}, {}},
        {"GuildButton", 1, {}, kDataMissing},
        {"GuildButton", 1, {1}, {}},
        {"SpellButton", 1, {1, 3}, kDataMissing},
        {"SpellButton", 1, {2}, {}},
        {"StoreButton", 1, {6}, kDataMissing},
        {"StoreButton", 1, {6, 3}, {}},
        {"ConfinementButton", 1, {5}, kDataMissing},
        {"ConfinementButton", 1, {15, 5}, {}},
        {"CustomiserButton", 1, {5, 3}, kDataMissing},
        {"CustomiserButton", 1, {5, 3, 2}, {}},
        {"CustomiserButton", 2, {5, 3, 2, 19, 20}, kDataMissing},
        {"CustomiserButton", 2, {5, 3, 2, 19, 20, 31}, {}},
        {"ConverterButton", 1, {1, 2, 3, 5, 6, 15}, kNoCharacterFile},
        {"ConverterButton", 2, {4}, {}},
    };
    for (const Case& c : cases) {
        std::string files;
        for (int n : c.present) files += " " + std::to_string(n);
        SCOPED_TRACE(std::string(c.button) + " in version " + std::to_string(c.version) + " with" + files);
        TempDir game;
        writeDataFiles(game.path(), {});
        for (int n : c.present) writeDataFiles(game.path(), {n});
        variables() = Variables{};
        // Both versions point at the same directory, so only the version decides which files are
        // needed.
        auto frame = start(c.version, dir(game), dir(game));
        // The windows are replaced by a counter: only the file tests are looked at here.
        int opened = 0;
        for (EditorLaunch& l : editorLaunches())
            l.open = [&opened]() -> ChildWindow* {
                ++opened;
                return nullptr;
            };

        const QStringList boxes = answerMessageBoxes([&] { button(*frame, c.button)->click(); });
        if (c.message.isEmpty())
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        else
            EXPECT_EQ(boxes, QStringList{c.message});
        // The opener must run exactly once when the files are all there, and never when a message
        // is shown.
        EXPECT_EQ(opened, c.message.isEmpty() ? 1 : 0);
        EXPECT_TRUE(frame->titleScreen()->isEnabled());
        // Since the opener returns null, the title screen stays enabled and remains the only
        // sub-window.
        EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
    }
}

// A version chosen without its directory leaves the directory in use empty, and
// an empty directory names the root: the files are looked for there.
TEST_F(TitleScreenTest, AVersionWithoutADirectoryLooksAtTheRoot) {
    // If the root held this file, the click would find it and no message would appear, so the test
    // first requires that it does not exist.
    ASSERT_FALSE(fs::exists("/tdata5.tvl"));
    auto frame = start(1);
    EXPECT_TRUE(button(*frame, "MonsterEditorButton")->isEnabled());
    EXPECT_EQ(answerMessageBoxes([&] { button(*frame, "MonsterEditorButton")->click(); }), QStringList{kDataMissing});
}

TEST_F(TitleScreenTest, DataFilesAreFoundWhateverTheCaseOfTheirNames) {
    TempDir game;
    // Both the directory name and the file names below mix cases; the name of the directory itself
    // is used as given.
    const fs::path dirWithCapitals = game / "Tavrel II";
    fs::create_directory(dirWithCapitals);
    writeBytes(dirWithCapitals / "TDATA5.TVL", {1});
    // Files 5 and 3 are enough for the monster editor in version 2, but the item editor also needs
    // file 2, which is not there.
    writeBytes(dirWithCapitals / "Tdata3.Tvl", {1});
    auto frame = start(2, "None", QString::fromStdString(dirWithCapitals.string()));
    for (EditorLaunch& l : editorLaunches()) l.open = [] { return static_cast<ChildWindow*>(nullptr); };
    EXPECT_TRUE(answerMessageBoxes([&] { button(*frame, "MonsterEditorButton")->click(); }).isEmpty());
    EXPECT_EQ(answerMessageBoxes([&] { button(*frame, "ItemEditorButton")->click(); }), QStringList{kDataMissing});
}

// An editor opens only after its file is backed up; it leaves the title screen
// disabled until it closes, and its tables are emptied then.
TEST_F(TitleScreenTest, AnEditorOpensOnABackedUpFileAndItsCloseReturnsToTheTitleScreen) {
    TempDir game;
    writeDataFiles(game.path(), {5, 3});
    // A stale backup with other bytes must be overwritten before the editor reads.
    writeBytes(install_ / "tdata5.bak", {9, 9, 9, 9, 9, 9, 9, 9});
    int opened = 0;
    ChildWindow* editor = nullptr;
    for (EditorLaunch& l : editorLaunches())
        if (l.button == "MonsterEditorButton")
            l.open = [&] {
                ++opened;
                // The backup exists before the editor reads its file.
                EXPECT_EQ(readBytes(install_ / "tdata5.bak"), readBytes(game / "tdata5.tvl"));
                // An entry is added to the shared tables so the test can check that closing the
                // editor empties them.
                variables().tables.SourceCharacterNames.push_back("read by the editor");
                editor = new ChildWindow;
                editor->setContent(new QWidget);
                return editor;
            };
    auto frame = start(1, dir(game));
    button(*frame, "MonsterEditorButton")->click();
    ASSERT_EQ(opened, 1);
    EXPECT_FALSE(frame->titleScreen()->isEnabled());
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), editor);
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), readBytes(game / "tdata5.tvl"));
    EXPECT_EQ(variables().DataDirectory, dir(game));

    editor->close();
    // The close is handled through pending events, so they are run before the title screen is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(frame->titleScreen()->isEnabled());
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), frame->titleScreen());
    EXPECT_TRUE(variables().tables.SourceCharacterNames.empty());
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);

    // A second opening replaces the backup with the file as it is then.
    writeBytes(game / "tdata5.tvl", {7, 7});
    button(*frame, "MonsterEditorButton")->click();
    EXPECT_EQ(opened, 2);
    // The backup now matches the changed file, {7, 7}, not the first contents.
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), (std::vector<std::uint8_t>{7, 7}));
}

TEST_F(TitleScreenTest, AFailedBackupIsReportedAndTheEditorDoesNotOpen) {
    TempDir game;
    // Files 4, 5 and 3 are all there, so only the backup can stop the character editor.
    writeDataFiles(game.path(), {4, 5, 3});
    // A directory in the backup's place cannot be replaced by a file, even by root.
    fs::create_directory(install_ / "tdata4.bak");
    int opened = 0;
    for (EditorLaunch& l : editorLaunches())
        if (l.button == "CharacterEditorButton")
            l.open = [&] {
                ++opened;
                return nullptr;
            };
    auto frame = start(1, dir(game));
    // The source file's bytes are kept to show that a failed backup leaves the source untouched.
    const auto before = readBytes(game / "tdata4.tvl");
    const QStringList boxes = answerMessageBoxes([&] { button(*frame, "CharacterEditorButton")->click(); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("tdata4.tvl")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("tdata4.bak")) << boxes[0].toStdString();
    // Besides naming both files, the message must give the reason, a directory in the way, and say
    // that the editor was not opened.
    EXPECT_TRUE(boxes[0].contains("directory", Qt::CaseInsensitive)) << boxes[0].toStdString();  // the reason
    EXPECT_TRUE(boxes[0].contains("not opened")) << boxes[0].toStdString();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(frame->titleScreen()->isEnabled());
    EXPECT_EQ(readBytes(game / "tdata4.tvl"), before);
    // The blocking directory is still there: nothing was deleted to make room.
    EXPECT_TRUE(fs::is_directory(install_ / "tdata4.bak"));
}

// Each opening replaces tdataN.bak; the backup it replaces is kept in backups/
// first, and when it cannot be kept the editor does not open and the backup stays.
TEST_F(TitleScreenTest, TheReplacedBackupIsKeptAndAFailureToKeepItStopsTheEditor) {
    TempDir game;
    writeDataFiles(game.path(), {5, 3});
    int opened = 0;
    for (EditorLaunch& l : editorLaunches())
        if (l.button == "MonsterEditorButton")
            l.open = [&] {
                ++opened;
                return static_cast<ChildWindow*>(nullptr);
            };
    auto frame = start(1, dir(game));
    const auto first = readBytes(game / "tdata5.tvl");
    button(*frame, "MonsterEditorButton")->click();
    // The first opening had no earlier backup to replace, so the backups folder is not created.
    EXPECT_FALSE(fs::exists(install_ / "backups"));  // nothing was replaced

    writeBytes(game / "tdata5.tvl", {7, 7});
    button(*frame, "MonsterEditorButton")->click();  // keeps the first backup
    button(*frame, "MonsterEditorButton")->click();  // keeps the {7, 7} backup
    button(*frame, "MonsterEditorButton")->click();  // the same bytes as the newest kept: nothing new
    ASSERT_EQ(opened, 4);
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(install_ / "backups")) kept.push_back(e.path());
    // Sorting by name puts the kept copies in the order they were made, which is the order this
    // test relies on.
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(readBytes(kept[0]), first);
    EXPECT_EQ(readBytes(kept[1]), (std::vector<std::uint8_t>{7, 7}));
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), (std::vector<std::uint8_t>{7, 7}));

    fs::remove_all(install_ / "backups");
    writeBytes(install_ / "backups", {0});  // a file where the folder should be
    writeBytes(game / "tdata5.tvl", {8});
    // The folder cannot be made, so the backup of {7, 7} cannot be kept. The opening must stop
    // before the backup is overwritten with {8}.
    const QStringList boxes = answerMessageBoxes([&] { button(*frame, "MonsterEditorButton")->click(); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("tdata5.bak")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("not opened")) << boxes[0].toStdString();
    EXPECT_EQ(opened, 4);
    // The opener was not called again, and the backup still holds {7, 7} although the source is
    // now {8}.
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), (std::vector<std::uint8_t>{7, 7}));
}

// Options and About open inside the MDI area and disable only the title screen. Credits is a
// separate parentless window that disables the whole frame.
TEST_F(TitleScreenTest, OptionsAndAboutDisableTheTitleScreenCreditsTheWholeFrame) {
    auto frame = start(0);
    TitleScreen* title = frame->titleScreen();

    button(*frame, "OptionsButton")->click();
    auto* options = frame->findChild<OptionsForm*>();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), options);
    options->CancelButton->click();
    // Cancel's re-enabling is checked only after pending events run; the About box's Back needs no
    // such step.
    QApplication::processEvents();
    EXPECT_TRUE(title->isEnabled());

    button(*frame, "AboutButton")->click();
    auto* about = frame->findChild<AboutBox*>();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(about->windowTitle(), frame->windowTitle());
    about->Back->click();
    EXPECT_TRUE(title->isEnabled());

    button(*frame, "CreditsButton")->click();
    CreditsForm* credits = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<CreditsForm*>(w); c && c->isVisible()) credits = c;
    ASSERT_NE(credits, nullptr);
    EXPECT_FALSE(frame->isEnabled());
    // isEnabledTo(nullptr) is false when the widget or any of its ancestors is disabled, so this
    // confirms that the title screen is disabled through the frame.
    EXPECT_FALSE(title->isEnabledTo(nullptr));
    EXPECT_TRUE(credits->isEnabled());
    EXPECT_EQ(credits->windowTitle(), frame->windowTitle());
    // With no parent, the credits form stays usable while the frame is disabled.
    EXPECT_EQ(credits->parentWidget(), nullptr);
    credits->BackButton->click();
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(title->isEnabled());
    EXPECT_FALSE(credits->isVisible());
}

TEST_F(TitleScreenTest, OkayInTheOptionsReactivatesTheTitleScreen) {
    TempDir game;
    auto frame = start(0);
    button(*frame, "OptionsButton")->click();
    auto* options = frame->findChild<OptionsForm*>();
    ASSERT_NE(options, nullptr);
    // The radio button at index 1 is chosen. The 481 checked below is the first version's monster
    // start position from the activation table.
    options->MVersion[1]->click();
    ASSERT_TRUE(options->setPickerDirectory(dir(game)));
    // Calling the list handler directly stands for a click on the directory in the picker.
    options->DirList_Click(dir(game));
    options->OkayButton->click();
    QApplication::processEvents();
    EXPECT_TRUE(frame->titleScreen()->isEnabled());
    for (const QString& name : kEditorButtons) EXPECT_TRUE(button(*frame, name)->isEnabled()) << name.toStdString();
    EXPECT_FALSE(label(*frame, "WarningLabel")->isVisible());
    EXPECT_EQ(variables().DataDirectory, dir(game));
    EXPECT_EQ(variables().MonsterStartPosition, 481);
}

// The fake records each request as text, so the test can check both the order and the topic
// number.
class FakeHelp : public HelpViewer {
public:
    void showContents(QWidget*) override { requests << "contents"; }
    void showTopic(int topic, QWidget*) override { requests << QStringLiteral("topic %1").arg(topic); }
    QStringList requests;
};

TEST_F(TitleScreenTest, HelpOpensTheContentsAndTheMapButtonTopic13) {
    auto frame = start(0);
    FakeHelp help;
    // The viewer on the stack is installed for this test only; the request list is read after the
    // two clicks.
    setHelpViewer(&help);
    button(*frame, "HelpButton")->click();
    button(*frame, "MapButton")->click();
    EXPECT_EQ(help.requests, (QStringList{"contents", "topic 13"}));
}

TEST_F(TitleScreenTest, TheDesktopViewerReportsAMissingHelpFile) {
    auto frame = start(0);
    // The help file was there when the viewer was chosen and is gone now.
    DesktopHelpViewer desktop;
    setHelpViewer(&desktop);
    const QStringList boxes = answerMessageBoxes([&] { button(*frame, "HelpButton")->click(); });
    ASSERT_EQ(boxes.size(), 1);
    // The message must name the missing help file.
    EXPECT_TRUE(boxes[0].contains("T2editor.hlp")) << boxes[0].toStdString();
}

TEST_F(TitleScreenTest, ExitButtonEndsTheProgram) {
    auto frame = start(0);
    button(*frame, "ExitButton")->click();
    EXPECT_EQ(ended, 1);
    // Exit writes the version read at start, 0, back to the store.
    EXPECT_EQ(stored("Tavrel Version"), "0");
}

}  // namespace
}  // namespace tavrel::app::test

namespace tavrel::app::test {
namespace {

// The hub has no close box; the platform's close keys must not take it away either.
TEST_F(TitleScreenTest, TheTitleScreenCannotBeClosed) {
    auto frame = start(0);
    TitleScreen* title = frame->titleScreen();
    frame->activateWindow();
    frame->mdiArea()->setActiveSubWindow(title);
    // Both the platform's Close key sequence and Ctrl+F4, the usual close key for a sub-window,
    // are tried.
    QTest::keySequence(title, QKeySequence::Close);
    QTest::keyClick(title, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(title->isVisible()) << "closed by a key";
    // Asking the title screen to close directly is refused as well.
    title->close();
    QApplication::processEvents();
    EXPECT_TRUE(title->isVisible());
    // The title screen also has no close button in its window flags.
    EXPECT_FALSE(title->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
    // The frame must still have only the title screen, and the program has not ended.
    EXPECT_EQ(ended, 0);
}

}  // namespace
}  // namespace tavrel::app::test
