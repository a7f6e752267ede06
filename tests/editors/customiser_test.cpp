// The customiser, driven from the title screen on small files of both game
// versions: its pages, picking and the Sorry texts, renaming and saving each
// file byte for byte, descriptions, Re-load, refused names and characters, and a
// save that fails part-way.
#include "app/progress_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/customiser/customiser.h"
#include "editors/monsters/monster_editor.h"
#include "fields/qt/text_boxes.h"
#include "formats/descriptions.h"
#include "formats/items.h"
#include "formats/spells.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QTabBar>
#include <QTest>

#include <sys/stat.h>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::FileFixture;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

const QString kSaved = QStringLiteral("     Everything Saved !");

// One record of a fixture: its name and (Tavrel II) its description number.
struct Rec {
    std::string name;
    std::int16_t description = -1;
};

// The layouts, written out here apart from the program's own.
struct Shape {
    const char* file;
    std::size_t headerI, recordI, roomI;   // Tavrel I
    std::size_t headerII;                  // Tavrel II, before the version's byte
    bool versionByte;
    std::size_t middleII, tailII;
};
const Shape kMonsterShape{"tdata5.tvl", 480, 160, 24, 11, true, 268, 62};
const Shape kItemShape{"tdata3.tvl", 375, 125, 37, 11, true, 244, 46};
const Shape kSpellShape{"tdata2.tvl", 150, 75, 35, 9, false, 38, 86};

struct Built {
    Bytes bytes;
    std::vector<std::size_t> record;  // 1-based position of each record
};

// A record file: Tavrel I fixed records after the header, then a name length of
// 0; Tavrel II the header with the count in its last two bytes, the packed
// records, then two zero lengths and some bytes.
Built recordFile(const Shape& s, int game, int sub, const std::vector<Rec>& recs) {
    Built out;
    if (game == 1) {
        FileFixture f(s.headerI + s.recordI * (recs.size() + 1), 0x31);
        for (std::size_t k = 0; k < recs.size(); ++k) {
            const std::size_t pos = s.headerI + 1 + s.recordI * k;
            f.name(pos, recs[k].name);
            out.record.push_back(pos);
        }
        f.i16(s.headerI + 1 + s.recordI * recs.size(), 0);
        out.bytes = f.bytes;
        return out;
    }
    const std::size_t header = s.headerII + (s.versionByte ? std::size_t(sub) : 0);
    FileFixture f(header, 0x31);
    f.i16(header - 1, static_cast<std::int16_t>(recs.size()));
    std::size_t pos = header + 1;
    for (const Rec& r : recs) {
        out.record.push_back(pos);
        f.i16(pos, static_cast<std::int16_t>(r.name.size()));
        f.name(pos + 2, r.name);
        const std::size_t after = pos + 4 + r.name.size();
        f.grow(after, s.middleII + 2 + s.tailII);
        f.i16(after + s.middleII, r.description);
        pos = after + s.middleII + 2 + s.tailII;
    }
    f.i16(pos, 0);
    f.i16(pos + 2, 0);
    f.grow(pos, 24);
    out.bytes = f.bytes;
    return out;
}

const std::vector<Rec> kMonsters{{"Rat", 1}, {"Goblin", -1}, {"Troll", 0}};
const std::vector<Rec> kItems{{"Dagger", 4}, {"Mace", -1}, {"Long Sword", 2}};
const std::vector<Rec> kSpells{{"Zap", 1}, {"Fireball", -1}};
const std::vector<std::string> kMonsterTexts{"A troll.", "A rat.\r\nIt bites."};
const std::vector<std::string> kItemTexts{"i0", "i1", "A sword.", "i3", "A dagger.", "i5"};
const std::vector<std::string> kSpellTexts{"s0", "Zaps."};

// The bytes of `before` with the name of the record at `pos` replaced: the
// length field(s) and the name change, everything after moves along.
Bytes renamed(const Bytes& before, std::size_t pos, int game, const std::string& oldName, const std::string& name) {
    const std::size_t lengths = game == 1 ? 2 : 4;
    Bytes out(before.begin(), before.begin() + std::ptrdiff_t(pos - 1));
    for (std::size_t i = 0; i < lengths / 2; ++i) {
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.push_back(0);
    }
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), before.begin() + std::ptrdiff_t(pos - 1 + lengths + oldName.size()), before.end());
    return out;
}

// Types characters beyond ASCII, which QTest::keyClicks does not take, as key
// events carrying their text.
void typeChars(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class CustomiserTest : public EditorTest {
protected:
    Customiser* open(int game, int sub = 1, const std::vector<Rec>& spells = kSpells) {
        game_ii_ = game == 2;
        monsters_ = recordFile(kMonsterShape, game, sub, kMonsters);
        items_ = recordFile(kItemShape, game, sub, kItems);
        spells_ = recordFile(kSpellShape, game, sub, spells);
        writeBytes(gameFile("tdata5.tvl"), monsters_.bytes);
        writeBytes(gameFile("tdata3.tvl"), items_.bytes);
        writeBytes(gameFile("tdata2.tvl"), spells_.bytes);
        if (game == 2) {
            writeBytes(gameFile("tdata19.tvl"), descriptionFile(kMonsterTexts));
            writeBytes(gameFile("tdata20.tvl"), descriptionFile(kItemTexts));
            writeBytes(gameFile("tdata31.tvl"), descriptionFile(kSpellTexts));
        }
        start(game, sub);
        opening_ = press(QStringLiteral("CustomiserButton"));
        return window<Customiser>();
    }
    std::vector<std::string> files() const {
        if (game_ii_) return {"tdata5.tvl", "tdata3.tvl", "tdata2.tvl", "tdata19.tvl", "tdata20.tvl", "tdata31.tvl"};
        return {"tdata5.tvl", "tdata3.tvl", "tdata2.tvl"};
    }
    std::map<std::string, Bytes> snapshot() const {
        std::map<std::string, Bytes> out;
        for (const std::string& f : files()) out[f] = readBytes(gameFile(f));
        return out;
    }
    static QStringList listTexts(const RecordListBox* list) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
        return out;
    }
    static void show(Customiser* e, QWidget* pageWidget) {
        e->CustomiserTab->setCurrentWidget(pageWidget);
        QApplication::processEvents();
    }
    // Picks entry k of a page after showing the page.
    static void pickOn(Customiser* e, RecordListBox* list, int k) {
        show(e, list->parentWidget());
        pick(list, k);
    }
    static void typeInto(QPlainTextEdit* box, const QString& text) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, text);
    }

    bool game_ii_ = true;
    Built monsters_, items_, spells_;
    QStringList opening_;
};

TEST_F(CustomiserTest, OpensOnItsFourPagesWithEveryBoxLockedAndTakesNoBackup) {
    for (int game : {2, 1}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        Customiser* e = open(game);
        ASSERT_NE(e, nullptr) << opening_.join('|').toStdString();
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(e->objectName(), "Customiser");
        EXPECT_EQ(e->windowTitle(), "Customiser");
        EXPECT_FALSE(frame_->titleScreen()->isEnabled());
        EXPECT_TRUE(fs::is_empty(install_.path())) << "no backup";
        EXPECT_EQ(frame_->findChildren<app::ProgressForm*>().size(), 0);

        ASSERT_EQ(e->CustomiserTab->count(), 4);
        QStringList tabs;
        for (int i = 0; i < 4; ++i) tabs << e->CustomiserTab->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"Instructions", "Monsters", "Spells", "Items"}));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e->InstructionText[i]->text(), Customiser::InstructionTexts[i]);
        EXPECT_TRUE(e->InstructionText[3]->text().startsWith("The most important piece of advise though is this - BACKUP!!!!  By"));
        EXPECT_TRUE(e->InstructionText[2]->text().contains("re-writes six data files - the monster/item/spell data and "
                                                           "description files.  But don't worry"));

        EXPECT_EQ(listTexts(e->MonstersList), (QStringList{"Rat", "Goblin", "Troll"}));
        EXPECT_EQ(listTexts(e->ItemsList), (QStringList{"Dagger", "Mace", "Long Sword"}));
        EXPECT_EQ(listTexts(e->SpellsList), (QStringList{"Zap", "Fireball"}));
        for (QLineEdit* box : {e->MonsterName, e->SpellName, e->ItemName}) EXPECT_TRUE(box->isReadOnly());
        for (QPlainTextEdit* box : {e->MonsterD, e->SpellD, e->ItemD}) {
            EXPECT_TRUE(box->isReadOnly());
            EXPECT_EQ(box->toPlainText(), "None Selected!");
        }
        for (const char* b : {"SaveButton", "CloseButton", "RevertButton"})
            EXPECT_TRUE(e->findChild<QPushButton*>(b)->isEnabled()) << b;
        EXPECT_EQ(e->SaveButton->text(), "&Save");
        EXPECT_EQ(e->CloseButton->text(), "&Close");
        EXPECT_EQ(e->RevertButton->text(), "&Re-load");

        click(e->CloseButton);
        EXPECT_EQ(window<Customiser>(), nullptr);
        EXPECT_TRUE(frame_->titleScreen()->isEnabled());
        EXPECT_TRUE(app::variables().tables.CustomiserData.items.entries.empty());
        frame_.reset();
    }
}

TEST_F(CustomiserTest, PickingShowsTheNameAndTheDescriptionOrTheSorryText) {
    struct Case {
        int game;
        const char* list;
        int entry;
        const char* name;
        const char* description;
        bool editable;
    };
    const char* sorryMonster = "Either no description is allowed for this monster or this is a Tavrel I file!  Sorry.";
    const char* sorryItem = "Either no description is allowed for this item or this is a Tavrel I file!  Sorry.";
    const char* sorrySpell = "Either no description is allowed for this spell or this is a Tavrel I file!  Sorry.";
    const Case cases[] = {
        {2, "MonstersList", 1, "Rat", "A rat.\nIt bites.", true},
        {2, "MonstersList", 2, "Goblin", sorryMonster, false},
        {2, "MonstersList", 3, "Troll", "A troll.", true},
        {2, "ItemsList", 1, "Dagger", "A dagger.", true},  // description number 4: entry 5
        {2, "ItemsList", 2, "Mace", sorryItem, false},
        {2, "SpellsList", 2, "Fireball", sorrySpell, false},
        {2, "SpellsList", 1, "Zap", "Zaps.", true},
        {1, "MonstersList", 1, "Rat", sorryMonster, false},
        {1, "ItemsList", 1, "Dagger", sorryItem, false},
        {1, "SpellsList", 1, "Zap", sorrySpell, false},
    };
    int opened = 0;
    Customiser* e = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.entry) + " in Tavrel " + std::to_string(c.game));
        if (opened != c.game) {
            frame_.reset();
            e = open(c.game);
            ASSERT_NE(e, nullptr);
            opened = c.game;
        }
        auto* list = e->findChild<RecordListBox*>(c.list);
        pickOn(e, list, c.entry);
        Customiser::Page& p = e->page(list == e->MonstersList ? NameFileKind::Monsters
                                      : list == e->ItemsList  ? NameFileKind::Items
                                                              : NameFileKind::Spells);
        EXPECT_EQ(p.selected, c.entry);
        EXPECT_EQ(p.name->text(), c.name);
        EXPECT_FALSE(p.name->isReadOnly());
        EXPECT_EQ(p.description->toPlainText(), c.description);
        EXPECT_EQ(p.description->isReadOnly(), !c.editable);
        // Entering a box selects its whole text.
        p.name->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(p.name->selectedText(), c.name);
        p.description->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(p.description->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')),
                  c.description);
    }
}

// Description 4 is entry 5: every change of the box goes there, and Save
// rewrites the description file with only that text changed.
TEST_F(CustomiserTest, DescriptionEditsGoToTheEntryOfTheDescriptionNumber) {
    Customiser* e = open(2);
    ASSERT_NE(e, nullptr);
    pickOn(e, e->ItemsList, 1);
    typeInto(e->ItemD, QStringLiteral("Sharp"));
    const DescriptionTable& t = app::variables().tables.CustomiserData.itemDescriptions;
    EXPECT_EQ(t.entries[4].Text, "Sharp");
    EXPECT_EQ(t.entries[4].Length, 5);
    QTest::keyClick(e->ItemD, Qt::Key_Return);
    QTest::keyClicks(e->ItemD, QStringLiteral("x"));
    EXPECT_EQ(t.entries[4].Text, "Sharp\r\nx") << "a line break is carriage return and line feed";
    // The Sorry text of an item without a description takes no typing.
    pickOn(e, e->ItemsList, 2);
    typeInto(e->ItemD, QStringLiteral("never"));
    EXPECT_EQ(e->ItemD->toPlainText().toStdString(),
              "Either no description is allowed for this item or this is a Tavrel I file!  Sorry.");

    const auto before = snapshot();
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});
    std::vector<std::string> texts = kItemTexts;
    texts[4] = "Sharp\r\nx";
    EXPECT_EQ(readBytes(gameFile("tdata20.tvl")), descriptionFile(texts));
    for (const auto& [file, bytes] : before)
        if (file != "tdata20.tvl") {
            EXPECT_EQ(readBytes(gameFile(file)), bytes) << file;
        }
}

// Tavrel II: each file's records are written again one after another, so a name
// of another length moves every later record and leaves nothing stale; the
// other editors and readers then find every record.
TEST_F(CustomiserTest, GameIIRenamesMoveTheLaterRecordsInEachFile) {
    Customiser* e = open(2);
    ASSERT_NE(e, nullptr);
    const auto before = snapshot();
    pickOn(e, e->ItemsList, 1);
    typeAndLeave(e->ItemName, QStringLiteral("Dirk-two"));  // 6 to 8 characters
    EXPECT_EQ(app::variables().tables.CustomiserData.items.entries[0].Name, "Dirk-two");
    EXPECT_EQ(e->ItemsList->item(0)->text(), "Dirk-two");
    pickOn(e, e->MonstersList, 2);
    typeAndLeave(e->MonsterName, QStringLiteral("Orc"));  // 6 to 3
    pickOn(e, e->SpellsList, 1);
    typeOnly(e->SpellName, QStringLiteral("Zapper "));
    typeChars(e->SpellName, QString(QChar(0xE9)));  // an 8-bit character
    e->SpellName->clearFocus();
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});

    const Bytes items = readBytes(gameFile("tdata3.tvl"));
    EXPECT_EQ(items, renamed(before.at("tdata3.tvl"), items_.record[0], 2, "Dagger", "Dirk-two"));
    EXPECT_EQ(items.size(), before.at("tdata3.tvl").size() + 2);
    EXPECT_EQ(items[10] | (items[11] << 8), 3) << "the count in the header is unchanged";
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), renamed(before.at("tdata5.tvl"), monsters_.record[1], 2, "Goblin", "Orc"));
    EXPECT_EQ(readBytes(gameFile("tdata2.tvl")),
              renamed(before.at("tdata2.tvl"), spells_.record[0], 2, "Zap", std::string("Zapper \xE9")));
    for (const char* file : {"tdata19.tvl", "tdata20.tvl", "tdata31.tvl"})
        EXPECT_EQ(readBytes(gameFile(file)), before.at(file)) << file;

    // Saving again without a change writes the same bytes.
    const auto saved = snapshot();
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});
    EXPECT_EQ(snapshot(), saved);

    // Every record of each file is found again.
    ItemTable itemTable;
    ASSERT_TRUE(ItemFileReader(gameFile("tdata3.tvl"), GameVersion{2, 1}, itemTable));
    EXPECT_TRUE(itemTable.warnings.empty());
    ASSERT_EQ(itemTable.ItemCount(), 3u);
    EXPECT_EQ(itemTable.at(1).Name, "Dirk-two");
    EXPECT_EQ(itemTable.at(3).Name, "Long Sword");
    EXPECT_EQ(itemTable.at(3).DescriptionNumber, 2);
    SpellTable spellTable;
    ASSERT_TRUE(SpellFileReader(gameFile("tdata2.tvl"), 2, spellTable));
    ASSERT_EQ(spellTable.records.size(), 2u);
    EXPECT_EQ(spellTable.records[1].Name, "Fireball");
    click(e->CloseButton);
    const QStringList opened = press(QStringLiteral("MonsterEditorButton"));
    auto* monsters = window<MonsterEditor>();
    ASSERT_NE(monsters, nullptr) << opened.join('|').toStdString();
    EXPECT_TRUE(opened.isEmpty()) << opened.join('|').toStdString();
    QStringList names;
    for (int row = 0; row < monsters->ListofMonsters->count(); ++row) names << monsters->ListofMonsters->item(row)->text();
    EXPECT_EQ(names, (QStringList{"Orc", "Rat", "Troll"}));
    EXPECT_EQ(app::variables().tables.MonsterTable.at(3).DescriptionNumber, 0);
}

// Tavrel I: every record keeps its length; the fixed part follows the name and
// blanks fill the rest. The name boxes take 24, 37 and 24 characters.
TEST_F(CustomiserTest, GameIRenamesKeepEachRecordsLength) {
    Customiser* e = open(1);
    ASSERT_NE(e, nullptr);
    const auto before = snapshot();
    pickOn(e, e->ItemsList, 3);
    typeAndLeave(e->ItemName, QStringLiteral("Long Sword of Kings!"));  // 10 to 20 characters
    pickOn(e, e->MonstersList, 1);
    typeAndLeave(e->MonsterName, QString(30, QLatin1Char('M')));
    EXPECT_EQ(e->MonsterName->text(), QString(24, QLatin1Char('M')));
    pickOn(e, e->SpellsList, 2);
    typeAndLeave(e->SpellName, QString(30, QLatin1Char('S')));
    EXPECT_EQ(e->SpellName->text(), QString(24, QLatin1Char('S')));
    pickOn(e, e->ItemsList, 1);
    typeOnly(e->ItemName, QString(40, QLatin1Char('I')));
    EXPECT_EQ(e->ItemName->text(), QString(37, QLatin1Char('I')));
    typeAndLeave(e->ItemName, QStringLiteral("Dagger"));
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});

    // The record in Tavrel I: length, name, the fixed part, then blanks.
    auto expected = [](const Bytes& file, std::size_t pos, const Shape& s, const std::string& oldName,
                       const std::string& name) {
        Bytes out = file;
        const std::size_t fixed = s.recordI - 2 - s.roomI;
        Bytes record;
        record.push_back(static_cast<std::uint8_t>(name.size()));
        record.push_back(0);
        record.insert(record.end(), name.begin(), name.end());
        const auto from = file.begin() + std::ptrdiff_t(pos - 1 + 2 + oldName.size());
        record.insert(record.end(), from, from + std::ptrdiff_t(fixed));
        record.resize(s.recordI, ' ');
        std::copy(record.begin(), record.end(), out.begin() + std::ptrdiff_t(pos - 1));
        return out;
    };
    const Bytes items = readBytes(gameFile("tdata3.tvl"));
    EXPECT_EQ(items, expected(before.at("tdata3.tvl"), items_.record[2], kItemShape, "Long Sword", "Long Sword of Kings!"));
    EXPECT_EQ(std::count(items.begin() + std::ptrdiff_t(items_.record[2] - 1 + 2 + 20 + 86),
                         items.begin() + std::ptrdiff_t(items_.record[2] - 1 + 125), ' '),
              17);
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")),
              expected(before.at("tdata5.tvl"), monsters_.record[0], kMonsterShape, "Rat", std::string(24, 'M')));
    EXPECT_EQ(readBytes(gameFile("tdata2.tvl")),
              expected(before.at("tdata2.tvl"), spells_.record[1], kSpellShape, "Fireball", std::string(24, 'S')));
}

// A Tavrel I spell record has room for 35 characters, its box takes 24: a longer
// name from the file is still shown and kept whole.
TEST_F(CustomiserTest, GameISpellNamesLongerThanTheBoxAreShownWhole) {
    const std::string longName(30, 'L');
    Customiser* e = open(1, 1, {{"Zap"}, {longName}});
    ASSERT_NE(e, nullptr);
    pickOn(e, e->SpellsList, 2);
    EXPECT_EQ(e->SpellName->text().toStdString(), longName);
    QTest::keyClick(e->SpellName, Qt::Key_End);
    QTest::keyClicks(e->SpellName, QStringLiteral("xyz"));
    EXPECT_EQ(e->SpellName->text().toStdString(), longName) << "no longer than it was";
    const auto before = snapshot();
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});
    EXPECT_EQ(snapshot(), before);
    typeAndLeave(e->SpellName, QString(30, QLatin1Char('S')));
    pickOn(e, e->SpellsList, 1);
    EXPECT_EQ(e->SpellName->maxLength(), 24);
}

TEST_F(CustomiserTest, ReloadDropsEveryChangeAndEmptiesThePage) {
    Customiser* e = open(2);
    ASSERT_NE(e, nullptr);
    pickOn(e, e->MonstersList, 1);
    typeAndLeave(e->MonsterName, QStringLiteral("Giant Rat"));
    typeInto(e->MonsterD, QStringLiteral("changed"));
    EXPECT_EQ(click(e->RevertButton), QStringList{});
    EXPECT_EQ(e->MonsterName->text(), "Giant Rat") << "the name box keeps its text until a pick";
    EXPECT_TRUE(e->MonsterName->isReadOnly());
    EXPECT_TRUE(e->MonsterD->isReadOnly());
    EXPECT_EQ(e->MonsterD->toPlainText(), "None Selected!");
    EXPECT_EQ(e->page(NameFileKind::Monsters).selected, 0);
    EXPECT_EQ(listTexts(e->MonstersList), (QStringList{"Rat", "Goblin", "Troll"}));
    pick(e->MonstersList, 1);
    EXPECT_EQ(e->MonsterName->text(), "Rat");
    EXPECT_EQ(e->MonsterD->toPlainText(), "A rat.\nIt bites.");
    const auto before = snapshot();
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});
    EXPECT_EQ(snapshot(), before);

    // A file that cannot be read any more: the window says so and saves nothing.
    fs::rename(gameFile("tdata3.tvl"), gameFile("elsewhere"));
    const QStringList said = click(e->RevertButton);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("tdata3.tvl")) << said[0].toStdString();
    EXPECT_FALSE(e->SaveButton->isEnabled());
    EXPECT_TRUE(e->RevertButton->isEnabled());
    fs::rename(gameFile("elsewhere"), gameFile("tdata3.tvl"));
    EXPECT_EQ(click(e->RevertButton), QStringList{});
    EXPECT_TRUE(e->SaveButton->isEnabled());
    EXPECT_EQ(listTexts(e->ItemsList), (QStringList{"Dagger", "Mace", "Long Sword"}));
}

// An empty name would end the game's list: the box gives the name back and says
// why, and Save never writes one. Characters the files cannot hold, and texts
// longer than a description holds, are refused as they are typed.
TEST_F(CustomiserTest, EmptyNamesAndCharactersTheFilesCannotHoldAreRefused) {
    Customiser* e = open(2);
    ASSERT_NE(e, nullptr);
    pickOn(e, e->ItemsList, 3);
    const QStringList said = app::test::answerMessageBoxes([&] { typeAndLeave(e->ItemName, QString()); });
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("cannot be empty")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("\"Long Sword\"")) << said[0].toStdString();
    EXPECT_EQ(e->ItemName->text(), "Long Sword");
    EXPECT_EQ(app::variables().tables.CustomiserData.items.entries[2].Name, "Long Sword");

    // Left as "Blade", then emptied while typing and Save pressed: the entry
    // keeps "Blade" meanwhile, and the box gets it back before the save.
    typeAndLeave(e->ItemName, QStringLiteral("Blade"));
    typeOnly(e->ItemName, QStringLiteral("Sword"));
    typeOnly(e->ItemName, QString());
    EXPECT_EQ(app::variables().tables.CustomiserData.items.entries[2].Name, "Blade");
    const QStringList saving = click(e->SaveButton);
    ASSERT_EQ(saving.size(), 2) << saving.join('|').toStdString();
    EXPECT_TRUE(saving[0].contains("cannot be empty"));
    EXPECT_EQ(saving[1], kSaved);
    EXPECT_EQ(e->ItemName->text(), "Blade");
    ItemTable t;
    ASSERT_TRUE(ItemFileReader(gameFile("tdata3.tvl"), GameVersion{2, 1}, t));
    ASSERT_EQ(t.ItemCount(), 3u);
    EXPECT_EQ(t.at(3).Name, "Blade");

    // A character without an 8-bit form is not taken; one with it is.
    typeOnly(e->ItemName, QStringLiteral("Sword"));
    typeChars(e->ItemName, QString(QChar(0x3A9)) + QString(QChar(0x20AC)));
    EXPECT_EQ(e->ItemName->text(), QString("Sword") + QChar(0x20AC));
    EXPECT_EQ(app::variables().tables.CustomiserData.items.entries[2].Name, "Sword\x80");
    pickOn(e, e->ItemsList, 1);
    typeInto(e->ItemD, QString());
    typeChars(e->ItemD, QString(QChar(0x3A9)));
    EXPECT_EQ(e->ItemD->toPlainText(), "A dagger.");
    EXPECT_EQ(app::variables().tables.CustomiserData.itemDescriptions.entries[4].Text, "A dagger.");

    // A description holds 32767 bytes, a line break taking two.
    const DescriptionTable& d = app::variables().tables.CustomiserData.itemDescriptions;
    e->ItemD->setFocus(Qt::TabFocusReason);
    e->ItemD->selectAll();
    QApplication::clipboard()->setText(QString(32765, QLatin1Char('a')));
    QTest::keyClick(e->ItemD, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(d.entries[4].Text.size(), 32765u);
    QTest::keyClick(e->ItemD, Qt::Key_Return);  // 32767
    EXPECT_EQ(d.entries[4].Text.size(), 32767u);
    QTest::keyClicks(e->ItemD, QStringLiteral("b"));
    EXPECT_EQ(d.entries[4].Text.size(), 32767u);
    EXPECT_EQ(e->ItemD->toPlainText().size(), 32766);
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});
    std::string text;
    ASSERT_TRUE(DescriptionLookup(gameFile("tdata20.tvl"), 4, text));
    EXPECT_EQ(text, std::string(32765, 'a') + "\r\n");
}

// The save of six files is all or nothing: a fourth file that cannot be written
// leaves all six as they were, and the message names it.
TEST_F(CustomiserTest, AFailedSaveOfTheFourthFileLeavesAllSixAsTheyWere) {
    Customiser* e = open(2);
    ASSERT_NE(e, nullptr);
    pickOn(e, e->ItemsList, 1);
    typeAndLeave(e->ItemName, QStringLiteral("Dirk-two"));
    typeInto(e->ItemD, QStringLiteral("changed"));
    pickOn(e, e->MonstersList, 1);
    typeAndLeave(e->MonsterName, QStringLiteral("Giant Rat"));
    typeInto(e->MonsterD, QStringLiteral("changed"));
    const auto before = snapshot();
    ::chmod(gameFile("tdata19.tvl").c_str(), 0444);
    const QStringList said = click(e->SaveButton);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].startsWith("The names and descriptions were not saved.")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromStdString(gameFile("tdata19.tvl").string()))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("read-only")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("No file was changed.")) << said[0].toStdString();
    EXPECT_EQ(snapshot(), before);
    for (const auto& entry : fs::directory_iterator(game_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
    // The edits are still there: once the file can be written, they are saved.
    ::chmod(gameFile("tdata19.tvl").c_str(), 0644);
    EXPECT_EQ(click(e->SaveButton), QStringList{kSaved});
    std::string text;
    ASSERT_TRUE(DescriptionLookup(gameFile("tdata19.tvl"), 1, text));
    EXPECT_EQ(text, "changed");
}

}  // namespace
}  // namespace tavrel::editors::test
