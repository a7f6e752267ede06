// Recovery copies: the unsaved work of an editor window, kept in a folder of the
// program's own (the user's data folder's recovery/) until it is saved, dropped
// or offered back after a run that did not end normally.
//
// A copy holds, for each file the window's save would change, the bytes the
// save would write and the bytes as the window read them, and is keyed by the
// data directory, the game and the Tavrel II file version: a copy is only ever
// applied to the same directory, game and version. Its file is
//
//     recovery/WINDOW-KEY.tvr
//
// WINDOW the window's class name (MonsterEditor), KEY sixteen hexadecimal
// digits of a hash of the key, so each window has one copy per directory, game
// and version. Each run of the program holds recovery/run-ID.lock (an advisory
// lock the system drops when the process ends, however it ends) while it runs
// and removes it when it ends normally; a copy names the run that wrote it, so
// a copy whose run no longer holds its lock was left by a run that was killed
// or crashed.
//
// Copies are the program's own files (writeOwnFile): made new and renamed into
// place, never written through a link; a recovery folder that is a link is
// refused, and a link or any other file that is not a regular file in the
// folder is never read as a copy.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

struct RecoveryKey {
    std::string directory;  // the data directory, absolute
    int game = 2;
    int gameIIVersion = 1;
    bool operator==(const RecoveryKey&) const = default;
    // Sixteen hexadecimal digits that name the key in a file name.
    std::string hash() const;
};

struct RecoveredFile {
    std::string name;  // the data file's name in the directory, "tdata5.tvl"
    Bytes asRead;      // the file as the window read it (or last saved it)
    Bytes edited;      // what a save would have written
    bool operator==(const RecoveredFile&) const = default;
};

struct RecoveryCopy {
    enum class State : std::uint8_t {
        Live = 0,     // written while the window had unsaved changes
        Dropped = 1,  // kept when Close or Exit dropped the changes: offered only when asked
    };
    RecoveryKey key;
    std::string window;  // the window's class name
    std::string opener;  // the name of what opens the window (its title-screen button)
    std::string run;     // the run that wrote it
    std::int64_t savedAt = 0;  // seconds since the epoch
    State state = State::Live;
    std::vector<RecoveredFile> files;
    bool operator==(const RecoveryCopy&) const = default;

    // WINDOW-KEY.tvr
    std::string fileName() const;
    // The names of its files, joined with ", ".
    std::string fileNames() const;
};

inline constexpr const char* kRecoveryFolder = "recovery";

Bytes encodeRecoveryCopy(const RecoveryCopy& copy);
// Fails with the reason when `data` is not a whole copy.
Status decodeRecoveryCopy(const Bytes& data, RecoveryCopy& out);

// Writes the copy into `dir` (made when missing, readable by the user only);
// `dir` itself may not be a symbolic link.
Status writeRecoveryCopy(const std::filesystem::path& dir, const RecoveryCopy& copy);
// Reads recovery file `name` of `dir`; a link or anything but a regular file is
// refused, as is a damaged copy.
Status readRecoveryCopy(const std::filesystem::path& dir, const std::string& name, RecoveryCopy& out);
// Removes recovery file `name` of `dir` (a link of that name goes itself). No
// file of that name is no failure.
Status removeRecoveryCopy(const std::filesystem::path& dir, const std::string& name);

struct ListedCopy {
    std::string fileName;
    RecoveryCopy copy;
};
// Every readable copy in `dir`, oldest first; `problems` gets one line for each
// file that looks like a copy but was refused (a link, a damaged file).
std::vector<ListedCopy> listRecoveryCopies(const std::filesystem::path& dir, std::vector<std::string>* problems = nullptr);

// The lock of a run (see above).
class RunLock {
public:
    // Takes run-ID.lock in `dir` for a new run (ID random). A lock that cannot
    // be made leaves the run without one (ok() false): copies are still kept.
    explicit RunLock(const std::filesystem::path& dir);
    ~RunLock();  // keeps the file: only end() says the run ended normally
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    const std::string& id() const { return id_; }
    bool ok() const { return fd_ >= 0; }
    // The run ends normally: its lock file goes.
    void end();

    // Whether run `id` is running now (its lock is held, by this process or another).
    static bool running(const std::filesystem::path& dir, const std::string& id);
    // The runs whose lock file is still there but held by no one: runs that
    // did not end normally.
    static std::vector<std::string> abandoned(const std::filesystem::path& dir);
    // Removes the lock files of `ids` (runs found abandoned and dealt with).
    static void forget(const std::filesystem::path& dir, const std::vector<std::string>& ids);

private:
    std::filesystem::path dir_;
    std::string id_;
    int fd_ = -1;
};

}  // namespace tavrel
