// Grabs an editor window into PNG files, one per page, for a look by eye:
//   editor_screenshots OUTDIR GAME(1|2) DATADIR BUTTON [RECORD_ROW | rRECORD] [TIP_CONTROL] [GAME2_VERSION]
// It opens the editor through the title screen's BUTTON on the data set in
// DATADIR (made by tavrel-sample-data), picks the entry RECORD_ROW (default 0),
// or the entry of record RECORD ("r2"), of each of the window's record lists
// (a window with "-" and "+" steps to that record), and shoots every page of
// its tab control (or the window once, when it has none), each shot the window
// and a margin around it. With a TIP_CONTROL (an object name), each shot shows
// that control's tool tip when it is on the page. On the Bytes page, and in
// the Bytes window of a window without pages, a field is picked first. Run it
// on a real display or under xvfb-run. The settings are kept in a temporary
// folder, so the user's own are not touched. With SHOTS_COMPARE_WITH=DIR in the
// environment, the window is compared with the set in DIR. With SHOTS_FORMULA
// set, a window with a Table then walks a modder's evening: a filter, a column
// selected, "Edit Cells…" with a formula and its preview, Apply, the Table in
// its own window maximised, History and a step back, Save.
#include "app/history_window.h"
#include "app/main_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/bytes_view.h"
#include "editors/compare/compare_menu.h"
#include "editors/edit_cells_dialog.h"
#include "editors/record_list_box.h"
#include "editors/record_stepper.h"
#include "editors/record_table.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QUndoView>
#include <QClipboard>
#include <QHeaderView>
#include <QUndoStack>
#include <QHelpEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace tavrel::app;

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: editor_screenshots OUTDIR GAME DATADIR BUTTON [RECORD_ROW | rRECORD] [TIP_CONTROL] "
                             "[GAME2_VERSION]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int game = std::atoi(argv[2]);
    const QString data = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    const QString button = QString::fromLocal8Bit(argv[4]);
    const QString which = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QStringLiteral("0");
    const bool byRecord = which.startsWith(QLatin1Char('r'));
    const int row = byRecord ? which.mid(1).toInt() : which.toInt();
    const QString tip = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();

    MainForm frame;
    frame.setEndProgram([] {});
    frame.showMaximized();
    Variables& v = variables();
    v.GameVersion = static_cast<qint16>(game);
    if (argc > 7) v.GameIIVersion = static_cast<qint16>(std::atoi(argv[7]));
    (game == 1 ? v.GameIDirectory : v.GameIIDirectory) = data;

    QWidget* editor = nullptr;
    QTabWidget* tabs = nullptr;
    int page = 0;
    const QString prefix = button + QStringLiteral("-game") + QString::number(game) + QLatin1Char('-') + which;
    auto shoot = [&](const QString& name) {
        if (qEnvironmentVariableIsSet("SHOTS_DEBUG") && editor)
            for (QWidget* w : editor->findChildren<QWidget*>())
                if (!w->objectName().isEmpty() && w->isVisible())
                    std::printf("  %s %s %dx%d hint %dx%d min %dx%d\n", qPrintable(w->objectName()), w->metaObject()->className(),
                                w->width(), w->height(), w->sizeHint().width(), w->sizeHint().height(),
                                w->minimumSizeHint().width(), w->minimumSizeHint().height());
        QRect area = frame.screen()->geometry();
        if (editor) {
            area = QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()).adjusted(-20, -20, 20, 20);
            if (auto* control = tip.isEmpty() ? nullptr : editor->findChild<QWidget*>(tip);
                control && control->isVisible()) {
                const QPoint at = control->rect().center();
                QHelpEvent help(QEvent::ToolTip, at, control->mapToGlobal(at));
                QApplication::sendEvent(control, &help);
                QApplication::processEvents();
                area = area.united(frame.screen()->geometry().intersected(area.adjusted(0, 0, 0, 80)));
            }
        }
        const QPixmap shot = frame.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        QToolTip::hideText();
        const QString file = out.filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png"));
        std::printf("%s %s\n", qPrintable(file), shot.save(file) ? "written" : "NOT written");
    };

    // Picks a field of the record in a Bytes view, as a click on its bytes does.
    auto pickAField = [](QWidget* in) {
        for (auto* view : in->findChildren<tavrel::editors::BytesView*>()) {
            const auto& fields = view->record().map.fields;
            if (!fields.empty()) view->pickByte(fields[std::min<std::size_t>(3, fields.size() - 1)].offset);
        }
    };
    QPointer<QWidget> bytesWindow;

    std::vector<std::function<void()>> steps = {
        [&] {
            frame.titleScreen()->Form_Activate();
            // SHOTS_COMPARE_WITH=DIR: the window is compared with the set in DIR.
            if (qEnvironmentVariableIsSet("SHOTS_COMPARE_WITH"))
                tavrel::editors::compareWithDirectory(&frame, qEnvironmentVariable("SHOTS_COMPARE_WITH").toStdString());
            frame.titleScreen()->button(button)->click();
        },
        [&] {
            QMdiSubWindow* active = frame.mdiArea()->activeSubWindow();
            editor = active && active != frame.titleScreen() ? active : nullptr;
            if (!editor) {
                std::fprintf(stderr, "the editor did not open\n");
                QApplication::exit(1);
                return;
            }
            shoot(QStringLiteral("opened"));
            // Every record list of the window (a transfer has two) picks its entry.
            for (auto* list : editor->findChildren<tavrel::editors::RecordListBox*>()) {
                const int at = byRecord ? list->rowOf(row) : row;
                if (at < 0 || list->count() <= at) continue;
                list->setCurrentRow(at);
                emit list->picked(list->recordAt(at));
            }
            for (auto* stepper : editor->findChildren<tavrel::editors::RecordStepper*>())
                while (stepper->current() < (byRecord ? row : row + 1) && stepper->PlusButton->isEnabled())
                    stepper->PlusButton->click();
            tabs = editor->findChild<QTabWidget*>();
        },
    };
    for (int i = 0; i < 12; ++i) {
        steps.push_back([&] {
            if (!tabs) {
                if (page == 0) shoot(QStringLiteral("picked"));
                if (page++ == 0)
                    if (auto* b = editor->findChild<tavrel::editors::BytesButton*>()) {
                        b->click();
                        bytesWindow = b->bytesWindow();
                    }
                return;
            }
            while (page < tabs->count() && !tabs->isTabVisible(page)) ++page;
            if (page >= tabs->count()) return;
            tabs->setCurrentIndex(page);
        });
        steps.push_back([&] {
            if (tabs && page < tabs->count()) {
                pickAField(tabs->widget(page));
                QApplication::processEvents();
                if (auto* table = qobject_cast<tavrel::editors::RecordTablePage*>(tabs->widget(page))) {
                    // The table used as a user would: a filter, then a sort by a
                    // number the other way, an edit and a paste over three cells.
                    table->setFilterText(QStringLiteral("a"));
                    QApplication::processEvents();
                    std::printf("table: %d records, %d shown by the filter \"a\"\n", table->model()->rowCount(),
                                table->proxy()->rowCount());
                    shoot(QStringLiteral("page%1-%2-filtered").arg(page).arg(tabs->tabText(page)));
                    table->setFilterText({});
                    tavrel::editors::RecordTableModel* model = table->model();
                    int numeric = 1;
                    while (numeric < model->columnCount() && !(model->rule(numeric) && model->isEditable(numeric)))
                        ++numeric;
                    table->view()->sortByColumn(numeric, Qt::DescendingOrder);
                    const int steps = table->document()->undoStack()->count();
                    table->proxy()->setData(table->proxy()->index(0, numeric), QStringLiteral("99999999"), Qt::EditRole);
                    QApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n"));
                    table->view()->selectionModel()->clearSelection();
                    for (int r = 1; r <= 3; ++r)
                        table->view()->selectionModel()->select(table->proxy()->index(r, numeric),
                                                                QItemSelectionModel::Select);
                    table->view()->paste();
                    QApplication::processEvents();
                    std::printf("table: sorted by %s the other way; an edit and a paste made %d steps (%s)\n",
                                model->headerData(numeric, Qt::Horizontal, Qt::DisplayRole).toString().toUtf8().constData(),
                                table->document()->undoStack()->count() - steps,
                                table->document()->undoStack()->undoText().toUtf8().constData());
                }
                shoot(QStringLiteral("page%1-%2").arg(page).arg(tabs->tabText(page)));
            } else if (!tabs && bytesWindow) {
                pickAField(bytesWindow);
                QApplication::processEvents();
                shoot(QStringLiteral("bytes"));
                bytesWindow = nullptr;
            }
            ++page;
        });
    }
    // What the formula walk keeps from one step to the next.
    QPointer<tavrel::editors::RecordTablePage> table;
    int column = 1;
    // Grabs one top-level window (a dialog, the Table's window, History).
    auto shootWindow = [&](QWidget* w, const QString& name) {
        const QPixmap shot = w->screen()->grabWindow(0, w->frameGeometry().x(), w->frameGeometry().y(),
                                                     w->frameGeometry().width(), w->frameGeometry().height());
        const QString file = out.filePath(prefix + QLatin1Char('-') + name + QStringLiteral(".png"));
        std::printf("%s %s\n", qPrintable(file), shot.save(file) ? "written" : "NOT written");
    };
    auto clickLater = [](QAbstractButton* b) {
        if (b) QTimer::singleShot(0, b, [b] { b->click(); });
    };
    if (qEnvironmentVariableIsSet("SHOTS_FORMULA")) {
        steps.push_back([&] {
            table = editor ? editor->findChild<tavrel::editors::RecordTablePage*>() : nullptr;
            if (!table) return;
            if (tabs) tabs->setCurrentWidget(table);
            table->setFilterText(QStringLiteral("Ghoul"));
            tavrel::editors::RecordTableModel* model = table->model();
            if (const int hits = model->columnOf(QStringLiteral("Hit Points")); hits > 0) column = hits;
            while (column < model->columnCount() && !(model->rule(column) && model->isEditable(column))) ++column;
            table->view()->selectColumn(column);
            std::printf("formula: filter \"Ghoul\" shows %d rows; column %s selected\n", table->proxy()->rowCount(),
                        model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toUtf8().constData());
            clickLater(table->findChild<QPushButton*>(QStringLiteral("EditCellsButton")));
        });
        steps.push_back([&] {
            auto* dialog = qobject_cast<tavrel::editors::EditCellsDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                std::printf("formula: no EditCellsDialog\n");
                return;
            }
            dialog->formula()->setText(QStringLiteral("FirstLevel >= 10 ? min(x*1.5, 5000) : x+1"));
            QApplication::processEvents();
            if (!dialog->plan().error.isEmpty()) dialog->formula()->setText(QStringLiteral("rint(x*1.5)"));
            QApplication::processEvents();
            std::printf("formula: \"%s\": %zu change, %d clamped, %d stay, error \"%s\"\n",
                        dialog->formula()->text().toUtf8().constData(), dialog->plan().changes.size(),
                        dialog->plan().clamped, dialog->plan().stay, dialog->plan().error.toUtf8().constData());
            shootWindow(dialog, QStringLiteral("formula-dialog"));
        });
        steps.push_back([&] {
            auto* dialog = qobject_cast<tavrel::editors::EditCellsDialog*>(QApplication::activeModalWidget());
            if (dialog) clickLater(dialog->findChild<QPushButton*>(QStringLiteral("ApplyFormulaButton")));
        });
        steps.push_back([&] {
            if (!table) return;
            std::printf("formula: applied, undo text \"%s\"\n",
                        table->document()->undoStack()->undoText().toUtf8().constData());
            shoot(QStringLiteral("formula-applied"));
            if (auto* b = table->findChild<QPushButton*>(QStringLiteral("DetachTableButton"))) b->click();
        });
        steps.push_back([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("TableWindow") && w->isVisible()) w->showMaximized();
        });
        steps.push_back([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("TableWindow") && w->isVisible()) {
                    shootWindow(w, QStringLiteral("table-window"));
                    shoot(QStringLiteral("table-window-page"));
                    w->close();
                }
            if (auto* history = frame.findChild<QAction*>(QStringLiteral("HistoryAction"))) history->trigger();
        });
        steps.push_back([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<HistoryWindow*>(w); h && h->isVisible()) {
                    const QModelIndex back = h->view()->model()->index(std::max(0, h->view()->model()->rowCount() - 3), 0);
                    h->view()->setCurrentIndex(back);
                    QApplication::processEvents();
                    shootWindow(h, QStringLiteral("history"));
                }
        });
        steps.push_back([&] {
            if (auto* e = editor ? editor->findChild<QPushButton*>(QStringLiteral("SaveButton")) : nullptr) clickLater(e);
        });
        for (int i = 0; i < 3; ++i)
            steps.push_back([&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    std::printf("save: \"%s\"\n", box->text().toUtf8().constData());
                    QAbstractButton* yes = box->button(QMessageBox::Yes);
                    clickLater(yes ? yes : box->button(QMessageBox::Ok));
                }
            });
        steps.push_back([&] { shoot(QStringLiteral("saved")); });
    }
    steps.push_back([&] { QApplication::quit(); });
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size()) steps[next++]();
    });
    timer.start(400);
    return app.exec();
}
