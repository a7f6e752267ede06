// The files the program makes for itself in the install directory (an editor's
// backup, the character transfer's scratch copy) never write through a link
// that someone else planted under their names.
#include "editors/monsters/monster_editor.h"
#include "editors/transfer/converter.h"
#include "tests/editors/editor_test_support.h"

#include <QPushButton>

#include <cstdlib>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;
using tavrel::test::TempDir;
using tavrel::test::writeBytes;

// The bytes each test writes into the other directory and checks at the end; a write through any
// planted link would leave the victim holding something else.
const Bytes kVictim{'n', 'o', 't', ' ', 'y', 'o', 'u', 'r', 's'};

class PlantedLinkTest : public EditorTest {
protected:
    // Runs the sample maker for Tavrel II on the game directory through the shell before anything
    // is planted. The paths are single-quoted so that spaces survive, and a non-zero exit stops
    // the test here.
    void SetUp() override {
        EditorTest::SetUp();
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --game 2 >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        writeBytes(victim(), kVictim);
    }
    fs::path victim() const { return other_ / "victim"; }
    // Collects every row's text in list order, hidden or not.
    static QStringList listTexts(const RecordListBox* list) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
        return out;
    }

    TempDir other_;  // another user's files
};

TEST_F(PlantedLinkTest, AnEditorsBackupReplacesTheLinkAndNotItsTarget) {
    // The link stands under the backup's own name before the title screen starts, so the editor's
    // first backup meets it.
    fs::create_symlink(victim(), install_ / "tdata5.bak");
    start(2);
    // No message box at all: the editor opened after making its backup.
    EXPECT_EQ(press(QStringLiteral("MonsterEditorButton")), QStringList{});
    EXPECT_NE(window<MonsterEditor>(), nullptr);
    // The name must now be a plain file holding a copy of the monster file, and the victim must be
    // untouched.
    EXPECT_FALSE(fs::is_symlink(install_ / "tdata5.bak"));
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), readBytes(gameFile("tdata5.tvl")));
    EXPECT_EQ(readBytes(victim()), kVictim);
}

TEST_F(PlantedLinkTest, ABackupsFolderThatIsALinkStopsTheEditorWithTheReason) {
    const Bytes earlier{1, 2, 3};
    // A backup with known bytes already exists, so the test can show that the refused backup
    // leaves it in place.
    writeBytes(install_ / "tdata5.bak", earlier);
    fs::create_symlink(other_.path(), install_ / "backups");
    start(2);
    const QStringList boxes = press(QStringLiteral("MonsterEditorButton"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("The backup of tdata5.tvl could not be made, so the editor was not opened."))
        << boxes[0].toStdString();
    // The message must name the full path of the linked folder, not only its last part.
    const QString folder = QString::fromStdString((install_ / "backups").string());
    EXPECT_TRUE(boxes[0].contains(folder + " is a symbolic link")) << boxes[0].toStdString();
    EXPECT_EQ(window<MonsterEditor>(), nullptr);
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), earlier) << "the backup that could not be kept stays";
    EXPECT_EQ(readBytes(victim()), kVictim);
    // Only the victim may be found in the other directory, so nothing was created through the
    // folder link.
    std::vector<fs::path> inOther;
    for (const auto& e : fs::directory_iterator(other_.path())) inOther.push_back(e.path());
    EXPECT_EQ(inOther, std::vector<fs::path>{victim()});
}

// Source and destination the same file: the slot goes through temp.tvl.
TEST_F(PlantedLinkTest, TheTransfersScratchCopyReplacesTheLinkAndNotItsTarget) {
    fs::create_symlink(victim(), install_ / "temp.tvl");
    start(2);
    EXPECT_EQ(press(QStringLiteral("ConverterButton")), QStringList{});
    auto* c = window<Converter>();
    ASSERT_NE(c, nullptr);
    const QString first = listTexts(c->TavrelICharacterList).value(0);
    ASSERT_NE(first, listTexts(c->TavrelIICharacterList).value(1));
    const Bytes before = readBytes(gameFile("tdata4.tvl"));
    pick(c->TavrelICharacterList, 1);
    pick(c->TavrelIICharacterList, 2);
    ASSERT_TRUE(c->ConvertButton->isEnabled());
    // With Yes answered, the only box is the question itself: no error followed.
    EXPECT_EQ(click(c->ConvertButton, QMessageBox::Yes).size(), 1) << "the question alone: the transfer is done";
    EXPECT_NE(readBytes(gameFile("tdata4.tvl")), before);
    EXPECT_EQ(listTexts(c->TavrelIICharacterList).value(1), first);
    EXPECT_EQ(readBytes(victim()), kVictim);
    // symlink_status looks at the name itself rather than a target, so this holds only when
    // neither the link nor a file remains.
    EXPECT_FALSE(fs::exists(fs::symlink_status(install_ / "temp.tvl"))) << "the scratch copy is gone";
}

}  // namespace
}  // namespace tavrel::editors::test
