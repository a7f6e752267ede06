#include "formats/file_set.h"
#include "formats/file_substitute.h"

#include "formats/file_watch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

std::string errnoText(int e) { return std::strerror(e); }

bool writeAll(int fd, const Bytes& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One file of the set on its way to its new content.
struct Pending {
    fs::path path;    // as the caller named it
    fs::path target;  // the file itself (a link's target)
    struct stat st {};
    fs::path temporary;  // the new content, until it takes the file's place
    fs::path old;        // a link to (or copy of) the old content while the set is replaced
    struct stat written {};  // the new content's status once written
};

// Creates `data` in a new file beside `target` with its permissions; the name of
// the new file goes to `made`. Returns 0 or the errno of the failure.
int writeBeside(const fs::path& target, const char* tag, mode_t mode, const Bytes& data, fs::path& made,
                struct stat* written = nullptr) {
    static std::random_device rd;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const fs::path name = target.parent_path() / (target.filename().string() + tag + std::to_string(rd() % 1000000));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        made = name;
        const bool ok = writeAll(fd, data) && ::fsync(fd) == 0 && (!written || ::fstat(fd, written) == 0);
        const int err = errno;
        ::close(fd);
        return ok ? 0 : (err ? err : EIO);
    }
    return EEXIST;
}

// Keeps the old content of `p.target` under a second name: a hard link, or a copy
// where the file system has no links.
int keepOld(Pending& p) {
    static std::random_device rd;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const fs::path name = p.target.parent_path() / (p.target.filename().string() + ".old" + std::to_string(rd() % 1000000));
        if (::link(p.target.c_str(), name.c_str()) == 0) {
            p.old = name;
            return 0;
        }
        if (errno == EEXIST) continue;
        break;
    }
    const int linkErr = errno;
    // Only a file system without hard links gets a copy; anything else (the file
    // gone or no longer a file) stops the save.
    struct stat now {};
    if (::stat(p.target.c_str(), &now) != 0) return errno;
    if (!S_ISREG(now.st_mode)) return linkErr == EPERM ? EISDIR : linkErr;
    if (linkErr != EPERM && linkErr != EXDEV && linkErr != EMLINK && linkErr != EOPNOTSUPP) return linkErr;
    Bytes data;
    if (!readWholeFile(p.target, data)) return errno ? errno : EIO;
    return writeBeside(p.target, ".old", p.st.st_mode & 07777, data, p.old);
}

void removeIfMade(fs::path& p) {
    if (!p.empty()) ::unlink(p.c_str());
    p.clear();
}

}  // namespace

Status writeFilesTogether(const std::vector<FileContent>& files) {
    return writeFilesTogether(files, {});
}

Status writeFilesTogether(const std::vector<FileContent>& files, const std::function<void(std::size_t)>& beforeReplacing) {
    {
        bool captured = false;
        for (const FileContent& f : files) captured = SubstituteFiles::capture(f.path, f.data);
        if (captured) return Status::success();
    }
    std::vector<Pending> set(files.size());
    auto cleanUp = [&] {
        for (Pending& p : set) {
            removeIfMade(p.temporary);
            removeIfMade(p.old);
        }
    };
    // Nothing is written over a file another program changed since it was read.
    {
        std::vector<fs::path> paths;
        for (const FileContent& f : files) paths.push_back(f.path);
        if (Status s = checkBeforeSaving(paths); !s) return s;
    }
    // Every file must be there and writable before anything is written.
    for (std::size_t i = 0; i < files.size(); ++i) {
        Pending& p = set[i];
        p.path = files[i].path;
        std::error_code ec;
        p.target = fs::is_symlink(p.path, ec) ? fs::canonical(p.path, ec) : p.path;
        if (ec) return Status::failure("Cannot save " + p.path.string() + ": " + ec.message() + ". No file was changed.");
        if (::stat(p.target.c_str(), &p.st) != 0)
            return Status::failure("Cannot save " + p.path.string() + ": " + errnoText(errno) + ". No file was changed.");
        if (!S_ISREG(p.st.st_mode))
            return Status::failure("Cannot save " + p.path.string() + ": it is not a regular file. No file was changed.");
        if ((p.st.st_mode & 0222) == 0)
            return Status::failure("Cannot save " + p.path.string() + ": the file is read-only. No file was changed.");
    }
    // Every new content in full on disk.
    for (std::size_t i = 0; i < files.size(); ++i) {
        Pending& p = set[i];
        if (const int err = writeBeside(p.target, ".new", p.st.st_mode & 07777, files[i].data, p.temporary, &p.written)) {
            cleanUp();
            return Status::failure("Cannot save " + p.path.string() + ": cannot write its new content beside it (" +
                                   errnoText(err) + "). No file was changed.");
        }
        // A file made by another user keeps its owner where that is allowed;
        // elsewhere the new content is the saving user's.
        [[maybe_unused]] const int owned = ::chown(p.temporary.c_str(), p.st.st_uid, p.st.st_gid);
    }
    // Then the files are replaced; the first that cannot be brings the others back.
    for (std::size_t i = 0; i < set.size(); ++i) {
        Pending& p = set[i];
        if (beforeReplacing) beforeReplacing(i);
        int err = keepOld(p);
        if (err == 0 && ::rename(p.temporary.c_str(), p.target.c_str()) != 0) err = errno;
        if (err == 0) {
            p.temporary.clear();
            continue;
        }
        std::string message = "Cannot save " + p.path.string() + ": " + errnoText(err) + ".";
        std::string notRestored;
        for (std::size_t j = i; j-- > 0;) {
            Pending& q = set[j];
            if (::rename(q.old.c_str(), q.target.c_str()) == 0) {
                q.old.clear();
                continue;
            }
            notRestored += " " + q.path.string() + " is saved and could not get its old content back (" +
                           errnoText(errno) + "); the old content is in " + q.old.string() + ".";
            q.old.clear();  // kept for the user
        }
        cleanUp();
        if (notRestored.empty()) return Status::failure(message + " No file was changed.");
        return Status::failure(message + notRestored + " The other files are as they were.");
    }
    cleanUp();
    for (std::size_t i = 0; i < set.size(); ++i) noteSaved(set[i].path, files[i].data, set[i].written);
    // The renames themselves reach the disk.
    for (const Pending& p : set) {
        const int dir = ::open(p.target.parent_path().empty() ? "." : p.target.parent_path().c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) continue;
        [[maybe_unused]] const int synced = ::fsync(dir);
        ::close(dir);
    }
    return Status::success();
}

}  // namespace tavrel
