#include "app/backups.h"

#include "app/messages.h"
#include "app/variables.h"
#include "formats/backup_history.h"
#include "formats/files.h"

namespace tavrel::app {

Status makeDataFileBackup(int fileNumber) {
    // The backup about to be replaced is kept first: when it cannot be kept, it
    // is not replaced either.
    Status status = keepBackupHistory(installDirectoryPath(), fileNumber);
    if (status.ok) status = makeBackup(dataDirectoryPath(), installDirectoryPath(), fileNumber);
    return status;
}

bool backUpDataFile(QWidget* parent, int fileNumber) {
    const Status status = makeDataFileBackup(fileNumber);
    if (status.ok) return true;
    showMessage(parent,
                QStringLiteral("The backup of %1 could not be made, so the editor was not opened. "
                               "No file was changed.\n\n%2")
                    .arg(QString::fromStdString(dataFileName(fileNumber)), QString::fromLocal8Bit(status.message)),
                QMessageBox::Warning);
    return false;
}

}  // namespace tavrel::app
