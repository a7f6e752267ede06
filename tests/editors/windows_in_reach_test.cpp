// Every window keeps every control in reach whatever its files hold: each window
// the title screen opens, walked through app::editorLaunches() so that a window
// added later is checked by itself, on a set of the worst data each file admits
// (tavrel-sample-data --worst: names as long as a record has room for or a
// Tavrel II length field allows, control characters, every number at its
// width's extremes, values no list knows). For the first record, the one with
// the longest name and the ones with the extreme values, on every page, every
// named control that is shown lies inside its window, and the window keeps the
// size it opened with.
#include "app/launcher.h"
#include "app/title_screen.h"
#include "editors/record_list_box.h"
#include "editors/record_stepper.h"
#include "fields/qt/text_boxes.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QAbstractScrollArea>
#include <QToolTip>

#include <cstdlib>
#include <set>

namespace tavrel::editors::test {
namespace {

QString describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

QString rectText(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A widget scrolled inside a scroll area is reached by scrolling: the area
// itself is what must lie inside the window.
bool scrolledInside(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

// The named controls of `window` that are shown and do not lie wholly inside
// its visible rectangle, and a change of the window's size; one line each.
QStringList outOfReach(const QWidget* window, const QSize& opened, const QString& where) {
    QStringList problems;
    if (window->size() != opened)
        problems << QStringLiteral("%1: the window is %2x%3, it opened %4x%5")
                        .arg(where)
                        .arg(window->width())
                        .arg(window->height())
                        .arg(opened.width())
                        .arg(opened.height());
    const QRect visible = window->contentsRect();
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || !w->isVisibleTo(window) ||
            scrolledInside(w, window))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!visible.contains(r))
            problems << QStringLiteral("%1: %2 at %3 lies outside the window's %4")
                            .arg(where, describe(w), rectText(r), rectText(visible));
    }
    return problems;
}

struct Version {
    int game, gameIIVersion;
};

class WindowsInReach : public EditorTest, public ::testing::WithParamInterface<Version> {
protected:
    // Shows record `row` of every record list shown (or steps to record row + 1),
    // answering any message.
    QStringList show(QWidget* window, const std::function<int(const RecordListBox*)>& rowFor, int record) {
        QStringList said;
        for (RecordListBox* list : window->findChildren<RecordListBox*>()) {
            if (!list->isVisibleTo(window) || list->count() == 0) continue;
            const int row = rowFor(list);
            if (row < 0 || row >= list->count()) continue;
            said << app::test::answerMessageBoxes([&] { pick(list, list->recordAt(row)); });
        }
        for (RecordStepper* stepper : window->findChildren<RecordStepper*>()) {
            while (stepper->current() > record && stepper->MinusButton->isEnabled())
                said << click(stepper->MinusButton);
            while (stepper->current() < record && stepper->PlusButton->isEnabled())
                said << click(stepper->PlusButton);
        }
        QApplication::processEvents();
        return said;
    }
};

INSTANTIATE_TEST_SUITE_P(Games, WindowsInReach, ::testing::Values(Version{1, 1}, Version{2, 1}, Version{2, 0}),
                         [](const auto& info) {
                             return info.param.game == 1 ? std::string("GameI")
                                                         : "GameII_" + std::to_string(info.param.gameIIVersion);
                         });

TEST_P(WindowsInReach, EveryControlStaysInsideItsWindowWithTheWorstData) {
    const Version v = GetParam();
    const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() + "' --worst --game " +
                             std::to_string(v.game) + " --game2-version " + std::to_string(v.gameIIVersion) +
                             " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    start(v.game, v.gameIIVersion);

    QStringList problems = outOfReach(frame_->titleScreen(), frame_->titleScreen()->size(), "TitleScreen");
    // A window that opens another modal dialog than a message box would stop the
    // walk: such a dialog is closed and reported.
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox*>(dialog)) return;
        problems << QStringLiteral("a %1 opened").arg(dialog->metaObject()->className());
        dialog->reject();
    });
    guard.start();

    // The records shown: the first entry, the longest-named, and records 2 and 3
    // (those with the extreme values).
    const std::vector<std::pair<QString, std::function<int(const RecordListBox*)>>> choices{
        {"first", [](const RecordListBox*) { return 0; }},
        {"longest",
         [](const RecordListBox* list) {
             int longest = 0;
             for (int row = 1; row < list->count(); ++row)
                 if (list->item(row)->text().size() > list->item(longest)->text().size()) longest = row;
             return longest;
         }},
        {"record 2", [](const RecordListBox* list) { return list->rowOf(2); }},
        {"record 3", [](const RecordListBox* list) { return list->rowOf(3); }},
    };
    const std::vector<int> steppedRecord{1, 2, 2, 3};

    int windows = 0;
    for (const app::EditorLaunch& launch : app::editorLaunches()) {
        if (!launch.open) continue;  // not built yet
        const QStringList opening = press(launch.button);
        EXPECT_TRUE(opening.isEmpty()) << launch.button.toStdString() << ": " << opening.join('\n').toStdString();
        QMdiSubWindow* window = frame_->mdiArea()->activeSubWindow();
        if (!window || window == frame_->titleScreen()) {
            ADD_FAILURE() << launch.button.toStdString() << " opened no window";
            continue;
        }
        ++windows;
        const QSize opened = window->size();
        const QString name = window->objectName();
        problems << outOfReach(window, opened, name + " opened");
        auto* tabs = window->findChild<QTabWidget*>();
        const int pages = tabs ? tabs->count() : 1;
        for (int page = 0; page < pages; ++page) {
            if (tabs && !tabs->isTabVisible(page)) continue;
            if (tabs) tabs->setCurrentIndex(page);
            for (std::size_t c = 0; c < choices.size(); ++c) {
                show(window, choices[c].second, steppedRecord[c]);
                // A page can be hidden by the record shown.
                if (tabs && tabs->currentIndex() != page) continue;
                const QString where =
                    QStringLiteral("%1, %2, page %3").arg(name, choices[c].first, tabs ? tabs->tabText(page) : "-");
                problems << outOfReach(window, opened, where);
            }
        }
        window->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_GE(windows, 10);
}

// A long name in a box that cannot show it whole is read through the box's
// tool tip; a text that fits adds none.
TEST(WholeTextInToolTip, OnlyATextThatDoesNotFitNeedsIt) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    auto* list = new QComboBox(&window);
    auto* label = new QLabel(&window);
    box->setFixedWidth(80);
    list->setFixedWidth(80);
    label->setFixedWidth(80);
    list->addItems({"Short", "<unknown effect -32768>"});
    for (QWidget* w : std::initializer_list<QWidget*>{box, list, label}) fields::showWholeTextInToolTip(w);
    window.show();

    box->setText("Short");
    label->setText("Short");
    EXPECT_TRUE(fields::textFits(box));
    EXPECT_TRUE(fields::textFits(list));
    EXPECT_TRUE(fields::textFits(label));
    box->setText(QString(60, QLatin1Char('W')));
    list->setCurrentIndex(1);
    label->setText("two\r\nlines");
    EXPECT_FALSE(fields::textFits(box));
    EXPECT_FALSE(fields::textFits(list));
    EXPECT_FALSE(fields::textFits(label)) << "a line break never fits one line";
    EXPECT_EQ(fields::oneLine("two\r\nlines\t!"), "two  lines !");

    // The tip shows the text as plain text, and at most a thousand characters of it.
    auto tipOf = [](QWidget* w) {
        const QPoint at = w->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &help);
        const QString tip = QToolTip::text();
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
        return tip;
    };
    auto plain = [](const QString& text) { return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal); };
    EXPECT_EQ(tipOf(list), plain("<unknown effect -32768>"));
    EXPECT_EQ(tipOf(label), plain("two\r\nlines"));
    box->setText(QString(32767, QLatin1Char('W')));
    EXPECT_EQ(tipOf(box), plain(QString(1000, QLatin1Char('W')) + QStringLiteral("\u2026 (32767 characters in all)")));
    box->setText("Short");
    EXPECT_EQ(tipOf(box), "");
}

}  // namespace
}  // namespace tavrel::editors::test
