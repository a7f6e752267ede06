// Random command sequences through the real windows, on sample sets of both
// versions: typing any text into a box of a record and leaving it, choosing an
// entry of a list, clicking a check box, the window's own action buttons,
// typing a name or a description, editing and pasting cells of the Table,
// picking another record or page, undo, redo, Save and Re-load. After each
// sequence:
//  - undoing every step saves what a window that only showed the same records
//    would save (showing a record may change it without a step);
//  - redoing every step saves what was saved before the undos;
//  - after a Save, Re-load shows every record shown with the same values;
//  - a value a box stored lies within the box's fixed bounds;
//  - "Unsaved changes" shows exactly while the stack is not clean.
// A failure shrinks to the shortest sequence and prints its seed; run it again
// with RC_PARAMS="reproduce=..." (the failure message gives the string). The
// run is short unless RC_PARAMS says otherwise (scripts/long-properties.sh).
#include "editors/edit_cells_dialog.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "editors/record_stepper.h"
#include "editors/record_table.h"
#include "fields/qt/numeric_field.h"
#include "formats/characters.h"
#include "formats/compare.h"
#include "tests/editors/editor_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <rapidcheck/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;
using Files = std::map<std::string, Bytes>;

// Without RC_PARAMS the run stays short: a few sequences per window family.
const bool shortRun = [] {
    setenv("RC_PARAMS", "max_success=6 max_size=30", 0);
    return true;
}();

// One user command; `a` picks among what the window offers at that moment.
struct Op {
    enum Kind { Pick, Type, Choose, Toggle, Press, Undo, Redo, Save, Reload, Cell, Paste, Name, Text, Tab, Formula } kind = Pick;
    unsigned a = 0, b = 0;
    std::string text;
};

std::ostream& operator<<(std::ostream& os, const Op& op) {
    static const char* names[] = {"Pick", "Type", "Choose", "Toggle", "Press", "Undo", "Redo", "Save", "Reload", "Cell", "Paste", "Name", "Text", "Tab", "Formula"};
    os << names[op.kind] << "(" << op.a;
    if (op.kind == Op::Choose || op.kind == Op::Cell || op.kind == Op::Paste || op.kind == Op::Formula)
        os << "," << op.b;
    if (op.kind == Op::Type || op.kind == Op::Cell || op.kind == Op::Paste || op.kind == Op::Name ||
        op.kind == Op::Text || op.kind == Op::Formula)
        os << ",\"" << op.text << "\"";
    return os << ")";
}

// Texts a user may type: numbers about the usual bounds and past them, signs,
// points, letters and nothing.
rc::Gen<std::string> typedText() {
    return rc::gen::weightedOneOf<std::string>({
        {3, rc::gen::map(rc::gen::inRange<long long>(-300, 300), [](long long v) { return std::to_string(v); })},
        {2, rc::gen::map(rc::gen::element<long long>(0, 1, -1, 9, 10, 99, 100, 101, 255, 256, 999, 1000, 9999,
                                                     32767, 32768, -32768, -32769, 65535, 65536, 99999,
                                                     2147483647LL, 2147483648LL, 999999999, 9999999999LL),
                         [](long long v) { return std::to_string(v); })},
        {2, rc::gen::container<std::string>(rc::gen::element('0', '1', '5', '9', '-', '+', '.', 'a', 'x', ' '))},
        {1, rc::gen::just(std::string())},
    });
}

// Names and descriptions: letters, spaces, a sign, nothing, and past the room a name has.
rc::Gen<std::string> names() {
    return rc::gen::weightedOneOf<std::string>({
        {4, rc::gen::container<std::string>(rc::gen::element('A', 'e', 'z', ' ', '-', '\'', '7'))},
        {1, rc::gen::map(rc::gen::inRange(14, 40), [](int n) { return std::string(std::size_t(n), 'W'); })},
        {1, rc::gen::just(std::string())},
    });
}

rc::Gen<Op> anyOp() {
    auto op = [](Op::Kind k) {
        return rc::gen::map(rc::gen::arbitrary<unsigned>(), [k](unsigned a) { return Op{k, a, 0, {}}; });
    };
    return rc::gen::weightedOneOf<Op>({
        {3, op(Op::Pick)},
        {8, rc::gen::map(rc::gen::pair(rc::gen::arbitrary<unsigned>(), typedText()),
                         [](const std::pair<unsigned, std::string>& p) { return Op{Op::Type, p.first, 0, p.second}; })},
        {3, rc::gen::map(rc::gen::pair(rc::gen::arbitrary<unsigned>(), rc::gen::arbitrary<unsigned>()),
                         [](const std::pair<unsigned, unsigned>& p) { return Op{Op::Choose, p.first, p.second, {}}; })},
        {2, op(Op::Toggle)},
        {2, rc::gen::map(rc::gen::tuple(rc::gen::arbitrary<unsigned>(), rc::gen::arbitrary<unsigned>(), typedText()),
                         [](const std::tuple<unsigned, unsigned, std::string>& t) {
                             return Op{Op::Cell, std::get<0>(t), std::get<1>(t), std::get<2>(t)};
                         })},
        {1, rc::gen::map(rc::gen::tuple(rc::gen::arbitrary<unsigned>(), rc::gen::arbitrary<unsigned>(),
                                        rc::gen::container<std::vector<std::string>>(4, typedText())),
                         [](const std::tuple<unsigned, unsigned, std::vector<std::string>>& t) {
                             const auto& v = std::get<2>(t);
                             // A block of two rows of two cells, as a spreadsheet copies it.
                             return Op{Op::Paste, std::get<0>(t), std::get<1>(t),
                                       v[0] + "\t" + v[1] + "\n" + v[2] + "\t" + v[3] + "\n"};
                         })},
        {1, op(Op::Press)},
        {2, rc::gen::map(rc::gen::pair(rc::gen::arbitrary<unsigned>(), names()),
                         [](const std::pair<unsigned, std::string>& p) { return Op{Op::Name, p.first, 0, p.second}; })},
        {1, rc::gen::map(rc::gen::pair(rc::gen::arbitrary<unsigned>(), names()),
                         [](const std::pair<unsigned, std::string>& p) { return Op{Op::Text, p.first, 0, p.second}; })},
        {1, op(Op::Tab)},
        // A formula over a block of cells, as "Edit Cells…" applies it: past the
        // bounds, negative, fractions, no number at all, another field.
        {1, rc::gen::map(rc::gen::tuple(rc::gen::arbitrary<unsigned>(), rc::gen::arbitrary<unsigned>(),
                                        rc::gen::element<std::string>("x*1.5", "x+10", "100", "min(x*2, 5000)",
                                                                      "rint(x*1.1)", "-x", "x/0", "index", "x*1e9",
                                                                      "0.5", "x >= 10 ? x*1.5 : x")),
                         [](const std::tuple<unsigned, unsigned, std::string>& t) {
                             return Op{Op::Formula, std::get<0>(t), std::get<1>(t), std::get<2>(t)};
                         })},
        {3, op(Op::Undo)},
        {2, op(Op::Redo)},
        {1, op(Op::Save)},
        {1, op(Op::Reload)},
    });
}

struct Family {
    const char* button;
    // The window's own buttons that change records and open no window of their own.
    std::set<QString> actions;
};

// The sample sets, made once per game.
const fs::path& sampleSet(int game) {
    static std::map<int, tavrel::test::TempDir> sets;
    auto [it, made] = sets.try_emplace(game);
    if (made) {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + it->second.path().string() +
                                 "' --game " + std::to_string(game) + " >/dev/null";
        if (std::system(make.c_str()) != 0) throw std::runtime_error("the sample set was not made");
    }
    return it->second.path();
}

class EditingModelProperty : public EditorTest {
protected:
    void run(const Family& family) {
        const int game = *rc::gen::element(1, 2);
        const unsigned first = *rc::gen::arbitrary<unsigned>();
        const auto ops = *rc::gen::container<std::vector<Op>>(anyOp());
        for (const auto& entry : fs::directory_iterator(sampleSet(game)))
            fs::copy_file(entry.path(), game_.path() / entry.path().filename(), fs::copy_options::overwrite_existing);
        start(game);
        const QStringList said = press(QString::fromLatin1(family.button), QMessageBox::Yes);
        RC_ASSERT(said.isEmpty());
        window_ = qobject_cast<EditorWindow*>(frame_->mdiArea()->activeSubWindow());
        RC_ASSERT(window_ != nullptr);
        window_->showMaximized();
        QApplication::processEvents();
        actions_ = family.actions;
        gameNumber_ = game;
        byRecord_ = std::string(family.button) != "CustomiserButton";
        QObject::connect(window_->document(), &EditorDocument::changed, window_, [this](const DocumentChange& c) {
            if (c.cause != DocumentChange::Cause::Edit && c.cause != DocumentChange::Cause::Undo &&
                c.cause != DocumentChange::Cause::Redo)
                return;
            touchedAll_ = touchedAll_ || c.everything;
            for (const RecordChange& r : c.records) touched_.insert(r.record);
        });
        readPoint_ = files();
        // A user starts by picking a record.
        pickRecord(first);
        noteShown();

        for (const Op& op : ops) {
            RC_LOG() << op << "\n";
            apply(op);
            checkMarker();
            stepsMade_ = std::max(stepsMade_, stack()->count());
        }
        RC_TAG(stepsMade_ == 0 ? "no step" : stepsMade_ < 5 ? "1-4 steps" : "5+ steps");
        finalChecks();
    }

private:
    QUndoStack* stack() const { return window_->document()->undoStack(); }

    Files files() const {
        Files out;
        for (const auto& entry : fs::directory_iterator(game_.path()))
            if (entry.is_regular_file()) out[entry.path().filename().string()] = readBytes(entry.path());
        return out;
    }
    static std::string differing(const Files& a, const Files& b) {
        std::string out;
        for (const auto& [name, bytes] : a) {
            const auto other = b.find(name);
            if (other == b.end() || other->second != bytes) out += name + " ";
        }
        for (const auto& [name, bytes] : b)
            if (!a.count(name)) out += name + " ";
        return out;
    }

    void noteShown() {
        const auto& view = window_->document()->view();
        if (view.place) {
            const EditPlace p = view.place();
            if (p.record > 0) shown_.insert({p.record, p.detail});
        }
    }
    void checkMarker() const {
        RC_ASSERT(window_->ModifiedMarker->isHidden() == stack()->isClean());
    }

    // Brings the page holding `control` to the front; whether a user can reach it now.
    bool reach(QWidget* control) const {
        if (!control) return false;
        for (QWidget* p = control; p && p != window_; p = p->parentWidget()) {
            QWidget* parent = p->parentWidget();
            auto* tabs = parent && qobject_cast<QStackedWidget*>(parent)
                             ? qobject_cast<QTabWidget*>(parent->parentWidget())
                             : nullptr;
            if (tabs && tabs->indexOf(p) >= 0) tabs->setCurrentIndex(tabs->indexOf(p));
        }
        QApplication::processEvents();
        return control->isVisibleTo(window_) && control->isEnabled();
    }
    void focus(QWidget* w) const {
        if (!w->window()->isActiveWindow()) {
            w->window()->activateWindow();
            QApplication::setActiveWindow(w->window());
        }
        w->setFocus(Qt::TabFocusReason);
    }

    // The bound controls of a kind: 0 numeric boxes, 1 choice lists, 2 check boxes.
    std::vector<const FieldBinding*> bindingsOf(int kind) const {
        std::vector<const FieldBinding*> out;
        for (const FieldBinding& b : window_->document()->bindings()) {
            const bool fits = kind == 0 ? b.numeric != nullptr : kind == 1 ? bool(b.choice) : bool(b.check);
            if (fits && b.scope != FieldScope::Absent && b.control) out.push_back(&b);
        }
        return out;
    }

    void pickRecord(unsigned a) {
        RecordListBox* list = nullptr;  // the list in sight (the customiser has one per page)
        for (RecordListBox* l : window_->findChildren<RecordListBox*>())
            if (!list && l->isVisibleTo(window_)) list = l;
        if (list) {
            std::vector<int> rows;
            for (int row = 0; row < list->count(); ++row)
                if (!list->isRowHidden(row)) rows.push_back(row);
            if (rows.empty()) return;
            const int row = rows[a % rows.size()];
            list->scrollToItem(list->item(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        } else if (auto* stepper = window_->findChild<RecordStepper*>()) {
            QPushButton* b = a % 2 ? stepper->PlusButton : stepper->MinusButton;
            if (b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
        }
        QApplication::processEvents();
    }

    void type(unsigned a, const std::string& text) {
        const auto boxes = bindingsOf(0);
        if (boxes.empty()) return;
        const FieldBinding& b = *boxes[a % boxes.size()];
        auto* box = qobject_cast<QLineEdit*>(b.control.data());
        if (!box || !reach(box) || box->isReadOnly()) return;
        const fields::NumericFieldRule& rule = b.numeric->rule();
        const auto before = rule.target().get ? rule.target().get() : std::nullopt;
        focus(box);
        RC_ASSERT(box->hasFocus());
        box->selectAll();
        if (text.empty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, QString::fromStdString(text));
        box->clearFocus();
        QApplication::processEvents();
        const auto after = rule.target().get ? rule.target().get() : std::nullopt;
        if (!after || after == before) return;
        // The value stored is within the box's fixed bounds, as the box shows it.
        const auto shownValue = fields::Decimal::read(box->text().toStdString());
        RC_ASSERT(shownValue.has_value());
        for (const fields::BoundTest& t : rule.testsFor(fields::FieldEvent::Leave)) {
            if (!t.bound) continue;
            if (t.kind == fields::BoundTest::Kind::AtMost)
                RC_ASSERT(!(*shownValue > *t.bound));
            else
                RC_ASSERT(!(*shownValue < *t.bound));
        }
    }

    void choose(unsigned a, unsigned entry) {
        const auto lists = bindingsOf(1);
        if (lists.empty()) return;
        const FieldBinding& b = *lists[a % lists.size()];
        QComboBox* box = b.choice->box;
        if (!box || !reach(box) || box->count() == 0) return;
        const int index = int(entry % unsigned(box->count()));
        focus(box);
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
        window_->document()->endMerge();
    }

    void toggle(unsigned a) {
        const auto checks = bindingsOf(2);
        if (checks.empty()) return;
        QAbstractButton* box = checks[a % checks.size()]->check->box;
        if (!box || !reach(box)) return;
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QApplication::processEvents();
    }

    void pressAction(unsigned a) {
        std::vector<QPushButton*> buttons;
        for (QPushButton* b : window_->findChildren<QPushButton*>())
            if (actions_.count(b->objectName())) buttons.push_back(b);
        if (buttons.empty()) return;
        QPushButton* b = buttons[a % buttons.size()];
        if (!reach(b)) return;
        click(b, QMessageBox::Yes);
    }

    // The Table page, brought to the front; nullptr for a window without one.
    RecordTablePage* table() const {
        auto* page = window_->findChild<RecordTablePage*>();
        return page && reach(page->view()) ? page : nullptr;
    }
    // The Table cell at row a, column b (modulo what it has; the names are no column to edit).
    QModelIndex cell(RecordTablePage* page, unsigned a, unsigned b) const {
        QAbstractItemModel* m = page->view()->model();
        if (m->rowCount() == 0 || m->columnCount() < 2) return {};
        return m->index(int(a % unsigned(m->rowCount())), 1 + int(b % unsigned(m->columnCount() - 1)));
    }
    // Types a text into a Table cell, as its editor commits it.
    void editCell(unsigned a, unsigned b, const std::string& text) {
        RecordTablePage* page = table();
        if (!page) return;
        const QModelIndex i = cell(page, a, b);
        if (!i.isValid() || !(i.flags() & Qt::ItemIsEditable)) return;
        QVariant value = QString::fromStdString(text);
        // A choice cell takes the value of one of its entries.
        const QModelIndex source = page->proxy()->mapToSource(i);
        const auto entries = page->model()->entries(source.column());
        if (!entries.isEmpty()) value = entries[qsizetype(b % unsigned(entries.size()))].second;
        page->view()->model()->setData(i, value, Qt::EditRole);
        QApplication::processEvents();
    }
    // Selects two rows of two cells from row a, column b and pastes the block (Ctrl+V).
    void paste(unsigned a, unsigned b, const std::string& block) {
        RecordTablePage* page = table();
        if (!page) return;
        const QModelIndex from = cell(page, a, b);
        if (!from.isValid()) return;
        QAbstractItemModel* m = page->view()->model();
        const QModelIndex to =
            m->index(std::min(from.row() + 1, m->rowCount() - 1), std::min(from.column() + 1, m->columnCount() - 1));
        QApplication::clipboard()->setText(QString::fromStdString(block));
        page->view()->selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
        focus(page->view());
        QTest::keyClick(page->view(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // A formula over up to five rows of one column from row a, column b, stored
    // as the Edit Cells dialog's Apply stores it.
    void formula(unsigned a, unsigned b, const std::string& text) {
        RecordTablePage* page = table();
        if (!page) return;
        const QModelIndex from = cell(page, a, b);
        if (!from.isValid()) return;
        QAbstractItemModel* m = page->view()->model();
        std::vector<QModelIndex> cells;
        for (int row = from.row(); row < std::min(from.row() + 5, m->rowCount()); ++row)
            cells.push_back(page->proxy()->mapToSource(m->index(row, from.column())));
        const CellPlan plan = planCells(*page, cells, QString::fromStdString(text));
        RC_ASSERT(plan.error.isEmpty());
        const int index = stack()->index();
        const bool stored = applyPlan(*page, plan);
        QApplication::processEvents();
        if (!stored) return;
        // One step, named by the cells it changed.
        RC_ASSERT(stack()->index() == index + 1);
        RC_ASSERT(stack()->undoText().startsWith(QStringLiteral("Edit ")));
    }

    // The text boxes of the window that are no numeric box: names (of a record, in the customiser).
    std::vector<QLineEdit*> nameBoxes() const {
        std::set<const QWidget*> numeric;
        for (const FieldBinding& b : window_->document()->bindings())
            if (b.numeric) numeric.insert(b.control.data());
        std::vector<QLineEdit*> out;
        for (QLineEdit* box : window_->findChildren<QLineEdit*>())
            if (!numeric.count(box) && (box->objectName().endsWith(QStringLiteral("Name")) ||
                                        box->objectName() == QStringLiteral("NameText")))
                out.push_back(box);
        return out;
    }
    void rename(unsigned a, const std::string& text) {
        const auto boxes = nameBoxes();
        if (boxes.empty()) return;
        QLineEdit* box = boxes[a % boxes.size()];
        if (!reach(box)) return;
        // A record of the page in sight is picked first (the customiser has a list per page).
        pickRecord(a / 3);
        if (!reach(box) || box->isReadOnly()) return;
        focus(box);
        RC_ASSERT(box->hasFocus());
        box->selectAll();
        if (text.empty())
            QTest::keyClick(box, Qt::Key_Delete);
        else
            QTest::keyClicks(box, QString::fromStdString(text));
        box->clearFocus();
        QApplication::processEvents();
    }
    // Types into a description box (a box of several lines), then leaves it.
    void describe(unsigned a, const std::string& text) {
        const auto boxes = window_->findChildren<QPlainTextEdit*>();
        if (boxes.isEmpty()) return;
        QPlainTextEdit* box = boxes[qsizetype(a % unsigned(boxes.size()))];
        if (!reach(box)) return;
        pickRecord(a / 3);
        if (!reach(box) || box->isReadOnly()) return;
        focus(box);
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromStdString(text));
        box->clearFocus();
        QApplication::processEvents();
    }
    void switchTab(unsigned a) {
        const auto tabs = window_->findChildren<QTabWidget*>();
        if (tabs.isEmpty()) return;
        QTabWidget* t = tabs[qsizetype(a % unsigned(tabs.size()))];
        if (!t->isVisibleTo(window_) || t->count() == 0) return;
        t->setCurrentIndex(int((a / 7) % unsigned(t->count())));
        QApplication::processEvents();
    }

    void save() {
        // The click takes the focus to the button, as a mouse click in an active window does.
        focus(window_->SaveButton);
        const QStringList said = click(window_->SaveButton, QMessageBox::Yes);
        for (const QString& t : said) RC_ASSERT(!t.contains(QStringLiteral("Nothing was saved")));
        RC_ASSERT(stack()->isClean());
    }
    void reload() {
        click(window_->RevertButton, QMessageBox::Yes);
        RC_ASSERT(stack()->count() == 0);
        readPoint_ = files();
        touched_.clear();
        touchedAll_ = false;
        shown_.clear();
        noteShown();
    }

    void apply(const Op& op) {
        switch (op.kind) {
        case Op::Pick: pickRecord(op.a); break;
        case Op::Type: type(op.a, op.text); break;
        case Op::Choose: choose(op.a, op.b); break;
        case Op::Toggle: toggle(op.a); break;
        case Op::Press: pressAction(op.a); break;
        case Op::Undo: stack()->undo(); break;
        case Op::Redo: stack()->redo(); break;
        // A name refused says so in a message box; the user answers it.
        case Op::Name: app::test::answerMessageBoxes([&] { rename(op.a, op.text); }); break;
        case Op::Text: app::test::answerMessageBoxes([&] { describe(op.a, op.text); }); break;
        case Op::Tab: switchTab(op.a); break;
        case Op::Cell: editCell(op.a, op.b, op.text); break;
        case Op::Paste: paste(op.a, op.b, op.text); break;
        case Op::Formula: formula(op.a, op.b, op.text); break;
        case Op::Save:
            if (window_->SaveButton->isEnabled()) save();
            break;
        case Op::Reload:
            if (window_->RevertButton->isEnabled()) reload();
            break;
        }
        QApplication::processEvents();
        noteShown();
    }

    // Shows a place as the window does after an undo: makes it current, then shows it.
    void showPlace(const EditPlace& place) {
        const auto& view = window_->document()->view();
        view.select(place);
        view.show(place);
        QApplication::processEvents();
    }

    // What every bound control shows for each place shown.
    std::map<std::pair<int, int>, QStringList> values() {
        std::map<std::pair<int, int>, QStringList> out;
        for (const auto& [record, detail] : shown_) {
            showPlace({record, detail});
            QApplication::processEvents();
            QStringList v;
            names_.clear();
            for (const FieldBinding& b : window_->document()->bindings()) {
                names_.push_back(b.control ? b.control->objectName() : QString());
                if (auto* box = qobject_cast<QLineEdit*>(b.control.data()); b.numeric && box)
                    v << box->text();
                else if (b.choice && b.choice->box)
                    v << b.choice->box->currentText();
                else if (b.check && b.check->box)
                    v << (b.check->box->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
            }
            out[{record, detail}] = v;
        }
        return out;
    }

    // A character's age is saved as whole years times 365 days and read back
    // as whole years: a fraction typed or pasted into the age (1.9) is saved as
    // its days and shows as the whole years (1) after Re-load.
    static bool sameWholeYears(const QString& box, const QString& before, const QString& after) {
        if (box != QStringLiteral("AgeText") || !before.contains(QLatin1Char('.'))) return false;
        bool ok = false;
        const double years = before.toDouble(&ok);
        return ok && after == QString::number(double(ageYearsFromDays(float(years) * 365.0f)));
    }

    void finalChecks() {
        if (!window_->SaveButton->isEnabled()) return;
        save();
        const Files edited = files();
        const int steps = stack()->index();
        checkOnlyStoredFieldsDiffer();

        while (stack()->canUndo()) {
            stack()->undo();
            QApplication::processEvents();
            noteShown();
            checkMarker();
        }
        save();
        const Files undone = files();
        const auto shownBeforeUndone = shown_;

        while (stack()->index() < steps) {
            stack()->redo();
            QApplication::processEvents();
            checkMarker();
        }
        save();
        RC_ASSERT(differing(files(), edited) == std::string());

        // Re-load shows what was shown before it.
        const auto before = values();
        click(window_->RevertButton, QMessageBox::Yes);
        const auto after = values();
        for (const auto& [place, v] : before) {
            const QStringList& now = after.at(place);
            RC_ASSERT(now.size() == v.size());
            for (qsizetype k = 0; k < v.size(); ++k)
                if (now[k] != v[k] && !sameWholeYears(names_[std::size_t(k)], v[k], now[k]))
                    RC_FAIL("record " + std::to_string(place.first) + "/" + std::to_string(place.second) + " " +
                            names_[std::size_t(k)].toStdString() + ": " + v[k].toStdString() + " before Re-load, " +
                            now[k].toStdString() + " after");
        }

        // The files as last read, only the same records shown, saved: the bytes of the undos.
        for (const auto& [name, bytes] : readPoint_) writeBytes(game_.path() / name, bytes);
        click(window_->RevertButton, QMessageBox::Yes);
        for (const auto& [record, detail] : shownBeforeUndone) {
            showPlace({record, detail});
            QApplication::processEvents();
        }
        save();
        RC_ASSERT(differing(files(), undone) == std::string());
    }

    // The saved files against those last read, through the layouts: no byte that
    // no field covers changed, and only records the sequence stored to or showed.
    void checkOnlyStoredFieldsDiffer() {
        const std::string changedFiles = " " + differing(readPoint_, files());
        if (changedFiles == " ") return;
        tavrel::test::TempDir read;
        for (const auto& [name, bytes] : readPoint_) writeBytes(read.path() / name, bytes);
        // Only the kinds of the files that changed: the others are the same bytes.
        SetComparison c;
        for (const DataKindInfo& kind : dataKinds()) {
            if (kind.gameIIOnly && gameNumber_ == 1) continue;
            if (changedFiles.find(" tdata" + std::to_string(kind.fileNumber) + ".tvl ") == std::string::npos) continue;
            SetComparison one = compareSets(read.path(), game_.path(), GameVersion{gameNumber_, 1}, kind.name);
            c.files.insert(c.files.end(), one.files.begin(), one.files.end());
        }
        // The customiser writes a Tavrel I record's padding as spaces after a
        // name, whatever the padding held.
        const bool padded = !byRecord_ && gameNumber_ == 1;
        for (const FileComparison& f : c.files) {
            if (f.uncoveredBytes != 0 && !padded)
                RC_FAIL("tdata" + std::to_string(f.number) + ".tvl: " + std::to_string(f.uncoveredBytes) +
                        " bytes that no field covers changed");
            if (touchedAll_ || !byRecord_) continue;
            for (const RecordDifference& d : f.changes) {
                const int record = int(d.record);
                bool shown = touched_.count(record) > 0;
                for (const auto& [r, detail] : shown_) shown = shown || r == record;
                if (!shown)
                    RC_FAIL(d.kind + " record " + std::to_string(d.record) + " " + d.field +
                            " changed, but no step stored to that record and it was never shown");
            }
        }
    }

    EditorWindow* window_ = nullptr;
    int gameNumber_ = 2;
    bool byRecord_ = true;
    std::set<int> touched_;
    bool touchedAll_ = false;
    std::set<QString> actions_;
    Files readPoint_;
    std::set<std::pair<int, int>> shown_;
    std::vector<QString> names_;
    int stepsMade_ = 0;  // the bound controls' names, in the order values() lists them
};

RC_GTEST_FIXTURE_PROP(EditingModelProperty, Monsters, ()) {
    run({"MonsterEditorButton", {QStringLiteral("SetButton")}});
}
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Characters, ()) {
    run({"CharacterEditorButton",
         {QStringLiteral("QuestButton"), QStringLiteral("ResurrectButton"), QStringLiteral("ReturnButton")}});
}
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Items, ()) { run({"ItemEditorButton", {}}); }
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Spells, ()) { run({"SpellButton", {}}); }
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Guilds, ()) { run({"GuildButton", {}}); }
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Races, ()) { run({"RaceButton", {}}); }
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Store, ()) { run({"StoreButton", {}}); }
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Confinement, ()) { run({"ConfinementButton", {}}); }
RC_GTEST_FIXTURE_PROP(EditingModelProperty, Customiser, ()) { run({"CustomiserButton", {}}); }

}  // namespace
}  // namespace tavrel::editors::test
