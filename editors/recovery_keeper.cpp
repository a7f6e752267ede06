/*
 * Keeps a recovery copy of one editor window's unsaved edits, and takes such a copy back into the
 * window. The keeper follows the document's undo stack. While the stack is not clean, each change
 * restarts a single-shot timer whose timeout (writeSoon) runs the window's own save inside a
 * capture and posts the resulting copy to RecoveryRun's writer. A clean stack posts a removal
 * instead. writeNow and windowClosing do the same work at once, after waiting for the posted
 * tasks. applyRecovered checks a copy against this window, merges each file with what it holds
 * now, and pushes the result as one RecoveredStep.
 */
#include "editors/recovery_keeper.h"

#include "app/recovery_run.h"
#include "editors/editor_window.h"
#include "formats/file_substitute.h"
#include "formats/file_watch.h"
#include "formats/recovery_merge.h"

#include <QDateTime>
#include <QScopedValueRollback>
#include <QStringList>
#include <QUndoCommand>
#include <QUndoStack>

namespace tavrel::editors {
namespace {

// A failure is not returned. It goes to RecoveryRun::reportFailure, whose failed signal reaches
// every keeper; only the keeper whose copy's file name the text holds reacts (see the
// constructor).
void writeCopy(const std::filesystem::path& folder, const RecoveryCopy& copy) {
    if (const Status s = writeRecoveryCopy(folder, copy); !s)
        app::RecoveryRun::instance().reportFailure(QString::fromLocal8Bit(s.message));
}

// Reports like writeCopy. Both run inside posted tasks on the writer, or directly from writeNow.
void removeCopy(const std::filesystem::path& folder, const std::string& name) {
    if (const Status s = removeRecoveryCopy(folder, name); !s)
        app::RecoveryRun::instance().reportFailure(QString::fromLocal8Bit(s.message));
}

}  // namespace

// key_ is taken once, here; fileName() and every copy use it, and applyRecovered compares a copy's
// key with the key in use.
RecoveryKeeper::RecoveryKeeper(EditorWindow* window) : QObject(window), window_(window), key_(app::recoveryKeyInUse()) {
    setObjectName(QStringLiteral("RecoveryKeeper"));
    // Single-shot, so it fires once per pause in the changes; writeSoon restarts it itself while
    // the window is busy.
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::writeSoon);
    QUndoStack* stack = window->document()->undoStack();
    // Both signals lead to stackChanged: indexChanged covers each push, undo and redo, and
    // cleanChanged also covers a setClean after a save, which moves no index.
    connect(stack, &QUndoStack::indexChanged, this, &RecoveryKeeper::stackChanged);
    connect(stack, &QUndoStack::cleanChanged, this, &RecoveryKeeper::stackChanged);
    // When the run ends, an unclean window's copy is written at once and marked Dropped; a clean
    // window does nothing here.
    connect(&app::RecoveryRun::instance(), &app::RecoveryRun::ending, this, [this] {
        if (!window_->document()->undoStack()->isClean()) writeNow(RecoveryCopy::State::Dropped);
    });
    // Failures are reported for the whole program; each keeper takes only those naming its own
    // copy's file.
    connect(&app::RecoveryRun::instance(), &app::RecoveryRun::failed, this, [this](const QString& text) {
        if (text.contains(QString::fromStdString(fileName()))) failed(text);
    });
}

// Built from the key and the window's name alone, so the name is known without taking a copy, for
// removing a copy and for matching failure texts.
std::string RecoveryKeeper::fileName() const {
    RecoveryCopy c;
    c.key = key_;
    c.window = window_->objectName().toStdString();
    return c.fileName();
}

void RecoveryKeeper::stackChanged() {
    // Back to clean (Save, Re-load, undoing every step): any pending write is dropped and a
    // removal is posted, so no copy outlives the state it was taken from.
    if (window_->document()->undoStack()->isClean()) {
        timer_.stop();
        remove();
        return;
    }
    // Each change starts the wait again: the copy is written once the changes pause.
    timer_.start();
}

// The window's real save runs with its writes captured over the bytes as read and a silent
// progress scope; capture.written() is collected before the block ends, since the capture and the
// scope end with it.
std::optional<RecoveryCopy> RecoveryKeeper::copyNow(RecoveryCopy::State state, bool* refused) {
    if (refused) *refused = false;
    const std::map<std::string, Bytes>& asRead = window_->filesAsRead_.keptBytes();
    std::vector<SubstitutedFile> written;
    Status status;
    {
        SubstituteFiles capture(asRead, true);
        ProgressScope quiet(0, false);
        status = window_->writeForRecovery(quiet);
        written = capture.written();
    }
    if (!status) {
        if (refused) *refused = true;
        return std::nullopt;
    }
    RecoveryCopy copy;
    copy.key = key_;
    copy.window = window_->objectName().toStdString();
    copy.opener = window_->opener().toStdString();
    copy.run = app::RecoveryRun::instance().id();
    copy.savedAt = QDateTime::currentSecsSinceEpoch();
    copy.state = state;
    // Only files whose bytes differ from the bytes as read go in; a file that was never read
    // compares against empty bytes. If a save writes two files and one comes out unchanged, the
    // copy holds one file. If none changed, there is no copy and the callers remove the old one.
    for (SubstitutedFile& f : written) {
        const auto it = asRead.find(FilesAsRead::key(f.path));
        Bytes before = it == asRead.end() ? Bytes{} : it->second;
        if (before == f.data) continue;
        copy.files.push_back({f.path.filename().string(), std::move(before), std::move(f.data)});
    }
    if (copy.files.empty()) return std::nullopt;
    return copy;
}

void RecoveryKeeper::writeSoon() {
    if (window_->busy_) {
        // A read or a save is under way (a message of it is open): later.
        timer_.start();
        return;
    }
    if (window_->document()->undoStack()->isClean()) return;
    bool refused = false;
    std::optional<RecoveryCopy> copy = copyNow(RecoveryCopy::State::Live, &refused);
    // The folder is found here, on this thread, and handed to the task by value.
    const std::filesystem::path folder = app::recoveryFolder();
    // A save that would be refused (a name it cannot write) keeps the last copy.
    if (refused) return;
    if (!copy) {
        remove();
        return;
    }
    // The copy moves into the task; the disk write happens on the writer, not in the timer.
    app::RecoveryRun::instance().post([folder, copy = std::move(*copy)] { writeCopy(folder, copy); });
}

// The timer stops first, so a pending writeSoon cannot post a later copy. The wait comes before
// this write, so no earlier posted copy or removal can land after it. A refused save keeps
// whatever copy exists; no copy with no refusal means no file changed, so the copy is removed.
void RecoveryKeeper::writeNow(RecoveryCopy::State state) {
    timer_.stop();
    bool refused = false;
    std::optional<RecoveryCopy> copy = copyNow(state, &refused);
    app::RecoveryRun::instance().waitForWrites();
    if (copy)
        writeCopy(app::recoveryFolder(), *copy);
    else if (!refused)
        removeCopy(app::recoveryFolder(), fileName());
}

// A clean window posts a removal and waits, so the file is gone before the window closes. An
// unclean one writes a Dropped copy at once.
void RecoveryKeeper::windowClosing() {
    timer_.stop();
    if (window_->document()->undoStack()->isClean()) {
        remove();
        waitForWrites();
    } else {
        writeNow(RecoveryCopy::State::Dropped);
    }
}

void RecoveryKeeper::remove() {
    app::RecoveryRun::instance().post([folder = app::recoveryFolder(), name = fileName()] { removeCopy(folder, name); });
}

void RecoveryKeeper::waitForWrites() { app::RecoveryRun::instance().waitForWrites(); }

// failureShown_ is never reset, so the message appears at most once per keeper.
void RecoveryKeeper::failed(const QString& text) {
    // Said once per window: the edits themselves are still in the window.
    if (failureShown_) return;
    failureShown_ = true;
    window_->message(QStringLiteral("Your unsaved changes cannot be kept for recovery after a crash; they are still "
                                    "here and Save writes them as always.\n\n") +
                         text,
                     QMessageBox::Warning);
}

// --- taking a copy back -------------------------------------------------------------

// The recovered changes as one step: redone, the window shows the recovered
// bytes; undone, the bytes the files hold.
class RecoveredStep final : public QUndoCommand {
public:
    // Holds both byte sets. QUndoStack::push calls redo, so pushing the step at once shows the
    // recovered bytes as unsaved, and undo shows the files' own bytes as the saved state.
    RecoveredStep(EditorWindow* window, std::map<std::string, Bytes> files, std::map<std::string, Bytes> recovered)
        : QUndoCommand(QStringLiteral("Recovered changes")),
          window_(window),
          files_(std::move(files)),
          recovered_(std::move(recovered)) {}
    void redo() override { window_->showFilesAs(recovered_, true); }
    void undo() override { window_->showFilesAs(files_, false); }

private:
    EditorWindow* window_;
    std::map<std::string, Bytes> files_, recovered_;
};

// Re-reads the window from `files` instead of the disk. busy_ is set only for the read and
// restored by the rollback, so a writeSoon that fires meanwhile waits rather than capturing a
// half-read window.
void EditorWindow::showFilesAs(const std::map<std::string, Bytes>& files, bool unsaved) {
    {
        const QScopedValueRollback busy(busy_, true);
        SubstituteFiles reads(files, false);
        clearFields();
        readFiles(false);
    }
    // The recovered changes can be saved or dropped before any record is picked;
    // the files' own bytes are the state as read.
    setSaveEnabled(unsaved);
    // Every field is noticed as changed, with the cause matching the direction of the step.
    document_->noticeEverything(unsaved ? DocumentChange::Cause::Redo : DocumentChange::Cause::Undo);
    showWarnings();
}

// Returns false, with nothing pushed, when the copy belongs to another key or window, when a file
// cannot be read, or when the recovered bytes equal the current ones. Otherwise it pushes one
// step.
bool EditorWindow::applyRecovered(const RecoveryCopy& copy) {
    const QString file = QString::fromStdString(copy.fileNames());
    if (!(copy.key == app::recoveryKeyInUse()) || copy.window != objectName().toStdString()) {
        message(QStringLiteral("The unsaved changes to %1 were made in another directory, game or version and are "
                               "not taken here.")
                    .arg(file),
                QMessageBox::Warning);
        return false;
    }
    std::map<std::string, Bytes> now, recovered;
    QStringList notes;
    for (const RecoveredFile& f : copy.files) {
        const std::filesystem::path path = dataFile(f.name);
        const std::string key = FilesAsRead::key(path);
        Bytes current;
        // The current bytes are the kept bytes as read when there are any, else the file is read
        // from disk; a read failure stops the whole take.
        if (const Bytes* kept = filesAsRead_.bytesOf(path)) {
            current = *kept;
        } else if (const Status s = readWholeFile(path, current); !s) {
            fileFailure(QStringLiteral("The unsaved changes to %1 were not taken").arg(file), s);
            return false;
        }
        if (current == f.asRead) {
            // The file is as the changes found it: they are taken whole.
            recovered[key] = f.edited;
        } else {
            // Another program changed it since: only the fields changed here are taken.
            MergedFile merged;
            // If the merge fails, this file keeps its current bytes and only a note says so; the
            // other files are still taken.
            if (const Status s = mergeRecoveredFile(f.name, gameVersion(), f.asRead, f.edited, current, merged); !s) {
                notes << QString::fromLocal8Bit(s.message) + QStringLiteral("; its unsaved changes were not taken.");
                recovered[key] = current;
            } else {
                recovered[key] = std::move(merged.bytes);
                // Each line goes on its own line, indented by four spaces under the heading it
                // follows.
                auto list = [](const std::vector<std::string>& lines) {
                    QString text;
                    for (const std::string& l : lines) text += QStringLiteral("\n    ") + QString::fromLocal8Bit(l);
                    return text;
                };
                QString note = QStringLiteral("%1 was changed by another program since these changes were made; %2 "
                                              "changed field(s) were taken into the file as it is now.")
                                   .arg(QString::fromStdString(f.name))
                                   .arg(merged.applied);
                if (!merged.conflicts.empty())
                    note += QStringLiteral("\nChanged there too, and left as the file holds them:") +
                            list(merged.conflicts);
                if (!merged.notTaken.empty())
                    note += QStringLiteral("\nNot taken:") + list(merged.notTaken);
                notes << note;
            }
        }
        // now holds every file's current bytes, so the step's undo returns to them; recovered
        // holds the same keys.
        now[key] = std::move(current);
    }
    if (!notes.isEmpty()) message(notes.join(QStringLiteral("\n")), QMessageBox::Warning);
    if (recovered == now) return false;
    // endMerge is called on both sides of the push, so the recovered step stands apart from the
    // edits before and after it.
    document_->endMerge();
    document_->undoStack()->push(new RecoveredStep(this, std::move(now), std::move(recovered)));
    document_->endMerge();
    return true;
}

}  // namespace tavrel::editors
