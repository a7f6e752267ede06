// The main frame: holds every child window over its background picture, and
// runs start-up and shut-down.
//
// Its menu bar (app/frame_menus.h) is "File", "Edit", the menus the editors
// add, then "Help". Code under editors/ adds its items through a function
// registered in its CMakeLists.txt with
//     tavrel_add_menu_items(addXItems x_items.cpp)
// and defined as `void addXItems(app::FrameMenus& menus)`; every frame runs each
// one once its own menus exist. frame_menus.h shows an example.
#pragma once

#include "app/frame_menus.h"
#include "app/history_window.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QMdiArea;
class QUndoGroup;

namespace tavrel::app {

class ChildWindow;
class HistoryWindow;
class TitleScreen;

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    // Start-up: the caption, the install directory (the current directory), the
    // settings, the removal of a stale "teditor.ini"; then the title screen.
    explicit MainForm(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return area_; }
    TitleScreen* titleScreen() const { return title_; }

    // The menus, and the window their items act on.
    FrameMenus& menus() const { return *menus_; }
    QMenu* fileMenu() const { return menus_->fileMenu(); }
    QMenu* editMenu() const { return menus_->editMenu(); }
    QMenu* helpMenu() const { return menus_->helpMenu(); }
    // The Edit menu's items: they undo and redo the steps of the active window
    // and name the step ("Undo Hit Points of Goblin").
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    // Edit > History (Ctrl+H): the active window's steps, "As read" first; a
    // click undoes or redoes to a step.
    QAction* historyAction() const { return history_; }
    HistoryWindow* historyWindow() const { return historyWindow_; }
    // File > Save (Ctrl+S) presses the active window's Save button, question and
    // all; disabled while that button is, or the window has none. File > Quit
    // (Ctrl+Q) is the title screen's Exit.
    QAction* saveAction() const { return save_; }
    QAction* quitAction() const { return quit_; }
    // File > "Recover Unsaved Changes…" lists the recovery copies of the
    // directory in use and opens the one picked (app/recovery_offer.h);
    // disabled while the title screen is.
    QAction* recoverAction() const { return recover_; }
    // Help: the manual's contents, the about window (disabled while the title
    // screen is: an editor or another of its windows is open) and Qt's about box.
    QAction* handbookAction() const { return handbook_; }
    QAction* aboutAction() const { return about_; }
    QAction* aboutQtAction() const { return aboutQt_; }

    // The title screen's Exit: removes the help index, writes every setting but
    // "Tavrel 2 Version" and ends the program at once.
    void Exit();

    // How the program ends; tests replace it.
    void setEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the frame removes the help index, writes all six settings and ends
    // the program, whatever editor is open; unsaved edits are dropped.
    void closeEvent(QCloseEvent* event) override;

private:
    void makeFileAndHelpItems();
    // Follows the Save button of the active window.
    void watchSaveButton(ChildWindow* window);
    void removeHelpIndex();
    // Removes the help index, writes the settings (all six, or all but "Tavrel 2
    // Version"), says so when they could not be written, and ends the program.
    void end(bool withGameIIVersion);

    QMdiArea* area_ = nullptr;
    QUndoGroup* undoGroup_ = nullptr;
    FrameMenus* menus_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* history_ = nullptr;
    QPointer<HistoryWindow> historyWindow_;
    QAction* save_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* recover_ = nullptr;
    QAction* handbook_ = nullptr;
    QAction* about_ = nullptr;
    QAction* aboutQt_ = nullptr;
    QPointer<QAbstractButton> saveButton_;
    TitleScreen* title_ = nullptr;
    bool ended_ = false;
    std::function<void()> endProgram_;
};

}  // namespace tavrel::app
