// The frame of every window shown inside the main frame: fixed size, a title bar
// without close, minimize or maximize buttons.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

class QAbstractButton;
class QUndoStack;

namespace tavrel {
struct RecoveryCopy;
}

namespace tavrel::app {

class ChildWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit ChildWindow(QWidget* parent = nullptr);

    // Sets what the window shows.
    void setContent(QWidget* content);
    // Fixes the window's size to fit its content and title bar. Called once it is
    // in the main frame's area, where the title bar is known.
    void fixSize();
    // Places the window in the middle of the main frame's area, `raise` pixels
    // above the middle.
    void centre(int raise = 0);

    // The window that was active when this one opened; it becomes the active
    // window again when this one closes.
    void setOpener(QMdiSubWindow* opener) { opener_ = opener; }

    // The manual's page that F1 opens in this window: by default the window's
    // class name in small letters with hyphens between its words
    // ("OptionsForm" -> "options-form.html"); empty for the contents.
    virtual QString helpPage() const;
    static QString helpPageFor(const QString& className);

    // The steps of the window's edits, which the main frame's Edit menu undoes
    // and redoes while the window is active; none by default.
    virtual QUndoStack* undoStack() const { return nullptr; }

    // Takes the unsaved changes of a recovery copy (formats/recovery.h) as
    // unsaved changes of the window, after saying what it could not take. False
    // when the window takes none (not its copy, or nothing left to take).
    virtual bool applyRecovered(const tavrel::RecoveryCopy&) { return false; }

    // The button that saves the window's edits, which the main frame's
    // File > Save presses while the window is active; none by default.
    virtual QAbstractButton* saveButton() const { return nullptr; }

signals:
    // The window is closing (it is deleted right after).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QMdiSubWindow> opener_;
};

// Adds `window` to `area`, centres it and shows it as the active window.
void showChildWindow(QMdiArea* area, ChildWindow* window, int raise = 0);

}  // namespace tavrel::app
