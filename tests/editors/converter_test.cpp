// The character transfer on small character files built slot by slot: the two
// lists, choosing files through the file chooser, when Convert may be pressed,
// the copy within one file and between two, and transfers that cannot be made.
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/transfer/converter.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::FileFixture;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

// The question's two carriage returns are shown as line breaks.
const QString kQuestion = QStringLiteral(
    "        Do you REALLY want to do this?\n\nThe destination character will be lost forever!");
const QString kNoCharacter = QStringLiteral("No character selected!");

constexpr std::size_t kSlot = 2900;
std::size_t slotAt(std::size_t n) { return 5801 + kSlot * (n - 1); }

// A character file of one slot per name ("" for a blank slot), each slot's
// bytes a pattern of its own, CharacterCount at 2901 and `extra` bytes after
// the last slot.
Bytes characterFile(const std::vector<std::string>& names, std::uint8_t seed, std::size_t extra = 0) {
    FileFixture f(5800 + kSlot * names.size() + extra, seed);
    f.i16(2901, 77);
    for (std::size_t n = 1; n <= names.size(); ++n) {
        std::string name = names[n - 1];
        name.resize(30, ' ');
        f.text(slotAt(n), name);
    }
    return f.bytes;
}

// `to` with slot `d` replaced by slot `s` of `from`.
Bytes withSlot(Bytes to, std::size_t d, const Bytes& from, std::size_t s) {
    std::copy_n(from.begin() + long(slotAt(s) - 1), kSlot, to.begin() + long(slotAt(d) - 1));
    return to;
}

const std::vector<std::string> kNames = {"Ann", "Bob the Bold", "", "Dora", "Eve"};

class ConverterTest : public EditorTest {
protected:
    void TearDown() override {
        Converter::runFileDialog = previousDialog_;
        EditorTest::TearDown();
    }
    Converter* open(int game, const Bytes& characters) {
        writeBytes(gameFile("tdata4.tvl"), characters);
        start(game);
        opening_ = press(QStringLiteral("ConverterButton"));
        return window<Converter>();
    }
    // The next file chooser reports `path` (empty: the user cancelled).
    void chooseNext(const QString& path) {
        Converter::runFileDialog = [this, path](QFileDialog& dialog) {
            dialogs_ << QStringList{dialog.objectName(), dialog.windowTitle(), dialog.nameFilters().join('|')};
            return path;
        };
    }
    static QStringList listTexts(const RecordListBox* list) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
        return out;
    }
    static QString native(const fs::path& p) { return QDir::toNativeSeparators(QString::fromStdString(p.string())); }

    std::function<QString(QFileDialog&)> previousDialog_ = Converter::runFileDialog;
    QList<QStringList> dialogs_;
    QStringList opening_;
};

const QStringList kSourceList = {"Ann", "Bob the Bold", "<deleted or unnamed>", "Dora", "Eve"};
const QStringList kDestinationList = {"Ann", "Bob the Bold", "<un-usable>", "Dora", "Eve"};

// Within one file: slot 2 over slot 5 through the scratch copy, which is gone
// afterwards; every other byte stays.
TEST_F(ConverterTest, CopiesASlotWithinOneFile) {
    for (int game : {1, 2}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        const Bytes original = characterFile(kNames, 0x40);
        Converter* c = open(game, original);
        ASSERT_NE(c, nullptr) << opening_.join('|').toStdString();
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(c->objectName(), "Converter");
        EXPECT_EQ(c->windowTitle(), "Tavrel I + II Character Transfer");
        EXPECT_FALSE(fs::exists(install_ / "tdata4.bak")) << "the transfer makes no backup";
        const QString file = native(gameFile("tdata4.tvl"));
        EXPECT_EQ(c->StatusLabel1->text(), "Source File = '" + file + "'.");
        EXPECT_EQ(c->StatusLabel2->text(), "Destination File = '" + file + "'.");
        EXPECT_EQ(listTexts(c->TavrelICharacterList), kSourceList);
        EXPECT_EQ(listTexts(c->TavrelIICharacterList), kDestinationList);
        EXPECT_EQ(c->WarningLabel->text(), kNoCharacter);
        EXPECT_FALSE(c->ConvertButton->isEnabled());

        pick(c->TavrelICharacterList, 2);
        EXPECT_FALSE(c->ConvertButton->isEnabled()) << "no destination yet";
        pick(c->TavrelIICharacterList, 3);
        EXPECT_EQ(c->WarningLabel->text(), kNoCharacter);
        EXPECT_FALSE(c->ConvertButton->isEnabled()) << "a blank destination is never overwritten";
        pick(c->TavrelIICharacterList, 5);
        EXPECT_EQ(c->WarningLabel->text(), "This will destroy the character Eve forever !!");
        EXPECT_TRUE(c->ConvertButton->isEnabled());
        // Picking the source again keeps the state.
        pick(c->TavrelICharacterList, 2);
        EXPECT_TRUE(c->ConvertButton->isEnabled());

        // A scratch copy left over from before is replaced, and removed with the new one.
        writeBytes(install_ / "temp.tvl", {1, 2, 3});
        EXPECT_EQ(click(c->ConvertButton, QMessageBox::Yes), QStringList{kQuestion});
        EXPECT_EQ(readBytes(gameFile("tdata4.tvl")), withSlot(original, 5, original, 2));
        EXPECT_FALSE(fs::exists(install_ / "temp.tvl"));
        EXPECT_EQ(listTexts(c->TavrelIICharacterList),
                  (QStringList{"Ann", "Bob the Bold", "<un-usable>", "Dora", "Bob the Bold"}));
        EXPECT_TRUE(c->TavrelICharacterList->selectedItems().isEmpty());
        EXPECT_TRUE(c->TavrelIICharacterList->selectedItems().isEmpty());
        EXPECT_FALSE(c->ConvertButton->isEnabled());
        EXPECT_EQ(c->WarningLabel->text(), "This will destroy the character Eve forever !!");

        click(c->CloseButton);
        EXPECT_EQ(window<Converter>(), nullptr);
        EXPECT_TRUE(frame_->titleScreen()->isEnabled());
        EXPECT_TRUE(app::variables().tables.DestinationCharacterNames.empty());
        frame_.reset();
    }
}

// Between two files: only the destination slot changes (a blank source slot
// leaves a blank slot), the source file and the destination's count stay.
TEST_F(ConverterTest, CopiesASlotIntoAnotherFileChosenByTheUser) {
    const Bytes source = characterFile(kNames, 0x40);
    Converter* c = open(2, source);
    ASSERT_NE(c, nullptr);
    // A file from elsewhere, deep down, its name in capitals.
    const fs::path otherDir = game_.path() / "Other Dir" / "a directory of a rather long name" /
                              "and another one below it, for the path to take lines";
    fs::create_directories(otherDir);
    const fs::path otherPath = otherDir / "TDATA4.TVL";
    const Bytes other = characterFile({"Zed", "Yan", "Xia"}, 0x90, 700);
    writeBytes(otherPath, other);

    chooseNext(QString::fromStdString(otherPath.string()));
    EXPECT_TRUE(click(c->DestinationFileButton).isEmpty());
    ASSERT_EQ(dialogs_.size(), 1);
    EXPECT_EQ(dialogs_[0], (QStringList{"DestinationFiles", "Open Source File", "Tavrel Character Files (tdata4.tvl)"}));
    EXPECT_EQ(c->StatusLabel1->text(), "Source File = '" + native(gameFile("tdata4.tvl")) + "'.");
    EXPECT_EQ(c->StatusLabel2->text(), "Destination File = '" + native(otherPath) + "'.");
    // The window grows for the longer path: its buttons stay inside it.
    QApplication::processEvents();
    EXPECT_GT(c->StatusLabel2->height(), c->StatusLabel1->height());
    EXPECT_TRUE(c->rect().contains(c->CloseButton->mapTo(c, c->CloseButton->rect().bottomRight())));
    EXPECT_EQ(listTexts(c->TavrelIICharacterList), (QStringList{"Zed", "Yan", "Xia"}));
    EXPECT_EQ(listTexts(c->TavrelICharacterList), kSourceList);

    // A blank source slot may be copied.
    pick(c->TavrelICharacterList, 3);
    pick(c->TavrelIICharacterList, 2);
    ASSERT_TRUE(c->ConvertButton->isEnabled());
    EXPECT_EQ(click(c->ConvertButton, QMessageBox::Yes), QStringList{kQuestion});
    EXPECT_EQ(readBytes(otherPath), withSlot(other, 2, source, 3));
    EXPECT_EQ(readBytes(gameFile("tdata4.tvl")), source);
    EXPECT_EQ(listTexts(c->TavrelIICharacterList), (QStringList{"Zed", "<un-usable>", "Xia"}));

    // The source side chosen anew; a name not ending in .tvl, or a cancelled
    // chooser, changes nothing.
    for (const QString& ignored : {QString::fromStdString((game_.path() / "notes.txt").string()), QString()}) {
        chooseNext(ignored);
        click(c->SourceFileButton);
        EXPECT_EQ(c->StatusLabel1->text(), "Source File = '" + native(gameFile("tdata4.tvl")) + "'.");
        EXPECT_EQ(listTexts(c->TavrelICharacterList), kSourceList);
    }
    EXPECT_EQ(dialogs_.back()[0], "SourceFiles");
    chooseNext(QString::fromStdString(otherPath.string()));
    click(c->SourceFileButton);
    EXPECT_EQ(c->StatusLabel1->text(), "Source File = '" + native(otherPath) + "'.");
    EXPECT_EQ(listTexts(c->TavrelICharacterList), (QStringList{"Zed", "<deleted or unnamed>", "Xia"}));
}

// No at the question changes nothing and keeps the choice.
TEST_F(ConverterTest, NoAtTheQuestionChangesNothing) {
    const Bytes original = characterFile(kNames, 0x40);
    Converter* c = open(1, original);
    ASSERT_NE(c, nullptr);
    pick(c->TavrelICharacterList, 1);
    pick(c->TavrelIICharacterList, 4);
    EXPECT_EQ(click(c->ConvertButton, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata4.tvl")), original);
    EXPECT_FALSE(fs::exists(install_ / "temp.tvl"));
    EXPECT_TRUE(c->ConvertButton->isEnabled());
    EXPECT_EQ(c->TavrelIICharacterList->selectedItems().size(), 1);
}

// A transfer that cannot be made says which file and why, and leaves both files
// as they were.
TEST_F(ConverterTest, AFailedTransferLeavesBothFilesAsTheyWere) {
    // The last slot is counted (1500 of its 2900 bytes are there) but cannot be
    // written whole.
    const Bytes original = characterFile(kNames, 0x40, 1500);
    Converter* c = open(2, original);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->TavrelIICharacterList->count(), 6);
    const fs::path other = game_.path() / "b" / "tdata4.tvl";
    fs::create_directories(other.parent_path());
    const Bytes otherBytes = characterFile({"Zed", "Yan"}, 0x90, 1600);
    writeBytes(other, otherBytes);

    struct Case {
        const char* what;
        std::size_t source, destination;
        bool toOtherFile;
        fs::path named;  // the file the message must name
    };
    const Case cases[] = {
        {"a destination slot past the end", 1, 6, false, gameFile("tdata4.tvl")},
        {"a source slot past the end", 6, 2, true, gameFile("tdata4.tvl")},
        {"a destination slot of the other file past its end", 1, 3, true, other},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        chooseNext(QString::fromStdString((k.toOtherFile ? other : gameFile("tdata4.tvl")).string()));
        click(c->DestinationFileButton);
        pick(c->TavrelICharacterList, int(k.source));
        pick(c->TavrelIICharacterList, int(k.destination));
        ASSERT_TRUE(c->ConvertButton->isEnabled());
        const QStringList boxes = click(c->ConvertButton, QMessageBox::Yes);
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0], kQuestion);
        EXPECT_TRUE(boxes[1].contains(native(k.named) + ":")) << boxes[1].toStdString();
        EXPECT_EQ(readBytes(gameFile("tdata4.tvl")), original);
        EXPECT_EQ(readBytes(other), otherBytes);
        EXPECT_FALSE(fs::exists(install_ / "temp.tvl"));
    }

    // The scratch copy cannot be made: the file is the destination under
    // another name, and the install directory holds a directory temp.tvl.
    fs::create_directory(install_ / "temp.tvl");
    chooseNext(QString::fromStdString((game_.path() / "b" / ".." / "tdata4.tvl").string()));
    click(c->DestinationFileButton);
    pick(c->TavrelICharacterList, 1);
    pick(c->TavrelIICharacterList, 2);
    ASSERT_TRUE(c->ConvertButton->isEnabled());
    const QStringList boxes = click(c->ConvertButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains("temp.tvl")) << boxes[1].toStdString();
    EXPECT_EQ(readBytes(gameFile("tdata4.tvl")), original);
    EXPECT_TRUE(fs::is_directory(install_ / "temp.tvl"));
}

}  // namespace
}  // namespace tavrel::editors::test
