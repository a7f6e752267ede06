// The filter box over the record lists, driven from the title screen: texts
// against a small monster file (case, accents, none, all) with the order kept,
// the keys and the type-ahead over the entries shown, edits of records the
// filter hides kept through a save, undo and redo going back to a hidden
// record, Re-load; then the box of every list (Ctrl+F, typing, Escape) on
// sample sets of both versions, and the customiser's save on a filtered list.
#include "app/variables.h"
#include "editors/customiser/customiser.h"
#include "editors/monsters/monster_editor.h"
#include "editors/record_filter.h"
#include "fields/qt/text_boxes.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <set>

namespace tavrel::editors::test {
namespace {

using tavrel::test::readBytes;
using tavrel::test::writeBytes;

// Names in the game's letters (Windows-1252).
const std::vector<std::string> kNames = {
    "Goblin",
    "\xC9lan Wraith",     // Élan Wraith
    "\xC6ther Drake",     // Æther Drake
    "Stra\xDF" "e Troll", // Straße Troll
    "orc",
    "\x8A" "ade",         // Šade
    "Bl\xF8" "d Imp",     // Blød Imp
};

QString shownName(int record) { return fields::fromGameText(kNames[std::size_t(record) - 1]); }

class RecordFilterTest : public EditorTest {
protected:
    MonsterEditor* openMonsters() {
        std::vector<MonsterSpec> monsters;
        for (std::size_t k = 0; k < kNames.size(); ++k) {
            MonsterSpec m{.name = kNames[k]};
            m.hits = static_cast<std::int16_t>(10 + k);
            monsters.push_back(m);
        }
        built_ = monsterFile(2, 1, monsters);
        writeBytes(gameFile("tdata5.tvl"), built_.bytes);
        writeBytes(gameFile("tdata3.tvl"), itemFile(2, 1, {{"Dagger", 1}}));
        writeBytes(gameFile("tdata19.tvl"), descriptionFile({"x"}));
        start(2, 1);
        const QStringList said = press(QStringLiteral("MonsterEditorButton"));
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        return window<MonsterEditor>();
    }
    std::int16_t fileHits(int record) const {
        const Bytes b = readBytes(gameFile("tdata5.tvl"));
        const std::size_t pos = built_.fixedPart[std::size_t(record) - 1] + MonsterOffsets(2).hits;
        return static_cast<std::int16_t>(b[pos - 1] | (b[pos] << 8));
    }
    static QStringList texts(const RecordListBox* list, bool shownOnly) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            if (!shownOnly || !list->isRowHidden(row)) out << list->item(row)->text();
        return out;
    }
    static void activate(QWidget* w) {
        if (!w->window()->isActiveWindow()) {
            w->window()->activateWindow();
            QApplication::setActiveWindow(w->window());
        }
        w->setFocus(Qt::TabFocusReason);
    }
    // Gives the list the focus and presses a key there.
    static void key(RecordListBox* list, Qt::Key k) {
        activate(list);
        QTest::keyClick(list, k);
        QApplication::processEvents();
    }
    // Types into the filter box as the user does: Ctrl+F from the list, then the text.
    static void filter(RecordListBox* list, const QString& text) {
        activate(list);
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        RecordFilter* box = list->filterBox();
        EXPECT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        // Key by key, letters outside ASCII too (as a keyboard layout gives them).
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
        }
        QApplication::processEvents();
    }

    BuiltFile built_;
};

TEST_F(RecordFilterTest, KeepsTheNamesThatHoldTheTextWithoutRegardToCaseOrAccentsInTheListsOrder) {
    MonsterEditor* e = openMonsters();
    ASSERT_NE(e, nullptr);
    RecordListBox* list = e->ListofMonsters;
    RecordFilter* box = e->findChild<RecordFilter*>(QStringLiteral("RecordFilter"));
    ASSERT_EQ(box, list->filterBox());
    EXPECT_EQ(box->placeholderText(), "Filter");
    EXPECT_LT(box->mapTo(e, QPoint(0, box->height())).y(), list->mapTo(e, QPoint(0, 0)).y() + 1)
        << "the box stands above the list";
    const QStringList all = texts(list, false);
    ASSERT_EQ(all.size(), int(kNames.size()));

    pick(list, 5);  // orc
    ASSERT_EQ(e->SelectedMonster, 5);
    const int current = list->currentRow();
    QSignalSpy picks(list, &RecordListBox::picked);

    const struct {
        const char* typed;           // UTF-8
        std::set<int> records;       // the records shown
    } cases[] = {
        {"", {1, 2, 3, 4, 5, 6, 7}},
        {"GOB", {1}},
        {"gObLiN", {1}},
        {"elan", {2}},
        {"\xC3\x89LAN", {2}},           // ÉLAN
        {"\xC3\xA9lan w", {2}},         // élan w
        {"aeth", {3}},
        {"\xC3\xA6th", {3}},            // æth
        {"strasse", {4}},
        {"STRA\xC3\x9F" "E", {4}},      // STRAßE
        {"sade", {6}},
        {"\xC5\xA0", {4, 6}},           // Š: every s
        {"blod", {7}},
        {"bl\xC3\x98", {7}},            // blØ
        {"r", {2, 3, 4, 5}},
        {"e t", {4}},
        {"zzz", {}},
        {"orc ", {}},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        filter(list, typed);
        EXPECT_EQ(box->text(), typed);
        EXPECT_EQ(list->filterText(), typed);
        QStringList expected;
        for (const QString& t : all)
            for (int k : c.records)
                if (t == shownName(k)) expected << t;
        EXPECT_EQ(texts(list, true), expected);
        // Filtering picks nothing and keeps the current record, shown or not.
        EXPECT_EQ(picks.count(), 0);
        EXPECT_EQ(list->currentRow(), current);
        EXPECT_EQ(e->SelectedMonster, 5);
        EXPECT_EQ(e->NameText->text(), "orc");
        EXPECT_TRUE(e->SaveButton->isEnabled());
    }
    // Escape empties the box and shows every entry again.
    filter(list, QStringLiteral("gob"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(texts(list, true), all);
    EXPECT_EQ(list->currentRow(), current);
    EXPECT_EQ(picks.count(), 0);
}

TEST_F(RecordFilterTest, KeysAndTypeAheadMoveOverTheEntriesShownOnly) {
    MonsterEditor* e = openMonsters();
    ASSERT_NE(e, nullptr);
    RecordListBox* list = e->ListofMonsters;
    pick(list, 1);  // Goblin, which "r" hides
    filter(list, QStringLiteral("r"));
    ASSERT_TRUE(list->isRowHidden(list->rowOf(1)));
    QStringList shown = texts(list, true);
    ASSERT_EQ(shown.size(), 4);
    auto nameShown = [e] { return e->NameText->text(); };
    auto isShown = [list](int record) { return !list->isRowHidden(list->rowOf(record)); };

    // From the hidden current entry Down goes to the next entry shown.
    key(list, Qt::Key_Down);
    EXPECT_TRUE(isShown(e->SelectedMonster));
    EXPECT_GT(list->currentRow(), list->rowOf(1));
    key(list, Qt::Key_End);
    EXPECT_EQ(nameShown(), shown.back());
    key(list, Qt::Key_Down);
    EXPECT_EQ(nameShown(), shown.back()) << "nothing below the last entry shown";
    key(list, Qt::Key_Home);
    EXPECT_EQ(nameShown(), shown.front());
    key(list, Qt::Key_Up);
    EXPECT_EQ(nameShown(), shown.front());
    key(list, Qt::Key_Down);
    EXPECT_EQ(nameShown(), shown.at(1));
    key(list, Qt::Key_PageDown);
    EXPECT_EQ(nameShown(), shown.back());
    key(list, Qt::Key_PageUp);
    EXPECT_EQ(nameShown(), shown.front());
    // The type-ahead: "s" finds Straße Troll, "b" finds Blød Imp hidden and stays.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    key(list, Qt::Key_S);
    EXPECT_EQ(nameShown(), shownName(4));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    key(list, Qt::Key_B);
    EXPECT_EQ(nameShown(), shownName(4));
    for (int row = 0; row < list->count(); ++row)
        if (list->isRowHidden(row)) {
            EXPECT_NE(list->recordAt(row), e->SelectedMonster);
        }
    // A filter that keeps nothing: the keys move nowhere.
    filter(list, QStringLiteral("zzz"));
    EXPECT_TRUE(texts(list, true).isEmpty());
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_G})
        key(list, k);
    EXPECT_EQ(e->SelectedMonster, 4);
    EXPECT_EQ(list->recordAt(list->currentRow()), 4);
}

TEST_F(RecordFilterTest, EditsOfHiddenRecordsAreSavedAndUndoShowsAHiddenRecordByEmptyingTheFilter) {
    MonsterEditor* e = openMonsters();
    ASSERT_NE(e, nullptr);
    RecordListBox* list = e->ListofMonsters;
    QUndoStack* undo = e->undoStack();

    pick(list, 1);  // Goblin
    typeAndLeave(e->HitsText, QStringLiteral("77"));
    filter(list, QStringLiteral("ORC"));
    EXPECT_EQ(texts(list, true), QStringList{"orc"});
    pick(list, 5);
    EXPECT_EQ(e->NameText->text(), "orc");
    typeAndLeave(e->HitsText, QStringLiteral("88"));

    // Undo of orc's edit: orc is shown, the filter stays.
    undo->undo();
    EXPECT_EQ(list->filterText(), "ORC");
    EXPECT_EQ(e->HitsText->text(), QString::number(10 + 4));
    // Undo of Goblin's edit: Goblin is hidden, so the filter empties first.
    undo->undo();
    EXPECT_EQ(list->filterText(), "");
    EXPECT_EQ(list->filterBox()->text(), "");
    EXPECT_EQ(list->currentRow(), list->rowOf(1));
    EXPECT_FALSE(list->isRowHidden(list->currentRow()));
    EXPECT_EQ(e->NameText->text(), "Goblin");
    EXPECT_EQ(e->HitsText->text(), "10");
    // The current record hidden, a redo of its edit shows it too.
    filter(list, QStringLiteral("orc"));
    ASSERT_TRUE(list->isRowHidden(list->currentRow()));
    undo->redo();
    EXPECT_EQ(list->filterText(), "");
    EXPECT_EQ(list->currentRow(), list->rowOf(1));
    EXPECT_EQ(e->HitsText->text(), "77");
    filter(list, QStringLiteral("orc"));
    undo->redo();
    EXPECT_EQ(list->filterText(), "orc");
    EXPECT_EQ(e->NameText->text(), "orc");

    // Goblin hidden, orc shown: the save writes both.
    filter(list, QStringLiteral("gob"));
    EXPECT_EQ(texts(list, true), QStringList{"Goblin"});
    const QStringList said = click(e->SaveButton, QMessageBox::Yes);
    EXPECT_TRUE(said.contains(QStringLiteral("Monsters have been saved!"))) << said.join('|').toStdString();
    EXPECT_EQ(fileHits(1), 77);
    EXPECT_EQ(fileHits(5), 88);
    EXPECT_EQ(fileHits(2), 11);

    // Re-load keeps the filter's text and applies it to the list read again.
    filter(list, QStringLiteral("ORC"));
    click(e->RevertButton, QMessageBox::Yes);
    EXPECT_EQ(list->filterBox()->text(), "ORC");
    EXPECT_EQ(texts(list, true), QStringList{"orc"});
    pick(list, 5);
    EXPECT_EQ(e->HitsText->text(), "88");
}

// The box over every list that has one, on sample sets of both versions.
TEST_F(RecordFilterTest, EveryListHasItsBoxCtrlFAndEscape) {
    struct ListCase {
        const char* button;
        const char* list;
        const char* box;
    };
    const ListCase lists[] = {
        {"CharacterEditorButton", "ListofCharacters", "RecordFilter"},
        {"MonsterEditorButton", "ListofMonsters", "RecordFilter"},
        {"ItemEditorButton", "ListofItems", "RecordFilter"},
        {"SpellButton", "SpellList", "RecordFilter"},
        {"CustomiserButton", "MonstersList", "MonsterFilter"},
        {"CustomiserButton", "SpellsList", "SpellFilter"},
        {"CustomiserButton", "ItemsList", "ItemFilter"},
    };
    for (int game : {1, 2}) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --game " + std::to_string(game) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        start(game);
        for (const ListCase& c : lists) {
            SCOPED_TRACE(std::string("Tavrel ") + std::to_string(game) + " " + c.list);
            press(QString::fromLatin1(c.button));
            auto* w = frame_->findChild<EditorWindow*>();
            ASSERT_NE(w, nullptr);
            auto* list = w->findChild<RecordListBox*>(QString::fromLatin1(c.list));
            ASSERT_NE(list, nullptr);
            auto* box = w->findChild<RecordFilter*>(QString::fromLatin1(c.box));
            ASSERT_EQ(box, list->filterBox());
            EXPECT_EQ(box->placeholderText(), "Filter");
            if (auto* customiser = qobject_cast<Customiser*>(w))
                customiser->CustomiserTab->setCurrentWidget(list->parentWidget());
            QApplication::processEvents();
            ASSERT_TRUE(box->isVisible());
            ASSERT_GE(list->count(), 3);

            pick(list, list->recordAt(1));
            const int current = list->currentRow();
            QSignalSpy picks(list, &RecordListBox::picked);
            // Three letters from the middle of the last entry's name, in capitals.
            const QString last = list->item(list->count() - 1)->text().trimmed();
            const QString typed = last.mid(last.size() / 2 - 1, 3).toUpper();
            filter(list, typed);
            QStringList expected;
            for (const QString& t : texts(list, false))
                if (t.contains(typed, Qt::CaseInsensitive)) expected << t;
            EXPECT_EQ(texts(list, true), expected) << typed.toStdString();
            EXPECT_TRUE(expected.contains(list->item(list->count() - 1)->text()));
            EXPECT_EQ(list->currentRow(), current);
            QTest::keyClick(box, Qt::Key_Escape);
            EXPECT_EQ(box->text(), "");
            EXPECT_EQ(texts(list, true), texts(list, false));
            filter(list, QStringLiteral("#~#"));
            EXPECT_TRUE(texts(list, true).isEmpty());
            EXPECT_EQ(list->currentRow(), current);
            EXPECT_EQ(picks.count(), 0);
            click(w->CloseButton, QMessageBox::No);
        }
        frame_.reset();
        QApplication::processEvents();
    }
}

// The customiser's names: a rename of an entry the filter then hides is saved
// with one made on the filtered list.
TEST_F(RecordFilterTest, CustomiserSavesRenamesOfHiddenAndShownEntries) {
    const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() + "' --game 2 >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    start(2);
    press(QStringLiteral("CustomiserButton"));
    auto* c = window<Customiser>();
    ASSERT_NE(c, nullptr);
    c->CustomiserTab->setCurrentWidget(c->ItemsList->parentWidget());
    RecordListBox* list = c->ItemsList;
    QLineEdit* name = c->findChild<QLineEdit*>(QStringLiteral("ItemName"));
    ASSERT_NE(name, nullptr);

    pick(list, 2);
    typeAndLeave(name, QStringLiteral("Qwerty Blade"));
    filter(list, QStringLiteral("qwer"));
    EXPECT_EQ(texts(list, true), QStringList{"Qwerty Blade"});
    filter(list, list->item(list->rowOf(4))->text().left(4).toLower());
    ASSERT_TRUE(list->isRowHidden(list->rowOf(2)));
    pick(list, 4);
    typeAndLeave(name, QStringLiteral("Zxcv Helm"));
    const QStringList said = click(c->SaveButton, QMessageBox::Yes);
    for (const QString& t : said) EXPECT_FALSE(t.contains(QStringLiteral("not"))) << t.toStdString();
    click(c->RevertButton, QMessageBox::Yes);
    const NameTable& items = app::variables().tables.CustomiserData.names(NameFileKind::Items);
    EXPECT_EQ(fields::fromGameText(items.entries.at(1).Name), "Qwerty Blade");
    EXPECT_EQ(fields::fromGameText(items.entries.at(3).Name), "Zxcv Helm");
    filter(list, QStringLiteral("ZXCV"));
    EXPECT_EQ(texts(list, true), QStringList{"Zxcv Helm"});
}

}  // namespace
}  // namespace tavrel::editors::test
