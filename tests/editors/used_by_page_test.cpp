// The "Used by" page of the item, monster and spell editors, driven from the
// title screen on sample sets whose references are cleared and then planted at
// known places: the page comes right after the window's own pages, lists for
// the record picked exactly the places that refer to it, says so when nothing
// does, and names a missing file in one line without stopping the window;
// Re-load reads the other files again.
#include "editors/items/item_editor.h"
#include "editors/monsters/monster_editor.h"
#include "editors/spells/spell_editor.h"
#include "editors/used_by_page.h"
#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/files.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/store.h"
#include "fields/qt/text_boxes.h"
#include "tests/editors/editor_test_support.h"

#include <QListWidget>
#include <QTabWidget>

#include <cstdlib>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;

// Records a fatal gtest failure carrying the status message when a read or write of a game file
// fails.
void must(const Status& s) { ASSERT_TRUE(s.ok) << s.message; }

// The lines of the page, one a line, as text a failure shows readably.
std::string shown(QWidget* window) {
    // The page's list is found by object name; EXPECT_NE rather than ASSERT lets the function
    // still return a string, and the loop's `list &&` guard makes a missing list give an empty
    // string instead of a null dereference.
    auto* list = window->findChild<QListWidget*>(QStringLiteral("UsedByList"));
    EXPECT_NE(list, nullptr);
    QStringList out;
    for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
    return out.join(QLatin1Char('\n')).toStdString();
}
// Joins expected lines exactly as shown() joins the page's lines, so the two compare as one text;
// an empty list gives an empty string.
std::string lines(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

// Names are converted through fields::fromGameText, so an expected line spells a name the way the
// editors display it.
QString gameText(const std::string& raw) { return fields::fromGameText(raw); }


// Each test runs once per game number, 1 or 2; SetUp writes a fresh sample set for that game,
// plants the references, then opens the title screen.
class UsedByTest : public EditorTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const int game = GetParam();
        const GameVersion v{game, 1};
        // Paths are wrapped in single quotes for the shell, and the sample tool's output is
        // discarded; a nonzero exit status ends SetUp.
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --game " + std::to_string(game) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);

        // Every reference of the sample set is cleared, and a few put where the
        // test knows them.
        ItemTable items;
        // Every item's SpellNumber is zeroed first, so the one planted on item 2 is the only spell
        // reference the spell page can find.
        must(ItemFileReader(gameFile("tdata3.tvl"), v, items));
        for (ItemRecord& r : items.records) r.SpellNumber = 0;
        items.at(2).SpellNumber = game == 1 ? 5 : 3;  // spell 3 of the spell editor's list
        must(ItemFileWriter(gameFile("tdata3.tvl"), v, items));
        // itemNumber_ is the ItemNumber of item record 3; the characters, monster 2 and the store
        // all refer to it.
        itemNumber_ = items.at(3).ItemNumber;
        itemNames_ = {gameText(items.at(2).Name), gameText(items.at(3).Name)};

        MonsterTable monsters;
        must(LoadMonsters(gameFile("tdata5.tvl"), v, monsters));
        for (MonsterRecord& r : monsters.records) r.ItemSlots.fill(-1);
        // The slot holds -itemNumber_ - 2, e.g. an item number of 7 is stored as -9; index 2 is
        // listed on the item page as "item slot 3".
        monsters.at(2).ItemSlots[2] = static_cast<std::int16_t>(-itemNumber_ - 2);
        must(SaveMonsters(gameFile("tdata5.tvl"), v, monsters));
        monsterNames_ = {gameText(monsters.at(2).Name), gameText(monsters.at(4).Name)};

        CharacterFile chars;
        must(loadCharacters(gameFile("tdata4.tvl"), chars));
        for (CharacterRecord& c : chars.records) {
            // Every possession slot is emptied and every companion index set to -1, so only the
            // slots planted below refer to anything.
            for (ItemSlot& s : c.ItemSlots) s = ItemSlot{0, -1, 0, 0, 0};
            for (CompanionSlot& s : c.CompanionSlots) s.MonsterIndex = -1;
        }
        while (chars.records[who_ - 1].Name == std::string(kCharacterNameWidth, ' ')) ++who_;
        CharacterRecord& c = chars.at(who_);
        // The two slots differ only in their last field; the item page lists index 1 as
        // "possession slot 2, equipped" and index 4 as "possession slot 5, not equipped".
        c.ItemSlots[1] = ItemSlot{2, itemNumber_, 0, 5, 1};
        c.ItemSlots[4] = ItemSlot{2, itemNumber_, 0, 5, 0};
        // Companion index 0 is listed as "companion slot 1" on monster 4's page, since it carries
        // monster 4's MonsterNumber.
        c.CompanionSlots[0].MonsterIndex = 3;
        c.CompanionSlots[0].MonsterNumber = monsters.at(4).MonsterNumber;
        must(saveCharacters(gameFile("tdata4.tvl"), chars));
        // The name is trimmed because the record pads it with spaces to the field's width.
        who_name_ = gameText(c.Name).trimmed();

        ItemTable storeNames;
        StoreTable store;
        must(ReadStoreItemNames(gameFile("tdata3.tvl"), v, storeNames));
        // The store file is read with the item count taken from tdata3, so the item file must be
        // written before it.
        must(ReadStoreEntries(gameFile("tdata6.tvl"), storeNames.ItemCount(), store));
        for (StoreEntry& e : store.entries) e = StoreEntry{};
        // Entry 3 is the only store entry left, listed as "Store entry 3" with item 3's name.
        store.at(3) = StoreEntry{2, itemNumber_, 0, 1, 0, 0};
        must(WriteStoreEntries(gameFile("tdata6.tvl"), store));

        MonsterTable confinementNames;
        ConfinementTable confinement;
        must(ReadMonsterNames(gameFile("tdata5.tvl"), v, confinementNames));
        // The confinement file needs the monster count, read from tdata5 after the monster file
        // has been saved.
        must(ReadConfinement(gameFile("tdata15.tvl"), confinementNames.MonsterCount(), confinement));
        for (ConfinementEntry& e : confinement.entries) e = ConfinementEntry{};
        // Entry 4 refers to monster 4 by number; the monster page lists it as "Confinement entry
        // 4".
        confinement.at(4) = ConfinementEntry{3, monsters.at(4).MonsterNumber, 0, 0, 2};
        must(WriteConfinement(gameFile("tdata15.tvl"), confinement));

        // The title screen starts only after every file has been written, so each editor loads the
        // planted data.
        start(game);
    }

    // Moves a data file away, or back.
    void hide(const std::string& name) { fs::rename(gameFile(name), gameFile(name + ".away")); }
    // Undoes hide(); an open window sees the file again only after its Re-load button is clicked.
    void restore(const std::string& name) { fs::rename(gameFile(name + ".away"), gameFile(name)); }
    // The exact line the page shows for a missing file, ending with the game directory's path.
    QString missingLine(const std::string& name) const {
        return QString::fromStdString(name) +
               QStringLiteral(" could not be read, so what it holds is not listed: the file is missing from ") +
               QString::fromStdString(game_.path().string());
    }
    // The place's %1 is filled with the slot before it is inserted, e.g. character(2, "possession
    // slot %1, equipped") gives Character 1 "Name": possession slot 2, equipped.
    QString character(int slot, const char* place) const {
        return QStringLiteral("Character %1 \"%2\": %3").arg(who_).arg(who_name_).arg(QString::fromLatin1(place).arg(slot));
    }

    // The "Used by" page sits right after the window's own pages, whose last is
    // the description (hidden in Tavrel I), and the comparison's "Differences".
    static void expectPageAfterTheOwnPages(QTabWidget* tabs) {
        // Index 0 is never allowed, so the pages at at - 1 and at - 2 exist when they are checked
        // below.
        const int at = tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("UsedByPage")));
        ASSERT_GT(at, 0);
        EXPECT_EQ(tabs->tabText(at).toStdString(), "Used by");
        EXPECT_TRUE(tabs->isTabVisible(at));
        EXPECT_EQ(tabs->widget(at - 1)->objectName().toStdString(), "DifferencesPage");
        EXPECT_EQ(tabs->widget(at - 2)->objectName().toStdString(), "DescriptionPage");
    }

    std::int16_t itemNumber_ = 0;
    std::size_t who_ = 1;
    QString who_name_;
    QStringList itemNames_;     // items 2 and 3
    QStringList monsterNames_;  // monsters 2 and 4
};

// Suite names become Game1 and Game2.
INSTANTIATE_TEST_SUITE_P(Games, UsedByTest, ::testing::Values(1, 2),
                         [](const auto& info) { return "Game" + std::to_string(info.param); });

TEST_P(UsedByTest, ItemPageListsPossessionsMonsterSlotsAndStock) {
    // The store file is moved away before the window opens, so its one-line message shows from the
    // start.
    hide("tdata6.tvl");
    press(QStringLiteral("ItemEditorButton"));
    auto* e = window<ItemEditor>();
    ASSERT_NE(e, nullptr) << "a missing store file does not stop the window";
    expectPageAfterTheOwnPages(e->ItemTabs);
    EXPECT_EQ(shown(e), lines(QStringList{missingLine("tdata6.tvl")})) << "before a pick: only the file that is missing";

    // Record 3 is the item planted in SetUp; its store entry is missing from the list because
    // tdata6 is hidden.
    pick(e->ListofItems, 3);
    const QStringList held{character(2, "possession slot %1, equipped"),
                           character(5, "possession slot %1, not equipped"),
                           QStringLiteral("Monster 2 \"%1\": item slot 3").arg(monsterNames_[0])};
    // The missing-file line comes first, then the character slots, then the monster slot.
    EXPECT_EQ(shown(e), lines(QStringList{missingLine("tdata6.tvl")} + held));
    // Item record 4 is referred to by nothing, yet the missing-file line still comes before the
    // "Nothing" line.
    pick(e->ListofItems, 4);
    EXPECT_EQ(shown(e), lines((QStringList{missingLine("tdata6.tvl"),
                                     QStringLiteral("Nothing in the other files refers to this item.")})));

    // Re-load reads the store file again.
    restore("tdata6.tvl");
    // After Re-load the page is empty until a record is picked again.
    click(e->RevertButton);
    EXPECT_EQ(shown(e), lines(QStringList{}));
    pick(e->ListofItems, 3);
    // With the store file back, its entry is added after the lines listed earlier.
    EXPECT_EQ(shown(e), lines(held + QStringList{QStringLiteral("Store entry 3 \"%1\": stock").arg(itemNames_[1])}));
}

TEST_P(UsedByTest, MonsterPageListsCompanionsAndConfinement) {
    // The character file is hidden, so the companion reference is missing while the confinement
    // reference is still found.
    hide("tdata4.tvl");
    press(QStringLiteral("MonsterEditorButton"));
    auto* e = window<MonsterEditor>();
    ASSERT_NE(e, nullptr);
    expectPageAfterTheOwnPages(e->MonsterTab);
    pick(e->ListofMonsters, 4);
    const QString confined = QStringLiteral("Confinement entry 4 \"%1\": confinement").arg(monsterNames_[1]);
    EXPECT_EQ(shown(e), lines((QStringList{missingLine("tdata4.tvl"), confined})));
    restore("tdata4.tvl");
    click(e->RevertButton);
    pick(e->ListofMonsters, 4);
    // Once the characters are read again, the companion line comes before the confinement line.
    EXPECT_EQ(shown(e), lines((QStringList{character(1, "companion slot %1"), confined})));
    // Monster 2 holds the item in one of its own slots, but no record refers to monster 2.
    pick(e->ListofMonsters, 2);
    EXPECT_EQ(shown(e), lines(QStringList{QStringLiteral("Nothing in the other files refers to this monster.")}))
        << "an item slot of the monster is no reference to it";
}

TEST_P(UsedByTest, SpellPageListsTheItemsCarryingIt) {
    press(QStringLiteral("SpellButton"));
    auto* e = window<SpellEditor>();
    ASSERT_NE(e, nullptr);
    expectPageAfterTheOwnPages(e->SpellTab);
    // Spell 3 in the list is the spell planted on item 2 in SetUp.
    pick(e->SpellList, 3);
    EXPECT_EQ(shown(e), lines(QStringList{QStringLiteral("Item 2 \"%1\": spell").arg(itemNames_[0])}));
    pick(e->SpellList, 1);
    EXPECT_EQ(shown(e), lines(QStringList{QStringLiteral("Nothing in the other files refers to this spell.")}));

    // An item file that cannot be read is one line; the window goes on.
    hide("tdata3.tvl");
    // A directory with the item file's name makes the file impossible to read without it being
    // missing; only the message's fixed start is checked because the reason that follows is not
    // fixed here.
    fs::create_directory(gameFile("tdata3.tvl"));
    click(e->RevertButton);
    pick(e->SpellList, 3);
    // The text is split back into lines so the count and each line can be checked on their own.
    const QStringList got = QString::fromStdString(shown(e)).split(QLatin1Char('\n'));
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("tdata3.tvl could not be read, so what it holds is not listed: ")))
        << got[0].toStdString();
    EXPECT_EQ(got[1].toStdString(), "Nothing in the other files refers to this spell.");
}

}  // namespace
}  // namespace tavrel::editors::test
