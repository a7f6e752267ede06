// The monster editor, driven from the title screen on small files of both game
// versions: the road of one edit to the file and back, the item itemSlots, the
// flag boxes of Tavrel I, descriptions, Re-load, and what goes wrong on disk.
#include "app/progress_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/monsters/monster_editor.h"
#include "fields/qt/numeric_field.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include <sys/stat.h>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");
const QString kSaved = QStringLiteral("Monsters have been saved!");

std::vector<MonsterSpec> threeMonsters() {
    MonsterSpec a{.name = "zombie"};
    a.hits = 120;
    a.number = 11;
    a.itemSlots = {5, -9, -1, 40, -300, -1, -1, -1, -1, 21};
    a.description = 1;
    a.type = 9;
    a.size = 7;
    MonsterSpec b{.name = "Bat"};
    b.hits = 8;
    b.number = 12;
    b.type = 77;
    b.description = -1;
    MonsterSpec c{.name = "ape"};
    c.number = 13;
    c.description = 5;
    c.resistances[2] = 55;
    return {a, b, c};
}

const std::vector<std::pair<std::string, std::int16_t>> kItems = {
    {"Long Sword", 3}, {"Ring of Seven", 7}, {"Copy of Seven", 7}, {"Dagger", 1}};

class MonsterEditorTest : public EditorTest {
protected:
    // Writes the files of `game` and opens the editor through its button.
    MonsterEditor* open(int game, int gameIIVersion = 1, std::vector<MonsterSpec> monsters = threeMonsters(),
                        bool withDescriptions = true) {
        built_ = monsterFile(game, gameIIVersion, monsters);
        writeBytes(gameFile("tdata5.tvl"), built_.bytes);
        writeBytes(gameFile("tdata3.tvl"), itemFile(game, gameIIVersion, kItems));
        if (game == 2 && withDescriptions)
            writeBytes(gameFile("tdata19.tvl"), descriptionFile({"first text", "A zombie.\r\nIt shambles.", "x"}));
        start(game, gameIIVersion);
        opening_ = press(QStringLiteral("MonsterEditorButton"));
        return window<MonsterEditor>();
    }
    static QStringList listTexts(const MonsterEditor* e) {
        QStringList out;
        for (int row = 0; row < e->ListofMonsters->count(); ++row) out << e->ListofMonsters->item(row)->text();
        return out;
    }
    // 1-based position of a field of record k (1-based).
    std::size_t at(std::size_t k, std::size_t offset) const { return built_.fixedPart[k - 1] + offset; }
    std::int16_t fileValue(std::size_t pos) const {
        const Bytes b = readBytes(gameFile("tdata5.tvl"));
        return static_cast<std::int16_t>(b[pos - 1] | (b[pos] << 8));
    }

    BuiltFile built_;
    QStringList opening_;
};

// The whole road of one edit: button, backup, list, pick, clamp, save, close.
TEST_F(MonsterEditorTest, OneEditGoesFromTheTitleScreenToTheFileAndBack) {
    for (const auto& [game, sub] : {std::pair{2, 1}, std::pair{2, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game) + "." + std::to_string(sub));
        MonsterEditor* e = open(game, sub);
        ASSERT_NE(e, nullptr) << opening_.join('|').toStdString();
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(e->objectName(), "MonsterEditor");
        EXPECT_EQ(e->windowTitle(), "Monster Editor");
        EXPECT_FALSE(frame_->titleScreen()->isEnabled());
        EXPECT_EQ(frame_->mdiArea()->activeSubWindow(), e);
        // Centred in the frame's area.
        const QSize area = frame_->mdiArea()->viewport()->size();
        EXPECT_NEAR(e->x() + e->width() / 2, area.width() / 2, 2);
        EXPECT_EQ(readBytes(install_ / "tdata5.bak"), built_.bytes);
        EXPECT_EQ(frame_->findChildren<app::ProgressForm*>().size(), 0);
        // The opening's progress counts the monster file, 360 more, and the item file.
        const auto itemLength = static_cast<qint32>(fs::file_size(gameFile("tdata3.tvl")));
        EXPECT_EQ(app::variables().ProgressTotal, qint32(built_.bytes.size()) + 360 + itemLength);
        EXPECT_EQ(app::variables().ProgressDone, qint32(built_.bytes.size()) + itemLength);

        EXPECT_EQ(listTexts(e), (QStringList{"ape", "Bat", "zombie"}));
        EXPECT_EQ(e->SelectedMonster, 0);
        EXPECT_FALSE(e->SaveButton->isEnabled());
        EXPECT_FALSE(e->RevertButton->isEnabled());
        EXPECT_FALSE(e->HitsText->isEnabled());
        EXPECT_TRUE(e->HitsText->text().isEmpty());
        EXPECT_EQ(e->MonsterTab->count(), 10);  // six pages of its own, "Differences", "Used by", "Bytes" and "Table"

        pick(e->ListofMonsters, 1);
        EXPECT_EQ(e->SelectedMonster, 1);
        EXPECT_EQ(e->NameText->text(), "zombie");
        EXPECT_EQ(e->HitsText->text(), "120");
        EXPECT_TRUE(e->SaveButton->isEnabled());
        EXPECT_TRUE(e->RevertButton->isEnabled());

        typeAndLeave(e->HitsText, QStringLiteral("9999"));
        EXPECT_EQ(e->HitsText->text(), "5000");
        EXPECT_EQ(app::variables().tables.MonsterTable.at(1).HitPoints, 5000);
        EXPECT_EQ(fileValue(at(1, 6)), 120) << "nothing reaches the file before Save";

        EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
        const Bytes after = readBytes(gameFile("tdata5.tvl"));
        EXPECT_EQ(differingPositions(built_.bytes, after), (std::vector<std::size_t>{at(1, 6), at(1, 7)}));
        EXPECT_EQ(fileValue(at(1, 6)), 5000);
        EXPECT_EQ(app::variables().ProgressTotal, qint32(built_.bytes.size()));  // a save counts the file
        EXPECT_EQ(app::variables().ProgressDone, qint32(built_.bytes.size()));

        click(e->CloseButton);
        EXPECT_EQ(window<MonsterEditor>(), nullptr);
        EXPECT_TRUE(frame_->titleScreen()->isEnabled());
        EXPECT_EQ(app::variables().tables.MonsterTable.MonsterCount(), 0u);
        frame_.reset();
    }
}

// Every box stores within its bounds; the version decides those of the flags.
TEST_F(MonsterEditorTest, BoxesClampAndStoreByTheirTable) {
    struct Case {
        int game;
        const char* box;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {2, "GroupsText", "9", "4"},        {2, "GroupsText", "0", "1"},      {2, "NumMonText", "16", "15"},
        {2, "AText", "-20", "-10"},         {2, "DText", "-5", "-5"},         {2, "StrengthText", "999", "500"},
        {2, "ConstitutionText", "12", "12"}, {2, "DexterityText", "501", "500"}, {2, "MResistance(3)", "101", "100"},
        {2, "SpecialText(4)", "2.5", "2.5"}, {2, "SpecialText(4)", "7", "5"},   {2, "SpellText(5)", "9", "9"},
        {1, "SpecialText(3)", "7", "1"},    {1, "SpecialText(3)", ".", ""},   {1, "SpellText(2)", "7", "1"},
        {1, "HitsText", "0", "1"},
    };
    int openedGame = 0;
    MonsterEditor* e = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " typed " + c.typed + " in Tavrel " + std::to_string(c.game));
        if (openedGame != c.game) {
            frame_.reset();
            e = open(c.game);
            ASSERT_NE(e, nullptr);
            pick(e->ListofMonsters, 3);
            openedGame = c.game;
        }
        auto* box = e->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        typeOnly(box, QString::fromLatin1(c.typed));
        if (QString::fromLatin1(c.typed) == ".") {
            // The key is refused in Tavrel I: the box keeps its text.
            EXPECT_EQ(box->text(), "1");
        }
        box->clearFocus();
        if (*c.shown) {
            EXPECT_EQ(box->text(), c.shown);
        }
    }
    // The Tavrel I flag boxes take one character.
    auto* flag = e->findChild<QLineEdit*>(QStringLiteral("SpecialText(1)"));
    typeOnly(flag, QStringLiteral("10"));
    EXPECT_EQ(flag->text(), "1");
}

TEST_F(MonsterEditorTest, TheGameIIValuesAreStoredAndAStoredTenIsShown) {
    std::vector<MonsterSpec> monsters = threeMonsters();
    monsters[0].spells[6] = 10;
    monsters[0].specials[3] = 1.5f;
    MonsterEditor* e = open(2, 1, monsters);
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 1);
    EXPECT_EQ(e->SpellText[6]->text(), "10");
    EXPECT_EQ(e->SpecialText[3]->text(), "1.5");
    typeAndLeave(e->SpellText[6], QStringLiteral("3"));
    typeAndLeave(e->SpecialText[0], QStringLiteral("2.5"));
    const MonsterRecord& r = app::variables().tables.MonsterTable.at(1);
    EXPECT_EQ(r.Spells[6], 3);
    EXPECT_FLOAT_EQ(r.Specials[0], 2.5f);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    const Bytes after = readBytes(gameFile("tdata5.tvl"));
    // Special 1 went from 0.0 to 2.5 (00 00 20 40), spell 7 from 10 to 3.
    const std::vector<std::size_t> expected{at(1, 42), at(1, 43), at(1, 132 + 12)};
    EXPECT_EQ(differingPositions(built_.bytes, after), expected);
}

// Shows the type and size names with their fallbacks, and the name.
TEST_F(MonsterEditorTest, TypeAndSizeNamesHaveTheirFallbacks) {
    MonsterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 1);
    EXPECT_EQ(e->TypeLabel->text(), "Undead");
    EXPECT_EQ(e->SizeLabel->text(), "********");
    pick(e->ListofMonsters, 2);
    EXPECT_EQ(e->TypeLabel->text(), "<Unknown>");
    EXPECT_EQ(e->SizeLabel->text(), "Normal");
    EXPECT_EQ(MonsterEditor::monsterTypeName(18), "DUNNO");
    EXPECT_EQ(MonsterEditor::monsterSizeName(5), "Huge");
    EXPECT_TRUE(e->NameText->isReadOnly());
}

TEST_F(MonsterEditorTest, TheItemSlotsShowAndStoreByTheirCoding) {
    MonsterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TypeText->count(), 36);
    EXPECT_EQ(e->TypeText->itemText(0), "Hands/Te-Waza");
    EXPECT_EQ(e->TypeText->itemText(35), "Treatises");
    EXPECT_TRUE(e->TypeText->isEnabled());
    EXPECT_FALSE(e->ItemText->isEnabled());
    EXPECT_EQ(e->ItemText->itemText(0), "<none>");
    EXPECT_EQ(e->ItemText->count(), 5);  // the placeholder is not listed
    pick(e->ListofMonsters, 1);
    e->MonsterTab->setCurrentIndex(4);
    QApplication::processEvents();
    MonsterRecord& r = app::variables().tables.MonsterTable.at(1);
    EXPECT_EQ(e->lblNum->text(), "1");

    struct Shown {
        int slot;
        int option;  // 1 or 2
        const char* item;
        const char* type;
    };
    const Shown shown[] = {
        {1, 2, "<none>", "Maces"},
        {2, 1, "Copy of Seven", "Hands/Te-Waza"},  // the last entry carrying number 7
        {3, 1, "<none>", "Hands/Te-Waza"},
        {4, 2, "<none>", "<unknown type 40>"},
        {5, 1, "<unknown item 298>", "Hands/Te-Waza"},
        {10, 2, "<none>", "Rings"},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE("slot " + std::to_string(s.slot));
        e->ItemSelect->setValue(s.slot);
        EXPECT_EQ(e->lblNum->text(), QString::number(s.slot));
        EXPECT_TRUE(e->ItemType[s.option - 1]->isChecked());
        EXPECT_EQ(e->ItemText->currentText(), s.item);
        EXPECT_EQ(e->TypeText->currentText(), s.type);
    }
    EXPECT_EQ(r.ItemSlots[3], 40) << "showing a slot never changes it";
    EXPECT_EQ(r.ItemSlots[4], -300);

    // A choice in the list beside the chosen option stores; the other list does not.
    e->ItemSelect->setValue(3);
    e->ItemText->setCurrentIndex(4);
    emit e->ItemText->activated(4);  // "Dagger", item number 1
    EXPECT_EQ(r.ItemSlots[2], -3);
    e->TypeText->setCurrentIndex(7);
    emit e->TypeText->activated(7);
    EXPECT_EQ(r.ItemSlots[2], -3);
    e->ItemText->setCurrentIndex(0);
    emit e->ItemText->activated(0);
    EXPECT_EQ(r.ItemSlots[2], -1) << "<none> stores -1";

    // A mouse press on an option stores the value of the list beside it at once.
    e->TypeText->setCurrentIndex(7);
    QTest::mousePress(e->ItemType[1], Qt::LeftButton, {}, e->ItemType[1]->rect().center());
    QTest::mouseRelease(e->ItemType[1], Qt::LeftButton, {}, e->ItemType[1]->rect().center());
    EXPECT_EQ(r.ItemSlots[2], 7);
    EXPECT_TRUE(e->ItemType[1]->isChecked());

    // An unknown item chosen again is written back unchanged.
    e->ItemSelect->setValue(5);
    emit e->ItemText->activated(e->ItemText->currentIndex());
    EXPECT_EQ(r.ItemSlots[4], -300);

    // Set All with Rings sets the ten itemSlots to 21.
    e->ItemSelect->setValue(1);
    QTest::mousePress(e->ItemType[1], Qt::LeftButton, {}, e->ItemType[1]->rect().center());
    e->TypeText->setCurrentIndex(21);
    emit e->TypeText->activated(21);
    click(e->SetButton);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(r.ItemSlots[i], 21) << i;

    // The itemSlots reach the file with Save, and nothing else of the record.
    click(e->SaveButton, QMessageBox::Yes);
    const MonsterOffsets o(2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(fileValue(at(1, o.itemSlots + 2 * i)), 21);
}

// A click on the slot bar, which takes the focus, commits the box being typed in.
TEST_F(MonsterEditorTest, ClickingTheSlotBarCommitsTheTypedValueFirst) {
    MonsterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 1);
    e->MonsterTab->setCurrentIndex(4);
    QApplication::processEvents();
    typeOnly(e->HitsText, QStringLiteral("77"));
    QTest::mouseClick(e->ItemSelect, Qt::LeftButton, {}, QPoint(e->ItemSelect->width() - 4, e->ItemSelect->height() / 2));
    EXPECT_EQ(app::variables().tables.MonsterTable.at(1).HitPoints, 77);
    EXPECT_EQ(e->ItemSelect->value(), 2);
}

TEST_F(MonsterEditorTest, TheListPicksOnlyWhatTheUserChooses) {
    MonsterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    e->ListofMonsters->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(e->SelectedMonster, 0);
    EXPECT_FALSE(e->HitsText->isEnabled());
    // A key that moves the choice picks.
    QTest::keyClick(e->ListofMonsters, Qt::Key_Down);
    EXPECT_EQ(e->SelectedMonster, 3);  // "ape", the first entry
    QTest::keyClick(e->ListofMonsters, Qt::Key_Down);
    EXPECT_EQ(e->SelectedMonster, 2);
    EXPECT_EQ(e->NameText->text(), "Bat");
}

TEST_F(MonsterEditorTest, DescriptionsShowTheirTextOrWhyNot) {
    MonsterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "None selected!\n");
    EXPECT_TRUE(e->MonsterTab->isTabVisible(5));
    pick(e->ListofMonsters, 1);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "A zombie.\nIt shambles.");
    pick(e->ListofMonsters, 2);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "No associated description!");
    pick(e->ListofMonsters, 3);  // description 5 of a file of 3
    EXPECT_TRUE(e->DescriptionLabel->toPlainText().contains("no description 5")) << e->DescriptionLabel->toPlainText().toStdString();
    QString text;
    ASSERT_TRUE(MonsterEditor::ShowTheDescription(0, text));
    EXPECT_EQ(text, "first text");

    // Without the description file the rest of the window works.
    fs::remove(gameFile("tdata19.tvl"));
    pick(e->ListofMonsters, 1);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "Description file (tdata19.tvl) not found!");
    EXPECT_EQ(e->HitsText->text(), "120");
}

TEST_F(MonsterEditorTest, TavrelIHasFlagBoxesAndNoDescriptions) {
    std::vector<MonsterSpec> monsters = threeMonsters();
    monsters[0].specials[2] = 1;
    monsters[0].spells[22] = 1;
    monsters[0].spells[1] = 1;
    MonsterEditor* e = open(1, 1, monsters);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->MonsterTab->isTabVisible(5));
    EXPECT_FALSE(e->InstructionsLabel->isHidden());
    EXPECT_EQ(e->InstructionsLabel->text(), "0 = Off  1 = On");
    pick(e->ListofMonsters, 1);
    EXPECT_EQ(e->SpecialText[2]->text(), "1");
    EXPECT_EQ(e->SpellText[1]->text(), "1");
    for (int i = 19; i <= 23; ++i) {
        EXPECT_FALSE(e->SpellText[i - 1]->isEnabled()) << i;
        EXPECT_FALSE(e->SpellLabel[i - 1]->isEnabled()) << i;
    }
    EXPECT_TRUE(e->SpellText[17]->isEnabled());
    EXPECT_FALSE(e->SpecialText[20]->isEnabled());
    EXPECT_FALSE(e->SpecialLabel[20]->isEnabled());
    EXPECT_EQ(e->SpecialLabel[20]->text(), "Can Behead:");
    EXPECT_EQ(e->SpecialText[20]->text(), "0");
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "Tavrel I doesn't support this!");
}

// Each monster keeps its own flags: a flag set on A is shown on A again and
// saved on A only.
TEST_F(MonsterEditorTest, TavrelIFlagsBelongToTheirMonster) {
    std::vector<MonsterSpec> monsters = threeMonsters();
    monsters[1].extraAbilityBits = static_cast<std::int16_t>(0x8000);  // a bit no box shows
    MonsterEditor* e = open(1, 1, monsters);
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 1);
    typeAndLeave(e->SpecialText[2], QStringLiteral("1"));
    typeAndLeave(e->SpellText[1], QStringLiteral("1"));
    pick(e->ListofMonsters, 2);
    EXPECT_EQ(e->SpecialText[2]->text(), "0");
    pick(e->ListofMonsters, 1);
    EXPECT_EQ(e->SpecialText[2]->text(), "1");
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(fileValue(at(1, 40)), 4);
    EXPECT_EQ(fileValue(at(1, 48)), 2);  // spell class 2: bit 1
    EXPECT_EQ(fileValue(at(2, 40)), 0);
    EXPECT_EQ(static_cast<std::uint16_t>(fileValue(at(2, 44))), 0x8000);
    std::vector<std::size_t> expected{at(1, 40), at(1, 48)};
    EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata5.tvl"))), expected);
}

TEST_F(MonsterEditorTest, NoAtTheQuestionLeavesTheFileAndReloadDropsTheEdits) {
    MonsterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 2);
    typeAndEnter(e->HitsText, QStringLiteral("33"));
    EXPECT_EQ(e->HitsText->text(), "33");
    EXPECT_EQ(click(e->SaveButton, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes);

    // Re-load reads the file again, without a new backup.
    writeBytes(install_ / "tdata5.bak", {1, 2, 3});
    EXPECT_TRUE(click(e->RevertButton).isEmpty());
    EXPECT_EQ(readBytes(install_ / "tdata5.bak"), (Bytes{1, 2, 3}));
    EXPECT_EQ(app::variables().ProgressTotal, qint32(built_.bytes.size()) + 360) << "a reload reads no item names";
    EXPECT_EQ(e->SelectedMonster, 0);
    EXPECT_TRUE(e->HitsText->text().isEmpty());
    EXPECT_TRUE(e->NameText->text().isEmpty());
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "None selected!\n");
    EXPECT_FALSE(e->ItemType[0]->isChecked());
    EXPECT_FALSE(e->ItemType[1]->isChecked());
    EXPECT_FALSE(e->SaveButton->isEnabled());
    EXPECT_FALSE(e->HitsText->isEnabled());
    EXPECT_EQ(listTexts(e), (QStringList{"ape", "Bat", "zombie"}));
    EXPECT_EQ(e->ItemText->count(), 5);
    pick(e->ListofMonsters, 2);
    EXPECT_EQ(e->HitsText->text(), "8");
}

// The data files are found whatever the letter case of their names.
TEST_F(MonsterEditorTest, FilesAreFoundWhateverTheCaseOfTheirNames) {
    writeBytes(gameFile("TDATA5.TVL"), monsterFile(2, 1, threeMonsters()).bytes);
    writeBytes(gameFile("Tdata3.Tvl"), itemFile(2, 1, kItems));
    writeBytes(gameFile("TDATA19.tvl"), descriptionFile({"one", "two"}));
    start(2);
    EXPECT_TRUE(press(QStringLiteral("MonsterEditorButton")).isEmpty());
    auto* e = window<MonsterEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ItemText->count(), 5);
    pick(e->ListofMonsters, 1);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "two");
    EXPECT_EQ(e->ItemText->currentText(), "<none>");
    e->ItemSelect->setValue(2);
    EXPECT_EQ(e->ItemText->currentText(), "Copy of Seven");
}

// A save that cannot be made says which file and why, and keeps the edits so
// the user can save again.
TEST_F(MonsterEditorTest, AFailedSaveSaysSoAndKeepsTheEdits) {
    MonsterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 1);
    typeAndLeave(e->HitsText, QStringLiteral("222"));
    const Bytes original = readBytes(gameFile("tdata5.tvl"));
    fs::remove(gameFile("tdata5.tvl"));
    const QStringList boxes = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], kQuestion);
    EXPECT_TRUE(boxes[1].contains("tdata5.tvl")) << boxes[1].toStdString();
    EXPECT_FALSE(boxes.contains(kSaved));
    EXPECT_FALSE(fs::exists(gameFile("tdata5.tvl")));

    writeBytes(gameFile("tdata5.tvl"), original);
    // A file made read-only meanwhile is refused, also for root, and left as it is.
    fs::permissions(gameFile("tdata5.tvl"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const QStringList readOnly = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(readOnly.size(), 2);
    EXPECT_TRUE(readOnly[1].contains("tdata5.tvl")) << readOnly[1].toStdString();
    EXPECT_TRUE(readOnly[1].contains("read-only")) << readOnly[1].toStdString();
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), original);

    fs::permissions(gameFile("tdata5.tvl"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(fileValue(at(1, 6)), 222);
}

// A damaged file: one message at the opening, and what was read before the
// damage can be edited and saved.
TEST_F(MonsterEditorTest, ADamagedFileIsReportedOnceAndItsGoodRecordsStayEditable) {
    BuiltFile f = monsterFile(2, 1, threeMonsters());
    // The third record is cut short by the end of the file.
    const Bytes cut(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.fixedPart[2] + 100));
    writeBytes(gameFile("tdata5.tvl"), cut);
    writeBytes(gameFile("tdata3.tvl"), itemFile(2, 1, kItems));
    start(2);
    const QStringList boxes = press(QStringLiteral("MonsterEditorButton"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("tdata5.tvl")) << boxes[0].toStdString();
    auto* e = window<MonsterEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(listTexts(e), (QStringList{"Bat", "zombie"}));
    pick(e->ListofMonsters, 2);
    typeAndLeave(e->HitsText, QStringLiteral("44"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    const Bytes after = readBytes(gameFile("tdata5.tvl"));
    ASSERT_EQ(after.size(), cut.size());
    EXPECT_EQ(differingPositions(cut, after), (std::vector<std::size_t>{f.fixedPart[1] + 6}));
}

}  // namespace
}  // namespace tavrel::editors::test
