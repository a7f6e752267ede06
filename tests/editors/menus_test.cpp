// The main frame's menus: their order and items, the place of items added by
// other code, and each item doing what its button does, from the menu and by
// its key, on the window that is active.
#include "app/about_box.h"
#include "app/frame_menus.h"
#include "app/help.h"
#include "app/title_screen.h"
#include "editors/monsters/monster_editor.h"
#include "tests/editors/editor_test_support.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace tavrel::editors::test {
namespace {

using tavrel::test::differingPositions;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");
const QString kSaved = QStringLiteral("Monsters have been saved!");

QStringList texts(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QStringList menuNames(const QMenuBar* bar) {
    QStringList out;
    for (const QAction* a : bar->actions())
        if (a->menu()) out << a->menu()->objectName();
    return out;
}

class MenusTest : public EditorTest {
protected:
    MonsterEditor* openMonsters() {
        MonsterSpec a{.name = "zombie"};
        a.hits = 120;
        MonsterSpec b{.name = "Bat"};
        b.hits = 8;
        built_ = monsterFile(2, 1, {a, b});
        writeBytes(gameFile("tdata5.tvl"), built_.bytes);
        writeBytes(gameFile("tdata3.tvl"), itemFile(2, 1, {{"Dagger", 1}}));
        start(2);
        press(QStringLiteral("MonsterEditorButton"));
        return window<MonsterEditor>();
    }
    QAction* action(const QString& name) const {
        auto* a = frame_->findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    // Presses Ctrl and `k` in `w` and answers the message boxes that open
    // meanwhile. A message box that just closed may have left no window active,
    // where a desktop gives the frame back its focus.
    static QStringList key(QWidget* w, Qt::Key k, QMessageBox::StandardButton answer = QMessageBox::Ok) {
        if (!w->window()->isActiveWindow()) {
            w->window()->activateWindow();
            QApplication::setActiveWindow(w->window());
        }
        return app::test::answerMessageBoxes([&] { QTest::keyClick(w, k, Qt::ControlModifier); }, answer);
    }
    BuiltFile built_;
};

// File, Edit, what other code adds, then Help; titles without access keys;
// the items in their groups with their keys.
TEST_F(MenusTest, TheBarIsFileEditAddedMenusAndHelp) {
    start(2);
    app::FrameMenus& menus = frame_->menus();
    QMenuBar* bar = frame_->menuBar();
    const QStringList names = menuNames(bar);
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"FileMenu", "EditMenu"}));
    EXPECT_EQ(names.last(), "HelpMenu");
    for (const QAction* a : bar->actions()) EXPECT_FALSE(a->text().contains('&')) << a->text().toStdString();
    EXPECT_EQ(menus.fileMenu()->title(), "File");
    EXPECT_EQ(menus.helpMenu()->title(), "Help");

    // The frame's own items.
    const QStringList file = texts(menus.fileMenu());
    EXPECT_EQ(file.first(), "&Save");
    EXPECT_EQ(file.last(), "&Quit");
    EXPECT_EQ(action("SaveAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(action("QuitAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    const QStringList help = texts(menus.helpMenu());
    EXPECT_EQ(help.first(), "Tavrel Customiser &Handbook");
    EXPECT_EQ(help.mid(help.size() - 3),
              (QStringList{"-", "&About Tavrel Customiser", "About &Qt"}));
    EXPECT_TRUE(action("HandbookAction")->shortcuts().isEmpty()) << "F1 stays each window's help";

    // Added items go between the frame's own groups, one separator above the
    // first of them (other code may have added some already).
    auto* a1 = new QAction(QStringLiteral("&One"), frame_.get());
    auto* a2 = new QAction(QStringLiteral("&Two"), frame_.get());
    menus.addItem(menus.fileMenu(), a1);
    menus.addItem(menus.fileMenu(), a2);
    const QStringList fileAfter = texts(menus.fileMenu());
    EXPECT_EQ(fileAfter.mid(fileAfter.size() - 4), (QStringList{"&One", "&Two", "-", "&Quit"}));
    EXPECT_EQ(fileAfter.mid(0, 3), (QStringList{"&Save", QStringLiteral("&Recover Unsaved Changes\u2026"), "-"}));
    EXPECT_EQ(fileAfter.count(QStringLiteral("-")), 2);
    menus.addItem(menus.helpMenu(), new QAction(QStringLiteral("&Three"), frame_.get()));
    const QStringList helpAfter = texts(menus.helpMenu());
    EXPECT_EQ(helpAfter.mid(helpAfter.size() - 4),
              (QStringList{"&Three", "-", "&About Tavrel Customiser", "About &Qt"}));
    EXPECT_EQ(helpAfter.mid(0, 2), (QStringList{"Tavrel Customiser &Handbook", "-"}));

    QMenu* extra = menus.addMenuBeforeHelp(QStringLiteral("Extra"), QStringLiteral("ExtraMenu"));
    QMenu* more = menus.addMenuBeforeHelp(QStringLiteral("More"), QStringLiteral("MoreMenu"));
    const QStringList after = menuNames(bar);
    EXPECT_EQ(after.mid(after.size() - 3), (QStringList{"ExtraMenu", "MoreMenu", "HelpMenu"}));
    // In a menu of its own an item goes at the end, with no separator above the first.
    menus.addItem(extra, new QAction(QStringLiteral("&Four"), frame_.get()));
    EXPECT_EQ(texts(extra), QStringList{"&Four"});
    EXPECT_EQ(more->title(), "More");
}

// File > Save and Ctrl+S press the active window's Save button: its question,
// then the bytes of that field alone saved; "No" saves nothing. Disabled where
// the button is, and on the title screen.
TEST_F(MenusTest, SaveIsTheActiveWindowsSaveButton) {
    MonsterEditor* e = openMonsters();
    ASSERT_NE(e, nullptr);
    QAction* save = action("SaveAction");
    EXPECT_FALSE(e->SaveButton->isEnabled());
    EXPECT_FALSE(save->isEnabled()) << "no record picked";
    EXPECT_TRUE(key(e->ListofMonsters, Qt::Key_S).isEmpty());

    pick(e->ListofMonsters, 1);  // "zombie", the first record of the file
    EXPECT_TRUE(save->isEnabled());
    // Typed and not yet stored: the save stores it first, as the button does.
    typeOnly(e->HitsText, QStringLiteral("300"));  // 120 to 300: both bytes change
    EXPECT_EQ(key(e->HitsText, Qt::Key_S, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes);

    EXPECT_EQ(key(e->HitsText, Qt::Key_S, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    const Bytes saved = readBytes(gameFile("tdata5.tvl"));
    const std::size_t hits = built_.fixedPart[0] + 6;  // 1-based, low byte
    EXPECT_EQ(differingPositions(built_.bytes, saved), (std::vector<std::size_t>{hits, hits + 1}));
    EXPECT_EQ(saved[hits - 1] | (saved[hits] << 8), 300);

    // From the menu, too; the question answered No saves nothing more.
    EXPECT_EQ(app::test::answerMessageBoxes([&] { save->trigger(); }, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), saved);

    click(e->CloseButton);
    EXPECT_FALSE(save->isEnabled()) << "the title screen has no Save";
    EXPECT_TRUE(key(frame_->titleScreen()->button(QStringLiteral("ExitButton")), Qt::Key_S).isEmpty());
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), saved);
}

// About opens the about window from the title screen only: while an editor or
// the about window itself is open it is disabled and does nothing.
TEST_F(MenusTest, AboutOnlyFromTheTitleScreen) {
    MonsterEditor* e = openMonsters();
    ASSERT_NE(e, nullptr);
    QAction* about = action("AboutAction");
    EXPECT_FALSE(about->isEnabled());
    about->trigger();
    EXPECT_EQ(frame_->findChild<app::AboutBox*>(), nullptr);
    click(e->CloseButton);
    EXPECT_TRUE(about->isEnabled());
    about->trigger();
    auto* box = frame_->findChild<app::AboutBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(about->isEnabled());
    box->Back_Click();
    QApplication::processEvents();
    EXPECT_TRUE(about->isEnabled());
}

// The handbook opens the manual's contents, whatever window is active.
TEST_F(MenusTest, TheHandbookOpensTheContents) {
    struct Recorder : app::HelpViewer {
        QStringList asked;
        void showContents(QWidget*) override { asked << "contents"; }
        void showTopic(int topic, QWidget*) override { asked << QString::number(topic); }
        void showPage(const QString& page, QWidget*) override { asked << page; }
    } viewer;
    ASSERT_NE(openMonsters(), nullptr);
    app::setHelpViewer(&viewer);
    action("HandbookAction")->trigger();
    app::setHelpViewer(nullptr);
    EXPECT_EQ(viewer.asked, QStringList{"contents"});
}

// Ctrl+Q is the title screen's Exit: the settings but "Tavrel 2 Version"
// written, the program ended, whatever window is open.
TEST_F(MenusTest, CtrlQIsExit) {
    MonsterEditor* e = openMonsters();
    ASSERT_NE(e, nullptr);
    int ended = 0;
    frame_->setEndProgram([&] { ++ended; });
    QFile::remove(app::test::storeFile());
    QTest::keyClick(e->ListofMonsters, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(app::test::stored("Tavrel Version"), "2");
    EXPECT_EQ(app::test::stored("Tavrel 2 Version"), std::nullopt);
}

}  // namespace
}  // namespace tavrel::editors::test
