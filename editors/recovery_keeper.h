// The recovery copy of a window's unsaved changes (formats/recovery.h).
//
// Every editor window has one keeper. Each change of the window's undo stack
// (re)starts a two-second timer; when it runs out, the window's own save runs
// inside a capture (formats/file_substitute.h) over the bytes as read, and what
// it would write, with those bytes, goes to recovery/ as the window's copy. The
// copy is written on a thread of its own, so neither the typing nor the timer
// waits for the disk. When the stack is clean again (Save, Re-load, undoing
// every step) the copy is removed. Closing the window with unsaved changes,
// Exit and closing the main frame keep the copy, marked as dropped and written
// at once with the changes of that moment; closing without unsaved changes
// removes it.
#pragma once

#include "formats/recovery.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace tavrel::editors {

class EditorWindow;

class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;

    explicit RecoveryKeeper(EditorWindow* window);

    // The copy of the changes as they are now (savedAt now); nothing when a save
    // would change no file, or when the window's save refuses to write (the
    // save itself then says why; `refused` is set).
    std::optional<RecoveryCopy> copyNow(RecoveryCopy::State state, bool* refused = nullptr);
    // The copy's file name in the recovery folder.
    std::string fileName() const;
    // The timer that writes the copy (for tests: whether a write is pending).
    const QTimer& timer() const { return timer_; }

    // What the timer does: takes the copy and hands it to the writer thread.
    void writeSoon();
    // Takes the copy and writes it before returning.
    void writeNow(RecoveryCopy::State state);
    // The window closes: keeps its changes (dropped) or removes the copy.
    void windowClosing();
    // Waits until every copy handed to the writer thread is written or removed.
    static void waitForWrites();

private:
    void stackChanged();
    void remove();
    void failed(const QString& text);

    EditorWindow* window_;
    RecoveryKey key_;
    QTimer timer_;
    bool failureShown_ = false;
};

}  // namespace tavrel::editors
