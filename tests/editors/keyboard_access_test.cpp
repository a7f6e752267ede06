// Keyboard and screen readers, in every window: the shell's own (title screen,
// options, about) and every editor the title screen can open, walked through
// app::editorLaunches() so that a window added later is checked by itself. No
// two controls that can be on screen together share an access key, and every
// input control that no label names carries an accessible name. The main
// frame's menu titles carry no access key, and no two items of a menu share one.
#include "app/about_box.h"
#include "app/launcher.h"
#include "app/options_form.h"
#include "app/title_screen.h"
#include "tests/editors/editor_test_support.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <iostream>

namespace tavrel::editors::test {
namespace {

// The pages (of tab controls and stacked widgets) a widget lies on, outermost
// first: two controls can be on screen together when one's pages begin with the
// other's. Empty when a page that holds the widget can never be shown (a hidden
// tab) or the widget itself or a container of it is hidden.
struct Place {
    bool reachable = true;
    QList<const QWidget*> pages;
};

Place placeOf(const QWidget* w, const QWidget* window) {
    Place p;
    for (const QWidget* c = w; c && c != window; c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (const auto* stack = qobject_cast<const QStackedWidget*>(parent)) {
            if (const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget())) {
                const int i = tabs->indexOf(const_cast<QWidget*>(c));
                if (i >= 0 && !tabs->isTabVisible(i)) p.reachable = false;
            }
            p.pages.prepend(c);  // pages are hidden while another is current: not a reason to skip
            continue;
        }
        if (c->isHidden()) p.reachable = false;
    }
    return p;
}

bool together(const Place& a, const Place& b) {
    const auto& shorter = a.pages.size() <= b.pages.size() ? a.pages : b.pages;
    const auto& longer = a.pages.size() <= b.pages.size() ? b.pages : a.pages;
    for (int i = 0; i < shorter.size(); ++i)
        if (shorter[i] != longer[i]) return false;
    return true;
}

QString describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                          w->objectName().isEmpty() ? QStringLiteral("(no name)") : w->objectName());
}

bool isInputControl(const QWidget* w) {
    if (qobject_cast<const QTabBar*>(w)) return false;
    // A button with a caption is named by it.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return QString(b->text()).remove('&').trimmed().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

// A part of another control (a combo box's line edit, a list's scroll bar).
bool isPartOfAControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* c = w->parentWidget(); c && c != window; c = c->parentWidget())
        if (isInputControl(c) || qobject_cast<const QAbstractScrollArea*>(c) || qobject_cast<const QTabBar*>(c))
            return true;
    return false;
}

// The problems of one window, one line each.
QStringList accessProblems(const QWidget* window) {
    QStringList problems;
    struct Key {
        QString key, text;
        const QWidget* owner;
        Place place;
    };
    QList<Key> keys;
    auto addKey = [&](const QWidget* owner, const QString& text) {
        const QString key = QKeySequence::mnemonic(text).toString();
        if (key.isEmpty()) return;
        const Place place = placeOf(owner, window);
        if (place.reachable) keys.append({key.toUpper(), text, owner, place});
    };
    QSet<const QWidget*> buddies;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (isPartOfAControl(w, window) && !qobject_cast<const QTabBar*>(w)) continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) addKey(b, b->text());
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) addKey(g, g->title());
        if (const auto* l = qobject_cast<const QLabel*>(w); l && l->buddy()) {
            addKey(l, l->text());
            buddies.insert(l->buddy());
        }
        if (const auto* bar = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i)) addKey(bar, bar->tabText(i));
    }
    for (int i = 0; i < keys.size(); ++i)
        for (int j = i + 1; j < keys.size(); ++j)
            if (keys[i].key == keys[j].key && together(keys[i].place, keys[j].place))
                problems << QStringLiteral("%1: access key %2 on %3 (\"%4\") and %5 (\"%6\")")
                                .arg(window->objectName(), keys[i].key, describe(keys[i].owner), keys[i].text,
                                     describe(keys[j].owner), keys[j].text);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!isInputControl(w) || isPartOfAControl(w, window) || !placeOf(w, window).reachable) continue;
        if (buddies.contains(w) || !w->accessibleName().trimmed().isEmpty()) continue;
        problems << QStringLiteral("%1: %2 has no accessible name and no label names it")
                        .arg(window->objectName(), describe(w));
    }
    return problems;
}

// The problems of the frame's menus: a title with an access key (Alt and a
// letter belong to the windows' buttons), or two items of one menu with the
// same key.
QStringList menuProblems(const QMenuBar* bar) {
    QStringList problems;
    std::function<void(const QMenu*)> walk = [&](const QMenu* menu) {
        QHash<QString, QString> taken;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            const QString key = QKeySequence::mnemonic(a->text()).toString().toUpper();
            if (!key.isEmpty()) {
                if (taken.contains(key))
                    problems << QStringLiteral("%1: access key %2 on \"%3\" and \"%4\"")
                                    .arg(menu->objectName(), key, taken.value(key), a->text());
                else
                    taken.insert(key, a->text());
            }
            if (a->menu()) walk(a->menu());
        }
    };
    for (const QAction* title : bar->actions()) {
        if (!QKeySequence::mnemonic(title->text()).isEmpty())
            problems << QStringLiteral("menu title \"%1\" has an access key").arg(title->text());
        if (title->menu()) walk(title->menu());
    }
    return problems;
}

TEST(KeyboardAccess, TheMenuCheckFindsKeyedTitlesAndDuplicateKeys) {
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    file->setObjectName("FileMenu");
    file->addAction(QStringLiteral("&Save"));
    file->addSeparator();
    file->addAction(QStringLiteral("&Send"));
    file->addAction(QStringLiteral("&Hidden"))->setVisible(false);
    QMenu* help = bar.addMenu(QStringLiteral("Help"));
    help->setObjectName("HelpMenu");
    help->addAction(QStringLiteral("&Handbook"));  // another menu than Hidden: no clash either way
    EXPECT_EQ(menuProblems(&bar), (QStringList{R"x(menu title "&File" has an access key)x",
                                               R"x(FileMenu: access key ALT+S on "&Save" and "&Send")x"}));
}

// The checker itself finds what it must: a window built with both faults.
TEST(KeyboardAccess, TheCheckFindsDuplicateKeysAndUnnamedInputs) {
    QWidget window;
    window.setObjectName("Sample");
    auto* layout = new QVBoxLayout(&window);
    auto* save = new QPushButton("&Save");
    save->setObjectName("Save");
    auto* nameLabel = new QLabel("&Size:");
    auto* size = new QLineEdit;
    nameLabel->setBuddy(size);
    auto* unnamed = new QLineEdit;
    unnamed->setObjectName("Unnamed");
    auto* named = new QComboBox;
    named->setAccessibleName("Kind");
    auto* hidden = new QPushButton("&Sell");  // hidden: no clash
    hidden->hide();
    auto* tabs = new QTabWidget;
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    auto* p1 = new QPushButton("&Reset", page1);
    auto* p2 = new QPushButton("&Re-load", page2);  // another page than Reset: no clash
    p1->setObjectName("Reset");
    new QVBoxLayout(page1);
    tabs->addTab(page1, "&General");
    tabs->addTab(page2, "Re&sistances");  // a tab's key is always on screen: clashes with Save
    for (QWidget* w : std::initializer_list<QWidget*>{save, nameLabel, size, unnamed, named, hidden, tabs})
        layout->addWidget(w);
    (void)p2;

    // Save, Size and the Resistances tab all use S, pairwise; Reset and Re-load
    // share R but never show together; the hidden Sell does not count.
    const QStringList problems = accessProblems(&window);
    EXPECT_EQ(problems, (QStringList{
                            R"x(Sample: access key ALT+S on QPushButton "Save" ("&Save") and QLabel "(no name)" ("&Size:"))x",
                            R"x(Sample: access key ALT+S on QPushButton "Save" ("&Save") and QTabBar "qt_tabwidget_tabbar" ("Re&sistances"))x",
                            R"x(Sample: access key ALT+S on QLabel "(no name)" ("&Size:") and QTabBar "qt_tabwidget_tabbar" ("Re&sistances"))x",
                            R"x(Sample: QLineEdit "Unnamed" has no accessible name and no label names it)x"}))
        << problems.join('\n').toStdString();
}

class KeyboardAccessWalk : public EditorTest, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Games, KeyboardAccessWalk, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "GameI" : "GameII"; });

TEST_P(KeyboardAccessWalk, EveryWindowHasDistinctAccessKeysAndNamedInputs) {
    const int game = GetParam();
    // A sample set of every data file of this version, made for the test.
    const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() + "' --game " +
                             std::to_string(game) + " >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    start(game);

    QStringList problems, walked;
    // A window that opens another modal dialog than a message box while it
    // opens would stop the walk: such a dialog is closed and reported.
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<QMessageBox*>(dialog)) return;
        problems << QStringLiteral("a %1 opened while a window opened").arg(dialog->metaObject()->className());
        dialog->reject();
    });
    guard.start();
    auto checkActive = [&](const QString& how) {
        QMdiSubWindow* active = frame_->mdiArea()->activeSubWindow();
        if (!active || active == frame_->titleScreen()) {
            ADD_FAILURE() << how.toStdString() << " opened no window";
            return;
        }
        walked << active->objectName();
        problems << accessProblems(active);
        active->close();
        QApplication::processEvents();
    };

    problems << menuProblems(frame_->menuBar());
    problems << accessProblems(frame_->titleScreen());
    walked << frame_->titleScreen()->objectName();
    press(QStringLiteral("OptionsButton"));
    checkActive(QStringLiteral("OptionsButton"));
    press(QStringLiteral("AboutButton"));
    checkActive(QStringLiteral("AboutButton"));
    for (const app::EditorLaunch& launch : app::editorLaunches()) {
        if (!launch.open) continue;  // not built yet
        const QStringList boxes = press(launch.button);
        EXPECT_TRUE(boxes.isEmpty()) << launch.button.toStdString() << ": " << boxes.join('\n').toStdString();
        checkActive(launch.button);
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    std::cout << "walked: " << walked.join(", ").toStdString() << "\n";
    EXPECT_GE(walked.size(), 4);  // the three shell windows and at least one editor
}

}  // namespace
}  // namespace tavrel::editors::test
