// The main frame: holds every child window over its background picture, and
// runs start-up and shut-down.
#pragma once

#include <QMainWindow>

#include <functional>

class QAction;
class QMdiArea;
class QUndoGroup;

namespace tavrel::app {

class TitleScreen;

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    // Start-up: the caption, the install directory (the current directory), the
    // settings, the removal of a stale "teditor.ini"; then the title screen.
    explicit MainForm(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return area_; }
    TitleScreen* titleScreen() const { return title_; }
    // The Edit menu's items: they undo and redo the steps of the active window
    // and name the step ("Undo Hit Points of Goblin").
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }

    // The title screen's Exit: removes the help index, writes every setting but
    // "Tavrel 2 Version" and ends the program at once.
    void Exit();

    // How the program ends; tests replace it.
    void setEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

protected:
    // Closing the frame removes the help index, writes all six settings and ends
    // the program, whatever editor is open; unsaved edits are dropped.
    void closeEvent(QCloseEvent* event) override;

private:
    void removeHelpIndex();
    // Removes the help index, writes the settings (all six, or all but "Tavrel 2
    // Version"), says so when they could not be written, and ends the program.
    void end(bool withGameIIVersion);

    QMdiArea* area_ = nullptr;
    QUndoGroup* undoGroup_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    TitleScreen* title_ = nullptr;
    bool ended_ = false;
    std::function<void()> endProgram_;
};

}  // namespace tavrel::app
