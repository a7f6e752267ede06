// Undo and redo in every editor window, driven from the title screen on sample
// sets of both versions: each kind of edit (a box, a list, a check box, an
// option, a name, an action on a whole record or table) is undone and redone,
// and the files saved after the undo are those saved before the edit, after the
// redo those of the edit. Then the keys, the Edit menu's names, merging, and the
// modified marker.
#include "app/history_window.h"
#include "app/variables.h"
#include "editors/characters/character_editor.h"
#include "editors/confinement/confinement_editor.h"
#include "editors/customiser/customiser.h"
#include "editors/guilds/guild_editor.h"
#include "editors/items/item_editor.h"
#include "editors/monsters/monster_editor.h"
#include "editors/races/race_form.h"
#include "editors/spells/spell_editor.h"
#include "editors/store/store_editor.h"
#include "fields/qt/text_boxes.h"
#include "tests/editors/editor_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>
#include <QUndoView>

#include <functional>
#include <map>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;

using Files = std::map<std::string, Bytes>;

// The names of the files that differ, or "".
std::string differing(const Files& a, const Files& b) {
    // Collects, space-separated, the names of files whose contents differ or that exist on one
    // side only; an empty result means both snapshots hold the same names with the same bytes. For
    // example, a = {x: 1, y: 2} and b = {x: 1, z: 3} give "y z ".
    std::string out;
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        // A name missing from b counts as differing, so a file a save removed is reported.
        if (other == b.end() || other->second != bytes) out += name + " ";
    }
    // The second pass adds the names found only in b, such as a file a save created; names already
    // in a were settled by the first loop.
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out += name + " ";
    return out;
}

// The using-declarations in the public section make EditorTest's typing and picking helpers public
// here, so the free lambdas built in editCases, outside any test body, can call them as
// UndoTest::typeAndLeave and the like.
class UndoTest : public EditorTest {
public:
    using EditorTest::pick;
    using EditorTest::typeAndEnter;
    using EditorTest::typeAndLeave;
    using EditorTest::typeOnly;

protected:
    // Runs the sample-set program through the shell on the game directory, with both paths in
    // single quotes and its output discarded; a nonzero exit status fails the assertion.
    void makeSample(int game) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --game " + std::to_string(game) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    // A snapshot of every entry directly in the game directory, keyed by file name, so two
    // snapshots can be compared with differing after each save.
    Files files() const {
        Files out;
        for (const auto& entry : fs::directory_iterator(game_.path()))
            out[entry.path().filename().string()] = readBytes(entry.path());
        return out;
    }
    EditorWindow* active() const {
        // Null when no subwindow is active or the active one is not an EditorWindow.
        return qobject_cast<EditorWindow*>(frame_->mdiArea()->activeSubWindow());
    }
    // Saves, answering the question and the confirmation; fails on any other message.
    void save(EditorWindow* w) {
        // click answers Yes to each message box and returns their texts; a text holding "not" is
        // taken as a report that the save failed.
        const QStringList texts = click(w->SaveButton, QMessageBox::Yes);
        for (const QString& t : texts) EXPECT_FALSE(t.contains(QStringLiteral("not"))) << t.toStdString();
    }

public:
    // pick works on record numbers, so a visible row is first turned into the record it shows.
    static void pickRow(RecordListBox* list, int row) { pick(list, list->recordAt(row)); }
    // A list without text: the next entry by the keyboard, as a user chooses.
    static void nextEntry(QComboBox* list) {
        activate(list);
        // At the last entry the key is Up instead of Down, so the value always changes. With three
        // entries and entry 2 current, Up moves to entry 1.
        QTest::keyClick(list, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
        QApplication::processEvents();
    }
public:
    static void activate(QWidget* w) {
        // The window is made active first, so that the tab-reason focus below lands in a window
        // that can hold the focus.
        if (!w->window()->isActiveWindow()) {
            w->window()->activateWindow();
            QApplication::setActiveWindow(w->window());
        }
        w->setFocus(Qt::TabFocusReason);
    }
    // The game text as the windows show it, without the padding that trimming removes; the Edit
    // menu's names are compared against this form.
    static QString shown(const std::string& raw) { return fields::fromGameText(raw).trimmed(); }
    static QString nextNumber(const QLineEdit* box, int max) {
        // The box's value plus one, or minus one at the maximum, so the new value always differs
        // and stays in range. "12" with max 99 gives "13", "99" gives "98", and an empty box
        // (toInt 0) gives "1".
        const int v = box->text().toInt();
        return QString::number(v < max ? v + 1 : v - 1);
    }
};

// One kind of edit in one window: `show` picks what the edit needs (a save
// right after it is the file without edits), `edit` makes it, and the Edit
// menu then names it `undoText`.
struct EditCase {
    // The object name of the title-screen button that opens the window.
    const char* button;
    // A label for the case, used only in the trace of a failing case.
    const char* kind;
    // Runs before the first save, so it must leave the window as read plus picks; an edit made
    // here would fall into the baseline files.
    std::function<void(EditorWindow*)> show;
    std::function<void(EditorWindow*)> edit;
    // Called after the edit, so names read from the table already hold any change the edit made.
    std::function<QString(EditorWindow*)> undoText;
};

template <class W>
W* as(EditorWindow* w) {
    // Null when w is another kind of window; the cases rely on each being used only with the
    // window its button opens.
    return qobject_cast<W*>(w);
}

// The cases for one game version; game 2 adds the monster description and the character picture
// cases.
std::vector<EditCase> editCases(int game) {
    std::vector<EditCase> cases;
    auto monster = [](EditorWindow* w) { return as<MonsterEditor>(w); };
    const auto pickMonster = [monster](EditorWindow* w) { UndoTest::pickRow(monster(w)->ListofMonsters, 3); };
    // Reads the name from the table at the selected record rather than from a box, so it matches
    // whatever name the record holds at the time of the check.
    const auto monsterName = [monster](EditorWindow* w) {
        return fields::fromGameText(
                   app::variables().tables.MonsterTable.at(std::size_t(monster(w)->SelectedMonster)).Name)
            .trimmed();
    };
    cases.push_back({"MonsterEditorButton", "box", pickMonster,
                     [monster](EditorWindow* w) {
                         QLineEdit* box = monster(w)->HitsText;
                         UndoTest::typeAndLeave(box, UndoTest::nextNumber(box, 5000));
                     },
                     [monsterName](EditorWindow* w) { return "Undo Hit Points of " + monsterName(w); }});
    // Slot 2 is set to hold a specific item (the first type option, then a different item from the
    // list), so that clicking the second type option changes what the slot holds.
    cases.push_back({"MonsterEditorButton", "option",
                     [monster, pickMonster](EditorWindow* w) {
                         pickMonster(w);
                         // A slot that holds a specific item, so that the type option changes it.
                         MonsterEditor* e = monster(w);
                         e->ItemSelect->setValue(2);
                         if (!e->ItemType[0]->isChecked()) QTest::mouseClick(e->ItemType[0], Qt::LeftButton);
                         UndoTest::nextEntry(e->ItemText);
                     },
                     [monster](EditorWindow* w) {
                         QTest::mouseClick(monster(w)->ItemType[1], Qt::LeftButton);
                     },
                     [monsterName](EditorWindow* w) { return "Undo Item Slot 2 of " + monsterName(w); }});
    // The second item type is set and the monster's type list moved, so the whole-record action
    // has a selection to spread over every slot.
    cases.push_back({"MonsterEditorButton", "whole record",
                     [monster, pickMonster](EditorWindow* w) {
                         pickMonster(w);
                         MonsterEditor* e = monster(w);
                         if (!e->ItemType[1]->isChecked()) QTest::mouseClick(e->ItemType[1], Qt::LeftButton);
                         UndoTest::nextEntry(e->TypeText);
                     },
                     [monster](EditorWindow* w) { QTest::mouseClick(monster(w)->SetButton, Qt::LeftButton); },
                     [](EditorWindow*) { return QStringLiteral("Undo Set All to Selected Item"); }});

    auto item = [](EditorWindow* w) { return as<ItemEditor>(w); };
    const auto pickItem = [item](EditorWindow* w) { UndoTest::pickRow(item(w)->ListofItems, 4); };
    const auto itemName = [item](EditorWindow* w) {
        return fields::fromGameText(app::variables().tables.ItemTable.at(std::size_t(item(w)->SelectedItem)).Name)
            .trimmed();
    };
    // The check box's caption comes from fieldName, so the expected text follows the window's own
    // label for that guild.
    cases.push_back({"ItemEditorButton", "check box", pickItem,
                     [item](EditorWindow* w) { QTest::mouseClick(item(w)->AllowedGuild[2], Qt::LeftButton); },
                     [item, itemName](EditorWindow* w) {
                         return "Undo " + EditorDocument::fieldName(item(w)->AllowedGuild[2]) + " Allowed of " +
                                itemName(w);
                     }});

    auto spell = [](EditorWindow* w) { return as<SpellEditor>(w); };
    const auto spellName = [spell](EditorWindow* w) {
        // The spell table is read through records from SelectedSpell minus one, unlike the monster
        // and item tables, which are read with at on the selected number.
        return fields::fromGameText(
                   app::variables().tables.SpellTable.records.at(std::size_t(spell(w)->SelectedSpell) - 1).Name)
            .trimmed();
    };
    cases.push_back({"SpellButton", "list", [spell](EditorWindow* w) { UndoTest::pickRow(spell(w)->SpellList, 2); },
                     [spell](EditorWindow* w) { UndoTest::nextEntry(spell(w)->ClassText); },
                     [spellName](EditorWindow* w) { return "Undo Class of " + spellName(w); }});

    auto guild = [](EditorWindow* w) { return as<GuildEditor>(w); };
    // The guild case edits the record reached by one click on PlusButton; the box's new value
    // comes from nextNumber with a maximum of 99.
    cases.push_back({"GuildButton", "box", [guild](EditorWindow* w) { QTest::mouseClick(guild(w)->PlusButton, Qt::LeftButton); },
                     [guild](EditorWindow* w) {
                         QLineEdit* box = guild(w)->HitRatingText;
                         UndoTest::typeAndLeave(box, UndoTest::nextNumber(box, 99));
                     },
                     [guild](EditorWindow* w) { return "Undo Hit Rg of " + guild(w)->NameText->text().trimmed(); }});

    auto race = [](EditorWindow* w) { return as<RaceForm>(w); };
    cases.push_back({"RaceButton", "list", [race](EditorWindow* w) { QTest::mouseClick(race(w)->PlusButton, Qt::LeftButton); },
                     [race](EditorWindow* w) { UndoTest::nextEntry(race(w)->AlignmentText); },
                     [race](EditorWindow* w) { return "Undo Alignments of " + race(w)->RaceText->text().trimmed(); }});

    auto store = [](EditorWindow* w) { return as<StoreEditor>(w); };
    // The good count toggles between 0 and 3 whatever the entry held; as the store tests show, a
    // nonzero count also sets the entry's item index and number, so one step changes several
    // fields.
    cases.push_back({"StoreButton", "box (normalised)", [store](EditorWindow* w) { UndoTest::pickRow(store(w)->ItemNames, 5); },
                     [store](EditorWindow* w) {
                         QLineEdit* box = store(w)->GoodText;
                         UndoTest::typeAndLeave(box, box->text() == "0" ? "3" : "0");
                     },
                     [store](EditorWindow* w) { return "Undo Good Stock of " + store(w)->ItemName->text().trimmed(); }});

    auto confinement = [](EditorWindow* w) { return as<Confinement>(w); };
    // Toggles the evil count between 0 and 2 on the monster at row 6.
    cases.push_back({"ConfinementButton", "box (entry identity)",
                     [confinement](EditorWindow* w) { UndoTest::pickRow(confinement(w)->MonsterNames, 6); },
                     [confinement](EditorWindow* w) {
                         QLineEdit* box = confinement(w)->EvilText;
                         UndoTest::typeAndLeave(box, box->text() == "0" ? "2" : "0");
                     },
                     [confinement](EditorWindow* w) {
                         return "Undo Evil Count of " + confinement(w)->MonsterName->text().trimmed();
                     }});

    auto character = [](EditorWindow* w) { return as<CharacterEditor>(w); };
    const auto pickCharacter = [character](EditorWindow* w) { UndoTest::pickRow(character(w)->ListofCharacters, 1); };
    const auto characterName = [character](EditorWindow* w) {
        return UndoTest::shown(app::variables().tables.CharacterTable.at(std::size_t(character(w)->SelectedCharacter)).Name);
    };
    cases.push_back({"CharacterEditorButton", "mirrored box", pickCharacter,
                     [character](EditorWindow* w) {
                         // The second of the HitsText boxes is edited; the undo text names the
                         // character read from the table.
                         QLineEdit* box = character(w)->HitsText[1];
                         UndoTest::typeAndLeave(box, UndoTest::nextNumber(box, 999));
                     },
                     [characterName](EditorWindow* w) { return "Undo Hit Points of " + characterName(w); }});
    cases.push_back({"CharacterEditorButton", "name", pickCharacter,
                     [character](EditorWindow* w) { UndoTest::typeAndLeave(character(w)->NameText, "Renamed One"); },
                     [](EditorWindow*) { return QStringLiteral("Undo Name of "); }});
    cases.push_back({"CharacterEditorButton", "list", pickCharacter,
                     [character](EditorWindow* w) { UndoTest::nextEntry(character(w)->RaceText); },
                     [characterName](EditorWindow* w) { return "Undo Race of " + characterName(w); }});
    cases.push_back({"CharacterEditorButton", "whole record", pickCharacter,
                     [character](EditorWindow* w) { QTest::mouseClick(character(w)->SetAll, Qt::LeftButton); },
                     [](EditorWindow*) { return QStringLiteral("Undo Set All to 100"); }});
    // An action on the whole table, taken with a character already picked; the menu names it
    // without a record.
    cases.push_back({"CharacterEditorButton", "whole table", pickCharacter,
                     [character](EditorWindow* w) { QTest::mouseClick(character(w)->Undelete, Qt::LeftButton); },
                     [](EditorWindow*) { return QStringLiteral("Undo Un-delete all characters"); }});

    // The character's actions, each one step; the record first holds what they take away.
    struct CharacterAction {
        const char* kind;
        // A pointer to the button member; null selects the first companion's ResetComp button
        // instead.
        QPushButton* CharacterEditor::*button;
        std::function<void(CharacterRecord&)> prepare;
    };
    const CharacterAction characterActions[] = {
        {"Resurrect", &CharacterEditor::ResurrectButton, [](CharacterRecord& c) { c.Dead = 1; }},
        {"Send to City", &CharacterEditor::ReturnButton, [](CharacterRecord& c) { c.DungeonLevel = 3; }},
        {"Remove All Quests", &CharacterEditor::QuestButton,
         [](CharacterRecord& c) { c.GuildSlots[0].QuestA = c.GuildSlots[1].QuestB = 7; }},
        {"Reset Comp.", nullptr,
         [](CharacterRecord& c) { c.CompanionSlots[0].HitPoints = c.CompanionSlots[0].MaxHitPoints = 1; }},
    };
    for (const CharacterAction& a : characterActions) {
        // a is captured by value, so each case keeps its own action after the loop's variable is
        // gone.
        auto button = [character, a](EditorWindow* w) {
            return a.button ? character(w)->*a.button : character(w)->ResetComp[0];
        };
        cases.push_back({"CharacterEditorButton", a.kind,
                         [character, pickCharacter, a](EditorWindow* w) {
                             // Picks, changes the selected record directly in the table, then
                             // picks again so the window shows the prepared values before the
                             // baseline save.
                             pickCharacter(w);
                             auto& t = app::variables().tables.CharacterTable;
                             a.prepare(t.at(std::size_t(character(w)->SelectedCharacter)));
                             pickCharacter(w);
                             if (!a.button) {
                                 // A companion of a known monster, so that the reset has values to take.
                                 CompanionSlot& s = t.at(std::size_t(character(w)->SelectedCharacter)).CompanionSlots[0];
                                 // A companion slot naming monster 2 gives the reset values to
                                 // take; the extra pick shows the changed slot.
                                 s.MonsterIndex = 2;
                                 pickCharacter(w);
                             }
                         },
                         [button](EditorWindow* w) { QTest::mouseClick(button(w), Qt::LeftButton); },
                         [button](EditorWindow* w) { return "Undo " + EditorDocument::plainCaption(button(w)->text()); }});
    }
    cases.push_back({"CharacterEditorButton", "possession pick",
                     [character, pickCharacter](EditorWindow* w) {
                         // An item that is not worn can be changed.
                         pickCharacter(w);
                         // Possession 1 is marked not worn, so moving its item list makes a step.
                         app::variables()
                             .tables.CharacterTable.at(std::size_t(character(w)->SelectedCharacter))
                             .ItemSlots[0]
                             .Equipped = 0;
                         pickCharacter(w);
                     },
                     [character](EditorWindow* w) { UndoTest::nextEntry(character(w)->NameofItem); },
                     [characterName](EditorWindow* w) { return "Undo Possession 1 of " + characterName(w); }});
    cases.push_back({"CharacterEditorButton", "companion pick", pickCharacter,
                     [character](EditorWindow* w) { UndoTest::nextEntry(character(w)->CompRace[0]); },
                     [characterName](EditorWindow* w) { return "Undo Companion 1 of " + characterName(w); }});

    auto customiser = [](EditorWindow* w) { return as<Customiser>(w); };
    // The tab that contains ItemsList is made current before the pick, so the list and its name
    // box are on show.
    cases.push_back({"CustomiserButton", "name (stored as typed)",
                     [customiser](EditorWindow* w) {
                         Customiser* c = customiser(w);
                         for (int i = 0; i < c->CustomiserTab->count(); ++i)
                             if (c->CustomiserTab->widget(i)->isAncestorOf(c->ItemsList)) c->CustomiserTab->setCurrentIndex(i);
                         UndoTest::pickRow(c->ItemsList, 2);
                     },
                     [customiser](EditorWindow* w) {
                         // Each key stores; together they are one step.
                         UndoTest::typeAndLeave(customiser(w)->ItemName, "Newname");
                     },
                     [](EditorWindow*) { return QStringLiteral("Undo Name of "); }});
    // Monster descriptions are edited only on game 2 sample sets.
    if (game == 2)
        cases.push_back({"CustomiserButton", "description (stored as typed)",
                         [customiser](EditorWindow* w) {
                             Customiser* c = customiser(w);
                             for (int i = 0; i < c->CustomiserTab->count(); ++i)
                                 if (c->CustomiserTab->widget(i)->isAncestorOf(c->MonstersList))
                                     c->CustomiserTab->setCurrentIndex(i);
                             UndoTest::pickRow(c->MonstersList, 3);
                         },
                         [customiser](EditorWindow* w) {
                             QPlainTextEdit* box = customiser(w)->MonsterD;
                             UndoTest::activate(box);
                             // Each key stores; together they are one step.
                             QTest::keyClicks(box, "More words");
                             QApplication::processEvents();
                         },
                         [](EditorWindow*) { return QStringLiteral("Undo Description of "); }});
    if (game == 2)
        cases.push_back({"CharacterEditorButton", "picture", pickCharacter,
                         [character](EditorWindow* w) {
                             // A click on the bar's arrow.
                             QScrollBar* bar = character(w)->PictureNumber;
                             UndoTest::activate(bar);
                             // One step toward the maximum, or back from it when already there, so
                             // the picture number always changes.
                             bar->triggerAction(bar->value() < bar->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                                              : QAbstractSlider::SliderSingleStepSub);
                         },
                         [characterName](EditorWindow* w) { return "Undo Picture of " + characterName(w); }});
    return cases;
}

class UndoEveryWindow : public UndoTest, public ::testing::WithParamInterface<int> {};

// One run per game version, named GameI and GameII instead of by index.
INSTANTIATE_TEST_SUITE_P(Games, UndoEveryWindow, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "GameI" : "GameII"; });

// For each case: open the window, show, save a baseline, edit, save, undo and save, redo and save,
// then close, comparing the saved files each time.
TEST_P(UndoEveryWindow, UndoGivesTheFilesWithoutTheEditAndRedoThoseOfTheEdit) {
    const int game = GetParam();
    makeSample(game);
    start(game);
    QAction* undo = frame_->undoAction();
    QAction* redo = frame_->redoAction();
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    for (const EditCase& c : editCases(game)) {
        SCOPED_TRACE(std::string(c.button) + ": " + c.kind);
        // press returns the texts of any messages shown while the window opened; they are printed
        // if no editor window became active.
        const QStringList opening = press(QString::fromLatin1(c.button));
        EditorWindow* w = active();
        ASSERT_NE(w, nullptr) << opening.join('|').toStdString();
        const QString caption = w->windowTitle();
        c.show(w);
        // The baseline is what a save writes without edits, not the sample files as made, since a
        // save may rewrite bytes the edit never touches.
        save(w);
        const Files before = files();
        // The stack size after the picks, so that only the edit itself is counted.
        const int steps = w->undoStack()->count();

        c.edit(w);
        EXPECT_EQ(w->undoStack()->count(), steps + 1) << "one edit, one step";
        EXPECT_TRUE(w->isWindowModified());
        EXPECT_TRUE(w->ModifiedMarker->isVisible());
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        const QString expected = c.undoText(w);
        // startsWith, because the menu text may hold more after the record's name.
        EXPECT_TRUE(undo->text().startsWith(expected)) << undo->text().toStdString() << " / " << expected.toStdString();
        save(w);
        const Files edited = files();
        EXPECT_FALSE(differing(edited, before).empty()) << "the edit changes the files";
        // A successful save makes the current state the saved one.
        EXPECT_FALSE(w->isWindowModified());

        undo->trigger();
        // The saved state now includes the edit, so undoing moves away from it and marks the
        // window modified.
        EXPECT_TRUE(w->isWindowModified()) << "the saved state had the edit";
        EXPECT_TRUE(redo->isEnabled());
        // mid(4) drops "Undo": "Undo Hit Points of X" becomes " Hit Points of X", and the redo
        // text must begin "Redo Hit Points of X".
        EXPECT_TRUE(redo->text().startsWith("Redo" + expected.mid(4))) << redo->text().toStdString();
        save(w);
        EXPECT_EQ(differing(files(), before), "");

        redo->trigger();
        save(w);
        // After the redo the saved files must equal those saved right after the edit, byte for
        // byte.
        EXPECT_EQ(differing(files(), edited), "");
        EXPECT_EQ(w->windowTitle(), caption);
        EXPECT_TRUE(click(w->CloseButton).isEmpty()) << "Close asks nothing";
        // After Close the title screen is active, and it has no stack; the next case opens its
        // window afresh.
        EXPECT_FALSE(undo->isEnabled()) << "the title screen has nothing to undo";
    }
}

// The Edit menu follows the window: the record changed is shown again, picked in
// its list, with every box refreshed.
TEST_F(UndoTest, UndoShowsTheRecordThatChanged) {
    makeSample(2);
    start(2);
    press(QStringLiteral("MonsterEditorButton"));
    auto* e = qobject_cast<MonsterEditor*>(active());
    ASSERT_NE(e, nullptr);
    // Two edits on two different records, so each undo must bring its own record back into view.
    pickRow(e->ListofMonsters, 1);
    const int first = e->SelectedMonster;
    const QString firstHits = e->HitsText->text();
    typeAndLeave(e->HitsText, nextNumber(e->HitsText, 5000));
    pickRow(e->ListofMonsters, 2);
    const int second = e->SelectedMonster;
    const QString secondStrength = e->StrengthText->text();
    typeAndLeave(e->StrengthText, nextNumber(e->StrengthText, 500));
    ASSERT_EQ(e->undoStack()->count(), 2);

    QAction* undo = frame_->undoAction();
    // The newest step names the second monster, read from the table at its record number.
    EXPECT_EQ(undo->text(), "Undo Strength of " + shown(app::variables().tables.MonsterTable.at(std::size_t(second)).Name));
    if (const QByteArray dir = qgetenv("TAVREL_SHOT_DIR"); !dir.isEmpty()) {
        // For a look by eye (on a real screen, such as Xvfb): the Edit menu open.
        QMenu* menu = frame_->menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"));
        menu->popup(frame_->menuBar()->mapToGlobal(QPoint(0, frame_->menuBar()->height())));
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) + "/edit_menu.png");
        menu->close();
    }
    undo->trigger();
    // Undoing the strength step keeps the second monster selected and puts its strength back.
    EXPECT_EQ(e->SelectedMonster, second);
    EXPECT_EQ(e->StrengthText->text(), secondStrength);
    EXPECT_EQ(undo->text(), "Undo Hit Points of " + shown(app::variables().tables.MonsterTable.at(std::size_t(first)).Name));
    undo->trigger();
    EXPECT_EQ(e->SelectedMonster, first);
    // The list's current row must show the record undone, not just the selected number.
    EXPECT_EQ(e->ListofMonsters->recordAt(e->ListofMonsters->currentRow()), first);
    EXPECT_EQ(e->HitsText->text(), firstHits);
    EXPECT_EQ(e->NameText->text(), fields::fromGameText(app::variables().tables.MonsterTable.at(std::size_t(first)).Name));
    // With nothing left to undo the action reads plain "Undo" and is disabled; the window is back
    // at the state as read, so it is not modified.
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(e->isWindowModified());
    EXPECT_FALSE(e->ModifiedMarker->isVisible());

    frame_->redoAction()->trigger();
    // Each redo selects the record its step changed again.
    EXPECT_EQ(e->SelectedMonster, first);
    EXPECT_NE(e->HitsText->text(), firstHits);
    frame_->redoAction()->trigger();
    EXPECT_EQ(e->SelectedMonster, second);
    EXPECT_NE(e->StrengthText->text(), secondStrength);
    EXPECT_EQ(frame_->redoAction()->text(), "Redo");
}

// Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y anywhere in the window; in a box with text
// not yet stored, Ctrl+Z first puts the record's value back.
TEST_F(UndoTest, KeysUndoAndRedoAndFirstPutBackTypedText) {
    makeSample(1);
    start(1);
    press(QStringLiteral("GuildButton"));
    auto* e = qobject_cast<GuildEditor*>(active());
    ASSERT_NE(e, nullptr);
    auto& table = app::variables().tables.GuildTable;
    const std::int16_t original = table.records[0].HitRating;
    const QString originalText = e->HitRatingText->text();
    const QString changed = nextNumber(e->HitRatingText, 99);
    // typeAndEnter stores the value while the focus stays in the box.
    typeAndEnter(e->HitRatingText, changed);
    ASSERT_EQ(table.records[0].HitRating, changed.toInt());
    // Still in the box, the text stored: Ctrl+Z undoes the step.
    QTest::keyClick(e->HitRatingText, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table.records[0].HitRating, original);
    EXPECT_EQ(e->HitRatingText->text(), originalText);
    QTest::keyClick(e->HitRatingText, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(table.records[0].HitRating, changed.toInt());
    // Undo then Ctrl+Shift+Z, the second redo key, leaves the changed value held and shown.
    QTest::keyClick(e->HitRatingText, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(e->HitRatingText, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(table.records[0].HitRating, changed.toInt());
    EXPECT_EQ(e->HitRatingText->text(), changed);

    // Typed, not stored: the first Ctrl+Z is Escape, the second undoes.
    typeOnly(e->StatText[0], QStringLiteral("77"));
    QTest::keyClick(e->StatText[0], Qt::Key_Z, Qt::ControlModifier);
    // The first Ctrl+Z only puts the box back to the record's stored stat, leaving the stack and
    // the hit rating alone.
    EXPECT_EQ(e->StatText[0]->text(), QString::number(table.records[0].RequiredStats[0]));
    EXPECT_EQ(table.records[0].HitRating, changed.toInt());
    EXPECT_EQ(e->undoStack()->count(), 1);
    QTest::keyClick(e->StatText[0], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table.records[0].HitRating, original);

    // From a button, too.
    activate(e->SaveButton);
    // Ctrl+Y works with the focus on a button, not only in a box.
    QTest::keyClick(e->SaveButton, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(table.records[0].HitRating, changed.toInt());
}

// Successive edits of one box on one record are one step until the focus leaves;
// a commit of the value held is none.
TEST_F(UndoTest, EditsOfOneBoxMergeUntilTheFocusLeaves) {
    makeSample(2);
    start(2);
    press(QStringLiteral("GuildButton"));
    auto* e = qobject_cast<GuildEditor*>(active());
    ASSERT_NE(e, nullptr);
    QUndoStack* stack = e->undoStack();
    auto& g = app::variables().tables.GuildTable.records[0];
    const std::int16_t original = g.MaxLevel;

    // Entering the value already held, then leaving, must make no step.
    typeAndEnter(e->MaxHitLevelText, QString::number(original));
    e->MaxHitLevelText->clearFocus();
    EXPECT_EQ(stack->count(), 0) << "the value already held";

    // 201 and 202 are entered with the focus kept in the box, and 203 is typed and left; all three
    // are one step.
    typeAndEnter(e->MaxHitLevelText, QStringLiteral("201"));
    typeAndEnter(e->MaxHitLevelText, QStringLiteral("202"));
    typeAndLeave(e->MaxHitLevelText, QStringLiteral("203"));
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(g.MaxLevel, 203);
    // The focus left after 203, so 204 starts a second step; two undos go back through 203 to the
    // original.
    typeAndLeave(e->MaxHitLevelText, QStringLiteral("204"));
    EXPECT_EQ(stack->count(), 2) << "the focus left in between";
    frame_->undoAction()->trigger();
    EXPECT_EQ(g.MaxLevel, 203);
    frame_->undoAction()->trigger();
    EXPECT_EQ(g.MaxLevel, original);
}

// The modified marker and state through an edit, an undo to the saved state,
// a save, and Re-load; the caption never changes.
TEST_F(UndoTest, ModifiedMarkerFollowsTheSavedState) {
    makeSample(1);
    start(1);
    press(QStringLiteral("RaceButton"));
    auto* e = qobject_cast<RaceForm*>(active());
    ASSERT_NE(e, nullptr);
    const QString caption = e->windowTitle();
    EXPECT_EQ(e->ModifiedMarker->objectName(), "ModifiedMarker");
    EXPECT_EQ(e->ModifiedMarker->text(), "Unsaved changes");
    EXPECT_FALSE(e->ModifiedMarker->isVisible());
    EXPECT_FALSE(e->isWindowModified());

    // nextNumber keeps the bonus within 30 while changing it.
    typeAndLeave(e->BonusText, nextNumber(e->BonusText, 30));
    EXPECT_TRUE(e->ModifiedMarker->isVisible());
    EXPECT_TRUE(e->isWindowModified());
    EXPECT_EQ(e->windowTitle(), caption);
    frame_->undoAction()->trigger();
    // Undoing to the state as read clears both the marker and the modified flag.
    EXPECT_FALSE(e->ModifiedMarker->isVisible());
    EXPECT_FALSE(e->isWindowModified());
    frame_->redoAction()->trigger();
    EXPECT_TRUE(e->isWindowModified());

    // A save after the redo makes this state the saved one, and the steps stay on the stack.
    click(e->SaveButton, QMessageBox::Yes);
    EXPECT_FALSE(e->ModifiedMarker->isVisible());
    EXPECT_FALSE(e->isWindowModified());
    EXPECT_TRUE(frame_->undoAction()->isEnabled()) << "a save keeps the steps";

    nextEntry(e->AlignmentText);
    EXPECT_TRUE(e->isWindowModified());
    // Re-load reads the files again, clears the stack, and asks nothing.
    EXPECT_TRUE(click(e->RevertButton).isEmpty()) << "Re-load asks nothing";
    EXPECT_FALSE(e->isWindowModified());
    EXPECT_FALSE(e->ModifiedMarker->isVisible());
    EXPECT_EQ(e->undoStack()->count(), 0);
    EXPECT_FALSE(frame_->undoAction()->isEnabled());
    EXPECT_EQ(e->windowTitle(), caption);
}

// A non-combat spell shows 0 in its combat boxes whatever they hold, and
// leaving such a box stores what it shows. A save's own windows move the focus
// about; that is no leaving by the user: after undoing and redoing a typed
// value, a save writes that value, and the focus is where it was.
TEST_F(UndoTest, ASaveLeavesNoBoxAndRedoneStepsSaveWhatTheyDid) {
    makeSample(1);
    start(1);
    press(QStringLiteral("SpellButton"));
    auto* e = qobject_cast<SpellEditor*>(active());
    ASSERT_NE(e, nullptr);
    e->showMaximized();
    pickRow(e->SpellList, 0);
    // The test depends on the first sample spell being non-combat; the assertion says so when the
    // sample changes.
    ASSERT_EQ(e->TypeText->currentText(), QStringLiteral("NON-COMBAT")) << "the sample's first spell changed";
    activate(e->ClassText);
    // activated is emitted by hand because setCurrentIndex alone does not emit it, and the window
    // is expected to take the class change from that signal.
    e->ClassText->setCurrentIndex(0);
    emit e->ClassText->activated(0);
    QApplication::processEvents();
    // Ends any merging, so the following box edit is a step of its own; together the two steps are
    // expected to number exactly two.
    e->document()->endMerge();
    e->SpellTab->setCurrentWidget(e->MonstersText->parentWidget());
    // 9 is typed into a combat box of a non-combat spell; Tab leaves it, and the box stores what
    // it shows.
    typeOnly(e->MonstersText, QStringLiteral("9"));
    QTest::keyClick(e->MonstersText, Qt::Key_Tab);
    const int steps = e->undoStack()->index();
    ASSERT_EQ(steps, 2);
    save(e);
    // The save's own message boxes take the focus away, and it must come back to the button that
    // was clicked.
    EXPECT_EQ(QApplication::focusWidget(), e->SaveButton);
    const Files edited = files();

    while (e->undoStack()->canUndo()) e->undoStack()->undo();
    save(e);
    while (e->undoStack()->index() < steps) e->undoStack()->redo();
    QApplication::processEvents();
    // After the redo the box still shows 0, as any combat box of a non-combat spell does.
    EXPECT_EQ(e->MonstersText->text(), QStringLiteral("0")) << "shown as a non-combat spell's";
    save(e);
    // The count must equal the redone steps; a save that stored a box would have added one.
    EXPECT_EQ(e->undoStack()->count(), steps) << "the save made a step of its own";
    EXPECT_EQ(differing(files(), edited), "");
}

// A failed save leaves the window modified.
TEST_F(UndoTest, AFailedSaveKeepsTheWindowModified) {
    makeSample(2);
    start(2);
    press(QStringLiteral("GuildButton"));
    auto* e = qobject_cast<GuildEditor*>(active());
    ASSERT_NE(e, nullptr);
    typeAndLeave(e->HitRatingText, nextNumber(e->HitRatingText, 99));
    // The guild file is kept and then removed, so the save fails; it is written back before the
    // second save.
    const Bytes file = readBytes(gameFile("tdata1.tvl"));
    fs::remove(gameFile("tdata1.tvl"));
    // Two messages: the question, and the failure report.
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes).size(), 2);  // the question and the failure
    EXPECT_TRUE(e->isWindowModified());
    EXPECT_TRUE(e->ModifiedMarker->isVisible());
    tavrel::test::writeBytes(gameFile("tdata1.tvl"), file);
    click(e->SaveButton, QMessageBox::Yes);
    EXPECT_FALSE(e->isWindowModified());
}

// The Edit menu is the frame's; it names no editor and holds Undo and Redo.
TEST_F(UndoTest, TheFrameHasAnEditMenu) {
    start(1);
    QMenu* menu = frame_->menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Edit");
    // Undo and Redo first; History and the items other features add follow.
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Undo");
    EXPECT_EQ(menu->actions()[1]->text(), "Redo");
    EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Ctrl+Y is one of Redo's shortcuts; Ctrl+Shift+Z, used by the key test, may be another.
    EXPECT_TRUE(menu->actions()[1]->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    EXPECT_EQ(menu->actions()[2], frame_->historyAction());
    EXPECT_EQ(frame_->historyAction()->objectName(), "HistoryAction");
    EXPECT_EQ(frame_->historyAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
}

// History lists the active window's steps after "As read", marks the current
// one, goes back and forth by a click, and empties on Re-load; the saved file
// after going back holds exactly the steps still done.
TEST_F(UndoTest, HistoryGoesBackAndForthByAClick) {
    makeSample(2);
    start(2);
    press(QStringLiteral("MonsterEditorButton"));
    auto* e = qobject_cast<MonsterEditor*>(active());
    ASSERT_NE(e, nullptr);
    pickRow(e->ListofMonsters, 1);
    // The baseline save with only a pick, as in the undo-every-window test.
    save(e);  // what a save without edits writes
    const Files read = files();
    typeAndLeave(e->HitsText, nextNumber(e->HitsText, 5000));
    typeAndLeave(e->StrengthText, nextNumber(e->StrengthText, 500));
    pickRow(e->ListofMonsters, 2);
    typeAndLeave(e->HitsText, nextNumber(e->HitsText, 5000));
    // Three steps: hit points and strength of the first monster, hit points of the second.
    ASSERT_EQ(e->undoStack()->count(), 3);

    frame_->historyAction()->trigger();
    app::HistoryWindow* history = frame_->historyWindow();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    QUndoView* view = history->view();
    QAbstractItemModel* model = view->model();
    // Four rows: "As read" and the three steps; the current row, 3, is the newest step.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(0, 0).data().toString(), "As read");
    EXPECT_TRUE(model->index(1, 0).data().toString().startsWith("Hit Points of "));
    EXPECT_TRUE(model->index(2, 0).data().toString().startsWith("Strength of "));
    EXPECT_EQ(view->currentIndex().row(), 3);
    // A decoration marks the saved state, here the state as read.
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isNull()) << "the state as read is marked";

    // Back to the first step, to the start, forward to the second.
    view->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(e->undoStack()->index(), 1);
    view->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(e->undoStack()->index(), 0);
    EXPECT_FALSE(e->isWindowModified());
    view->setCurrentIndex(model->index(2, 0));
    EXPECT_EQ(e->undoStack()->index(), 2);
    save(e);
    // After saving at index 2 the mark moves to that row.
    EXPECT_FALSE(model->index(2, 0).data(Qt::DecorationRole).isNull()) << "the saved state is marked";
    // The saved file holds the first monster's two edits and not the second's.
    frame_->undoAction()->trigger();
    // Two undos from index 2 reach index 0, so the saved files must match the baseline.
    frame_->undoAction()->trigger();
    save(e);
    EXPECT_EQ(differing(files(), read), "") << "back at the start, the files are as a save without edits wrote";

    click(e->RevertButton);
    // Only the "As read" row remains after Re-load.
    EXPECT_EQ(model->rowCount(), 1) << "Re-load empties the history";
}

}  // namespace
}  // namespace tavrel::editors::test

namespace tavrel::editors::test {
namespace {

// The text of every row of the list, in the order shown.
QStringList entries(const RecordListBox* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
    return out;
}

// An action taken before any record is picked, undone and redone by the Edit
// menu and by the keys: the list shows the table as it is each time, and a
// record picked afterwards shows its own name.
TEST_F(UndoTest, UndoOfAnActionBeforeAnyPickShowsTheTableAsItIs) {
    makeSample(2);
    start(2);
    press(QStringLiteral("CharacterEditorButton"));
    auto* e = qobject_cast<CharacterEditor*>(active());
    ASSERT_NE(e, nullptr);
    const Files before = files();
    const QStringList read = entries(e->ListofCharacters);
    // Deleted slots are shown as "<deleted or un-named>"; the test needs the sample set to hold
    // some, so that Un-delete changes the list.
    ASSERT_TRUE(read.contains(QStringLiteral("<deleted or un-named>"))) << "the sample set holds deleted slots";
    const auto undoBy = [&](bool keys) {
        // Undo either by Ctrl+Z from the list with the focus on it, or by the Edit menu's action;
        // events are processed so the list is refilled before it is checked.
        if (keys) {
            activate(e->ListofCharacters);
            QTest::keyClick(e->ListofCharacters, Qt::Key_Z, Qt::ControlModifier);
        } else {
            frame_->undoAction()->trigger();
        }
        QApplication::processEvents();
    };
    // Both ways of undoing are run one after the other on the same window.
    for (bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "Ctrl+Z" : "Edit menu");
        // Un-delete is clicked with no record picked, so the step has no record to show again.
        click(e->Undelete);
        const QStringList undeleted = entries(e->ListofCharacters);
        ASSERT_TRUE(undeleted.contains(QStringLiteral("Undeleted Character 1")));
        undoBy(keys);
        EXPECT_EQ(entries(e->ListofCharacters), read);
        // The row that showed "Undeleted Character 1" is picked in the list as read again; its
        // slot is deleted once more, so the name box is empty.
        const int row = int(undeleted.indexOf(QStringLiteral("Undeleted Character 1")));
        pick(e->ListofCharacters, e->ListofCharacters->recordAt(row));
        EXPECT_EQ(e->NameText->text().trimmed(), QString()) << "the slot is deleted again";
        // Picked now, the redo and the undo keep the record shown and show it again.
        frame_->redoAction()->trigger();
        EXPECT_EQ(entries(e->ListofCharacters), undeleted);
        EXPECT_EQ(e->NameText->text().trimmed(), QStringLiteral("Undeleted Character 1"));
        undoBy(keys);
        EXPECT_EQ(entries(e->ListofCharacters), read);
        EXPECT_EQ(e->NameText->text().trimmed(), QString());
    }
    save(e);
    // After the final undo, a save writes the files as they were first read.
    EXPECT_EQ(differing(files(), before), "");
}

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y in the filter box act on its own text; the
// window's step stays until undone elsewhere.
TEST_F(UndoTest, UndoKeysInTheFilterBoxActOnItsText) {
    makeSample(2);
    start(2);
    press(QStringLiteral("MonsterEditorButton"));
    auto* e = qobject_cast<MonsterEditor*>(active());
    ASSERT_NE(e, nullptr);
    pickRow(e->ListofMonsters, 1);
    typeAndLeave(e->HitsText, nextNumber(e->HitsText, 5000));
    const QString stored = e->HitsText->text();
    ASSERT_EQ(e->undoStack()->count(), 1);
    RecordFilter* filter = e->ListofMonsters->filterBox();
    ASSERT_NE(filter, nullptr);
    activate(filter);
    // Typing "zz" into the filter box makes no step; the hit-points step stays the only one.
    QTest::keyClicks(filter, QStringLiteral("zz"));
    ASSERT_EQ(filter->text(), QStringLiteral("zz"));
    struct Press {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char* text;
    };
    // The filter box's own undo: Ctrl+Z clears "zz", Ctrl+Shift+Z brings it back, Ctrl+Z clears it
    // again, and Ctrl+Y brings it back once more.
    const Press presses[] = {
        {Qt::ControlModifier, Qt::Key_Z, ""},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, "zz"},
        {Qt::ControlModifier, Qt::Key_Z, ""},
        {Qt::ControlModifier, Qt::Key_Y, "zz"},
    };
    for (const Press& p : presses) {
        QTest::keyClick(filter, p.key, p.modifiers);
        EXPECT_EQ(filter->text(), QString::fromLatin1(p.text));
        // Throughout, the window's stack stays at index 1 and the hit points box keeps its stored
        // value.
        EXPECT_EQ(e->undoStack()->index(), 1) << "the window's step stays";
        EXPECT_EQ(e->HitsText->text(), stored);
    }
    // In another box the keys are the window's.
    activate(e->StrengthText);
    // With the focus in another box, Ctrl+Z is the window's undo and takes the stack back to index
    // 0.
    QTest::keyClick(e->StrengthText, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->undoStack()->index(), 0);
}

}  // namespace
}  // namespace tavrel::editors::test
