// What the shell and the editor windows share about recovery copies (see
// formats/recovery.h): where they live, the key of the directory in use, and
// this run of the program, which holds its lock from start-up until it ends
// normally.
#pragma once

#include "formats/recovery.h"

#include <QObject>
#include <QString>

class QThreadPool;

#include <filesystem>
#include <functional>
#include <memory>

namespace tavrel::app {

// QStandardPaths::AppLocalDataLocation/recovery (under $XDG_DATA_HOME when set).
std::filesystem::path recoveryFolder();
// The data directory, game and Tavrel II file version in use.
RecoveryKey recoveryKeyInUse();
// A copy's date as the messages show it: yyyy-MM-dd HH:mm, local time.
QString recoveryDate(const RecoveryCopy& copy);

class RecoveryRun : public QObject {
    Q_OBJECT
public:
    static RecoveryRun& instance();

    // This run's id; takes the run's lock first when none is held.
    const std::string& id();
    // The program ends normally (Exit, or the main frame closed): ending() lets
    // every window keep what it must, then the lock goes.
    void endNormally();

    // Runs `task` (a copy's write or removal) on the writer thread: one thread,
    // so tasks run in the order they were handed over.
    void post(std::function<void()> task);
    // Waits until every task handed over has run.
    void waitForWrites();

    // For the windows' writers, from any thread: a recovery copy could not be
    // written or removed.
    void reportFailure(const QString& text) { emit failed(text); }

signals:
    void ending();
    void failed(const QString& text);

private:
    RecoveryRun() = default;
    std::unique_ptr<RunLock> lock_;
    QThreadPool* writer_ = nullptr;
    std::filesystem::path folder_;
};

}  // namespace tavrel::app
