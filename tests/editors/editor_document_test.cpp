// The editing model on its own: a plain table of records, two bound boxes and
// an unbound one, no window of the program.
#include "editors/editor_document.h"
#include "fields/qt/numeric_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrel::editors {
namespace {

// Two small integer fields with defaulted equality, so whole records and whole tables can be
// compared directly in EXPECT_EQ.
struct Rec {
    std::int16_t a = 0;
    std::int16_t b = 0;
    bool operator==(const Rec&) const = default;
};

class DocumentTest : public ::testing::Test {
public:
    // Builds a window with three line edits, binds A and B to fields a and b of the shown record,
    // and gives the document a view whose place is the shown record.
    DocumentTest() {
        auto* layout = new QVBoxLayout(&window);
        for (QLineEdit** box : {&boxA, &boxB, &plain}) {
            *box = new QLineEdit(&window);
            layout->addWidget(*box);
        }
        boxA->setAccessibleName(QStringLiteral("A"));
        boxB->setAccessibleName(QStringLiteral("B"));
        // The bindings reach their record only through this lambda, so a store lands in whichever
        // record current() names at that moment rather than the one shown at construction.
        const fields::RecordFields<Rec> rec([this] { return current(); });
        // A bound of 0 to 999 with at most three characters accepts every one-digit text the tests
        // type.
        doc.bindNumeric(boxA, fields::NumericFieldRule(rec(&Rec::a)).bounds(0, 999).maxLength(3));
        doc.bindNumeric(boxB, fields::NumericFieldRule(rec(&Rec::b)).bounds(0, 999).maxLength(3));
        EditorDocument::View view;
        // The place is the shown record with field index 0, and select and show set shown back, so
        // undo and redo can return the view to a step's record.
        view.place = [this] { return EditPlace{shown, 0}; };
        view.select = [this](const EditPlace& p) { shown = p.record; };
        view.show = [this](const EditPlace& p) {
            shown = p.record;
            fields::NumericField::showAll(&window);
        };
        // Together with the boxes' accessible names, this gives step texts such as "A of Rec 1",
        // which the cases below check.
        view.name = [](const EditPlace& p) { return QStringLiteral("Rec %1").arg(p.record); };
        // Watches the shown record, or nothing when shown is out of range, as it is at 0 before
        // the first pick.
        view.current = [this] { return current() ? watches(watchValue(*current())) : Watches{}; };
        doc.setView(std::move(view));
        // Keeps every change notice so the notice test can count them and inspect them.
        QObject::connect(&doc, &EditorDocument::changed,
                         [this](const DocumentChange& c) { notices.push_back(c); });
        window.show();
        // shown starts at 0, where current() is null, so record 1 is picked before any test runs.
        pick(1);
    }

    // Records are numbered from 1: record 1 is table[0], and any number outside 1 to the table's
    // size gives null.
    Rec* current() { return shown >= 1 && shown <= int(table.size()) ? &table[std::size_t(shown) - 1] : nullptr; }
    // Sets shown directly and refreshes every bound box in the window; it does not go through
    // view.select.
    void pick(int record) {
        shown = record;
        fields::NumericField::showAll(&window);
    }
    void focus(QLineEdit* box) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        box->setFocus(Qt::TabFocusReason);
        // Inside a void helper, a failed ASSERT returns only from this helper, and the calling
        // test keeps running.
        ASSERT_TRUE(box->hasFocus());
    }
    // Types into a box and commits with Enter: the focus stays in the box.
    void type(QLineEdit* box, const char* text) {
        focus(box);
        // Selecting all first makes the typed text replace the box's content: a box showing "5"
        // that gets "6" holds "6", not "56".
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Moves the focus to the unbound box and runs pending events, so the bound box's focus-out is
    // handled before anything is checked.
    void leave() {
        focus(plain);
        QApplication::processEvents();
    }
    std::vector<std::int16_t> as() const {
        std::vector<std::int16_t> out;
        for (const Rec& r : table) out.push_back(r.a);
        return out;
    }

    // The starting table; cases that change it reset it to these same values.
    std::vector<Rec> table{{1, 2}, {10, 20}, {100, 200}};
    int shown = 0;
    QWidget window;
    QLineEdit* boxA = nullptr;
    QLineEdit* boxB = nullptr;
    QLineEdit* plain = nullptr;  // bound to nothing: where the focus goes when it leaves
    EditorDocument doc;
    std::vector<DocumentChange> notices;
};

TEST_F(DocumentTest, EditsMergeIntoStepsAsTheFocusAndThePickSay) {
    using Edits = std::function<void(DocumentTest&)>;
    struct Case {
        const char* name;
        Edits edits;
        int steps;
        std::vector<std::int16_t> as;  // field a of each record afterwards
        // An empty text compares equal to the undo text of a stack that has no step.
        const char* lastStep;          // the text of the last step ("" for none)
    };
    // In the obsolete cases, A goes 1, 5, 9, 1 and all of it merges into one step that ends where
    // it began, so no step is kept. In the last case, B's step from 2 to 3 stays, A's
    // back-to-start step is dropped, and B's step is not extended to cover it.
    const Case cases[] = {
        {"successive edits of one box merge",
         [](DocumentTest& t) { t.type(t.boxA, "5"), t.type(t.boxA, "6"), t.type(t.boxA, "7"); }, 1, {7, 10, 100},
         "A of Rec 1"},
        {"the focus leaving ends the step",
         [](DocumentTest& t) { t.type(t.boxA, "5"), t.leave(), t.type(t.boxA, "6"); }, 2, {6, 10, 100},
         "A of Rec 1"},
        {"another record picked ends the step",
         [](DocumentTest& t) { t.type(t.boxA, "5"), t.pick(2), t.type(t.boxA, "6"); }, 2, {5, 6, 100},
         "A of Rec 2"},
        {"another box is another step",
         [](DocumentTest& t) { t.type(t.boxA, "5"), t.type(t.boxB, "6"); }, 2, {5, 10, 100}, "B of Rec 1"},
        {"an edit that changes nothing pushes nothing", [](DocumentTest& t) { t.type(t.boxA, "1"); }, 0,
         {1, 10, 100}, ""},
        {"a step typed back to its start is obsolete",
         [](DocumentTest& t) { t.type(t.boxA, "5"), t.type(t.boxA, "9"), t.type(t.boxA, "1"); }, 0, {1, 10, 100},
         ""},
        {"an obsolete step is not merged into the one before",
         [](DocumentTest& t) { t.type(t.boxB, "3"), t.type(t.boxA, "5"), t.type(t.boxA, "1"); }, 1, {1, 10, 100},
         "B of Rec 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same table, an emptied document, no focus in a bound box, and
        // record 1 shown, so no case sees another's steps.
        table = {{1, 2}, {10, 20}, {100, 200}};
        doc.clear();
        leave();
        pick(1);
        c.edits(*this);
        // Leaving after the edits ends any step still open, so the step count below is final.
        leave();
        QUndoStack* stack = doc.undoStack();
        EXPECT_EQ(stack->count(), c.steps);
        EXPECT_EQ(as(), c.as);
        EXPECT_EQ(stack->undoText(), QString::fromLatin1(c.lastStep));
        // Undoing every step gives back the table as it was.
        while (stack->canUndo()) stack->undo();
        EXPECT_EQ(table, (std::vector<Rec>{{1, 2}, {10, 20}, {100, 200}}));
    }
}

TEST_F(DocumentTest, AnActionKeepsExactlyWhatItsWatchesCover) {
    // The action changes records 2 and 3 and the count below, but watches only
    // record 2: an undo puts back record 2 and nothing else.
    int count = 3;
    // Only table[1] is watched, tied to record 2; table[2] and count change as well but are not
    // part of the step.
    ASSERT_TRUE(doc.action(QStringLiteral("&Double"), watches(watchValue(table[1], 2)), [&] {
        table[1].a = 20;
        table[2].a = 200;
        count = 4;
    }));
    // The undo text carries no "&" even though the action's name has one.
    EXPECT_EQ(doc.undoStack()->undoText(), QStringLiteral("Double"));
    doc.undoStack()->undo();
    EXPECT_EQ(table[1], (Rec{10, 20}));
    // Undo restored only the watched record: table[2] keeps 200 and count keeps 4.
    EXPECT_EQ(table[2], (Rec{200, 200}));
    EXPECT_EQ(count, 4);
    doc.undoStack()->redo();
    EXPECT_EQ(table[1], (Rec{20, 20}));

    // An action that changes only what it does not watch is no step.
    EXPECT_FALSE(doc.action(QStringLiteral("Other"), watches(watchValue(table[0], 1)), [&] { table[2].b = 1; }));
    EXPECT_EQ(doc.undoStack()->count(), 1);
}

TEST_F(DocumentTest, TheChangeNoticeNamesTheRecordsAndFieldsChanged) {
    using Cause = DocumentChange::Cause;
    struct Case {
        const char* name;
        std::function<void(DocumentTest&)> change;
        Cause cause;
        bool everything;
        std::vector<int> records;
        bool allFields;  // of each record named; else the box below alone
        QLineEdit* DocumentTest::*field;
    };
    // The cases run in order on one document: the undo and redo cases act on the step typed in the
    // first case, and "and its undo" undoes "Fill".
    const Case cases[] = {
        {"a typed value names its record and box", [](DocumentTest& t) { t.pick(2), t.type(t.boxB, "7"); },
         Cause::Edit, false, {2}, false, &DocumentTest::boxB},
        {"its undo names the same", [](DocumentTest& t) { t.doc.undoStack()->undo(); }, Cause::Undo, false, {2},
         false, &DocumentTest::boxB},
        {"its redo too", [](DocumentTest& t) { t.doc.undoStack()->redo(); }, Cause::Redo, false, {2}, false,
         &DocumentTest::boxB},
        {"an action on the record shown names it with any field",
         [](DocumentTest& t) {
             // No watches are given, and the record named is 2, the one picked in the first case.
             t.doc.action(QStringLiteral("Reset"), [&t] { t.table[1] = Rec{}; });
         },
         Cause::Edit, false, {2}, true, nullptr},
        {"an action on every record names those that differ",
         [](DocumentTest& t) {
             t.doc.action(QStringLiteral("Fill"), watches(watchRecords(t.table)), [&t] {
                 t.table[0].a = 50;
                 t.table[2].b = 50;
             });
         },
         Cause::Edit, false, {1, 3}, true, nullptr},
        {"and its undo", [](DocumentTest& t) { t.doc.undoStack()->undo(); }, Cause::Undo, false, {1, 3}, true,
         nullptr},
        {"a value that is no record says everything",
         [](DocumentTest& t) {
             // The counter is not in the table, so the notice can name no record and reports
             // everything.
             static int count = 0;
             t.doc.action(QStringLiteral("Count"), watches(watchValue(count)), [] { ++count; });
         },
         Cause::Edit, true, {}, true, nullptr},
        {"records added say everything",
         [](DocumentTest& t) {
             // A record added changes how many records there are, which also yields an everything
             // notice.
             t.doc.action(QStringLiteral("Add"), watches(watchRecords(t.table)), [&t] { t.table.push_back({}); });
         },
         Cause::Edit, true, {}, true, nullptr},
        {"a read says everything", [](DocumentTest& t) { t.doc.clear(); }, Cause::Read, true, {}, true, nullptr},
        {"a save says everything", [](DocumentTest& t) { t.doc.setClean(); }, Cause::Save, true, {}, true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        c.change(*this);
        leave();
        // Each change, together with the leave after it, must give exactly one notice.
        ASSERT_EQ(notices.size(), 1u);
        const DocumentChange& n = notices.front();
        EXPECT_EQ(n.cause, c.cause);
        EXPECT_EQ(n.everything, c.everything);
        std::vector<int> named;
        for (const RecordChange& r : n.records) {
            named.push_back(r.record);
            EXPECT_EQ(r.allFields, c.allFields);
            if (!c.allFields) {
                EXPECT_EQ(r.fields, (std::vector<const QWidget*>{this->*c.field}));
            }
        }
        EXPECT_EQ(named, c.records);
        for (int record : c.records) EXPECT_TRUE(n.touches(record));
        // Worked: "Fill" names records 1 and 3 with all fields, so record 3 with box A is touched.
        // The typed case names only record 2 and box B, so it is not.
        EXPECT_EQ(n.touches(3, boxA), c.everything || (c.records.size() > 1 && c.allFields));
    }
}

// A store made while another record is current for a moment (as the Table
// stores into its rows) is undone and redone in that record, whatever record
// is shown then; the step's notice names that record.
TEST_F(DocumentTest, AStoreIntoARecordNotShownIsUndoneInThatRecord) {
    pick(1);
    ASSERT_TRUE(doc.action(QStringLiteral("Paste"), watches(watchRecords(table)), [&] {
        for (int record : {2, 3}) {
            // Switching shown makes box A's rule store "55" into records 2 and 3 in turn, and
            // shown goes back to 1 before the action ends.
            shown = record;
            fields::NumericField::of(boxA)->rule().leave("55");
        }
        shown = 1;
    }));
    EXPECT_EQ(as(), (std::vector<std::int16_t>{1, 55, 55}));
    ASSERT_FALSE(notices.empty());
    ASSERT_EQ(notices.back().records.size(), 2u);
    EXPECT_EQ(notices.back().records[0].record, 2);
    EXPECT_EQ(notices.back().records[1].record, 3);
    doc.undoStack()->undo();
    EXPECT_EQ(table, (std::vector<Rec>{{1, 2}, {10, 20}, {100, 200}}));
    // Redo runs with record 3 shown, yet it still writes records 2 and 3 and leaves record 1 as it
    // was.
    pick(3);
    doc.undoStack()->redo();
    EXPECT_EQ(as(), (std::vector<std::int16_t>{1, 55, 55}));
    EXPECT_EQ(table[0], (Rec{1, 2}));
}

TEST_F(DocumentTest, ChangedSinceCleanGathersTheStepsBetweenTheSaveAndNow) {
    pick(2);
    type(boxA, "5");
    leave();
    // The save falls after the first step, record 2's a set to 5, so only later steps count as
    // changed.
    doc.setClean();
    EXPECT_TRUE(doc.changedSinceClean().records.empty());
    pick(3);
    type(boxB, "6");
    leave();
    DocumentChange since = doc.changedSinceClean();
    EXPECT_FALSE(since.everything);
    ASSERT_EQ(since.records.size(), 1u);
    EXPECT_EQ(since.records[0].record, 3);
    doc.undoStack()->undo();
    // The second undo goes back past the save: record 2's a returns to 10, which differs from the
    // 5 that was saved.
    doc.undoStack()->undo();
    since = doc.changedSinceClean();
    ASSERT_EQ(since.records.size(), 1u);
    EXPECT_EQ(since.records[0].record, 2) << "undone past the save: the record saved differs again";
}

}  // namespace
}  // namespace tavrel::editors
