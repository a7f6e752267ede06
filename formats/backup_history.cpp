#include "formats/backup_history.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

std::string historyPrefix(int number) { return "tdata" + std::to_string(number) + "-"; }

// YYYYMMDD-HHMMSS in local time, the moment the file was last written.
std::string stampOf(const fs::path& file) {
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    const auto sys = ec ? std::chrono::system_clock::now()
                        : std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                              std::chrono::file_clock::to_sys(written));
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Whether `p` is a file itself (a symbolic link is not, whatever it points to).
bool isOwnFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

}  // namespace

std::vector<fs::path> keptBackups(const fs::path& installDir, int number) {
    std::vector<fs::path> out;
    const fs::path folder = installDir / kBackupHistoryFolder;
    const std::string prefix = historyPrefix(number);
    std::error_code ec;
    // A folder of that name that is a link holds no kept backups of ours.
    if (fs::is_symlink(fs::symlink_status(folder, ec))) return out;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && it->path().extension() == ".bak" && isOwnFile(it->path()))
            out.push_back(it->path());
    }
    // The names carry the date and time digit by digit, and a second backup of the
    // same second gets "_NN" (after '.' in byte order), so the name order is the
    // age order.
    std::sort(out.begin(), out.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return out;
}

Status keepBackupHistory(const fs::path& installDir, int number, std::size_t keep) {
    const fs::path backup = installDir / backupFileName(number);
    std::error_code ec;
    // No backup yet, or something that is no backup of ours (a link, which the
    // new backup replaces; a directory, which the backup then reports): nothing
    // to keep.
    if (!isOwnFile(backup)) return Status::success();

    Bytes current;
    if (Status s = readWholeFile(backup, current); !s)
        return Status::failure("Cannot keep the earlier backup " + backup.string() + ": " + s.message);

    const fs::path folder = installDir / kBackupHistoryFolder;
    std::vector<fs::path> kept = keptBackups(installDir, number);
    if (!kept.empty()) {
        Bytes newest;
        if (readWholeFile(kept.back(), newest).ok && newest == current) return Status::success();
    }

    // The folder is made here, and never followed when it is a link.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return Status::failure("Cannot keep the earlier backup " + backup.string() + ": the folder " +
                               folder.string() + " cannot be made (" + std::strerror(errno) + ").");
    const fs::file_status folderStatus = fs::symlink_status(folder, ec);
    if (fs::is_symlink(folderStatus))
        return Status::failure("Cannot keep the earlier backup " + backup.string() + ": " + folder.string() +
                               " is a symbolic link, and kept backups are not written through a link. Remove the "
                               "link (a folder of that name is made in its place).");
    if (!fs::is_directory(folderStatus))
        return Status::failure("Cannot keep the earlier backup " + backup.string() + ": " + folder.string() +
                               " is no folder.");
    const std::string base = historyPrefix(number) + stampOf(backup);
    fs::path target = folder / (base + ".bak");
    // A name is taken by a file of ours; a link or other entry is replaced.
    for (int n = 1; isOwnFile(target) && n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "_%02d", n);
        target = folder / (base + suffix + ".bak");
    }
    if (isOwnFile(target))
        return Status::failure("Cannot keep the earlier backup " + backup.string() + ": too many backups made in " +
                               "the same second.");
    if (Status s = writeOwnFile(folder, target.filename().string(), current, false); !s)
        return Status::failure("Cannot keep the earlier backup " + backup.string() + ": " + s.message);

    kept = keptBackups(installDir, number);
    for (std::size_t i = 0; i + keep < kept.size(); ++i) fs::remove(kept[i], ec);
    return Status::success();
}

}  // namespace tavrel
