// The backup every editor makes of its file before it reads it.
#pragma once

#include "formats/files.h"

class QWidget;

namespace tavrel::app {

// The backup itself, without a message: the status names the file and the
// reason when the copy cannot be made.
Status makeDataFileBackup(int fileNumber);

// Copies tdataN.tvl of the directory in use to tdataN.bak in the install
// directory, replacing an earlier backup (kept first in the install directory's
// backups/ folder, see formats/backup_history.h). When the copy cannot be made, shows a
// message naming the file and the reason and returns false: the editor must then
// not open, so nobody edits a file that has no backup.
bool backUpDataFile(QWidget* parent, int fileNumber);

}  // namespace tavrel::app
