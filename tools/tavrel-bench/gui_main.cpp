// tavrel-bench-gui: the program's start to the title screen shown, and every
// built editor's opening on the largest files, from its title-screen button to
// its filled list, against a bare QWidget window's start to shown; and the peak
// memory of the program with each editor open. On Qt's offscreen platform.
//
//   tavrel-bench-gui [--fixtures DIR] [--repetitions N] [--only openings,undo,table,change,recovery,filter,compare,bytes]
//                    [Google Benchmark options]
//
// Each figure is one fresh process per repetition (a child of this program that
// reports its own time), so every start is a real start; the table at the end
// gives the medians (default 9 repetitions) and the ratios to the bare window.
// The editors are the title screen's entries that have a window (`open` set),
// so every window added later is measured without a change here. Figures only:
// the program never fails on a figure.
//
// Then, on the largest character file of each version, the undo figures: the
// heap kept by ten thousand single-field steps (and by the steps alone), and
// the time of an undo and a redo of one field and of "Un-delete all
// characters" over every slot, with the size that step keeps. Then the "Table"
// page of the character, monster, item and spell editors: its first showing, a
// sort by a number both ways, a page of scrolling and a filter; and a formula
// ("Edit Cells…") over every row and five numeric columns: its preview, its
// one step and the undo of that step.
//
// Then a change as the window's listeners hear it: a one-field edit with the
// Table built and an undo with the Bytes page shown, in the monster and
// character editors.
//
// Then, on the largest character file of each version, the recovery copy: a
// keystroke in a box and its commit (an undo step, which starts the copy's
// two-second wait) with recovery on, and one recovery write: the save run into
// memory, and the copy written to disk (on the writer thread in the program).
//
// Last, the filter box over the monster list on the largest monster file: the
// time of a keystroke in the box (narrowing, then widening with Backspace to
// the whole list), the list filtered, laid out and painted, and of the filter
// alone.
#include "bench_support.h"
#include "sample.h"

#include "app/app_settings.h"
#include "app/launcher.h"
#include "app/main_form.h"
#include "app/pictures.h"
#include "app/recovery_run.h"
#include "app/version.h"
#include "app/title_screen.h"
#include "editors/bytes_view.h"
#include "app/variables.h"
#include "editors/characters/character_editor.h"
#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "editors/monsters/monster_editor.h"
#include "editors/record_list_box.h"
#include "editors/edit_cells_dialog.h"
#include "editors/record_table.h"
#include "editors/recovery_keeper.h"
#include "formats/recovery.h"
#include "fields/qt/numeric_field.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>
#include <QWidget>

#include <malloc.h>

#include <random>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrel;
using namespace tavrel::bench;

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kProcessStart = Clock::now();  // as early as this program's statics

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Waits, handling events, until ready() or 60 s; false on the time-out.
template <class F>
bool waitFor(F ready) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > 60000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The editor window that opened over the title screen, once shown with its
// list filled (a window without a record list: once shown).
QWidget* openedEditor(app::MainForm& frame) {
    for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList()) {
        QWidget* w = sub->widget();
        if (!w || w == frame.titleScreen() || !w->isVisible()) continue;
        auto* list = w->findChild<editors::RecordListBox*>();
        if (!list || list->count() > 0) return w;
    }
    return nullptr;
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Clicks the title screen's `button` and waits for its editor window.
bool openFromTitle(app::MainForm& frame, const QString& button) {
    QPushButton* b = frame.titleScreen()->button(button);
    if (!b || !b->isEnabled()) return false;
    b->click();
    return waitFor([&] { return openedEditor(frame) != nullptr; });
}

// The undo figures of the character editor, printed as lines of text.
int undoFigures(app::MainForm& frame) {
    if (!openFromTitle(frame, QStringLiteral("CharacterEditorButton"))) return 1;
    auto* e = frame.findChild<editors::CharacterEditor*>();
    if (!e) return 1;
    QApplication::processEvents();
    const int slotCount = e->ListofCharacters->count();
    emit e->ListofCharacters->picked(e->ListofCharacters->recordAt(0));
    QUndoStack* stack = e->undoStack();
    editors::EditorDocument* document = e->document();
    QLineEdit* box = e->StatsText[0];
    fields::NumericField* field = fields::NumericField::of(box);

    // Ten thousand single-field steps: a box committed, then left.
    constexpr int kSteps = 10000;
    const std::size_t heap0 = heapInUse();
    for (int i = 0; i < kSteps; ++i) {
        box->setText(QString::number(10 + i % 2));
        field->enter();
        document->endMerge();
    }
    const std::size_t heap1 = heapInUse();
    std::printf("%d single-field steps (%d on the stack): heap %+.2f MiB, the steps keep %.2f MiB (%zu bytes a step)\n",
                kSteps, stack->count(), (double(heap1) - double(heap0)) / (1024.0 * 1024.0),
                double(document->keptBytes()) / (1024.0 * 1024.0), document->keptBytes() / std::size_t(std::max(1, stack->count())));

    auto timeMs = [](auto&& f) {
        QElapsedTimer t;
        t.start();
        f();
        return double(t.nsecsElapsed()) / 1e6;
    };
    std::vector<double> undoField, redoField;
    for (int i = 0; i < 20; ++i) {
        undoField.push_back(timeMs([&] { stack->undo(); }));
        redoField.push_back(timeMs([&] { stack->redo(); }));
    }
    std::printf("one field: undo %.3f ms, redo %.3f ms (medians of 20, the window shown again each time)\n",
                median(undoField), median(redoField));

    stack->clear();
    const std::size_t kept0 = document->keptBytes();
    e->Undelete->click();
    const std::size_t kept = document->keptBytes() - kept0;
    std::vector<double> undoAll, redoAll;
    for (int i = 0; i < 20; ++i) {
        undoAll.push_back(timeMs([&] { stack->undo(); }));
        redoAll.push_back(timeMs([&] { stack->redo(); }));
    }
    std::printf("\"Un-delete all characters\" over %d slots: the step keeps %.1f KiB; undo %.3f ms, redo %.3f ms "
                "(medians of 20)\n",
                slotCount, double(kept) / 1024.0, median(undoAll), median(redoAll));
    return 0;
}

// The recovery figures of the character editor, printed as lines of text.
int recoveryFigures(app::MainForm& frame) {
    if (!openFromTitle(frame, QStringLiteral("CharacterEditorButton"))) return 1;
    auto* e = frame.findChild<editors::CharacterEditor*>();
    if (!e) return 1;
    QApplication::processEvents();
    emit e->ListofCharacters->picked(e->ListofCharacters->recordAt(0));
    QLineEdit* box = e->StatsText[0];
    fields::NumericField* field = fields::NumericField::of(box);
    box->window()->activateWindow();
    QApplication::setActiveWindow(box->window());
    box->setFocus();

    auto timeMs = [](auto&& f) {
        QElapsedTimer t;
        t.start();
        f();
        return double(t.nsecsElapsed()) / 1e6;
    };
    std::vector<double> key, commit;
    for (int i = 0; i < 40; ++i) {
        box->selectAll();
        key.push_back(timeMs([&] { QTest::keyClick(box, char('1' + i % 2)); }));
        commit.push_back(timeMs([&] {
            field->enter();
            e->document()->endMerge();
        }));
    }
    const bool waiting = e->recovery()->timer().isActive();
    std::vector<double> capture, write;
    std::size_t bytes = 0;
    const std::filesystem::path folder = app::recoveryFolder();
    for (int i = 0; i < 20; ++i) {
        std::optional<RecoveryCopy> copy;
        capture.push_back(timeMs([&] { copy = e->recovery()->copyNow(RecoveryCopy::State::Live); }));
        if (!copy) return 1;
        bytes = encodeRecoveryCopy(*copy).size();
        write.push_back(timeMs([&] { (void)writeRecoveryCopy(folder, *copy); }));
    }
    std::printf("a keystroke in a box %.3f ms, its commit (one step, the copy's wait started: %s) %.3f ms "
                "(medians of 40)\n",
                median(key), waiting ? "yes" : "no", median(commit));
    std::printf("one recovery write: the save into memory %.3f ms, the copy (%.1f KiB) written and synced %.3f ms, "
                "together %.3f ms (medians of 20)\n",
                median(capture), double(bytes) / 1024.0, median(write), median(capture) + median(write));
    return 0;
}

// The figures of the "Table" page of the editor of `button`, printed as a line of text.
int tableFigures(app::MainForm& frame, const QString& button) {
    QPushButton* b = frame.titleScreen()->button(button);
    if (!b || !b->isEnabled()) return 1;
    b->click();
    // The editor's own page (the progress window may still be closing).
    editors::RecordTablePage* page = nullptr;
    if (!waitFor([&] {
            page = frame.findChild<editors::RecordTablePage*>(QStringLiteral("TablePage"));
            return page && page->window()->isVisible() && openedEditor(frame) != nullptr;
        }))
        return 1;
    QApplication::processEvents();
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    if (!tabs) return 1;
    editors::RecordTableView* view = page->view();

    Clock::time_point t0 = Clock::now();
    tabs->setCurrentWidget(page);
    QApplication::processEvents();  // painted
    const double shown = msSince(t0);
    // The sort by the widest-ranging number: the last numeric column.
    int column = page->model()->columnCount() - 1;
    while (column > 0 && !page->model()->rule(column)) --column;
    t0 = Clock::now();
    view->sortByColumn(column, Qt::AscendingOrder);
    QApplication::processEvents();
    const double sorted = msSince(t0);
    t0 = Clock::now();
    view->sortByColumn(column, Qt::DescendingOrder);
    QApplication::processEvents();
    const double reversed = msSince(t0);
    t0 = Clock::now();
    QScrollBar* bar = view->verticalScrollBar();
    int pages = 0;
    for (int v = 0; v < bar->maximum(); v += bar->pageStep(), ++pages) {
        bar->setValue(v);
        QApplication::processEvents();
    }
    const double scrolled = pages > 0 ? msSince(t0) / pages : 0;
    t0 = Clock::now();
    page->setFilterText(QStringLiteral("a"));
    QApplication::processEvents();
    const double filtered = msSince(t0);
    std::printf("%-24s %5d rows %3d columns: page shown %7.2f ms, sort by %s %7.2f ms, reversed %7.2f ms, "
                "one page scrolled %5.2f ms, filtered %7.2f ms\n",
                button.toStdString().c_str(), page->model()->rowCount(), page->model()->columnCount(), shown,
                page->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString().c_str(),
                sorted, reversed, scrolled, filtered);

    // A formula over every row and the first five editable numeric columns
    // ("Edit Cells…"): its preview, its one step and that step's undo.
    page->setFilterText({});
    QApplication::processEvents();
    std::vector<QModelIndex> cells;
    int numeric = 0;
    for (int c = 1; c < page->model()->columnCount() && numeric < 5; ++c) {
        if (!page->model()->isEditable(c) || !page->model()->rule(c)) continue;
        ++numeric;
        for (int row = 0; row < page->model()->rowCount(); ++row) cells.push_back(page->model()->index(row, c));
    }
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    const QString formula = QStringLiteral("rint(x*1.1) + 1");
    t0 = Clock::now();
    const editors::CellPlan plan = editors::planCells(*page, cells, formula);
    const double previewed = msSince(t0);
    t0 = Clock::now();
    const bool applied = editors::applyPlan(*page, plan);
    QApplication::processEvents();
    const double applyMs = msSince(t0);
    QUndoStack* stack = page->document()->undoStack();
    t0 = Clock::now();
    stack->undo();
    QApplication::processEvents();
    const double undone = msSince(t0);
    std::printf("%-24s formula \"%s\" over %zu cells (%d rows x %d columns): preview %7.2f ms (%zu change), "
                "apply %7.2f ms%s, undo %7.2f ms\n",
                button.toStdString().c_str(), formula.toStdString().c_str(), cells.size(), page->model()->rowCount(),
                numeric, previewed, plan.changes.size(), applyMs, applied ? "" : " (nothing stored)", undone);
    return 0;
}

// The figures of a change as the window's listeners hear it, in the editor of
// `button` (monster or character) on its largest file: a one-field edit with
// the Table page built, the window showing the page of the box; and an undo of
// such an edit with the Bytes page shown. Each is timed from the commit (or the
// undo) to the window painted. Beside each, what the same change cost when the
// listeners refreshed everything: every cell of the Table re-read, and the data
// file read again and its writer run for the Bytes page.
int changeFigures(app::MainForm& frame, const QString& button) {
    if (!openFromTitle(frame, button)) return 1;
    QApplication::processEvents();
    editors::RecordListBox* list = nullptr;
    editors::RecordTablePage* table = nullptr;
    editors::BytesView* bytes = nullptr;
    QLineEdit* box = nullptr;
    if (auto* e = frame.findChild<editors::MonsterEditor*>()) {
        list = e->ListofMonsters, table = e->RecordTable, bytes = e->RecordBytesView, box = e->StrengthText;
    } else if (auto* c = frame.findChild<editors::CharacterEditor*>()) {
        list = c->ListofCharacters, table = c->RecordTable, bytes = c->RecordBytesView, box = c->StatsText[0];
    }
    if (!list || !table || !bytes || !box) return 1;
    auto* tabs = qobject_cast<QTabWidget*>(table->parentWidget()->parentWidget());
    if (!tabs) return 1;
    emit list->picked(list->recordAt(list->count() / 2));
    tabs->setCurrentWidget(table);  // the Table built and shown once
    QApplication::processEvents();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(box)) tabs->setCurrentIndex(i);
    QApplication::processEvents();
    fields::NumericField* field = fields::NumericField::of(box);
    editors::EditorDocument* document = table->document();
    QUndoStack* stack = document->undoStack();
    auto timeMs = [](auto&& f) {
        QElapsedTimer t;
        t.start();
        f();
        QApplication::processEvents();
        return double(t.nsecsElapsed()) / 1e6;
    };
    std::vector<double> edit, editAll;
    for (int i = 0; i < 21; ++i) {
        box->setText(QString::number(10 + i % 2));
        edit.push_back(timeMs([&] { field->enter(); }));
        document->endMerge();
        editAll.push_back(timeMs([&] { table->model()->refresh(); }));
    }
    tabs->setCurrentWidget(bytes->parentWidget());
    QApplication::processEvents();
    std::vector<double> undo, undoAll;
    for (int i = 0; i < 21; ++i) {
        undo.push_back(timeMs([&] { stack->undo(); }));
        undoAll.push_back(timeMs([&] {
            editors::forgetFileBytes();
            bytes->refresh();
        }));
        stack->redo();
        QApplication::processEvents();
    }
    std::printf("%-24s %5d records: one-field edit, Table built: %7.3f ms (the Table re-read whole: +%7.3f ms); "
                "undo, Bytes shown: %7.3f ms (the file read again: +%7.3f ms) (medians of 21)\n",
                button.toStdString().c_str(), list->count(), median(edit), median(editAll), median(undo),
                median(undoAll));
    return 0;
}

// The filter figures of the monster editor, printed as lines of text.
int filterFigures(app::MainForm& frame) {
    if (!openFromTitle(frame, QStringLiteral("MonsterEditorButton"))) return 1;
    auto* e = frame.findChild<editors::MonsterEditor*>();
    if (!e) return 1;
    editors::RecordListBox* list = e->ListofMonsters;
    editors::RecordFilter* box = list->filterBox();
    if (!box) return 1;
    QApplication::processEvents();
    emit list->picked(list->recordAt(list->count() / 2));
    QApplication::processEvents();
    // The first letters of a name from the middle of the list, typed and then
    // taken back one by one.
    const QString word = list->item(list->count() / 3)->text().left(4);
    box->setFocus();
    std::vector<double> keystroke, filterOnly;
    QElapsedTimer t;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < word.size(); ++i) {
            t.start();
            QTest::keyClicks(box, word.mid(i, 1));
            QApplication::processEvents();
            keystroke.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        for (int i = 0; i < word.size(); ++i) {
            t.start();
            QTest::keyClick(box, Qt::Key_Backspace);
            QApplication::processEvents();
            keystroke.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        for (int i = 1; i <= word.size(); ++i) {
            t.start();
            list->setFilterText(word.left(i));
            filterOnly.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        for (int i = word.size() - 1; i >= 0; --i) {
            t.start();
            list->setFilterText(word.left(i));
            filterOnly.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        QApplication::processEvents();
    }
    std::printf("a keystroke in the filter box over %d names (\"%s\" typed and taken back): %.3f ms with the list "
                "laid out and painted, %.3f ms the filter alone (medians of %zu; worst %.3f and %.3f ms)\n",
                list->count(), word.toUtf8().constData(), median(keystroke), median(filterOnly), keystroke.size(),
                *std::max_element(keystroke.begin(), keystroke.end()),
                *std::max_element(filterOnly.begin(), filterOnly.end()));
    return 0;
}

// The comparison figures of the monster editor against another largest set
// (`reference`): reading the reference, marking every record when the window
// opens, and updating the marks after one edit.
int compareFigures(app::MainForm& frame, const fs::path& reference) {
    QPushButton* button = frame.titleScreen()->button(QStringLiteral("MonsterEditorButton"));
    if (!button || !button->isEnabled()) return 1;
    const app::Variables& v = app::variables();
    const GameVersion version{v.GameVersion, v.GameIIVersion};
    editors::ReferenceSet& set = editors::ReferenceSet::instance();
    Clock::time_point t0 = Clock::now();
    if (set.loadDirectory(reference, version)) return 1;
    const double read = msSince(t0);
    button->click();
    if (!waitFor([&] { return openedEditor(frame) != nullptr; })) return 1;
    auto* e = frame.findChild<editors::MonsterEditor*>();
    if (!e) return 1;
    QApplication::processEvents();
    const std::vector<editors::CompareView*> views = editors::CompareView::of(e);
    if (views.empty()) return 1;
    editors::CompareView* view = views.front();
    std::vector<double> all, afterEdit, edit;
    for (int i = 0; i < 20; ++i) {
        t0 = Clock::now();
        view->refreshAll();
        all.push_back(msSince(t0));
    }
    int differing = 0;
    for (int k = 1; k <= view->table().count(); ++k) differing += view->differs(k);
    emit e->ListofMonsters->picked(e->ListofMonsters->recordAt(0));
    QApplication::processEvents();
    fields::NumericField* field = fields::NumericField::of(e->HitsText);
    for (int i = 0; i < 20; ++i) {
        e->HitsText->setText(QString::number(1000 + i % 2));
        t0 = Clock::now();
        field->enter();  // the step, whose notice updates the marks
        edit.push_back(msSince(t0));
        e->document()->endMerge();
        t0 = Clock::now();
        view->refreshChanged();
        afterEdit.push_back(msSince(t0));
    }
    std::printf("%d monsters against another largest set (%d differ): the set read in %.2f ms; every record marked "
                "%.3f ms; one edit, its marks updated from its change notice, %.3f ms (every mark checked again, as "
                "after a save: %.3f ms) (medians of 20)\n",
                view->table().count(), differing, read, median(all), median(edit), median(afterEdit));
    return 0;
}

// The Bytes page of the monster with the longest name (a Tavrel II worst set
// has one of 32767 bytes): one frame painted, at the top and at the bottom.
int bytesFigures(app::MainForm& frame) {
    if (!openFromTitle(frame, QStringLiteral("MonsterEditorButton"))) return 1;
    auto* e = frame.findChild<editors::MonsterEditor*>();
    if (!e) return 1;
    const auto& records = app::variables().tables.MonsterTable.records;
    int longest = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (longest == 0 || records[i].NameLength > records[std::size_t(longest) - 1].NameLength) longest = int(i) + 1;
    if (longest == 0) return 1;
    emit e->ListofMonsters->picked(longest);
    auto* view = e->findChild<editors::BytesView*>(QStringLiteral("BytesView"));
    if (!view) return 1;
    for (int i = 0; i < e->MonsterTab->count(); ++i)
        if (e->MonsterTab->widget(i)->isAncestorOf(view)) e->MonsterTab->setCurrentIndex(i);
    QApplication::processEvents();
    auto frames = [&] {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            const Clock::time_point t0 = Clock::now();
            view->grid()->repaint();
            ms.push_back(msSince(t0));
        }
        return median(ms);
    };
    const double top = frames();
    view->scrollArea()->verticalScrollBar()->setValue(view->scrollArea()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const double bottom = frames();
    std::printf("the Bytes page of a record of %zu bytes: a frame painted %.3f ms at the top, %.3f ms at the bottom "
                "(medians of 20)\n",
                view->record().now.size(), top, bottom);
    return 0;
}

// The probes: one child process each. They print the milliseconds measured and
// exit 0, or exit 1 when the window did not show.
int probe(int argc, char** argv) {
    const std::string what = argv[2];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (what == "bare") {
        QWidget w;
        w.resize(640, 480);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) return 1;
        std::printf("%.3f %ld\n", msSince(kProcessStart), selfPeakKiB());
        return 0;
    }
    // What the program's main() does before its event loop.
    QApplication::setApplicationName(QString::fromLatin1(tavrel::kProgramTitle));
    QApplication::setWindowIcon(QIcon(app::programIcon(64)));
    app::MainForm frame;
    frame.setEndProgram([] {});
    frame.showMaximized();
    if (!QTest::qWaitForWindowExposed(&frame) || !waitFor([&] { return frame.titleScreen()->isVisible(); })) return 1;
    QApplication::processEvents();
    const double started = msSince(kProcessStart);
    if (what == "start") {
        std::printf("%.3f %ld\n", started, selfPeakKiB());
        return 0;
    }
    if (what == "undo") return undoFigures(frame);
    if (what == "table") return tableFigures(frame, QString::fromLocal8Bit(argv[3]));
    if (what == "filter") return filterFigures(frame);
    if (what == "change") return changeFigures(frame, QString::fromLocal8Bit(argv[3]));
    if (what == "compare") return compareFigures(frame, fs::path(argv[3]));
    if (what == "recovery") return recoveryFigures(frame);
    if (what == "bytes") return bytesFigures(frame);
    // what == "editor": argv[3] is the button.
    QPushButton* button = frame.titleScreen()->button(QString::fromLocal8Bit(argv[3]));
    if (!button || !button->isEnabled()) return 1;
    const Clock::time_point t0 = Clock::now();
    button->click();
    if (!waitFor([&] { return openedEditor(frame) != nullptr; })) return 1;
    QApplication::processEvents();  // painted
    std::printf("%.3f %ld\n", msSince(t0), selfPeakKiB());
    return 0;
}

// The settings of a user who chose `set`'s version and directory; the current
// directory (the install directory, where the backups go) is `install`.
void chooseSet(const FixtureSet& set, const fs::path& install) {
    QSettings store(app::AppSettings::storeFileName(), QSettings::IniFormat);
    const QString dir = QString::fromStdString(set.dir.string());
    store.setValue(QStringLiteral("Settings/Tavrel Version"), QString::number(set.version.game));
    store.setValue(set.version.isGameI() ? QStringLiteral("Settings/Tavrel Directory")
                                         : QStringLiteral("Settings/Tavrel 2 Directory"),
                   dir);
    store.setValue(QStringLiteral("Settings/Tavrel 2 Version"), QString::number(set.version.gameIIVersion));
    store.sync();
    QDir::setCurrent(QString::fromStdString(install.string()));
}

struct Figure {
    std::string name;
    std::vector<std::string> args;  // the probe's arguments
    const FixtureSet* set = nullptr;
    long peakKiB = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--probe") return probe(argc, argv);

    const Options opt = takeOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        TempDir tmp;
        // A settings store of this run's own, for the children too.
        setenv("XDG_CONFIG_HOME", (tmp.path / "config").c_str(), 1);
        // And a data folder of its own, where the recovery copies go.
        setenv("XDG_DATA_HOME", (tmp.path / "data").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const fs::path install = tmp.path / "install";
        fs::create_directories(install);
        const fs::path fixtureRoot = opt.fixtures.empty() ? tmp.path / "fixtures" : opt.fixtures;
        const std::vector<FixtureSet> sets = makeFixtures(fixtureRoot);
        const std::string self = "/proc/self/exe";  // this program, even when rebuilt meanwhile

        // The buttons of the windows built in this program.
        std::vector<app::EditorLaunch> launches = app::editorLaunches();
        std::vector<Figure> figures{{"bare QWidget start to shown", {"bare"}, &sets.front()},
                                    {"program start to title screen", {"start"}, &sets.front()}};
        for (const FixtureSet& set : sets)
            for (const app::EditorLaunch& l : launches)
                if (l.open)
                    figures.push_back({"Tavrel " + set.label + " " + l.button.toStdString() + " opening",
                                       {"editor", l.button.toStdString()}, &set});

        if (!opt.wants("openings")) figures.clear();
        for (Figure& f : figures) {
            std::vector<std::string> argv{self, "--probe"};
            argv.insert(argv.end(), f.args.begin(), f.args.end());
            const FixtureSet* set = f.set;
            Figure* figure = &f;
            benchmark::RegisterBenchmark(f.name.c_str(), [argv, set, install, figure](benchmark::State& st) {
                for (auto _ : st) {
                    chooseSet(*set, install);
                    const ChildRun run = runChild(argv);
                    double ms = -1;
                    long peak = -1;
                    if (!run.ok || std::sscanf(run.out.c_str(), "%lf %ld", &ms, &peak) != 2) {
                        st.SkipWithError("the window did not show");
                        break;
                    }
                    figure->peakKiB = std::max(figure->peakKiB, peak);
                    st.SetIterationTime(ms / 1000.0);
                }
            })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(opt.repetitions)
                ->ReportAggregatesOnly(true);
        }

        MedianCollector reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        const double bare = figures.empty() ? -1.0 : reporter.ms(figures[0].name);
        if (!figures.empty()) {
            std::printf("\nMedians of %d repetitions (one process each), in ms, and the ratio to the bare window's "
                        "start to shown.\n(The machine's cores are shared: single figures are noisy, the medians less "
                        "so.)\n\n",
                        opt.repetitions);
            std::printf("%-52s %10s %8s %14s\n", "figure", "median ms", "x bare", "peak memory");
            for (const Figure& f : figures) {
                const double ms = reporter.ms(f.name);
                std::printf("%-52s %10.2f %8.2f %10.1f MiB\n", f.name.c_str(), ms, bare > 0 && ms >= 0 ? ms / bare : -1.0,
                            f.peakKiB / 1024.0);
            }
            std::printf("(an opening is timed from its button's click to its list filled and painted; the peak memory is "
                        "the process's, with that window open)\n");
        }

        // Each probe below runs in a process of its own per version (and per
        // window where it names buttons), and prints its figures under a heading.
        auto probes = [&](const char* heading, const std::vector<std::string>& args,
                          const std::vector<const char*>& buttons = {}) {
            if (!opt.wants(args.front())) return;
            for (const FixtureSet& set : sets) {
                std::printf("\n%s, Tavrel %s, largest files:\n", heading, set.label.c_str());
                const std::vector<const char*> each = buttons.empty() ? std::vector<const char*>{nullptr} : buttons;
                for (const char* button : each) {
                    chooseSet(set, install);
                    std::vector<std::string> argv{self, "--probe"};
                    argv.insert(argv.end(), args.begin(), args.end());
                    if (button) argv.emplace_back(button);
                    const ChildRun run = runChild(argv);
                    std::printf("%s", run.ok ? run.out.c_str()
                                             : ((button ? std::string(button) + ": " : std::string()) +
                                                "(the window did not show)\n").c_str());
                }
            }
        };
        probes("Undo in the character editor", {"undo"});
        probes("The Table page (the first showing, a sort both ways, a page of scrolling, a filter, a formula)",
               {"table"}, {"CharacterEditorButton", "MonsterEditorButton", "ItemEditorButton", "SpellButton"});
        probes("A change and its listeners", {"change"}, {"MonsterEditorButton", "CharacterEditorButton"});
        probes("Recovery copies in the character editor", {"recovery"});
        probes("The monster list's filter", {"filter"});

        // The Bytes page on a Tavrel II worst set: the only version whose names reach 32767 bytes.
        for (const FixtureSet& set : opt.wants("bytes") ? sets : std::vector<FixtureSet>{}) {
            if (set.version.isGameI()) continue;
            const FixtureSet worst{set.label, set.version, fixtureRoot / ("worst" + set.label)};
            if (!fs::exists(worst.dir / dataFileName(5))) writeSampleSet(worst.dir, worst.version, 1, sample::SetKind::Worst);
            chooseSet(worst, install);
            const ChildRun run = runChild({self, "--probe", "bytes"});
            std::printf("\nThe Bytes page of the monster editor, Tavrel %s, worst set:\n%s", set.label.c_str(),
                        run.ok ? run.out.c_str() : "(the window did not show)\n");
        }

        // The comparison figures, one process per version, against a largest set of another seed.
        for (const FixtureSet& set : opt.wants("compare") ? sets : std::vector<FixtureSet>{}) {
            const fs::path reference = fixtureRoot / ("reference" + set.label);
            if (!fs::exists(reference / dataFileName(5))) writeSampleSet(reference, set.version, 7, sample::SetKind::Full);
            chooseSet(set, install);
            const ChildRun run = runChild({self, "--probe", "compare", reference.string()});
            std::printf("\nComparing the monster editor, Tavrel %s, largest files:\n%s", set.label.c_str(),
                        run.ok ? run.out.c_str() : "(the window did not show)\n");
        }
    } catch (const std::exception& e) {
        std::cerr << "tavrel-bench-gui: " << e.what() << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
