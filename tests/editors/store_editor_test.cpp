// The store editor, driven from the title screen on small item and store files:
// the list from item 2, the one-character count boxes and the rule that an
// entry holding stock names its item, the question without a confirmation,
// Re-load, and a store file shorter than the item list.
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/store/store_editor.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::FileFixture;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

const QString kQuestion = QStringLiteral("         Really save changes?");

struct EntrySpec {
    std::int16_t index = 0, number = 0, unaligned = 0, good = 0, neutral = 0, evil = 0;
};

// A 48-byte header and the entries from position 49, 16 bytes each; the four
// bytes after the counts keep the filler pattern.
Bytes storeFile(const std::vector<EntrySpec>& entries) {
    FileFixture f(48 + 16 * entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::size_t p = 49 + 16 * k;
        f.i16(p, entries[k].index);
        f.i16(p + 2, entries[k].number);
        f.i16(p + 4, entries[k].unaligned);
        f.i16(p + 6, entries[k].good);
        f.i16(p + 8, entries[k].neutral);
        f.i16(p + 10, entries[k].evil);
    }
    return f.bytes;
}

void put16(Bytes& b, std::size_t pos, std::int16_t v) {
    b[pos - 1] = static_cast<std::uint8_t>(v & 0xFF);
    b[pos] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
}

// Items 1 to 8 (itemFile adds the placeholder as item 1); item 7 is number 42.
const std::vector<std::pair<std::string, std::int16_t>> kItems = {
    {"Dagger", 11}, {"Mace", 12}, {"Staff", 13}, {"Bow", 14}, {"Robe", 15}, {"Ring of Seven", 42}, {"Cap", 17}};

class StoreEditorTest : public EditorTest {
protected:
    StoreEditor* open(int game, const std::vector<EntrySpec>& entries,
                      std::vector<std::pair<std::string, std::int16_t>> items = kItems) {
        store_ = storeFile(entries);
        writeBytes(gameFile("tdata3.tvl"), itemFile(game, 1, items));
        writeBytes(gameFile("tdata6.tvl"), store_);
        start(game);
        opening_ = press(QStringLiteral("StoreButton"));
        return window<StoreEditor>();
    }
    static StoreEntry& entry(std::size_t k) { return app::variables().tables.StoreTable.at(k); }
    static QStringList listTexts(const StoreEditor* e) {
        QStringList out;
        for (int row = 0; row < e->ItemNames->count(); ++row) out << e->ItemNames->item(row)->text();
        return out;
    }

    Bytes store_;
    QStringList opening_;
};

// Item 7 (number 42): a typed 3 names the item in its entry, Save writes just
// that entry's changed fields, and the last count set to 0 clears the names.
TEST_F(StoreEditorTest, ACountNamesItsItemAndIsSavedInPlace) {
    for (int game : {2, 1}) {
        SCOPED_TRACE(game);
        std::vector<EntrySpec> entries(9);  // one entry more than there are items
        entries[8] = {.index = 99, .number = 99, .good = 5};
        StoreEditor* e = open(game, entries);
        ASSERT_NE(e, nullptr) << opening_.join('|').toStdString();
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(e->objectName(), "StoreEditor");
        EXPECT_EQ(e->windowTitle(), "Store Editor");
        EXPECT_EQ(e->SaveButton->objectName(), "Save");
        EXPECT_EQ(e->RevertButton->objectName(), "Reload");
        EXPECT_EQ(readBytes(install_ / "tdata6.bak"), store_);
        EXPECT_EQ(listTexts(e), (QStringList{"Dagger", "Mace", "Staff", "Bow", "Robe", "Ring of Seven", "Cap"}));
        EXPECT_EQ(app::variables().tables.StoreTable.entries.size(), 8u);
        EXPECT_FALSE(e->GoodText->isEnabled());
        EXPECT_FALSE(e->ItemName->isEnabled());

        pick(e->ItemNames, 7);
        EXPECT_TRUE(e->GoodText->isEnabled());
        EXPECT_EQ(e->ItemName->text(), "Ring of Seven");
        EXPECT_EQ(e->GoodText->text(), "0");
        typeAndEnter(e->GoodText, QStringLiteral("3"));
        EXPECT_EQ(entry(7).GoodCount, 3);
        EXPECT_EQ(entry(7).ItemIndex, 6);
        EXPECT_EQ(entry(7).ItemNumber, 42);
        typeOnly(e->EvilText, QStringLiteral("45"));
        EXPECT_EQ(e->EvilText->text(), "4") << "a count box takes one character";
        e->EvilText->clearFocus();

        EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), QStringList{kQuestion}) << "no confirmation follows";
        Bytes expected = store_;
        const std::size_t p = 49 + 16 * 6;
        put16(expected, p, 6);
        put16(expected, p + 2, 42);
        put16(expected, p + 6, 3);
        put16(expected, p + 10, 4);
        EXPECT_EQ(differingPositions(expected, readBytes(gameFile("tdata6.tvl"))), std::vector<std::size_t>{});

        typeAndLeave(e->GoodText, QStringLiteral("0"));
        EXPECT_EQ(entry(7).ItemIndex, 6);
        typeAndLeave(e->EvilText, QStringLiteral("0"));
        EXPECT_EQ(entry(7).ItemIndex, 0);
        EXPECT_EQ(entry(7).ItemNumber, 0);
        frame_.reset();
    }
}

// Picking alone normalises the entry; No at the question writes nothing; a
// count above 9 from the file is shown as it is and clamped when left.
TEST_F(StoreEditorTest, APickNormalisesAndNoAtTheQuestionWritesNothing) {
    std::vector<EntrySpec> entries(8);
    entries[2] = {.index = 5, .number = 9};            // item 3: no stock, stale names
    entries[4] = {.index = 0, .number = 0, .neutral = 12};  // item 5: stock, no names
    StoreEditor* e = open(2, entries);
    ASSERT_NE(e, nullptr);
    pick(e->ItemNames, 3);
    EXPECT_EQ(entry(3).ItemIndex, 0);
    EXPECT_EQ(entry(3).ItemNumber, 0);
    pick(e->ItemNames, 5);
    EXPECT_EQ(entry(5).ItemIndex, 4);
    EXPECT_EQ(entry(5).ItemNumber, 14);
    EXPECT_EQ(e->NeutralText->text(), "12");
    EXPECT_EQ(click(e->SaveButton, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata6.tvl")), store_);

    // Entering and leaving the box without typing.
    e->activateWindow();
    QApplication::setActiveWindow(e->window());
    e->NeutralText->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(e->NeutralText->hasFocus());
    e->NeutralText->clearFocus();
    EXPECT_EQ(e->NeutralText->text(), "9");
    EXPECT_EQ(entry(5).NeutralCount, 9);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), QStringList{kQuestion});
    Bytes expected = store_;
    put16(expected, 49 + 16 * 2, 0);
    put16(expected, 49 + 16 * 2 + 2, 0);
    put16(expected, 49 + 16 * 4, 4);
    put16(expected, 49 + 16 * 4 + 2, 14);
    put16(expected, 49 + 16 * 4 + 8, 9);
    EXPECT_EQ(differingPositions(expected, readBytes(gameFile("tdata6.tvl"))), std::vector<std::size_t>{});
}

// Five item records list four names, and the store is read and written for
// five entries, positions 49 to 128, whatever follows.
TEST_F(StoreEditorTest, FiveItemsListFourAndUseFiveEntries) {
    std::vector<EntrySpec> entries(7);
    for (EntrySpec& s : entries) s.unaligned = 1;
    StoreEditor* e = open(1, entries, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(listTexts(e), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(app::variables().tables.StoreTable.entries.size(), 5u);
    pick(e->ItemNames, 5);
    typeAndLeave(e->UnalignedText, QStringLiteral("2"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), QStringList{kQuestion});
    const std::vector<std::size_t> changed = differingPositions(store_, readBytes(gameFile("tdata6.tvl")));
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), 49u);
    EXPECT_LE(changed.back(), 128u);
}

// Re-load reads the counts again but not the names, and takes no new backup.
TEST_F(StoreEditorTest, ReloadReadsTheCountsAgainButNotTheNames) {
    std::vector<EntrySpec> entries(8);
    entries[1].good = 2;
    StoreEditor* e = open(2, entries);
    ASSERT_NE(e, nullptr);
    pick(e->ItemNames, 2);
    typeAndLeave(e->GoodText, QStringLiteral("7"));
    writeBytes(gameFile("tdata3.tvl"), itemFile(2, 1, {{"Other", 1}}));
    writeBytes(install_ / "tdata6.bak", Bytes{1, 2, 3});
    EXPECT_TRUE(click(e->RevertButton).isEmpty());
    EXPECT_EQ(readBytes(install_ / "tdata6.bak"), (Bytes{1, 2, 3}));
    EXPECT_EQ(listTexts(e).size(), 7);
    EXPECT_EQ(e->ItemNames->selectedItems().size(), 0);
    EXPECT_FALSE(e->GoodText->isEnabled());
    EXPECT_TRUE(e->GoodText->text().isEmpty());
    EXPECT_TRUE(e->ItemName->text().isEmpty());
    EXPECT_EQ(entry(2).GoodCount, 2);
    EXPECT_EQ(app::variables().tables.StoreTable.entries.size(), 8u);
    pick(e->ItemNames, 2);
    EXPECT_EQ(e->GoodText->text(), "2");
}

// A store file with fewer entries than there are items: a warning at the
// opening, the items past its end listed without count boxes, and a save that
// writes nothing past the end.
TEST_F(StoreEditorTest, AShortStoreFileIsReportedAndNotWrittenPastItsEnd) {
    StoreEditor* e = open(2, std::vector<EntrySpec>(4));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(opening_.size(), 1) << opening_.join('|').toStdString();
    EXPECT_TRUE(opening_[0].contains("tdata6.tvl")) << opening_[0].toStdString();
    EXPECT_EQ(listTexts(e).size(), 7);
    pick(e->ItemNames, 6);
    EXPECT_EQ(e->ItemName->text(), "Robe");
    EXPECT_FALSE(e->GoodText->isEnabled());
    EXPECT_TRUE(e->GoodText->text().isEmpty());
    EXPECT_TRUE(e->NoEntryLabel->isVisibleTo(e));
    pick(e->ItemNames, 4);
    EXPECT_TRUE(e->GoodText->isEnabled());
    EXPECT_FALSE(e->NoEntryLabel->isVisibleTo(e));
    typeAndLeave(e->EvilText, QStringLiteral("1"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), QStringList{kQuestion});
    const Bytes after = readBytes(gameFile("tdata6.tvl"));
    EXPECT_EQ(after.size(), store_.size());
    EXPECT_EQ(differingPositions(store_, after),
              (std::vector<std::size_t>{97, 99, 107}));  // index 3, number 14, evil 1 (low bytes)
}

// A save that cannot be made says which file and why, never claims success,
// and keeps the edits.
TEST_F(StoreEditorTest, AFailedSaveSaysSoAndKeepsTheEdits) {
    StoreEditor* e = open(2, std::vector<EntrySpec>(8));
    ASSERT_NE(e, nullptr);
    pick(e->ItemNames, 2);
    typeAndLeave(e->GoodText, QStringLiteral("6"));
    fs::remove(gameFile("tdata6.tvl"));
    const QStringList boxes = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains("tdata6.tvl")) << boxes[1].toStdString();
    writeBytes(gameFile("tdata6.tvl"), store_);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata6.tvl"))[49 + 16 + 6 - 1], 6);
}

}  // namespace
}  // namespace tavrel::editors::test
