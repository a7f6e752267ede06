// The kept backups: before an editor replaces tdataN.bak in the install
// directory, the backup it replaces is kept in the install directory's
// `backups/` folder as tdataN-YYYYMMDD-HHMMSS.bak (the date and time the backup
// was made, local time), unless it is byte-identical to the newest backup kept
// of that file. The newest 20 per file are kept; older ones are removed.
#pragma once

#include "formats/files.h"

#include <filesystem>
#include <vector>

namespace tavrel {

inline constexpr const char* kBackupHistoryFolder = "backups";
inline constexpr std::size_t kBackupHistoryKept = 20;

// The kept backups of data file N in installDir/backups, oldest first.
std::vector<std::filesystem::path> keptBackups(const std::filesystem::path& installDir, int number);

// Keeps installDir/tdataN.bak in the history before it is replaced. Nothing to
// do when there is no backup yet. Fails with a message naming the file and the
// reason when the copy cannot be made; the caller must then not replace the
// backup, or it would be lost.
Status keepBackupHistory(const std::filesystem::path& installDir, int number,
                         std::size_t keep = kBackupHistoryKept);

}  // namespace tavrel
