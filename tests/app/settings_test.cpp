// Start-up and shut-down of the main frame: the settings store, its defaults,
// the moments each key is written, and the files removed at start and exit.
#include "app/app_settings.h"
#include "app/main_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "tests/app/app_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace tavrel::app::test {
namespace {

using tavrel::test::readBytes;
using tavrel::test::TempDir;
using tavrel::test::writeBytes;

using SettingsTest = ShellTest;

// Constructing the frame is enough to run start-up against an empty store.
TEST_F(SettingsTest, FirstRunUsesTheDefaultsAndStoresOnlyTheInstallDirectory) {
    MainForm frame;
    const Variables& v = variables();
    EXPECT_EQ(v.InstallDirectory, install());
    EXPECT_EQ(v.GameIDirectory, "None");
    EXPECT_EQ(v.GameIIDirectory, "None");
    EXPECT_EQ(v.GameVersion, 0);
    EXPECT_FALSE(v.LevelEdit);
    EXPECT_EQ(v.GameIIVersion, 1);
    EXPECT_EQ(v.DataDirectory, "");

    EXPECT_TRUE(QFileInfo(storeFile()).isFile()) << storeFile().toStdString();
    // After a first run, the store holds only the install directory. The keys below must all be
    // absent.
    EXPECT_EQ(stored("Install Directory"), install());
    for (const char* key : {"Tavrel Directory", "Tavrel 2 Directory", "Tavrel Version", "Level Edit", "Tavrel 2 Version"})
        EXPECT_FALSE(stored(QString::fromLatin1(key))) << key;

    // The frame's name, its title and its MDI area as the central widget are fixed.
    EXPECT_EQ(frame.objectName(), "MainForm");
    EXPECT_EQ(frame.windowTitle(), "Tavrel Customiser v1.80");
    ASSERT_NE(frame.mdiArea(), nullptr);
    EXPECT_EQ(frame.centralWidget(), frame.mdiArea());
}

// The stored install directory is ignored and overwritten with the current one. The other keys are
// taken as stored.
TEST_F(SettingsTest, StoredValuesAreReadAndTheInstallDirectoryIsAlwaysTheCurrentOne) {
    storeRaw("Install Directory", "/somewhere/else");
    // The comma in this value must survive the store unchanged.
    storeRaw("Tavrel Directory", "/games/Tavrel, the first");
    storeRaw("Tavrel 2 Directory", "/games/t2");
    storeRaw("Tavrel Version", "2");
    storeRaw("Level Edit", "True");
    storeRaw("Tavrel 2 Version", "0");

    MainForm frame;
    const Variables& v = variables();
    EXPECT_EQ(v.InstallDirectory, install());
    EXPECT_EQ(stored("Install Directory"), install());
    EXPECT_EQ(v.GameIDirectory, "/games/Tavrel, the first");
    EXPECT_EQ(v.GameIIDirectory, "/games/t2");
    EXPECT_EQ(v.GameVersion, 2);
    EXPECT_TRUE(v.LevelEdit);
    EXPECT_EQ(v.GameIIVersion, 0);
}

// A hand-edited store must not stop the program or move file positions: a
// value that is not one the key can hold is read as the key's default.
TEST_F(SettingsTest, AValueThatCannotBeConvertedFallsBackToTheDefault) {
    struct Case {
        const char* version;
        const char* levelEdit;
        const char* gameIIVersion;
        int wantVersion;
        bool wantLevelEdit;
        int wantGameIIVersion;
    };
    // The first five rows are each read as the defaults 0, false and 1: for example, "99999" and
    // "3" as versions, "yes" and "Tru" for Level Edit, and "2" or "-1" as the second version. The
    // last row shows that surrounding spaces and a lower-case "true" are still accepted.
    const Case cases[] = {
        {"two", "maybe", "new", 0, false, 1},
        {"", "", "", 0, false, 1},
        {"1x", "Tru", "0.5", 0, false, 1},
        {"99999", "yes", "-1", 0, false, 1},
        {"3", "False", "2", 0, false, 1},
        {"1", "True", "0", 1, true, 0},
        {" 2 ", "true", "1", 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " / " + c.levelEdit + " / " + c.gameIIVersion);
        storeRaw("Tavrel Version", c.version);
        storeRaw("Level Edit", c.levelEdit);
        storeRaw("Tavrel 2 Version", c.gameIIVersion);
        // Resetting the globals makes each case start from the defaults. The store is read
        // directly, without building a frame.
        variables() = Variables{};
        AppSettings::readAtStartUp(variables(), install());
        EXPECT_EQ(variables().GameVersion, c.wantVersion);
        EXPECT_EQ(variables().LevelEdit, c.wantLevelEdit);
        EXPECT_EQ(variables().GameIIVersion, c.wantGameIIVersion);
    }
}

TEST_F(SettingsTest, TheIniFileIsRemovedAtStartAndNothingElse) {
    // Only the exact name teditor.ini must go; the look-alike names next to it must stay
    // untouched.
    writeBytes(install_ / "teditor.ini", {1});
    writeBytes(install_ / "tdata5.bak", {2});
    writeBytes(install_ / "teditor.ini.old", {3});
    writeBytes(install_ / "T2editor.hlp", {4});
    MainForm frame;
    EXPECT_FALSE(std::filesystem::exists(install_ / "teditor.ini"));
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), std::vector<std::uint8_t>{2});
    EXPECT_EQ(readBytes(install_ / "teditor.ini.old"), std::vector<std::uint8_t>{3});
    EXPECT_EQ(readBytes(install_ / "T2editor.hlp"), std::vector<std::uint8_t>{4});
}

// Exit and the frame's close differ only in "Tavrel 2 Version"; both remove the
// help index, write the in-memory values, and end the program once.
TEST_F(SettingsTest, ExitAndCloseWriteTheirKeysRemoveTheHelpIndexAndEnd) {
    // The same checks run once for the Exit button path and once for closing the frame.
    for (bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose ? "closing the frame" : "Exit button");
        // Removing the store gives each pass a fresh start. Presetting "Tavrel 2 Version" to "0"
        // lets the close path's write of "1" be told apart from Exit, which leaves it.
        QFile::remove(storeFile());
        storeRaw("Tavrel 2 Version", "0");
        // The upper-case help index must be removed at the end, while the help file itself must
        // stay.
        writeBytes(install_ / "T2EDITOR.GID", {1});
        writeBytes(install_ / "t2editor.hlp", {2});

        variables() = Variables{};
        MainForm frame;
        int ended = 0;
        frame.setEndProgram([&] { ++ended; });
        frame.show();

        Variables& v = variables();
        // These values are set after start-up, so what the store holds afterwards must come from
        // memory at the end, not from the store read at start.
        v.GameIDirectory = "/g1";
        v.GameIIDirectory = "/g2";
        v.GameVersion = 2;
        v.LevelEdit = true;
        v.GameIIVersion = 1;
        if (viaClose)
            frame.close();
        else
            frame.Exit();

        // The end action must run exactly once on either path.
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(std::filesystem::exists(install_ / "T2EDITOR.GID"));
        EXPECT_TRUE(std::filesystem::exists(install_ / "t2editor.hlp"));
        EXPECT_EQ(stored("Tavrel Directory"), "/g1");
        EXPECT_EQ(stored("Tavrel 2 Directory"), "/g2");
        EXPECT_EQ(stored("Tavrel Version"), "2");
        EXPECT_EQ(stored("Install Directory"), install());
        EXPECT_EQ(stored("Level Edit"), "True");
        EXPECT_EQ(stored("Tavrel 2 Version"), viaClose ? "1" : "0");
    }
}

TEST_F(SettingsTest, AStoreThatCannotBeWrittenIsReportedAtExit) {
    MainForm frame;
    int ended = 0;
    frame.setEndProgram([&] { ++ended; });
    // A file in the place of the store's folder: no one, not even root, can
    // write the store then.
    const QString folder = QFileInfo(storeFile()).absolutePath();
    // Replacing the store's folder with a plain file means the store cannot be created at all.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QStringList boxes = answerMessageBoxes([&] { frame.Exit(); });
    // The blocking file is removed before any ASSERT can return early, so later tests get their
    // folder back.
    QFile::remove(folder);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("could not be saved")) << boxes[0].toStdString();
    // The message must say what failed and name the store file; the program still ends once
    // afterwards.
    EXPECT_TRUE(boxes[0].contains("Tavrel Customiser.conf")) << boxes[0].toStdString();
    EXPECT_EQ(ended, 1);
}

TEST_F(SettingsTest, ClosingTheFrameWithAnEditorOpenAsksNothing) {
    MainForm frame;
    int ended = 0;
    frame.setEndProgram([&] { ++ended; });
    frame.show();
    // An editor is open as a child window when the frame is closed.
    auto* editor = new ChildWindow;
    editor->setContent(new QWidget);
    frame.titleScreen()->openChild(editor);
    const QStringList boxes = answerMessageBoxes([&] { frame.close(); });
    // Closing with an editor open must show no message boxes and must end the program once.
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(ended, 1);
    // Closing the frame stored "1", the in-memory default, for the second version key.
    EXPECT_EQ(stored("Tavrel 2 Version"), "1");
}

}  // namespace
}  // namespace tavrel::app::test
