// The game's data file set, the paths of data files and backups, and whole-file
// reading and saving.
#pragma once

#include "formats/bytes.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrel {

// The outcome of a file operation: ok, or a message for the user that names the
// file and the reason.
struct Status {
    bool ok = true;
    std::string message;

    static Status success() { return {}; }
    static Status failure(std::string msg) { return {false, std::move(msg)}; }
    explicit operator bool() const { return ok; }
};

// "tdataN.tvl" and "tdataN.bak".
std::string dataFileName(int number);
std::string backupFileName(int number);

// The data file `name` in `dir`. A game directory copied from another system may
// hold TDATA5.TVL: when no file of exactly that name exists, a file whose name
// differs only in letter case is taken. Without either, the exact path is
// returned (so a message can name it) and exists() on it is false.
std::filesystem::path dataFilePath(const std::filesystem::path& dir, const std::string& name);
// Whether the data file exists in `dir` (matched as dataFilePath matches it).
bool dataFileExists(const std::filesystem::path& dir, const std::string& name);

// Copies data file tdataN.tvl of `dataDir` to `installDir`/tdataN.bak, replacing
// an earlier backup. The backup is one of the program's own files
// (writeOwnFile). Fails with a message when the file is missing or cannot be
// copied (an unwritable install directory, say).
Status makeBackup(const std::filesystem::path& dataDir, const std::filesystem::path& installDir, int number);

// Writes `data` as the file `name` in `dir`, a file the program makes for
// itself (a backup, a kept backup, the character transfer's scratch copy).
// Unlike a data file, it never writes through what is in its place: the bytes go
// to a file made new beside it (O_CREAT | O_EXCL | O_NOFOLLOW), which is synced
// and renamed over the name. So a symbolic link, a device or any other file of
// that name is replaced (the link itself, never the file it points to), and an
// earlier file is never opened for writing. Where the old name may not be
// replaced (a link of another user's in a folder where only the owner may
// remove a file), or a directory is in its place, nothing is written and the
// message names the file and the reason. With `dirMayBeLink` false, `dir` itself
// is refused when it is a symbolic link.
Status writeOwnFile(const std::filesystem::path& dir, const std::string& name, const Bytes& data,
                    bool dirMayBeLink = true);

// Reads a whole file (remembered, when a RememberReads is in force: see
// formats/file_watch.h).
Status readWholeFile(const std::filesystem::path& path, Bytes& out);

// Reads a whole file and sets `out` to read(bytes, file name), the name being
// what the reader's warnings give.
template <class T, class Read>
Status readFileInto(const std::filesystem::path& path, T& out, Read&& read) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    out = read(data, path.filename().string());
    return Status::success();
}

// Replaces a file's content safely. The bytes go to a temporary file beside it,
// which is synced and then renamed over the file; the directory is synced after,
// so the new name survives a power cut. A failed save leaves the old file whole.
// - A file without write permission is refused before anything is written.
// - A symbolic link is followed: the file it points to is replaced and the link
//   stays a link.
// - The file keeps its permissions and, as far as the process may set them, its
//   owner and group.
// - Where the directory takes no new files, the file is overwritten in place, in
//   one write and synced. That cannot be atomic, so it is done only when the
//   length stays the same; any other save is then refused with the reason.
// - When a CheckedSaves is in force (formats/file_watch.h), a file that changed
//   on disk since it was read is not written.
// The temporary file is made new (O_CREAT | O_EXCL | O_NOFOLLOW), so nothing in
// its place is written through.
Status writeWholeFile(const std::filesystem::path& path, const Bytes& data);

// The system calls a save makes, in order. A test may make any of them fail
// through setSaveFault to show what a failure at that point leaves behind.
enum class SaveCall {
    CheckUnchanged, // comparing a file with what was read (formats/file_watch.h);
                    // a test may change the file here, as another program would
    CreateTemp,     // the temporary file beside the file
    Write,          // each write into the temporary file
    SyncFile,       // syncing the temporary file
    Rename,         // the temporary file takes the file's place
    SyncDirectory,  // syncing the directory after the rename
    OpenInPlace,    // the in-place fallback: opening the file itself
    WriteInPlace,   // its single write
    SyncInPlace,    // syncing it
};
const char* saveCallName(SaveCall call);

// Before each of those calls `fault` is asked; a non-zero result is taken as
// the errno of that call, which is then not made. An empty function (the
// default) makes no faults. For tests only; not thread-safe.
void setSaveFault(std::function<int(SaveCall)> fault);
// For the save path: whether the fault made `call` fail now (errno is then set).
bool saveFaultInjected(SaveCall call);

// Reads the file as it is now, lets `patch` change its bytes in place, and saves
// it. Bytes that `patch` does not touch keep their current value. Unless
// `mayResize`, a patch that changed the length is refused and nothing is written.
Status patchFile(const std::filesystem::path& path, const std::function<Status(Bytes&)>& patch,
                 bool mayResize = false);

}  // namespace tavrel
