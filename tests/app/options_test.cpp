// The options window: what it shows on load, version and directory clicks, and
// what Apply, Okay and Cancel keep, write and read back.
#include "app/options_form.h"
#include "app/variables.h"
#include "tests/app/app_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace tavrel::app::test {
namespace {

using tavrel::test::TempDir;

// Each test gets three fresh folders besides the install folder from ShellTest: gameI and gameII
// for the two versions, and other as a further target. SetUp makes the install folder the
// program's InstallDirectory. A version whose directory is None shows that install folder in the
// picker.
class OptionsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Variables& v = variables();
        v.InstallDirectory = install();
        gameI = QString::fromStdString(g1.path().string());
        gameII = QString::fromStdString(g2.path().string());
        other = QString::fromStdString(elsewhere.path().string());
    }
    // The settings as the store and the program hold them before the window opens.
    void settle(int version, const QString& dirI, const QString& dirII, bool levelEdit = false, int gameIIVersion = 1) {
        // Memory and store get the same values, so the window starts from one consistent state and
        // stored() afterwards shows only what a save changed; Level Edit is stored as True or
        // False.
        Variables& v = variables();
        v.GameVersion = static_cast<qint16>(version);
        v.GameIDirectory = dirI;
        v.GameIIDirectory = dirII;
        v.LevelEdit = levelEdit;
        v.GameIIVersion = static_cast<qint16>(gameIIVersion);
        storeRaw("Tavrel Version", QString::number(version));
        storeRaw("Tavrel Directory", dirI);
        storeRaw("Tavrel 2 Directory", dirII);
        storeRaw("Level Edit", levelEdit ? "True" : "False");
        storeRaw("Tavrel 2 Version", QString::number(gameIIVersion));
    }
    // The user opens `dir` in the picker.
    void openInPicker(OptionsForm& form, const QString& dir) { form.DirList_Click(dir); }

    TempDir g1, g2, elsewhere;
    QString gameI, gameII, other;
};

TEST_F(OptionsTest, ShowsItsControlsAndTheSettingsOnLoad) {
    // Version 2 with gameIIVersion 0: the Tavrel II button is checked, M2Check is clear,
    // LevelEditCheck is set, and the picker opens on the Tavrel II directory.
    settle(2, gameI, gameII, true, 0);
    OptionsForm form;
    EXPECT_EQ(form.objectName(), "OptionsForm");
    EXPECT_EQ(form.windowTitle(), "Tavrel II Editor");
    const char* captions[] = {"None", "Tavrel I", "Tavrel II"};
    for (int i = 0; i < 3; ++i) {
        // The buttons are named MVersion(0) to MVersion(2), matching the MVersion array that the
        // other tests click.
        auto* b = form.findChild<QRadioButton*>(QStringLiteral("MVersion(%1)").arg(i));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->text(), captions[i]);
        EXPECT_EQ(b->isChecked(), i == 2);
    }
    EXPECT_EQ(form.findChild<QCheckBox*>("M2Check")->text(), "v1.85 >");
    EXPECT_FALSE(form.M2Check->isChecked());
    EXPECT_EQ(form.findChild<QCheckBox*>("LevelEditCheck")->text(), "Character Levels Editable?");
    EXPECT_TRUE(form.LevelEditCheck->isChecked());
    EXPECT_NE(form.findChild<QTreeView*>("DirList"), nullptr);
    EXPECT_EQ(form.findChild<QPushButton*>("ApplyButton")->text(), "&Apply");
    EXPECT_EQ(form.findChild<QPushButton*>("OkayButton")->text(), "&Okay");
    EXPECT_EQ(form.findChild<QPushButton*>("CancelButton")->text(), "&Cancel");
    QStringList texts;
    for (QLabel* l : form.findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Options"));
    QStringList frames;
    for (QGroupBox* g : form.findChildren<QGroupBox*>()) frames << g->title();
    EXPECT_TRUE(frames.contains("Tavrel Version:"));
    EXPECT_EQ(form.pickerDirectory(), gameII);
}

TEST_F(OptionsTest, TavrelIWithAnOpenedDirectoryAndOkayIsStored) {
    // Both directories are the placeholder None, so the picker starts, and stays, at the install
    // folder until a folder is opened.
    settle(0, "None", "None");
    OptionsForm form;
    QSignalSpy closed(&form, &ChildWindow::closed);
    EXPECT_EQ(form.pickerDirectory(), install());
    form.MVersion[1]->click();
    // A version click changes GameVersion in memory at once, before any save.
    EXPECT_EQ(variables().GameVersion, 1);
    EXPECT_EQ(form.pickerDirectory(), install());
    openInPicker(form, gameI);
    // Okay writes the store and closes the window exactly once; the Tavrel II directory keeps its
    // stored None.
    form.OkayButton->click();
    EXPECT_EQ(stored("Tavrel Directory"), gameI);
    EXPECT_EQ(stored("Tavrel Version"), "1");
    EXPECT_EQ(stored("Tavrel 2 Directory"), "None");
    EXPECT_EQ(variables().GameIDirectory, gameI);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(OptionsTest, NoneAndOkayStoresVersion0AndKeepsTheDirectories) {
    settle(1, gameI, gameII);
    OptionsForm form;
    // With None chosen the picker shows the install folder, and Okay stores version 0 while both
    // stored directories stay as settled.
    form.MVersion[0]->click();
    EXPECT_EQ(form.pickerDirectory(), install());
    form.OkayButton->click();
    EXPECT_EQ(stored("Tavrel Version"), "0");
    EXPECT_EQ(stored("Tavrel Directory"), gameI);
    EXPECT_EQ(stored("Tavrel 2 Directory"), gameII);
}

TEST_F(OptionsTest, TavrelIIWithoutADirectoryTakesTheInstallDirectoryOnOkay) {
    settle(1, gameI, "None");
    OptionsForm form;
    EXPECT_EQ(form.pickerDirectory(), gameI);
    // With no Tavrel II directory the picker falls back to the install folder, and Okay stores
    // that folder as the Tavrel II directory.
    form.MVersion[2]->click();
    EXPECT_EQ(form.pickerDirectory(), install());
    form.OkayButton->click();
    EXPECT_EQ(stored("Tavrel 2 Directory"), install());
    EXPECT_EQ(stored("Tavrel Directory"), gameI);
    EXPECT_EQ(stored("Tavrel Version"), "2");
}

TEST_F(OptionsTest, SwitchingVersionsShowsEachDirectoryAndChangesNone) {
    settle(1, gameI, gameII);
    OptionsForm form;
    form.MVersion[2]->click();
    EXPECT_EQ(form.pickerDirectory(), gameII);
    form.MVersion[1]->click();
    EXPECT_EQ(form.pickerDirectory(), gameI);
    EXPECT_EQ(variables().GameIDirectory, gameI);
    EXPECT_EQ(variables().GameIIDirectory, gameII);

    // A directory that is gone leaves the picker where it was, with no message.
    variables().GameIIDirectory = QDir(other).filePath("gone");
    // The returned list holds every box that opened during the click, so an empty list shows that
    // none opened.
    const QStringList boxes = answerMessageBoxes([&] { form.MVersion[2]->click(); });
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(form.pickerDirectory(), gameI);

    // A directory click changes the chosen version's directory in memory only.
    form.MVersion[1]->click();
    // Opening other with version 1 chosen sets GameIDirectory; the store keeps gameI until Apply
    // or Okay.
    openInPicker(form, other);
    EXPECT_EQ(variables().GameIDirectory, other);
    EXPECT_EQ(stored("Tavrel Directory"), gameI);
}

TEST_F(OptionsTest, CancelReadsTheVersionAndDirectoriesBackAndLeavesTheRest) {
    // The window's version, directory and both check boxes are changed before Cancel. Afterwards
    // the version, both directories and GameIIVersion are back at their settled values. LevelEdit
    // keeps the value set from outside, and the stored Level Edit stays False.
    settle(2, gameI, gameII, false, 1);
    OptionsForm form;
    QSignalSpy closed(&form, &ChildWindow::closed);
    form.MVersion[1]->click();
    openInPicker(form, other);
    form.M2Check->setChecked(false);
    form.LevelEditCheck->setChecked(true);
    variables().LevelEdit = true;  // as if something else had changed it: Cancel must not touch it
    form.CancelButton->click();
    const Variables& v = variables();
    EXPECT_EQ(v.GameVersion, 2);
    EXPECT_EQ(v.GameIDirectory, gameI);
    EXPECT_EQ(v.GameIIDirectory, gameII);
    EXPECT_EQ(v.GameIIVersion, 1);
    EXPECT_TRUE(v.LevelEdit);
    EXPECT_EQ(stored("Level Edit"), "False");
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(OptionsTest, ApplyWritesEverythingButTheInstallDirectoryAndCancelThenKeepsIt) {
    settle(1, gameI, "None", false, 0);
    // Differs from the program's InstallDirectory, so any rewrite of it by Apply would show in the
    // store.
    storeRaw("Install Directory", "/kept");
    OptionsForm form;
    QSignalSpy closed(&form, &ChildWindow::closed);
    form.MVersion[2]->click();
    openInPicker(form, gameII);
    form.M2Check->setChecked(true);
    form.LevelEditCheck->setChecked(true);
    // Apply writes the store but leaves the window open. The checked M2Check is stored as Tavrel 2
    // Version 1 and also held in memory.
    form.ApplyButton->click();
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(stored("Tavrel Version"), "2");
    EXPECT_EQ(stored("Tavrel 2 Directory"), gameII);
    EXPECT_EQ(stored("Tavrel Directory"), gameI);
    EXPECT_EQ(stored("Tavrel 2 Version"), "1");
    EXPECT_EQ(stored("Level Edit"), "True");
    EXPECT_EQ(stored("Install Directory"), "/kept");
    EXPECT_EQ(variables().GameIIVersion, 1);
    EXPECT_TRUE(variables().LevelEdit);

    // After Apply, Cancel returns to the applied version 2 and Tavrel II directory rather than the
    // settled version 1.
    form.MVersion[1]->click();
    form.CancelButton->click();
    EXPECT_EQ(variables().GameVersion, 2);
    EXPECT_EQ(variables().GameIIDirectory, gameII);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(OptionsTest, ASelectionInTheFolderTreeIsADirectoryClick) {
    settle(1, gameI, gameII);
    OptionsForm form;
    QDir(other).mkdir("Tavrel data");
    const QString sub = QDir(other).filePath("Tavrel data");
    auto* model = form.DirList->model();
    // The tree opens a folder when the user makes it current.
    ASSERT_TRUE(form.setPickerDirectory(other));
    const QModelIndex current = form.DirList->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(variables().GameIDirectory, gameI);  // moving the picker from code is no click
    QModelIndex child;
    // The tree lists a folder's subfolders in the background.
    for (int tries = 0; tries < 500 && !child.isValid(); ++tries) {
        // Polls up to 500 rounds of 10 ms, about 5 s. Each round rescans the current folder's rows
        // and calls fetchMore while the model reports more to load.
        QTest::qWait(10);
        for (int r = 0; r < model->rowCount(current); ++r)
            if (model->index(r, 0, current).data().toString() == "Tavrel data") child = model->index(r, 0, current);
        if (!child.isValid() && model->canFetchMore(current)) model->fetchMore(current);
    }
    ASSERT_TRUE(child.isValid());
    // Making the subfolder current in the tree counts as a directory click: both GameIDirectory
    // and the picker follow it.
    form.DirList->setCurrentIndex(child);
    EXPECT_EQ(variables().GameIDirectory, sub);
    EXPECT_EQ(form.pickerDirectory(), sub);
}

}  // namespace
}  // namespace tavrel::app::test

namespace tavrel::app::test {
namespace {

// Okay must not pass for a save: when the store cannot be written the user is
// told and the window stays open.
TEST_F(OptionsTest, OkayOnAStoreThatCannotBeWrittenSaysSoAndStaysOpen) {
    settle(1, gameI, gameII);
    OptionsForm form;
    QSignalSpy closed(&form, &ChildWindow::closed);
    // The store's folder is replaced by a plain file of the same name, so the settings file cannot
    // be created under it.
    const QString folder = QFileInfo(storeFile()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList boxes = answerMessageBoxes([&] { form.OkayButton->click(); });
    // Removed before the assertions, since a failed ASSERT returns early and would leave the
    // blocker for later tests.
    QFile::remove(folder);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("could not be saved")) << boxes[0].toStdString();
    EXPECT_EQ(closed.count(), 0);
}

}  // namespace
}  // namespace tavrel::app::test

namespace tavrel::app::test {
namespace {

// A game installed for a compatibility layer often lives under a hidden folder
// of the home directory (~/.prefix/drive_c/...): the folder tree shows hidden
// folders, so the user can open it, and a stored directory under one is shown.
TEST_F(OptionsTest, AGameDirectoryUnderAHiddenFolderCanBeOpened) {
    const QString hidden = QDir(other).filePath(".prefix");
    ASSERT_TRUE(QDir(other).mkpath(".prefix/game"));
    const QString game = QDir(hidden).filePath("game");
    settle(1, game, "None");
    OptionsForm form;
    EXPECT_EQ(form.pickerDirectory(), game);
    ASSERT_TRUE(form.DirList->currentIndex().isValid());
    // The tree's model is treated as a QFileSystemModel, so filePath turns the current index back
    // into a path to compare with the settled directory.
    auto* model = static_cast<QFileSystemModel*>(form.DirList->model());
    EXPECT_EQ(model->filePath(form.DirList->currentIndex()), game);

    // The hidden folder is listed among its parent's folders.
    ASSERT_TRUE(form.setPickerDirectory(other));
    const QModelIndex parent = form.DirList->currentIndex();
    bool listed = false;
    // Polls the same way as the folder-tree selection test, looking for the hidden .prefix row
    // under other.
    for (int tries = 0; tries < 500 && !listed; ++tries) {
        QTest::qWait(10);
        for (int r = 0; r < model->rowCount(parent); ++r)
            if (model->index(r, 0, parent).data().toString() == ".prefix") listed = true;
        if (!listed && model->canFetchMore(parent)) model->fetchMore(parent);
    }
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace tavrel::app::test
