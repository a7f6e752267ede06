/*
 * Remembers what each file looked like when it was read and, before a save, tells whether another
 * program has changed it since. RememberReads and CheckedSaves are stacked scopes, each reached
 * through a static innermost pointer and restored in reverse order of creation. noteRead
 * fingerprints files into the innermost RememberReads. checkBeforeSaving compares the paths
 * against the innermost CheckedSaves' FilesAsRead, and noteSaved records what was written so that
 * a later save compares against it.
 */
#include "formats/file_watch.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

RememberReads*& innermostReads() {
    static RememberReads* scope = nullptr;
    return scope;
}

CheckedSaves*& innermostSaves() {
    static CheckedSaves* scope = nullptr;
    return scope;
}

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A file written this close to the moment its status was taken may be written
// again without a new time: the file system keeps times at the kernel clock's
// tick, and a coarse file system at whole seconds.
constexpr std::int64_t kRacyNs = 2'000'000'000;

bool readAll(const fs::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::uint64_t hashOf(const Bytes& data) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace

FileFingerprint FileFingerprint::of(const Bytes& data, const struct stat& st) {
    FileFingerprint f;
    f.size = data.size();
    f.modifiedNs = nanoseconds(st.st_mtim);
    // For a file modified at t seconds and read at t + 1, the two-second margin has not yet
    // passed, so timeTrusted is false and changed() will compare hashes.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The time tells only when the bytes read are the whole file of that time.
    f.timeTrusted = static_cast<std::uintmax_t>(st.st_size) == data.size() &&
                    f.modifiedNs + kRacyNs < nanoseconds(now);
    f.hash = hashOf(data);
    return f;
}

std::string FilesAsRead::key(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // The key is an absolute, lexically normalised path, so differently written names of one file
    // meet; symbolic links are not resolved. If the absolute path cannot be made, the path as
    // given is used.
    return (ec ? path : absolute).lexically_normal().string();
}

void FilesAsRead::remember(const fs::path& path, const FileFingerprint& fingerprint, const Bytes& data) {
    const std::string k = key(path);
    files_[k] = fingerprint;
    if (keepBytes_) bytes_[k] = data;
}

const Bytes* FilesAsRead::bytesOf(const fs::path& path) const {
    const auto it = bytes_.find(key(path));
    return it == bytes_.end() ? nullptr : &it->second;
}

bool FilesAsRead::knows(const fs::path& path) const { return files_.count(key(path)) != 0; }

bool FilesAsRead::changed(const fs::path& path) const {
    const auto it = files_.find(key(path));
    if (it == files_.end()) return false;
    const FileFingerprint& was = it->second;
    struct stat st {};
    // A file that is gone or is no longer a regular file is not reported as changed.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uintmax_t>(st.st_size) != was.size) return true;
    // The same size and, when trusted, the same time count as unchanged without reading; otherwise
    // the bytes are read again and hashed.
    if (was.timeTrusted && nanoseconds(st.st_mtim) == was.modifiedNs) return false;
    Bytes now;
    // A file that cannot be read now is left to the save to report.
    if (!readAll(path, now)) return false;
    return now.size() != was.size || hashOf(now) != was.hash;
}

RememberReads::RememberReads(FilesAsRead& files) : files_(files), outer_(innermostReads()) {
    innermostReads() = this;
}

RememberReads::~RememberReads() { innermostReads() = outer_; }

CheckedSaves::CheckedSaves(FilesAsRead& files, bool overwrite)
    : files_(files), overwrite_(overwrite), outer_(innermostSaves()) {
    innermostSaves() = this;
}

CheckedSaves::~CheckedSaves() { innermostSaves() = outer_; }

void noteRead(const fs::path& path, const Bytes& data, const struct stat& st) {
    RememberReads* scope = innermostReads();
    if (!scope) return;
    std::string key = FilesAsRead::key(path);
    // Only the first read of a file in a scope is fingerprinted, so the scope keeps the state of
    // what was first read even if the file is read again later.
    if (std::find(scope->seen_.begin(), scope->seen_.end(), key) != scope->seen_.end()) return;
    scope->seen_.push_back(std::move(key));
    scope->files_.remember(path, FileFingerprint::of(data, st), data);
}

Status checkBeforeSaving(const std::vector<fs::path>& paths) {
    CheckedSaves* scope = innermostSaves();
    // With no scope, or with one that allows overwriting, every save goes ahead; files never read
    // in the scope are skipped.
    if (!scope || scope->overwrite_) return Status::success();
    std::vector<fs::path> changed;
    for (const fs::path& p : paths) {
        if (!scope->files_.knows(p)) continue;
        // A test may change the file here, as another program would.
        if (saveFaultInjected(SaveCall::CheckUnchanged))
            return Status::failure("Cannot save " + p.string() + ": it cannot be compared with what was read (" +
                                   std::strerror(errno) + "). Nothing was written.");
        if (scope->files_.changed(p)) changed.push_back(p);
    }
    if (changed.empty()) return Status::success();
    std::string names;
    for (const fs::path& p : changed) names += (names.empty() ? "" : ", ") + p.string();
    // The changed paths are added to the scope's changed_ list, and the save fails with all of
    // them named.
    scope->changed_.insert(scope->changed_.end(), changed.begin(), changed.end());
    return Status::failure(names + (changed.size() == 1 ? " changed by another program while it was being edited"
                                                        : " changed by another program while they were being edited") +
                           "; nothing was written");
}

void noteSaved(const fs::path& path, const Bytes& data, const struct stat& st) {
    // The status given here is that of the new content, so the next check treats this save as the
    // known state rather than as a change.
    if (CheckedSaves* scope = innermostSaves()) scope->files_.remember(path, FileFingerprint::of(data, st), data);
}

}  // namespace tavrel
