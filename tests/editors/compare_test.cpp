// Comparing the windows with a reference set, driven on the real windows: the
// marks of the list and the boxes after an edit, an undo, a redo and a Save;
// Changed only with the filter; Take Original and Take Original Record saving
// the reference's bytes for those fields and nothing else; a set of the other
// game version refused; Next Difference across pages; and every tab bar
// without scroll arrows in both versions.
#include "app/launcher.h"
#include "app/title_screen.h"
#include "editors/compare/compare_menu.h"
#include "editors/compare/compare_view.h"
#include "editors/compare/differences_view.h"
#include "editors/compare/reference_set.h"
#include "editors/editor_window.h"
#include "editors/characters/character_editor.h"
#include "editors/items/item_editor.h"
#include "editors/monsters/monster_editor.h"
#include "editors/spells/spell_editor.h"
#include "editors/record_filter.h"
#include "formats/compare.h"
#include "tests/editors/editor_test_support.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QListWidget>
#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdlib>
#include <map>
#include <set>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

std::int16_t i16At(const Bytes& b, std::size_t pos) { return static_cast<std::int16_t>(b[pos - 1] | (b[pos] << 8)); }

class CompareTest : public EditorTest {
protected:
    void TearDown() override {
        ReferenceSet::instance().stop();
        EditorTest::TearDown();
    }

    // Monsters 1 to 4 in the game directory; the reference holds the same set
    // changed by `change` (record index 1-based, its spec).
    MonsterEditor* openMonsters(const std::function<void(std::vector<MonsterSpec>&)>& change) {
        std::vector<MonsterSpec> monsters;
        for (const char* n : {"Goblin", "Orc", "Troll", "Wraith"}) monsters.push_back(MonsterSpec{.name = n});
        for (std::size_t k = 0; k < monsters.size(); ++k) {
            monsters[k].hits = static_cast<std::int16_t>(100 + k);
            monsters[k].strength = static_cast<std::int16_t>(50 + k);
            monsters[k].resistances[2] = static_cast<std::int16_t>(10 + k);
        }
        built_ = monsterFile(2, 1, monsters);
        std::vector<MonsterSpec> original = monsters;
        change(original);
        reference_ = monsterFile(2, 1, original);
        for (const fs::path& dir : {game_.path(), referenceDir_.path()}) {
            writeBytes(dir / "tdata3.tvl", itemFile(2, 1, {{"Dagger", 1}}));
            writeBytes(dir / "tdata19.tvl", descriptionFile({"x"}));
        }
        writeBytes(gameFile("tdata5.tvl"), built_.bytes);
        writeBytes(referenceDir_ / "tdata5.tvl", reference_.bytes);
        start(2, 1);
        const QStringList said = press(QStringLiteral("MonsterEditorButton"));
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        return window<MonsterEditor>();
    }
    bool compareWithReference() {
        bool ok = false;
        const QStringList said =
            app::test::answerMessageBoxes([&] { ok = compareWithDirectory(frame_.get(), referenceDir_.path()); });
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        return ok;
    }
    static bool marked(const RecordListBox* list, int index) {
        const QListWidgetItem* item = list->item(list->rowOf(index));
        return item->font().bold() && item->background().color() == CompareView::tint();
    }
    static bool tinted(const QWidget* box) { return box->palette().color(QPalette::Base) == CompareView::tint(); }
    static QStringList shown(const RecordListBox* list) {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            if (!list->isRowHidden(row)) out << list->item(row)->text();
        return out;
    }
    std::size_t hitsPos(const BuiltFile& f, int record) const {
        return f.fixedPart[std::size_t(record) - 1] + MonsterOffsets(2).hits;
    }
    std::size_t strengthPos(const BuiltFile& f, int record) const {
        return f.fixedPart[std::size_t(record) - 1] + MonsterOffsets(2).strength;
    }

    tavrel::test::TempDir referenceDir_;
    BuiltFile built_, reference_;
};

TEST_F(CompareTest, MarksFollowEditsUndoRedoAndSaveWithoutChangingTheTexts) {
    MonsterEditor* w = openMonsters([](std::vector<MonsterSpec>& m) { m[1].hits = 777; });
    ASSERT_TRUE(w);
    QLabel* label = w->findChild<QLabel*>(QStringLiteral("CompareLabel"));
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isVisible());
    // The label shows in room the window keeps: nothing beside it moves.
    const QRect save = w->SaveButton->geometry(), marker = w->ModifiedMarker->geometry();
    ASSERT_TRUE(compareWithReference());
    QApplication::processEvents();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(w->SaveButton->geometry(), save);
    EXPECT_EQ(w->ModifiedMarker->geometry(), marker);
    EXPECT_EQ(label->toolTip(), QStringLiteral("Compared with: ") +
                                    QString::fromStdString(referenceDir_.path().filename().string()));
    EXPECT_EQ(w->SaveButton->geometry(), save);

    RecordListBox* list = w->ListofMonsters;
    EXPECT_EQ(shown(list), (QStringList{"Goblin", "Orc", "Troll", "Wraith"}));
    EXPECT_FALSE(marked(list, 1));
    EXPECT_TRUE(marked(list, 2));
    EXPECT_FALSE(marked(list, 3));

    pick(list, 2);
    EXPECT_TRUE(tinted(w->HitsText));
    EXPECT_EQ(w->HitsText->toolTip(), QStringLiteral("Original: 777"));
    EXPECT_FALSE(tinted(w->StrengthText));

    // An edit of Goblin marks it; undo takes the mark away, redo puts it back.
    pick(list, 1);
    typeAndLeave(w->StrengthText, QStringLiteral("99"));
    EXPECT_TRUE(marked(list, 1));
    EXPECT_TRUE(tinted(w->StrengthText));
    EXPECT_EQ(w->StrengthText->toolTip(), QStringLiteral("Original: 50"));
    w->undoStack()->undo();
    EXPECT_FALSE(marked(list, 1));
    EXPECT_FALSE(tinted(w->StrengthText));
    w->undoStack()->redo();
    EXPECT_TRUE(marked(list, 1));

    // Orc's hit points set back by hand: no longer marked.
    pick(list, 2);
    typeAndLeave(w->HitsText, QStringLiteral("777"));
    EXPECT_FALSE(marked(list, 2));
    EXPECT_FALSE(tinted(w->HitsText));

    // After a save the marks stay as the table is; the texts never changed.
    click(w->SaveButton, QMessageBox::Yes);
    EXPECT_EQ(i16At(readBytes(gameFile("tdata5.tvl")), strengthPos(built_, 1)), 99);
    EXPECT_TRUE(marked(list, 1));
    EXPECT_FALSE(marked(list, 2));
    EXPECT_EQ(shown(list), (QStringList{"Goblin", "Orc", "Troll", "Wraith"}));

    // Stop Comparing takes every mark away.
    ReferenceSet::instance().stop();
    EXPECT_FALSE(marked(list, 1));
    EXPECT_FALSE(label->isVisible());
}

// A record changed since it was read or saved is shown in italics in the list
// and on the Table's name; the mark goes with an undo back, a Save and a
// Re-load, and shows beside the comparison's bold where both hold.
TEST_F(CompareTest, UnsavedRecordsStandOutInTheListAndTheTable) {
    MonsterEditor* w = openMonsters([](std::vector<MonsterSpec>& m) { m[1].hits = 777; });
    ASSERT_TRUE(w);
    RecordListBox* list = w->ListofMonsters;
    RecordTableModel* model = w->RecordTable->model();
    auto italicEntries = [&] {
        std::vector<int> out;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->font().italic()) out.push_back(list->recordAt(row));
        return out;
    };
    auto italicRows = [&] {
        std::vector<int> out;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, 0), Qt::FontRole).value<QFont>().italic()) out.push_back(row + 1);
        return out;
    };
    using Indexes = std::vector<int>;
    EXPECT_EQ(italicEntries(), Indexes{});

    pick(list, 3);
    typeAndLeave(w->StrengthText, QStringLiteral("99"));
    EXPECT_EQ(italicEntries(), Indexes{3});
    EXPECT_EQ(italicRows(), Indexes{3});
    EXPECT_EQ(list->item(list->rowOf(3))->text(), QStringLiteral("Troll"));
    w->undoStack()->undo();
    EXPECT_EQ(italicEntries(), Indexes{});
    EXPECT_EQ(italicRows(), Indexes{});
    w->undoStack()->redo();
    EXPECT_EQ(italicEntries(), Indexes{3});

    // A value typed back to the one read leaves the record unmarked.
    pick(list, 1);
    typeAndLeave(w->HitsText, QStringLiteral("5"));
    EXPECT_EQ(italicEntries(), (Indexes{1, 3}));
    typeAndLeave(w->HitsText, QStringLiteral("100"));
    EXPECT_EQ(italicEntries(), Indexes{3});

    // Saved: no mark; undoing past the save marks what now differs from the
    // file (Goblin's hit points went back to the value saved, Troll's did not).
    click(w->SaveButton, QMessageBox::Yes);
    EXPECT_EQ(italicEntries(), Indexes{});
    EXPECT_EQ(italicRows(), Indexes{});
    while (w->undoStack()->canUndo()) w->undoStack()->undo();
    EXPECT_EQ(italicEntries(), Indexes{3});
    EXPECT_EQ(italicRows(), Indexes{3});

    // Both marks at once: Orc differs from the reference and is edited.
    ASSERT_TRUE(compareWithReference());
    pick(list, 2);
    typeAndLeave(w->StrengthText, QStringLiteral("7"));
    EXPECT_EQ(italicEntries(), (Indexes{2, 3}));
    EXPECT_TRUE(marked(list, 2));
    const QFont orc = model->data(model->index(1, 0), Qt::FontRole).value<QFont>();
    EXPECT_TRUE(orc.bold() && orc.italic());
    // "Compared with: …" and "Unsaved changes" both show, side by side.
    QApplication::processEvents();
    const QLabel* label = w->findChild<QLabel*>(QStringLiteral("CompareLabel"));
    ASSERT_TRUE(label && label->isVisible() && w->ModifiedMarker->isVisible());
    EXPECT_FALSE(label->geometry().intersects(w->ModifiedMarker->geometry()))
        << "the label runs under the marker";

    // Re-load drops the edits and the marks; the comparison's stay.
    EXPECT_TRUE(click(w->RevertButton).isEmpty());
    EXPECT_EQ(italicEntries(), Indexes{});
    EXPECT_EQ(italicRows(), Indexes{});
    EXPECT_TRUE(marked(list, 2));
}

TEST_F(CompareTest, ChangedOnlyCombinesWithTheFilterInTheListAndTheTable) {
    MonsterEditor* w = openMonsters([](std::vector<MonsterSpec>& m) {
        m[1].hits = 1;      // Orc
        m[3].strength = 1;  // Wraith
    });
    ASSERT_TRUE(w);
    ASSERT_TRUE(compareWithReference());
    auto* only = w->findChild<QCheckBox*>(QStringLiteral("ChangedOnly"));
    ASSERT_TRUE(only);
    RecordListBox* list = w->ListofMonsters;
    only->setChecked(true);
    EXPECT_EQ(shown(list), (QStringList{"Orc", "Wraith"}));
    EXPECT_EQ(w->RecordTable->proxy()->rowCount(), 2);
    list->setFilterText(QStringLiteral("r"));
    EXPECT_EQ(shown(list), (QStringList{"Orc", "Wraith"}));
    list->setFilterText(QStringLiteral("wr"));
    EXPECT_EQ(shown(list), (QStringList{"Wraith"}));
    EXPECT_EQ(w->RecordTable->proxy()->rowCount(), 1);
    // A record edited to differ joins the list at once; one edited back to the
    // original stays in the list while it is the record shown.
    list->setFilterText(QString());
    only->setChecked(false);
    pick(list, 1);
    only->setChecked(true);
    typeAndLeave(w->HitsText, QStringLiteral("5"));
    EXPECT_EQ(shown(list), (QStringList{"Goblin", "Orc", "Wraith"}));
    pick(list, 2);
    typeAndLeave(w->HitsText, QStringLiteral("1"));  // Orc as the original
    EXPECT_EQ(shown(list), (QStringList{"Goblin", "Orc", "Wraith"}));
    pick(list, 4);
    EXPECT_EQ(shown(list), (QStringList{"Goblin", "Wraith"}));
    EXPECT_EQ(w->RecordTable->proxy()->rowCount(), 2);
}

TEST_F(CompareTest, TakeOriginalSavesTheReferenceBytesOfThoseFieldsAndNothingElse) {
    MonsterEditor* w = openMonsters([](std::vector<MonsterSpec>& m) {
        m[1].hits = 4321;
        m[1].strength = 321;
        m[2].hits = 222;
        m[2].resistances[2] = 77;
    });
    ASSERT_TRUE(w);
    ASSERT_TRUE(compareWithReference());
    const Bytes before = readBytes(gameFile("tdata5.tvl"));
    pick(w->ListofMonsters, 2);

    auto* page = w->findChild<DifferencesView*>(QStringLiteral("DifferencesPage"));
    ASSERT_TRUE(page);
    QTreeWidget* list = page->DifferencesList;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* hits = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QStringLiteral("Hit Points")) hits = list->topLevelItem(i);
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->text(1), QStringLiteral("101"));
    EXPECT_EQ(hits->text(2), QStringLiteral("4321"));
    hits->setSelected(true);
    click(page->TakeOriginalButton);
    EXPECT_EQ(w->undoStack()->undoText(), QStringLiteral("Take original Hit Points of Orc"));
    EXPECT_EQ(w->HitsText->text(), QStringLiteral("4321"));  // the box shows it at once
    EXPECT_EQ(list->topLevelItemCount(), 1);  // Strength is left

    pick(w->ListofMonsters, 3);
    click(page->TakeOriginalRecordButton);
    EXPECT_EQ(w->undoStack()->undoText(), QStringLiteral("Take original of Troll"));
    EXPECT_EQ(w->undoStack()->count(), 2);
    EXPECT_FALSE(w->ListofMonsters->item(2)->font().bold());

    click(w->SaveButton, QMessageBox::Yes);
    const Bytes after = readBytes(gameFile("tdata5.tvl"));
    ASSERT_EQ(after.size(), before.size());
    std::set<std::size_t> taken;
    for (std::size_t p : {hitsPos(built_, 2), hitsPos(built_, 3),
                          built_.fixedPart[2] + MonsterOffsets(2).resistances + 2 * 2})
        for (std::size_t k = 0; k < 2; ++k) taken.insert(p + k);
    for (std::size_t pos = 1; pos <= after.size(); ++pos) {
        if (taken.count(pos))
            EXPECT_EQ(after[pos - 1], reference_.bytes[pos - 1]) << "taken byte " << pos;
        else
            EXPECT_EQ(after[pos - 1], before[pos - 1]) << "untouched byte " << pos;
    }
    // Undo gives the values back one step at a time.
    w->undoStack()->undo();
    EXPECT_TRUE(w->ListofMonsters->item(2)->font().bold());
}

// Hit points taken back follow the box's rule: the most hit points take the
// same value (the box stores into both), unless they are taken themselves.
TEST_F(CompareTest, TakingBackHitPointsSetsTheMostHitPointsAsTheBoxDoes) {
    for (const fs::path& dir : {game_.path(), referenceDir_.path()}) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + dir.string() + "' --game 2 >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    CharacterFile original;
    ASSERT_TRUE(loadCharacters(referenceDir_ / "tdata4.tvl", original));
    const CharacterRecord& was = original.records.at(0);
    CharacterFile edited = original;
    edited.records.at(0).HitPoints = static_cast<std::int16_t>(was.HitPoints == 900 ? 901 : 900);
    edited.records.at(0).MaxHitPoints = edited.records.at(0).HitPoints;
    ASSERT_TRUE(saveCharacters(gameFile("tdata4.tvl"), edited));
    start(2);
    ASSERT_TRUE(compareWithReference());
    press(QStringLiteral("CharacterEditorButton"));
    CharacterEditor* w = window<CharacterEditor>();
    ASSERT_TRUE(w);
    pick(w->ListofCharacters, 1);
    CompareView* view = CompareView::of(w).front();
    ASSERT_TRUE(view->takeOriginal({"HitPoints"}, QStringLiteral("Take original Hit Points")));
    click(w->SaveButton, QMessageBox::Yes);
    CharacterFile saved;
    ASSERT_TRUE(loadCharacters(gameFile("tdata4.tvl"), saved));
    EXPECT_EQ(saved.records.at(0).HitPoints, was.HitPoints);
    EXPECT_EQ(saved.records.at(0).MaxHitPoints, was.HitPoints);
    // Both taken: each as the reference holds it.
    w->undoStack()->undo();
    ASSERT_TRUE(view->takeOriginal({"HitPoints", "MaxHitPoints"}, QStringLiteral("Take original of both")));
    click(w->SaveButton, QMessageBox::Yes);
    ASSERT_TRUE(loadCharacters(gameFile("tdata4.tvl"), saved));
    EXPECT_EQ(saved.records.at(0).HitPoints, was.HitPoints);
    EXPECT_EQ(saved.records.at(0).MaxHitPoints, was.MaxHitPoints);
}

TEST_F(CompareTest, NextDifferenceGoesToTheFirstDifferingBoxOnItsPage) {
    MonsterEditor* w = openMonsters([](std::vector<MonsterSpec>& m) {
        m[1].resistances[2] = 55;  // Orc: a box of the Resistances page
        m[3].strength = 5;         // Wraith: a box of the General page
    });
    ASSERT_TRUE(w);
    ASSERT_TRUE(compareWithReference());
    auto* next = frame_->findChild<QAction*>(QStringLiteral("NextDifferenceAction"));
    auto* previous = frame_->findChild<QAction*>(QStringLiteral("PreviousDifferenceAction"));
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F8));
    auto* menu = frame_->menuBar()->findChild<QMenu*>(QStringLiteral("CompareMenu"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Compare"));

    ASSERT_TRUE(goToDifference(w, 1));
    EXPECT_EQ(w->SelectedMonster, 2);
    EXPECT_EQ(w->MonsterTab->tabText(w->MonsterTab->currentIndex()), QStringLiteral("Resistances"));
    EXPECT_EQ(QApplication::focusWidget(), w->MResistance[2]);
    ASSERT_TRUE(goToDifference(w, 1));
    EXPECT_EQ(w->SelectedMonster, 4);
    EXPECT_EQ(w->MonsterTab->tabText(w->MonsterTab->currentIndex()), QStringLiteral("General"));
    EXPECT_EQ(QApplication::focusWidget(), w->StrengthText);
    EXPECT_FALSE(goToDifference(w, 1));  // none after the last
    ASSERT_TRUE(goToDifference(w, -1));
    EXPECT_EQ(w->SelectedMonster, 2);
}

// The kept backups as a reference: the chooser lists their times newest first;
// a time takes for each file the newest backup at or before it, and a window
// whose file has none by then says so and marks nothing. A directory chosen is
// compared with again at the next start, until Stop Comparing.
TEST_F(CompareTest, BackupsByTimeAndTheDirectoryKeptForTheNextStart) {
    MonsterEditor* w = openMonsters([](std::vector<MonsterSpec>&) {});
    ASSERT_TRUE(w);
    const fs::path kept = install_.path() / "backups";
    fs::create_directories(kept);
    auto withOrcHits = [&](std::int16_t hits) {
        Bytes b = built_.bytes;
        b[hitsPos(built_, 2) - 1] = static_cast<std::uint8_t>(hits & 0xff);
        b[hitsPos(built_, 2)] = static_cast<std::uint8_t>(hits >> 8);
        return b;
    };
    writeBytes(kept / "tdata3-20260101-100000.bak", readBytes(gameFile("tdata3.tvl")));
    writeBytes(kept / "tdata5-20260201-100000.bak", withOrcHits(111));
    writeBytes(kept / "tdata5-20260301-100000.bak", withOrcHits(222));

    BackupChooser chooser(install_.path());
    ASSERT_EQ(chooser.BackupList->count(), 3);
    EXPECT_EQ(chooser.BackupList->item(0)->text(), QStringLiteral("2026-03-01 10:00:00   (tdata3.tvl, tdata5.tvl)"));
    EXPECT_EQ(chooser.BackupList->item(1)->text(), QStringLiteral("2026-02-01 10:00:00   (tdata3.tvl, tdata5.tvl)"));
    EXPECT_EQ(chooser.BackupList->item(2)->text(), QStringLiteral("2026-01-01 10:00:00   (tdata3.tvl)"));
    EXPECT_EQ(chooser.chosen(), QDateTime(QDate(2026, 3, 1), QTime(10, 0)));

    QLabel* label = w->findChild<QLabel*>(QStringLiteral("CompareLabel"));
    RecordListBox* list = w->ListofMonsters;
    {
        bool ok = false;
        const QStringList said =
            app::test::answerMessageBoxes([&] { ok = compareWithBackups(frame_.get(), QDateTime(QDate(2026, 2, 15), QTime(0, 0))); });
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        ASSERT_TRUE(ok);
    }
    EXPECT_EQ(label->toolTip(), QStringLiteral("Compared with: 2026-02-15 00:00:00"));
    EXPECT_TRUE(marked(list, 2));
    EXPECT_FALSE(marked(list, 1));
    pick(list, 2);
    EXPECT_EQ(w->HitsText->toolTip(), QStringLiteral("Original: 111"));

    {
        bool ok = false;
        const QStringList said =
            app::test::answerMessageBoxes([&] { ok = compareWithBackups(frame_.get(), QDateTime(QDate(2026, 1, 2), QTime(0, 0))); });
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        ASSERT_TRUE(ok);
    }
    EXPECT_EQ(label->toolTip(), QStringLiteral("Compared with: 2026-01-02 00:00:00 (tdata5.tvl is not in it)"));
    EXPECT_FALSE(marked(list, 2));
    EXPECT_FALSE(tinted(w->HitsText));

    // A directory is kept for the next start; Stop Comparing forgets it.
    ASSERT_TRUE(compareWithReference());
    frame_.reset();
    ReferenceSet::instance().stop();
    start(2, 1);
    QApplication::processEvents();
    EXPECT_TRUE(ReferenceSet::instance().active());
    auto* stop = frame_->findChild<QAction*>(QStringLiteral("StopComparingAction"));
    ASSERT_TRUE(stop);
    stop->trigger();
    EXPECT_FALSE(ReferenceSet::instance().active());
    frame_.reset();
    start(2, 1);
    QApplication::processEvents();
    EXPECT_FALSE(ReferenceSet::instance().active());
}

TEST_F(CompareTest, ASetOfTheOtherGameVersionIsRefused) {
    MonsterEditor* w = openMonsters([](std::vector<MonsterSpec>&) {});
    ASSERT_TRUE(w);
    tavrel::test::TempDir other;
    const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + other.path().string() + "' --game 1 >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    bool ok = true;
    const QStringList said = app::test::answerMessageBoxes([&] { ok = compareWithDirectory(frame_.get(), other.path()); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Cannot compare with "))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("tdata"))) << said[0].toStdString();
    EXPECT_FALSE(ReferenceSet::instance().active());
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("CompareLabel"))->isVisible());
}

// Every tab of every editor window is in sight at the window's size, on the
// largest sets with the longest names, in both versions.
// The windows and `tavrel-data diff` answer from one engine: on two sample sets
// of different seeds (renames, changed values in every kind, records one set
// lacks), every window's differing records and fields, record by record, are
// the ones the set comparison lists for that kind.
TEST_F(CompareTest, TheWindowsFindWhatTheSetComparisonFinds) {
    for (int game : {1, 2}) {
        SCOPED_TRACE(game);
        for (const auto& [dir, seed] : {std::pair{game_.path(), 2}, std::pair{referenceDir_.path(), 1}}) {
            const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + dir.string() + "' --game " +
                                     std::to_string(game) + " --seed " + std::to_string(seed) + " >/dev/null";
            ASSERT_EQ(std::system(make.c_str()), 0);
        }
        const GameVersion v{game, 1};
        // kind and record -> the fields the engine lists; a record the reference lacks: "(added)".
        std::map<std::pair<std::string, std::size_t>, std::set<std::string>> expected;
        for (const FileComparison& f : compareSets(referenceDir_.path(), game_.path(), v).files)
            for (const RecordDifference& d : f.changes)
                if (d.record && d.what != RecordDifference::What::Gone)
                    expected[{d.kind, d.record}].insert(d.what == RecordDifference::What::Added ? "(added)" : d.field);

        start(game);
        ASSERT_TRUE(compareWithReference());
        std::set<std::string> kindsSeen;
        std::size_t recordsSeen = 0;
        for (const app::EditorLaunch& launch : app::editorLaunches()) {
            if (!launch.open) continue;
            SCOPED_TRACE(launch.button.toStdString());
            press(launch.button);
            QApplication::processEvents();
            for (EditorWindow* w : frame_->findChildren<EditorWindow*>()) {
                for (CompareView* view : CompareView::of(w)) {
                    const std::string kind = view->table().kindName();
                    if (kind.empty()) continue;
                    kindsSeen.insert(kind);
                    for (int index = 1; index <= view->table().count(); ++index) {
                        const RecordDifferences& d = view->differencesOf(index);
                        std::set<std::string> fields;
                        if (d.missing) fields.insert("(added)");
                        else
                            for (const FieldDifference& f : d.fields) fields.insert(f.field);
                        const auto it = expected.find({kind, std::size_t(index)});
                        EXPECT_EQ(fields, it == expected.end() ? std::set<std::string>{} : it->second)
                            << kind << " record " << index;
                        EXPECT_EQ(view->differs(index), !fields.empty() || d.uncoveredBytes > 0)
                            << kind << " record " << index;
                        ++recordsSeen;
                    }
                }
            }
            for (QMdiSubWindow* sub : frame_->mdiArea()->subWindowList())
                if (sub != frame_->titleScreen()) sub->close();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Every kind with records was looked at, in some window.
        for (const char* kind : {"characters", "monsters", "items", "spells", "guilds", "races", "store", "confinement"})
            EXPECT_TRUE(kindsSeen.count(kind)) << kind;
        EXPECT_GT(recordsSeen, 100u);
        EXPECT_GT(expected.size(), 50u) << "the two sets differ in many records";
        ReferenceSet::instance().stop();
        frame_.reset();
    }
}

// A choice list (the spell's class) and a check box (an item's allowed guild)
// whose value differs are tinted with the original in their tool tip; the ones
// that do not differ are not.
TEST_F(CompareTest, ChoiceListsAndCheckBoxesShowTheirOriginal) {
    // The same set twice; in the game's, spell 2 has another class and item 2
    // the other answer for the first guild.
    for (const fs::path& dir : {game_.path(), referenceDir_.path()}) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + dir.string() + "' --game 2 >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    SpellTable spellTable;
    ASSERT_TRUE(SpellFileReader(gameFile("tdata2.tvl"), 2, spellTable));
    std::int16_t& spellClass = spellTable.records.at(1).Class;
    spellClass = spellClass == 1 ? 2 : 1;
    ASSERT_TRUE(SpellFileWriter(gameFile("tdata2.tvl"), 2, spellTable));
    ItemTable itemTable;
    ASSERT_TRUE(ItemFileReader(gameFile("tdata3.tvl"), GameVersion{2, 1}, itemTable));
    itemTable.records.at(1).AllowedGuilds[0] ^= 1;
    ASSERT_TRUE(ItemFileWriter(gameFile("tdata3.tvl"), GameVersion{2, 1}, itemTable));
    start(2);
    ASSERT_TRUE(compareWithReference());
    // The first record for which `differs` says yes and the first for which it says no.
    auto records = [](CompareView* view, const std::function<bool(const RecordDifferences&)>& differs) {
        std::pair<int, int> found{0, 0};
        for (int index = 1; index <= view->table().count(); ++index) {
            const RecordDifferences& d = view->differencesOf(index);
            if (d.missing) continue;
            int& slot = differs(d) ? found.first : found.second;
            if (!slot) slot = index;
        }
        return found;
    };
    auto has = [](const RecordDifferences& d, const std::string& field) {
        return std::any_of(d.fields.begin(), d.fields.end(), [&](const FieldDifference& f) { return f.field == field; });
    };
    auto tintedButton = [](const QWidget* box) {
        return box->palette().color(QPalette::Button) == CompareView::tint() && box->toolTip().startsWith("Original: ");
    };

    press(QStringLiteral("SpellButton"));
    SpellEditor* spells = window<SpellEditor>();
    ASSERT_TRUE(spells);
    CompareView* view = CompareView::of(spells).front();
    const auto [classDiffers, classSame] = records(view, [&](const RecordDifferences& d) { return has(d, "Class"); });
    ASSERT_TRUE(classDiffers && classSame) << "the sets need a spell of each kind";
    pick(spells->SpellList, classDiffers);
    EXPECT_TRUE(tintedButton(spells->ClassText));
    EXPECT_NE(spells->ClassText->toolTip(), QStringLiteral("Original: ") + spells->ClassText->currentText());
    pick(spells->SpellList, classSame);
    EXPECT_FALSE(tintedButton(spells->ClassText));

    for (QMdiSubWindow* sub : frame_->mdiArea()->subWindowList())
        if (sub != frame_->titleScreen()) sub->close();
    QApplication::processEvents();
    const QStringList said = press(QStringLiteral("ItemEditorButton"));
    EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
    ItemEditor* items = window<ItemEditor>();
    ASSERT_TRUE(items);
    view = CompareView::of(items).front();
    const auto [guildDiffers, guildSame] =
        records(view, [&](const RecordDifferences& d) { return has(d, "AllowedGuilds(1)"); });
    ASSERT_TRUE(guildDiffers && guildSame) << "the sets need an item of each kind";
    pick(items->ListofItems, guildDiffers);
    EXPECT_TRUE(tintedButton(items->AllowedGuild[0]));
    EXPECT_TRUE(items->AllowedGuild[0]->autoFillBackground());
    pick(items->ListofItems, guildSame);
    EXPECT_FALSE(tintedButton(items->AllowedGuild[0]));
}

TEST_F(CompareTest, NoTabBarNeedsScrollArrows) {
    for (int game : {1, 2}) {
        SCOPED_TRACE(game);
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --full --game " + std::to_string(game) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        start(game);
        for (const char* button : {"CharacterEditorButton", "MonsterEditorButton", "ItemEditorButton", "SpellButton",
                                   "CustomiserButton"}) {
            SCOPED_TRACE(button);
            press(QString::fromLatin1(button));
            QApplication::processEvents();
            int bars = 0;
            for (QTabBar* bar : frame_->findChildren<QTabBar*>()) {
                if (!bar->isVisible()) continue;
                ++bars;
                for (QToolButton* arrow : bar->findChildren<QToolButton*>())
                    EXPECT_FALSE(arrow->isVisible()) << "scroll arrows on the tab bar of " << button;
                for (int i = 0; i < bar->count(); ++i) {
                    if (bar->isTabVisible(i)) {
                        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
                    }
                }
            }
            EXPECT_GE(bars, 1);
            for (QMdiSubWindow* sub : frame_->mdiArea()->subWindowList())
                if (sub != frame_->titleScreen()) sub->close();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        frame_.reset();
    }
}

}  // namespace
}  // namespace tavrel::editors::test
