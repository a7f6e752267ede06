// The "Table" page of the monster, item, spell and character editors, driven
// from the title screen on sample sets of both versions: its columns, sorting
// by a number, an edit in a cell against the same edit in the page's box (the
// same bounds and the same saved bytes), and a paste as one undo step.
#include "app/variables.h"
#include "editors/characters/character_editor.h"
#include "editors/edit_cells_dialog.h"
#include "editors/items/item_editor.h"
#include "editors/monsters/monster_editor.h"
#include "editors/record_table.h"
#include "editors/value_names.h"
#include "editors/spells/spell_editor.h"
#include "formats/compare.h"
#include "tests/editors/editor_test_support.h"
#include "tests/support/run_program.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;

class RecordTableTest : public EditorTest, public ::testing::WithParamInterface<int> {
protected:
    void makeSample(int game) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --game " + std::to_string(game) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    std::map<std::string, Bytes> files() const {
        std::map<std::string, Bytes> out;
        for (const auto& entry : fs::directory_iterator(game_.path()))
            out[entry.path().filename().string()] = readBytes(entry.path());
        return out;
    }
    EditorWindow* open(const char* button) {
        const QStringList messages = press(QString::fromLatin1(button));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        EditorWindow* w = nullptr;
        for (EditorWindow* open : frame_->findChildren<EditorWindow*>())
            if (open->isVisible()) w = open;
        EXPECT_NE(w, nullptr) << button << " did not open";
        if (!w) return nullptr;
        page_ = w->findChild<RecordTablePage*>(QStringLiteral("TablePage"));
        EXPECT_NE(page_, nullptr) << w->metaObject()->className() << " has no Table page";
        if (!page_) return nullptr;
        auto* tabs = qobject_cast<QTabWidget*>(page_->parentWidget()->parentWidget());
        if (tabs) tabs->setCurrentWidget(page_);
        QApplication::processEvents();
        return w;
    }
    void save(EditorWindow* w) {
        for (const QString& t : click(w->SaveButton, QMessageBox::Yes))
            EXPECT_FALSE(t.contains(QStringLiteral("not"))) << t.toStdString();
    }
    int column(const char* heading) const { return page_->model()->columnOf(QString::fromLatin1(heading)); }
    // The shown text of the cell at table row `row` (as sorted and filtered).
    QString cell(int row, int column) const { return page_->proxy()->index(row, column).data().toString(); }
    static void activate(QWidget* w) {
        w->window()->activateWindow();
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::OtherFocusReason);
    }
    // Types into a cell's editor and presses Enter, as a user does.
    void typeIntoCell(int row, int column, const QString& text) {
        RecordTableView* view = page_->view();
        activate(view);
        const QModelIndex index = page_->proxy()->index(row, column);
        view->setCurrentIndex(index);
        view->edit(index);
        QApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no editor opened";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    RecordTablePage* page_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Games, RecordTableTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "GameI" : "GameII"; });

TEST_P(RecordTableTest, ColumnsFollowTheBoxesAndSortingIsByNumberBothWays) {
    const int game = GetParam();
    makeSample(game);
    start(game);
    EditorWindow* w = open("MonsterEditorButton");
    ASSERT_NE(w, nullptr);
    auto* e = qobject_cast<MonsterEditor*>(w);
    auto* tabs = e->MonsterTab;
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("Table"));
    const int rows = int(app::variables().tables.MonsterTable.MonsterCount());
    ASSERT_GT(rows, 3);
    EXPECT_EQ(page_->proxy()->rowCount(), rows);

    // The page's boxes of the record are the columns; an item slot is none, a
    // shown-only box is shown but not edited, and Tavrel I lacks the Morkal classes.
    EXPECT_EQ(column("Name"), 0);
    EXPECT_GT(column("Hit Points"), 0);
    EXPECT_GT(column("Fire Resistance"), column("Dexterity"));
    EXPECT_GT(column("First Level"), 0);
    EXPECT_FALSE(page_->proxy()->index(0, column("First Level")).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(page_->proxy()->index(0, column("Hit Points")).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(page_->proxy()->index(0, 0).flags() & Qt::ItemIsEditable);
    EXPECT_EQ(column("Morkal Damage Spells") > 0, game == 2);
    EXPECT_EQ(column("Can Behead") > 0, game == 2);
    EXPECT_EQ(column("Item Slot 1"), -1);
    EXPECT_EQ(page_->proxy()->index(0, column("Hit Points")).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);

    // A click on a heading sorts by its numbers (not their text); a second click reverses.
    const int hits = column("Hit Points");
    QHeaderView* header = page_->view()->horizontalHeader();
    auto clickHeading = [&] {
        const int x = header->sectionViewportPosition(hits) + header->sectionSize(hits) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QApplication::processEvents();
    };
    auto values = [&] {
        std::vector<int> out;
        for (int row = 0; row < page_->proxy()->rowCount(); ++row) out.push_back(cell(row, hits).toInt());
        return out;
    };
    page_->view()->horizontalScrollBar()->setValue(0);
    clickHeading();
    std::vector<int> up = values();
    ASSERT_EQ(int(up.size()), rows);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    EXPECT_LT(QString::number(up.front()).size(), QString::number(up.back()).size())
        << "the sample holds numbers of several lengths, so a sort by text would differ";
    clickHeading();
    std::vector<int> down = values();
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));

    // The filter box over the list keeps the records whose names hold its
    // text, in the table as in the list; Escape shows them all again.
    const QString name = cell(0, 0);
    QLineEdit* filter = e->findChild<QLineEdit*>(QStringLiteral("RecordFilter"));
    ASSERT_NE(filter, nullptr);
    filter->setFocus();
    QTest::keyClicks(filter, name.toUpper());
    EXPECT_GE(page_->proxy()->rowCount(), 1);
    EXPECT_LT(page_->proxy()->rowCount(), rows);
    int listed = 0;
    for (int row = 0; row < e->ListofMonsters->count(); ++row) listed += e->ListofMonsters->isRowHidden(row) ? 0 : 1;
    EXPECT_EQ(page_->proxy()->rowCount(), listed);
    for (int row = 0; row < page_->proxy()->rowCount(); ++row)
        EXPECT_TRUE(cell(row, 0).contains(name, Qt::CaseInsensitive));
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_EQ(page_->proxy()->rowCount(), rows);
    // Accents count for nothing, as in the list: the name with its first
    // vowel accented finds what the name finds.
    page_->setFilterText(name);
    const int plain = page_->proxy()->rowCount();
    const QString vowels = QStringLiteral("aeiouAEIOU");
    const QString accented = QString::fromUtf8("\xc3\xa2\xc3\xaa\xc3\xae\xc3\xb4\xc3\xbb\xc3\x82\xc3\x8a\xc3\x8e\xc3\x94\xc3\x9b");
    QString withAccent = name;
    for (qsizetype i = 0; i < withAccent.size(); ++i)
        if (const qsizetype v = vowels.indexOf(withAccent[i]); v >= 0) {
            withAccent[i] = accented[v];
            break;
        }
    ASSERT_NE(withAccent, name) << "the sample's names hold vowels";
    page_->setFilterText(withAccent);
    EXPECT_EQ(page_->proxy()->rowCount(), plain);
    page_->setFilterText({});
}

// One edit typed into a cell and into its page box: what the cell shows
// afterwards, and the files saved either way are the same.
struct CellCase {
    const char* button;
    const char* heading;
    const char* typed;
    const char* shown;  // after the commit
};

TEST_P(RecordTableTest, AnEditInACellIsTheEditOfItsBoxAndOneStep) {
    const int game = GetParam();
    const CellCase cases[] = {
        {"MonsterEditorButton", "Hit Points", "9999", "5000"},
        {"MonsterEditorButton", "Attack Score", "-99", "-10"},
        // Leaving the age box tests 1000 (Enter would test 5000).
        {"CharacterEditorButton", "Age", "3000", "1000"},
        // One column for the hit points and their maximum; both are stored.
        {"CharacterEditorButton", "Hit Points", "0", "1"},
        // The cost box takes nine characters.
        {"ItemEditorButton", "Cost", "1234567890", "123456789"},
        // The base level box takes three characters and no minus sign.
        {"SpellButton", "Base Level", "-5000", "500"},
    };
    makeSample(game);
    start(game);
    for (const CellCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.heading);
        EditorWindow* w = open(c.button);
        ASSERT_NE(w, nullptr);
        const auto before = files();
        const int col = column(c.heading);
        ASSERT_GT(col, 0);
        const int row = 2;
        const int record = page_->proxy()->mapToSource(page_->proxy()->index(row, col)).row() + 1;
        const int steps = w->undoStack()->count();

        typeIntoCell(row, col, QString::fromLatin1(c.typed));
        EXPECT_EQ(cell(row, col), QString::fromLatin1(c.shown));
        EXPECT_EQ(w->undoStack()->count(), steps + 1);
        EXPECT_TRUE(w->SaveButton->isEnabled());
        save(w);
        const auto byTable = files();
        EXPECT_NE(byTable, before);

        // Undone, the files are as they were; the same text typed into the box gives the same files.
        w->undoStack()->undo();
        QApplication::processEvents();
        EXPECT_NE(cell(row, col), QString::fromLatin1(c.shown));
        save(w);
        EXPECT_EQ(files(), before);
        auto* list = w->findChild<RecordListBox*>();
        ASSERT_NE(list, nullptr);
        pick(list, record);
        auto* box = qobject_cast<QLineEdit*>(page_->model()->control(col));
        ASSERT_NE(box, nullptr);
        auto* tabs = qobject_cast<QTabWidget*>(page_->parentWidget()->parentWidget());
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(box)) tabs->setCurrentIndex(i);
        typeAndLeave(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        save(w);
        EXPECT_EQ(files(), byTable);
        w->undoStack()->undo();
        save(w);
        const QStringList closing = click(w->CloseButton);
        EXPECT_TRUE(closing.isEmpty()) << closing.join(QLatin1Char('|')).toStdString();
        QApplication::processEvents();
    }
}

// A float's minus zero is other bytes than its zero: typed over a 0 it is a step
// of its own, and undoing it gives back the file's bytes.
TEST_P(RecordTableTest, AMinusZeroTypedOverAZeroIsAStepAndUndoesToTheFilesBytes) {
    const int game = GetParam();
    if (game == 1) GTEST_SKIP() << "a Tavrel I monster's specials are flags, not typed numbers";
    makeSample(game);
    start(game);
    EditorWindow* w = open("MonsterEditorButton");
    ASSERT_NE(w, nullptr);
    const auto before = files();
    const int col = column("See Invisible");
    ASSERT_GT(col, 0);
    int row = -1;
    for (int r = 0; r < page_->proxy()->rowCount() && row < 0; ++r)
        if (cell(r, col) == QStringLiteral("0")) row = r;
    ASSERT_GE(row, 0) << "no monster with a 0 there";
    const int steps = w->undoStack()->count();

    // The text as a paste or the cell's editor hands it to the table.
    ASSERT_TRUE(page_->proxy()->setData(page_->proxy()->index(row, col), QStringLiteral("-0"), Qt::EditRole));
    QApplication::processEvents();
    EXPECT_EQ(w->undoStack()->count(), steps + 1);
    EXPECT_TRUE(w->SaveButton->isEnabled());
    save(w);
    const auto minusZero = files();
    EXPECT_TRUE(minusZero != before) << "the -0 was not saved";

    w->undoStack()->undo();
    QApplication::processEvents();
    save(w);
    EXPECT_TRUE(files() == before) << "undone, the files differ from the ones read";
    w->undoStack()->redo();
    save(w);
    EXPECT_TRUE(files() == minusZero) << "redone, the files differ from the ones saved";
}

TEST_P(RecordTableTest, AChoiceCellStoresWithItsListsRuleAndAPasteIsOneStep) {
    const int game = GetParam();
    makeSample(game);
    start(game);
    EditorWindow* w = open("CharacterEditorButton");
    ASSERT_NE(w, nullptr);
    CharacterFile& t = app::variables().tables.CharacterTable;

    // A deleted slot is named in the table as in the list, so a filter finds
    // it in both.
    auto* list = qobject_cast<CharacterEditor*>(w)->ListofCharacters;
    int deleted = 0;
    for (int row = 0; row < list->count(); ++row)
        deleted += list->item(row)->text() == QStringLiteral("<deleted or un-named>") ? 1 : 0;
    ASSERT_GT(deleted, 0) << "the sample set holds deleted slots";
    list->setFilterText(QStringLiteral("DELETED"));
    EXPECT_EQ(page_->proxy()->rowCount(), deleted);
    for (int row = 0; row < page_->proxy()->rowCount(); ++row)
        EXPECT_EQ(cell(row, 0), QStringLiteral("<deleted or un-named>"));
    list->setFilterText({});

    // The current guild's list also swaps the experience, in the table too.
    const int guild = column("Current Guild");
    ASSERT_GT(guild, 0);
    const QModelIndex first = page_->proxy()->index(0, guild);
    CharacterRecord& c = t.at(std::size_t(page_->proxy()->mapToSource(first).row()) + 1);
    const int other = (c.CurrentGuild + 1) % 12;
    c.GuildSlots[std::size_t(other)].GuildExperience = Money64{42420000};
    const Money64 experience = c.Experience;
    const int left = c.CurrentGuild;
    const int steps0 = w->undoStack()->count();
    EXPECT_TRUE(page_->proxy()->setData(first, other, Qt::EditRole));
    EXPECT_EQ(w->undoStack()->count(), steps0 + 1);
    EXPECT_EQ(c.CurrentGuild, other);
    EXPECT_EQ(c.Experience, Money64{42420000});
    EXPECT_EQ(c.GuildSlots[std::size_t(left)].GuildExperience, experience);
    EXPECT_EQ(cell(0, guild), values::guilds(game == 1)[other]);
    EXPECT_TRUE(cell(0, column("Current Guild Experience")).startsWith(QStringLiteral("4242")));

    // Three numbers pasted over three cells of a column: each through the box's
    // rule (a number past the bound is clamped), all one step.
    const int strength = column("Strength");
    ASSERT_GT(strength, 0);
    QItemSelectionModel* selection = page_->view()->selectionModel();
    selection->clearSelection();
    for (int row = 1; row <= 3; ++row)
        selection->select(page_->proxy()->index(row, strength), QItemSelectionModel::Select);
    std::vector<QString> before;
    for (int row = 1; row <= 3; ++row) before.push_back(cell(row, strength));
    QApplication::clipboard()->setText(QStringLiteral("12\r\n250\r\n14\r\n"));
    const int steps = w->undoStack()->count();
    activate(page_->view());
    QTest::keyClick(page_->view(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w->undoStack()->count(), steps + 1);
    EXPECT_EQ(w->undoStack()->undoText(), QStringLiteral("Paste"));
    EXPECT_EQ(cell(1, strength), QStringLiteral("12"));
    EXPECT_EQ(cell(2, strength), QStringLiteral("100"));
    EXPECT_EQ(cell(3, strength), QStringLiteral("14"));
    w->undoStack()->undo();
    QApplication::processEvents();
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(cell(row, strength), before[std::size_t(row) - 1]);
    w->undoStack()->redo();
    QApplication::processEvents();
    EXPECT_EQ(cell(2, strength), QStringLiteral("100"));

    // A value longer than its box takes is cut as a paste into the box is, then
    // committed: "1234" in a box of three characters (1 to 999) is 123, not 999.
    const int hits = column("Hit Points");
    ASSERT_GT(hits, 0);
    selection->clearSelection();
    selection->select(page_->proxy()->index(1, hits), QItemSelectionModel::Select);
    QApplication::clipboard()->setText(QStringLiteral("1234"));
    QTest::keyClick(page_->view(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(cell(1, hits), QStringLiteral("123"));
}

// Takes a copy of a table's records; the function returned names (1-based) the
// records that differ from the copy now.
template <class R>
std::function<std::vector<int>()> differing(const std::vector<R>& live) {
    auto before = std::make_shared<std::vector<R>>(live);
    return [before, &live] {
        std::vector<int> out;
        for (std::size_t i = 0; i < std::max(live.size(), before->size()); ++i)
            if (i >= live.size() || i >= before->size() || !(live[i] == (*before)[i])) out.push_back(int(i) + 1);
        return out;
    };
}

// Every way of editing in the Table (a typed cell, one value pasted, a column of
// values pasted, a block pasted over a block) with another record shown on the
// pages: after a save and a Re-load, exactly the records edited differ, each
// with the values put in its row, and the record shown is as it was.
TEST_P(RecordTableTest, TableEditsWriteOnlyTheirRowsWhateverRecordIsShown) {
    struct Case {
        const char* button;
        const char* heading;   // the column edited; the block covers the next column taking 1 to 4 too
        const char* values[7];  // typed; pasted alone; pasted as a column (3); the block's first row (2)
        const char* block[2];   // the block's second row
        std::function<std::function<std::vector<int>()>()> copy;
    };
    auto& tables = app::variables().tables;
    const Case cases[] = {
        {"MonsterEditorButton", "Attack Score", {"41", "55", "12", "13", "14", "1", "2"}, {"3", "4"},
         [&] { return differing(tables.MonsterTable.records); }},
        {"ItemEditorButton", "Cost", {"41", "55", "12", "13", "14", "1", "2"}, {"3", "4"},
         [&] { return differing(tables.ItemTable.records); }},
        {"SpellButton", "Base Level", {"41", "55", "12", "13", "14", "1", "2"}, {"3", "4"},
         [&] { return differing(tables.SpellTable.records); }},
        {"CharacterEditorButton", "Age", {"41", "55", "32", "33", "34", "21", "2"}, {"23", "4"},
         [&] { return differing(tables.CharacterTable.records); }},
    };
    makeSample(GetParam());
    start(GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EditorWindow* w = open(c.button);
        ASSERT_NE(w, nullptr);
        const int col = column(c.heading);
        ASSERT_GT(col, 0) << c.heading;
        RecordTableModel* model = page_->model();
        int col2 = col + 1;
        for (; col2 < model->columnCount(); ++col2) {
            const fields::NumericFieldRule* rule = model->isEditable(col2) ? model->rule(col2) : nullptr;
            if (!rule || page_->view()->isColumnHidden(col2)) continue;
            const fields::Limits l = rule->limits();
            if ((!l.min || !(*l.min > fields::Decimal(1))) && (!l.max || !(*l.max < fields::Decimal(4)))) break;
        }
        ASSERT_LT(col2, model->columnCount()) << "no second column for the block";
        RecordTableProxy* proxy = page_->proxy();
        ASSERT_GE(proxy->rowCount(), 12);
        const auto recordOf = [&](int row) { return proxy->mapToSource(proxy->index(row, col)).row() + 1; };
        auto* list = w->findChild<RecordListBox*>();
        ASSERT_NE(list, nullptr);
        const int shown = recordOf(5);
        pick(list, shown);
        auto* tabs = qobject_cast<QTabWidget*>(page_->parentWidget()->parentWidget());
        tabs->setCurrentWidget(page_);
        QApplication::processEvents();
        const auto changed = c.copy();
        // What each record edited must hold afterwards: record -> column -> text.
        std::map<int, std::map<int, QString>> expected;

        typeIntoCell(1, col, QString::fromLatin1(c.values[0]));
        expected[recordOf(1)][col] = cell(1, col);
        const auto paste = [&](const std::vector<std::pair<int, int>>& cells, const QString& text) {
            QItemSelectionModel* selection = page_->view()->selectionModel();
            selection->clearSelection();
            for (const auto& [row, column] : cells)
                selection->select(proxy->index(row, column), QItemSelectionModel::Select);
            QApplication::clipboard()->setText(text);
            activate(page_->view());
            QTest::keyClick(page_->view(), Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
        };
        paste({{2, col}}, QString::fromLatin1(c.values[1]));
        expected[recordOf(2)][col] = cell(2, col);
        paste({{6, col}, {7, col}, {8, col}},
              QStringLiteral("%1\n%2\n%3\n").arg(c.values[2], c.values[3], c.values[4]));
        for (int row = 6; row <= 8; ++row) expected[recordOf(row)][col] = cell(row, col);
        {
            paste({{9, col}, {9, col2}, {10, col}, {10, col2}},
                  QStringLiteral("%1\t%2\n%3\t%4").arg(c.values[5], c.values[6], c.block[0], c.block[1]));
            // Rows of the clipboard go to rows of the table.
            EXPECT_EQ(cell(9, col), QString::fromLatin1(c.values[5]));
            EXPECT_EQ(cell(9, col2), QString::fromLatin1(c.values[6]));
            EXPECT_EQ(cell(10, col), QString::fromLatin1(c.block[0]));
            EXPECT_EQ(cell(10, col2), QString::fromLatin1(c.block[1]));
            for (int row : {9, 10})
                for (int column : {col, col2}) expected[recordOf(row)][column] = cell(row, column);
        }
        for (const auto& [record, cells] : expected) EXPECT_NE(record, shown);

        save(w);
        // What the files now hold, read again.
        click(w->RevertButton);
        QApplication::processEvents();
        std::vector<int> wanted;
        for (const auto& [record, cells] : expected) wanted.push_back(record);
        // A record edited may hold the value it had (a sample's value equal to the
        // one put), so only edited records may differ; their values are checked below.
        for (const int record : changed())
            EXPECT_NE(std::find(wanted.begin(), wanted.end(), record), wanted.end())
                << "record " << record << " changed though no cell of it was edited; the record shown is " << shown;
        for (const auto& [record, cells] : expected)
            for (const auto& [column, text] : cells)
                EXPECT_EQ(page_->model()->index(record - 1, column).data().toString(), text)
                    << "record " << record << " column " << column;
        const QStringList closing = click(w->CloseButton);
        EXPECT_TRUE(closing.isEmpty()) << closing.join(QLatin1Char('|')).toStdString();
        QApplication::processEvents();
    }
}

// A Table edit before any record is picked shows the record edited on the
// pages, live: a value typed there is a step of that record.
TEST_P(RecordTableTest, ATableEditBeforeAnyPickLeavesThePagesLive) {
    struct Case {
        const char* button;
        const char* heading;
        const char* typed;
        const char* retyped;
    };
    const Case cases[] = {
        {"MonsterEditorButton", "Hit Points", "77", "78"},
        {"ItemEditorButton", "Cost", "77", "78"},
        {"SpellButton", "Base Level", "7", "8"},
        {"CharacterEditorButton", "Strength", "17", "18"},
    };
    makeSample(GetParam());
    start(GetParam());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EditorWindow* w = open(c.button);
        ASSERT_NE(w, nullptr);
        const int col = column(c.heading);
        ASSERT_GT(col, 0);
        const int record = page_->proxy()->mapToSource(page_->proxy()->index(3, col)).row() + 1;
        typeIntoCell(3, col, QString::fromLatin1(c.typed));
        auto* list = w->findChild<RecordListBox*>();
        ASSERT_NE(list, nullptr);
        // The list marks the record edited, or none.
        if (list->currentRow() >= 0) {
            EXPECT_EQ(list->recordAt(list->currentRow()), record);
        }
        auto* box = qobject_cast<QLineEdit*>(page_->model()->control(col));
        ASSERT_NE(box, nullptr);
        auto* tabs = qobject_cast<QTabWidget*>(page_->parentWidget()->parentWidget());
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(box)) tabs->setCurrentIndex(i);
        QApplication::processEvents();
        if (list->currentRow() < 0) {
            EXPECT_TRUE(box->text().isEmpty() || !box->isEnabled());
        } else {
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_TRUE(box->isEnabled());
            const int steps = w->undoStack()->count();
            typeAndLeave(box, QString::fromLatin1(c.retyped));
            EXPECT_EQ(w->undoStack()->count(), steps + 1);
            EXPECT_EQ(page_->model()->index(record - 1, col).data().toString(), QString::fromLatin1(c.retyped));
        }
        const QStringList closing = click(w->CloseButton, QMessageBox::No);
        QApplication::processEvents();
    }
}

// A block copied with Ctrl+C and pasted over another block with Ctrl+V: the
// same values in the same places, one step; the saved file differs from the
// one read in the pasted records only (the record shown on the pages, outside
// them, keeps every byte), and the undo gives back every byte.
TEST_P(RecordTableTest, ABlockCopiedPastesBackInItsShape) {
    const int game = GetParam();
    makeSample(game);
    start(game);
    EditorWindow* w = open("MonsterEditorButton");
    ASSERT_NE(w, nullptr);
    QTemporaryDir read;
    ASSERT_TRUE(read.isValid());
    for (const auto& entry : fs::directory_iterator(game_.path()))
        fs::copy_file(entry.path(), fs::path(read.path().toStdString()) / entry.path().filename());
    const auto before = files();

    // Two editable numeric columns side by side.
    RecordTableModel* model = page_->model();
    int first = -1;
    for (int c = 1; c + 1 < model->columnCount() && first < 0; ++c)
        if (model->isEditable(c) && model->rule(c) && model->isEditable(c + 1) && model->rule(c + 1)) first = c;
    ASSERT_GT(first, 0);
    RecordTableProxy* proxy = page_->proxy();
    auto recordAt = [&](int row) { return proxy->mapToSource(proxy->index(row, 0)).row() + 1; };

    // The pages show a record outside the rows pasted over.
    auto* list = w->findChild<RecordListBox*>();
    ASSERT_NE(list, nullptr);
    const int shown = recordAt(7);
    pick(list, shown);

    QItemSelectionModel* selection = page_->view()->selectionModel();
    auto selectBlock = [&](int top, bool withNames) {
        selection->clearSelection();
        for (int row = top; row <= top + 1; ++row) {
            if (withNames) selection->select(proxy->index(row, 0), QItemSelectionModel::Select);
            for (int c = first; c <= first + 1; ++c) selection->select(proxy->index(row, c), QItemSelectionModel::Select);
        }
    };
    std::vector<QString> copied;
    for (int row = 1; row <= 2; ++row)
        for (int c = first; c <= first + 1; ++c) copied.push_back(cell(row, c));
    const QString expected = copied[0] + '\t' + copied[1] + '\n' + copied[2] + '\t' + copied[3] + '\n';
    ASSERT_NE(copied, (std::vector<QString>{cell(4, first), cell(4, first + 1), cell(5, first), cell(5, first + 1)}))
        << "the sample's rows differ, so a paste that does nothing would show";

    activate(page_->view());
    QApplication::clipboard()->clear();
    selectBlock(1, false);
    QTest::keyClick(page_->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    // The names selected with the cells (a click on a name selects it) are left out.
    QApplication::clipboard()->clear();
    selectBlock(1, true);
    QTest::keyClick(page_->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    selectBlock(4, false);
    const int steps = w->undoStack()->count();
    QTest::keyClick(page_->view(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w->undoStack()->count(), steps + 1);
    EXPECT_EQ(w->undoStack()->undoText(), QStringLiteral("Paste"));
    EXPECT_EQ((std::vector<QString>{cell(4, first), cell(4, first + 1), cell(5, first), cell(5, first + 1)}), copied);

    save(w);
    const SetComparison compared =
        compareSets(fs::path(read.path().toStdString()), game_.path(), GameVersion{game, 1}, "monsters");
    std::set<std::size_t> changed;
    for (const FileComparison& file : compared.files) {
        EXPECT_EQ(file.uncoveredBytes, 0u);
        for (const RecordDifference& d : file.changes) changed.insert(d.record);
    }
    EXPECT_FALSE(changed.empty());
    for (const std::size_t record : changed)
        EXPECT_TRUE(int(record) == recordAt(4) || int(record) == recordAt(5)) << "record " << record << " changed";
    EXPECT_FALSE(changed.count(std::size_t(shown)));

    w->undoStack()->undo();
    QApplication::processEvents();
    save(w);
    EXPECT_EQ(files(), before);
}

// "Edit Cells…": a table of formulas over three monsters' hit points and
// attack scores and their first levels (a column the table does not edit),
// each against what the cells show; then one formula applied through the
// dialog as one step, the saved file differing in those three records only,
// and its undo giving back every byte.
struct FormulaCase {
    const char* formula;
    // The expected new value of a cell from its value, its record's first level and index.
    std::function<double(double x, double level, int index)> expected;
    std::size_t errorAt = 0;  // a formula that does not read: the character named
};

TEST_P(RecordTableTest, AFormulaOverSelectedCellsPreviewsThenIsOneStep) {
    const int game = GetParam();
    makeSample(game);
    start(game);
    EditorWindow* w = open("MonsterEditorButton");
    ASSERT_NE(w, nullptr);
    QTemporaryDir read;
    ASSERT_TRUE(read.isValid());
    for (const auto& entry : fs::directory_iterator(game_.path()))
        fs::copy_file(entry.path(), fs::path(read.path().toStdString()) / entry.path().filename());
    const auto before = files();

    const int hits = column("Hit Points");
    const int attack = column("Attack Score");
    const int level = column("First Level");
    ASSERT_GT(hits, 0);
    ASSERT_GT(attack, 0);
    ASSERT_GT(level, 0);
    RecordTableModel* model = page_->model();
    ASSERT_FALSE(model->isEditable(level));
    // Records 2 to 4; the pages show record 6.
    auto* list = w->findChild<RecordListBox*>();
    ASSERT_NE(list, nullptr);
    pick(list, 6);
    std::vector<QModelIndex> cells;
    for (int row = 1; row <= 3; ++row)
        for (const int c : {hits, attack, level}) cells.push_back(model->index(row, c));
    auto value = [&](int row, int c) { return model->index(row, c).data().toDouble(); };
    auto bound = [](int c, int hitsColumn, double v) {
        const double low = c == hitsColumn ? 1 : -10;
        return std::clamp(std::round(v), low, 5000.0);
    };

    const FormulaCase cases[] = {
        {"x*1.5", [](double x, double, int) { return x * 1.5; }},
        {"x+10", [](double x, double, int) { return x + 10; }},
        {"100", [](double, double, int) { return 100; }},
        {"9999", [](double, double, int) { return 9999; }},  // past the bound
        {"-50", [](double, double, int) { return -50; }},    // below both minimums
        {"min(x*2, 300) + rint(0.4)", [](double x, double, int) { return std::min(x * 2, 300.0); }},
        {"FirstLevel >= 5 ? x*2 : x - 1", [](double x, double l, int) { return l >= 5 ? x * 2 : x - 1; }},
        {"index * 10", [](double, double, int i) { return i * 10; }},
        {"x *", nullptr, 4},
        {"x + Hitpoints", nullptr, 5},
    };
    for (const FormulaCase& c : cases) {
        SCOPED_TRACE(c.formula);
        const CellPlan plan = planCells(*page_, cells, QString::fromLatin1(c.formula));
        if (!c.expected) {
            EXPECT_TRUE(plan.changes.empty());
            EXPECT_TRUE(plan.error.contains(QStringLiteral("at character %1").arg(c.errorAt))) << plan.error.toStdString();
            continue;
        }
        ASSERT_TRUE(plan.error.isEmpty()) << plan.error.toStdString();
        EXPECT_EQ(plan.readOnly, 3) << "the first levels are left and counted";
        int changes = 0, clamped = 0, stay = 0;
        for (int row = 1; row <= 3; ++row)
            for (const int col : {hits, attack}) {
                const double x = value(row, col);
                const double exact = c.expected(x, value(row, level), row + 1);
                const double want = bound(col, hits, exact);
                if (want == x) {
                    ++stay;
                    continue;
                }
                ++changes;
                clamped += want != std::round(exact) ? 1 : 0;
                const auto it = std::find_if(plan.changes.begin(), plan.changes.end(), [&](const CellPlan::Cell& p) {
                    return p.row == row && p.column == col;
                });
                ASSERT_NE(it, plan.changes.end()) << "row " << row << " column " << col;
                EXPECT_EQ(it->next.toDouble(), want) << "row " << row << " column " << col;
                EXPECT_EQ(it->now.toDouble(), x);
            }
        EXPECT_EQ(int(plan.changes.size()), changes);
        EXPECT_EQ(plan.clamped, clamped);
        EXPECT_EQ(plan.stay, stay);
    }

    // The dialog: a formula that does not read keeps Apply disabled; Apply
    // stores the preview as one step.
    EditCellsDialog dialog(page_, cells, w);
    auto* formula = dialog.findChild<QLineEdit*>(QStringLiteral("CellFormula"));
    auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("ApplyFormulaButton"));
    ASSERT_NE(formula, nullptr);
    ASSERT_NE(apply, nullptr);
    formula->setText(QStringLiteral("x + Hitpoints"));
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("FormulaSummary"))->text().contains(QStringLiteral("Hitpoints")));
    formula->setText(QStringLiteral("9999"));
    ASSERT_TRUE(apply->isEnabled());
    const int changing = int(dialog.plan().changes.size());
    ASSERT_GT(changing, 0);
    const int steps = w->undoStack()->count();
    apply->click();
    QApplication::processEvents();
    EXPECT_EQ(w->undoStack()->count(), steps + 1);
    EXPECT_EQ(w->undoStack()->undoText(), QStringLiteral("Edit %1 cells").arg(changing));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(model->index(row, hits).data().toString(), QStringLiteral("5000"));
        EXPECT_EQ(model->index(row, attack).data().toString(), QStringLiteral("5000"));
    }

    save(w);
    const SetComparison compared =
        compareSets(fs::path(read.path().toStdString()), game_.path(), GameVersion{game, 1}, "monsters");
    std::set<std::size_t> changed;
    for (const FileComparison& file : compared.files) {
        EXPECT_EQ(file.uncoveredBytes, 0u);
        for (const RecordDifference& d : file.changes) {
            changed.insert(d.record);
            EXPECT_TRUE(d.field == "HitPoints" || d.field == "AttackScore") << d.field;
        }
    }
    EXPECT_FALSE(changed.empty());
    for (const std::size_t record : changed) EXPECT_TRUE(record >= 2 && record <= 4) << "record " << record;

    w->undoStack()->undo();
    QApplication::processEvents();
    save(w);
    EXPECT_EQ(files(), before);
}

// The data command's set runs the Table's formula language with the bounds the
// window's boxes take: the same formulas over whole columns, once through Edit
// Cells and saved, once through the command on a copy of the set, give the
// same file byte for byte.
TEST_P(RecordTableTest, AFormulaOverAWholeColumnSavesWhatTheDataCommandSaves) {
    struct Column {
        const char* heading;
        const char* field;
        const char* formula;
    };
    struct Window {
        const char* button;
        const char* kind;
        const char* file;
        std::vector<Column> columns;
    };
    const Window windows[] = {
        // Past both bounds, a condition on another field, and a box that takes
        // a point and three characters in Tavrel II (flags of 0 and 1 in Tavrel I).
        {"MonsterEditorButton", "monsters", "tdata5.tvl",
         {{"Hit Points", "HitPoints", "FirstLevel >= 5 ? x*1.5 : x - 3"},
          {"Attack Score", "AttackScore", "x*40 - 200"},
          {"See Invisible", "Specials(1)", "x*1.37 + 1.234"},
          {"Strength", "Strength", "rint(x*1.1) + index"}}},
        // One value in two boxes: the maximum follows.
        {"CharacterEditorButton", "characters", "tdata4.tvl", {{"Hit Points", "HitPoints", "x*3 - 20"}}},
    };
    const int game = GetParam();
    makeSample(game);
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const fs::path byCommand(copy.path().toStdString());
    for (const auto& entry : fs::directory_iterator(game_.path()))
        fs::copy_file(entry.path(), byCommand / entry.path().filename());
    start(game);
    for (const Window& window : windows) {
        SCOPED_TRACE(window.kind);
        const Bytes original = readBytes(game_ / window.file);
        EditorWindow* w = open(window.button);
        ASSERT_NE(w, nullptr);
        RecordTableModel* model = page_->model();
        for (const Column& c : window.columns) {
            SCOPED_TRACE(c.field);
            const int col = column(c.heading);
            ASSERT_GT(col, 0) << c.heading;
            ASSERT_TRUE(model->isEditable(col));
            std::vector<QModelIndex> cells;
            for (int row = 0; row < model->rowCount(); ++row) cells.push_back(model->index(row, col));
            EditCellsDialog dialog(page_, cells, w);
            dialog.findChild<QLineEdit*>(QStringLiteral("CellFormula"))->setText(QString::fromLatin1(c.formula));
            auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("ApplyFormulaButton"));
            ASSERT_TRUE(apply->isEnabled()) << "the formula changes no cell";
            apply->click();
            QApplication::processEvents();

            const tavrel::test::ProgramRun r = tavrel::test::runProgram(
                TAVREL_DATA_EXE, {"set", "--game", std::to_string(game), byCommand.string(), window.kind, c.field, c.formula},
                fs::path(copy.path().toStdString()));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_GE(std::count(r.out.begin(), r.out.end(), '\n'), std::ptrdiff_t(dialog.plan().changes.size()));
        }
        save(w);
        const Bytes byWindow = readBytes(game_ / window.file);
        EXPECT_NE(byWindow, original);
        EXPECT_EQ(readBytes(byCommand / window.file), byWindow);
        w->close();
        QApplication::processEvents();
    }
}

// "Open in Window": the same view (model, filter, sort, selection) in a
// top-level window with its own "Edit Cells…", back on the page when that
// window closes, and gone with the editor window.
TEST_P(RecordTableTest, TheTableOpensInItsOwnWindowAndComesBack) {
    const int game = GetParam();
    makeSample(game);
    start(game);
    EditorWindow* w = open("MonsterEditorButton");
    ASSERT_NE(w, nullptr);
    const int rows = page_->proxy()->rowCount();
    const QString name = cell(0, 0).left(2);
    page_->setFilterText(name);
    const int shown = page_->proxy()->rowCount();
    ASSERT_LT(shown, rows);
    page_->view()->sortByColumn(column("Hit Points"), Qt::DescendingOrder);
    const QModelIndex picked = page_->proxy()->index(0, column("Hit Points"));
    page_->view()->setCurrentIndex(picked);

    auto* detach = page_->findChild<QPushButton*>(QStringLiteral("DetachTableButton"));
    ASSERT_NE(detach, nullptr);
    detach->click();
    QApplication::processEvents();
    QPointer<TableWindow> window = page_->tableWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(page_->view()->window(), window.data());
    EXPECT_NE(window->findChild<QPushButton*>(QStringLiteral("EditCellsButton")), nullptr);
    auto* elsewhere = page_->findChild<QLabel*>(QStringLiteral("TableShownElsewhere"));
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->text(), QStringLiteral("Shown in its own window"));
    EXPECT_TRUE(elsewhere->isVisible());
    EXPECT_EQ(page_->view()->model(), page_->proxy());
    EXPECT_EQ(page_->proxy()->rowCount(), shown);
    EXPECT_EQ(page_->view()->currentIndex(), picked);
    EXPECT_EQ(page_->view()->horizontalHeader()->sortIndicatorSection(), column("Hit Points"));

    // Ctrl+A selects every row the filter shows, every cell of them.
    activate(page_->view());
    QTest::keyClick(page_->view(), Qt::Key_A, Qt::ControlModifier);
    const std::vector<QModelIndex> cells = page_->selectedCells();
    EXPECT_EQ(int(cells.size()), shown * (page_->model()->columnCount() - 1));

    window->close();
    QApplication::processEvents();
    EXPECT_FALSE(elsewhere->isVisible());
    EXPECT_EQ(page_->view()->window(), page_->window());
    EXPECT_TRUE(page_->view()->isVisible());

    detach->click();
    QApplication::processEvents();
    EXPECT_TRUE(window && window->isVisible());
    const QStringList closing = click(w->CloseButton);
    EXPECT_TRUE(closing.isEmpty()) << closing.join(QLatin1Char('|')).toStdString();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!window || !window->isVisible()) << "the table's window stays after its editor closed";
}

}  // namespace
}  // namespace tavrel::editors::test
