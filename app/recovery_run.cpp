/*
 * Supplies the recovery folder, the key of the data in use and the process-wide RecoveryRun, which
 * owns this run's lock and a one-thread pool for copy writes. id() takes the lock lazily and takes
 * it again when the folder has changed or the lock is not ok. endNormally emits ending() first,
 * while the lock is still held, and then releases it.
 */
#include "app/recovery_run.h"

#include "app/variables.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QThreadPool>

namespace tavrel::app {

std::filesystem::path recoveryFolder() {
    return toPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)) / kRecoveryFolder;
}

RecoveryKey recoveryKeyInUse() {
    const Variables& v = variables();
    std::error_code ec;
    // The error_code overloads do not throw. When canonical resolution fails, an absolute,
    // lexically normalised path is used, so the same directory still yields a stable key string.
    std::filesystem::path dir = std::filesystem::weakly_canonical(dataDirectoryPath(), ec);
    if (ec) dir = std::filesystem::absolute(dataDirectoryPath(), ec).lexically_normal();
    return RecoveryKey{dir.string(), v.GameVersion, v.GameIIVersion};
}

QString recoveryDate(const RecoveryCopy& copy) {
    return QDateTime::fromSecsSinceEpoch(copy.savedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

RecoveryRun& RecoveryRun::instance() {
    static RecoveryRun* run = new RecoveryRun;  // lives as long as the process
    return *run;
}

const std::string& RecoveryRun::id() {
    const std::filesystem::path folder = recoveryFolder();
    // A new lock is taken when none exists, when the current one is not ok, or when the folder now
    // differs from the one the lock was taken in.
    if (!lock_ || !lock_->ok() || folder != folder_) {
        lock_ = std::make_unique<RunLock>(folder);
        folder_ = folder;
    }
    return lock_->id();
}

void RecoveryRun::post(std::function<void()> task) {
    if (!writer_) {
        // The pool is created on first use and parented to the run. With a single thread, tasks
        // run one at a time in the order they were posted.
        writer_ = new QThreadPool(this);
        writer_->setMaxThreadCount(1);
    }
    writer_->start(std::move(task));
}

void RecoveryRun::waitForWrites() {
    if (writer_) writer_->waitForDone();
}

void RecoveryRun::endNormally() {
    emit ending();
    if (lock_) lock_->end();
    // The lock is dropped after end(), so a later id() takes a fresh one.
    lock_.reset();
}

}  // namespace tavrel::app
