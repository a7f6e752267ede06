/*
 * Reads and saves whole files, and names the data files and backups. readWholeFile takes a file's
 * status before reading it and passes both to noteRead. writeWholeFile, which patchFile calls
 * after reading and patching, works in this order: it asks checkBeforeSaving, writes a temporary
 * file beside the target, syncs it and renames it over the target, syncs the directory, and gives
 * the written status to noteSaved. When no temporary file can be made, overwriteInPlace writes the
 * file itself at the same length. writeOwnFile is the path for the program's own files and never
 * writes through whatever stands at the name. Each save call first asks the test seam held in
 * saveFault, which can make that call fail.
 */
#include "formats/files.h"

#include "formats/file_substitute.h"
#include "formats/file_watch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

// Each byte is cast to unsigned char first, because std::tolower on a negative value other than
// EOF is undefined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string errnoText(int e) { return std::strerror(e); }

// The seam is a function-local static, so it exists before its first use and every caller shares
// it; an empty function means no faults.
std::function<int(SaveCall)>& saveFault() {
    static std::function<int(SaveCall)> fault;
    return fault;
}

// True when the test seam makes `call` fail now (errno is then set).
bool injected(SaveCall call) {
    // The fault returns an errno value, and 0 lets the real call happen; a fault returning ENOSPC
    // for Write, for example, makes writeAll fail with errno ENOSPC without calling write.
    if (!saveFault()) return false;
    const int e = saveFault()(call);
    if (e == 0) return false;
    errno = e;
    return true;
}

// Writes all bytes to an open descriptor.
bool writeAll(int fd, const Bytes& data) {
    // write may take fewer bytes than asked, so the loop goes on until done reaches the size. An
    // EINTR retries the same rest; any other error returns false and leaves errno for the caller.
    // The seam is asked before every chunk, so a fault can hit a later one.
    std::size_t done = 0;
    while (done < data.size()) {
        if (injected(SaveCall::Write)) return false;
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// No call only reads the mask: setting it returns the old one, which is then put back.
mode_t currentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// Syncs an open directory; a file system that cannot sync one (EINVAL) has
// nothing more to do.
bool syncOpenDirectory(int fd, int& err) {
    // An injected EINVAL counts as success too, so a test can show the tolerated case.
    if (injected(SaveCall::SyncDirectory) || ::fsync(fd) != 0) {
        err = errno;
        return err == EINVAL;
    }
    return true;
}

// Syncs the directory that holds `file`, so that a rename in it is on disk. A
// file system that cannot sync a directory (EINVAL) has nothing more to do.
bool syncDirectory(const fs::path& file, int& err) {
    // A bare file name has an empty parent path, and its directory is then the current one.
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = syncOpenDirectory(fd, err);
    ::close(fd);
    return ok;
}

// The in-place save of a file whose directory takes no new files: one write of
// the file's own length, synced.
Status overwriteInPlace(const fs::path& shown, const fs::path& target, const Bytes& data, const struct stat& st,
                        int createErr) {
    // The length check comes before anything is opened, so a save that would change the size
    // writes nothing; a 4096-byte file with 4100 bytes to save, for example, is refused with both
    // sizes named.
    const auto oldSize = static_cast<std::size_t>(st.st_size);
    if (data.size() != oldSize)
        return Status::failure("Cannot save " + shown.string() + ": no new file can be made in its directory (" +
                               errnoText(createErr) +
                               "), and overwriting the file in place is safe only when its length stays the same (" +
                               std::to_string(oldSize) + " bytes now, " + std::to_string(data.size()) +
                               " to save). Nothing was written.");
    // There is no O_TRUNC: the file keeps its length, and the single pwrite at offset 0 covers
    // every byte.
    int fd = injected(SaveCall::OpenInPlace) ? -1 : ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Status::failure("Cannot open " + shown.string() + " for writing: " + errnoText(errno) +
                               ". Nothing was written.");
    bool ok = true;
    int err = 0;
    // An empty file saved empty needs no write, only the sync.
    if (!data.empty()) {
        const ssize_t n = injected(SaveCall::WriteInPlace) ? -1 : ::pwrite(fd, data.data(), data.size(), 0);
        if (n != static_cast<ssize_t>(data.size())) {
            ok = false;
            // A short write sets no errno, so it is reported as ENOSPC.
            err = n < 0 ? errno : ENOSPC;
        }
    }
    if (ok && (injected(SaveCall::SyncInPlace) || ::fsync(fd) != 0)) {
        ok = false;
        err = errno;
    }
    struct stat written {};
    // The status taken after the sync is what noteSaved remembers, so the next check compares
    // against the bytes just written.
    if (ok && ::fstat(fd, &written) == 0) noteSaved(shown, data, written);
    // A failing close can still report a lost write, but it counts only when nothing failed
    // before, which keeps the first error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        return Status::failure("Cannot write " + shown.string() + " in place (its directory takes no new files): " +
                               errnoText(err) + ". The file may be damaged; restore it from its backup.");
    return Status::success();
}

}  // namespace

// For example, 5 gives tdata5.tvl and tdata5.bak.
std::string dataFileName(int number) { return "tdata" + std::to_string(number) + ".tvl"; }
std::string backupFileName(int number) { return "tdata" + std::to_string(number) + ".bak"; }

// The exact name wins, and only then is the directory scanned. An unreadable directory sets ec,
// which ends the scan, and the exact path comes back.
fs::path dataFilePath(const fs::path& dir, const std::string& name) {
    fs::path exact = dir / name;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    const std::string wanted = lower(name);
    // Directory order is unspecified, so with two case variants and no exact match, either one may
    // be taken.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path();
    }
    return exact;
}

bool dataFileExists(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(dataFilePath(dir, name), ec);
}

// The source goes through readWholeFile, so inside a RememberReads this read is remembered like
// any other. The backup is written by writeOwnFile with its folder allowed to be a link.
Status makeBackup(const fs::path& dataDir, const fs::path& installDir, int number) {
    const fs::path src = dataFilePath(dataDir, dataFileName(number));
    const fs::path dst = installDir / backupFileName(number);
    std::error_code ec;
    if (!fs::is_regular_file(src, ec))
        return Status::failure("Cannot make the backup " + dst.string() + ": the data file " + src.string() +
                               " does not exist.");
    Bytes data;
    if (Status s = readWholeFile(src, data); !s)
        return Status::failure("Cannot make the backup " + dst.string() + ": " + s.message);
    if (Status s = writeOwnFile(installDir, backupFileName(number), data); !s)
        return Status::failure("Cannot make the backup of " + src.string() + ": " + s.message);
    return Status::success();
}

namespace {

// What is in the place of an own file, for a message: empty when nothing is.
std::string occupantOf(int dirFd, const std::string& name) {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes the name itself, so a link is reported as a link even when it
    // points to a directory. A name that cannot be examined gives the empty string.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (!S_ISREG(st.st_mode)) return "a file that is no regular file";
    return "a file";
}

}  // namespace

// Every later step works relative to dirFd, so the files are made in the directory that was
// opened, whatever later happens to its path.
Status writeOwnFile(const fs::path& dir, const std::string& name, const Bytes& data, bool dirMayBeLink) {
    const fs::path shown = dir / name;
    const fs::path dirPath = dir.empty() ? fs::path(".") : dir;
    // With dirMayBeLink false, O_NOFOLLOW makes open fail on a link as the last component; the
    // symlink_status check after that only picks the message.
    const int dirFd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (dirMayBeLink ? 0 : O_NOFOLLOW));
    if (dirFd < 0) {
        const int e = errno;
        std::error_code ec;
        if (!dirMayBeLink && fs::is_symlink(fs::symlink_status(dirPath, ec)))
            return Status::failure("Cannot write " + shown.string() + ": the folder " + dirPath.string() +
                                   " is a symbolic link, and the program's own files are not written through a "
                                   "link. Nothing was written; remove the link.");
        return Status::failure("Cannot write " + shown.string() + ": its folder cannot be opened (" + errnoText(e) +
                               "). Nothing was written.");
    }
    // Closes the directory on every return from here on.
    struct CloseDir {
        int fd;
        ~CloseDir() { ::close(fd); }
    } closeDir{dirFd};

    // A directory cannot be replaced by a rename; nothing else stops one.
    if (occupantOf(dirFd, name) == "a directory")
        return Status::failure("Cannot write " + shown.string() +
                               ": a directory of that name is in its place. Nothing was written.");

    static std::random_device random;
    std::string tmpName;
    int fd = -1;
    int err = 0;
    // With O_EXCL, a name already taken (EEXIST) moves on to a new random name, for up to 20
    // attempts. Any other error, or an injected CreateTemp, stops at once.
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        // For tdata5.bak, a temporary name looks like .tdata5.bak.123456789: hidden, and in the
        // same folder so the rename stays within one file system.
        tmpName = "." + name + "." + std::to_string(random() % 1000000000u);
        if (injected(SaveCall::CreateTemp)) break;
        // Mode 0666 is narrowed by the umask, since an own file keeps no earlier mode.
        fd = ::openat(dirFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0)
        return Status::failure("Cannot write " + shown.string() + ": no new file can be made in its folder (" +
                               errnoText(errno) + "). Nothing was written.");
    // err keeps the first failure, and later steps run only while ok holds.
    bool ok = writeAll(fd, data);
    if (!ok) err = errno;
    if (ok && (injected(SaveCall::SyncFile) || ::fsync(fd) != 0)) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The temporary file is removed, so a failed write leaves the name as it was.
    if (!ok) {
        ::unlinkat(dirFd, tmpName.c_str(), 0);
        return Status::failure("Cannot write " + shown.string() + ": " + errnoText(err) + ". Nothing was written.");
    }
    // The rename replaces the name itself: a link in its place goes, the file it
    // points to stays as it is.
    if (injected(SaveCall::Rename) || ::renameat(dirFd, tmpName.c_str(), dirFd, name.c_str()) != 0) {
        // errno is saved before unlinkat and occupantOf can change it.
        err = errno;
        ::unlinkat(dirFd, tmpName.c_str(), 0);
        // Looking at the name again tells whether the rename failed on something standing there,
        // such as another user's link in a folder where only the owner may remove it.
        const std::string occupant = occupantOf(dirFd, name);
        if (!occupant.empty())
            return Status::failure("Cannot write " + shown.string() + ": " + occupant +
                                   " of that name is in its place and cannot be removed (" + errnoText(err) +
                                   "). Nothing was written through it; remove it and try again.");
        return Status::failure("Cannot write " + shown.string() + ": " + errnoText(err) + ". Nothing was written.");
    }
    // By now the new file is in place, so a failed directory sync is still reported, with a
    // message saying the file was written.
    if (!syncOpenDirectory(dirFd, err))
        return Status::failure("Wrote " + shown.string() + ", but its folder could not be synced (" + errnoText(err) +
                               ").");
    return Status::success();
}

Status readWholeFile(const fs::path& path, Bytes& out) {
    // A substituted read returns before noteRead, so it is never remembered.
    if (SubstituteFiles::read(path, out)) return Status::success();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::failure("Cannot open " + path.string() + " for reading: " + errnoText(errno) + ".");
    struct stat st {};
    // A directory can be opened read-only but not read, so it is refused here with EISDIR. st is
    // zero-filled when fstat fails, so S_ISDIR is then false and errno is reported instead.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return Status::failure("Cannot read " + path.string() + ": " + errnoText(e) + ".");
    }
    // Read to the end: the status, taken first, stays what the read is compared
    // with, even when the file grows or shrinks meanwhile.
    Bytes data(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t done = 0;
    for (;;) {
        // The buffer starts at the status size and grows only when full, by 4096 bytes or half
        // again, whichever is more. A 10000-byte file fills its 10000 bytes, grows to 15000, and
        // the next read returns 0, leaving done at 10000. A device or pipe with no regular size
        // starts at 4096.
        if (done == data.size()) data.resize(done + std::max<std::size_t>(4096, done / 2));
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return Status::failure("Cannot read " + path.string() + ": " + errnoText(e) + ".");
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Trims the unused growth.
    data.resize(done);
    // noteRead gets the status taken before the read, as file_watch.h requires.
    noteRead(path, data, st);
    out = std::move(data);
    return Status::success();
}

const char* saveCallName(SaveCall call) {
    switch (call) {
    case SaveCall::CheckUnchanged: return "CheckUnchanged";
    case SaveCall::CreateTemp: return "CreateTemp";
    case SaveCall::Write: return "Write";
    case SaveCall::SyncFile: return "SyncFile";
    case SaveCall::Rename: return "Rename";
    case SaveCall::SyncDirectory: return "SyncDirectory";
    case SaveCall::OpenInPlace: return "OpenInPlace";
    case SaveCall::WriteInPlace: return "WriteInPlace";
    case SaveCall::SyncInPlace: return "SyncInPlace";
    }
    // Reached only for a value outside the enumerators, which a cast can produce.
    return "?";
}

void setSaveFault(std::function<int(SaveCall)> fault) { saveFault() = std::move(fault); }

bool saveFaultInjected(SaveCall call) { return injected(call); }

Status writeWholeFile(const fs::path& path, const Bytes& data) {
    // Order matters: a captured save returns before the check, and the check against what was read
    // comes before anything is written.
    if (SubstituteFiles::capture(path, data)) return Status::success();
    if (Status s = checkBeforeSaving({path}); !s) return s;
    // A link is saved into the file it points to, so the link stays a link.
    fs::path target = path;
    std::error_code ec;
    // Only a link at the name itself is resolved. canonical follows the whole chain, so the rename
    // replaces the final file and every link stays a link.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        target = fs::canonical(path, ec);
        if (ec)
            return Status::failure("Cannot save " + path.string() + ": it is a link to a file that cannot be found (" +
                                   ec.message() + "). Nothing was written.");
    }

    struct stat st {};
    // A target that cannot be examined by stat is saved as a new file.
    const bool existed = ::stat(target.c_str(), &st) == 0;
    if (existed) {
        if (!S_ISREG(st.st_mode))
            return Status::failure("Cannot save " + path.string() + ": " +
                                   (S_ISDIR(st.st_mode) ? "a directory of that name is in its place"
                                                        : "it is not a regular file") +
                                   ". Nothing was written.");
        // The rename would replace even a file that may not be written: ask the
        // file itself first. A file without any write permission is read-only
        // for everyone, the superuser included.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            return Status::failure("Cannot save " + path.string() +
                                   ": the file is read-only. Nothing was written; allow writing to it and save again.");
    }
    // An existing file keeps all its permission bits, set-id and sticky included. A new one gets
    // 0666 less the umask, which is 0644 under umask 022, as open would give it.
    const mode_t mode = existed ? (st.st_mode & 07777) : (0666 & ~currentUmask());

    const fs::path dir = target.parent_path();
    std::string tmpName = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkostemp fills in the six X's and creates the file exclusively. Keeping it in the target's
    // directory keeps the rename within one file system.
    int fd = injected(SaveCall::CreateTemp) ? -1 : ::mkostemp(tmpName.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        const int createErr = errno;
        // Only a permission refusal on an existing file falls back to writing in place; any other
        // error fails with nothing written.
        if (existed && (createErr == EACCES || createErr == EPERM))
            return overwriteInPlace(path, target, data, st, createErr);
        return Status::failure("Cannot save " + path.string() + ": no file can be made in its directory (" +
                               errnoText(createErr) + "). Nothing was written.");
    }
    const fs::path tmp = tmpName;
    // Keep the owner and group where the process may; the mode goes last, since
    // a change of owner clears the set-id bits.
    if (existed && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        // Where the owner cannot be kept, the group alone may; where neither
        // can, the file is saved with the process's own.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // The result of the group-only attempt is ignored: a file that keeps neither owner nor
            // group is still saved.
            [[maybe_unused]] const int groupKept = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        }
    }
    // fchmod runs after fchown, because a change of owner clears the set-id bits.
    bool ok = ::fchmod(fd, mode) == 0;
    int err = ok ? 0 : errno;
    if (ok && !writeAll(fd, data)) {
        ok = false;
        err = errno;
    }
    if (ok && (injected(SaveCall::SyncFile) || ::fsync(fd) != 0)) {
        ok = false;
        err = errno;
    }
    struct stat written {};
    // The status is taken on the open descriptor after the sync and before the rename, so it
    // describes the very bytes that noteSaved then remembers.
    if (ok && ::fstat(fd, &written) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename is the commit point: up to here the target is untouched, and any failure unlinks
    // the temporary file.
    if (ok && (injected(SaveCall::Rename) || ::rename(tmp.c_str(), target.c_str()) != 0)) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return Status::failure("Cannot save " + path.string() + ": " + errnoText(err) + ". The file is unchanged.");
    }
    // The save is remembered before the directory sync, since the file already holds the new bytes
    // even if that sync fails.
    noteSaved(path, data, written);
    if (!syncDirectory(target, err))
        return Status::failure("Saved " + path.string() + ", but its directory could not be synced (" + errnoText(err) +
                               "): until the system writes it, a power cut could bring back the old file.");
    return Status::success();
}

// The read runs under any RememberReads in force. A later read in an open scope does not replace
// the scope's first one, so writeWholeFile still checks against what the window first read.
Status patchFile(const fs::path& path, const std::function<Status(Bytes&)>& patch, bool mayResize) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    const std::size_t before = data.size();
    if (Status s = patch(data); !s) return s;
    // For example, a 2048-byte file patched to 2050 bytes is refused here, before writeWholeFile,
    // so nothing is checked or written.
    if (!mayResize && data.size() != before)
        return Status::failure("Refusing to save " + path.string() + ": the save would change the file's length.");
    return writeWholeFile(path, data);
}

}  // namespace tavrel
