// What was read of each data file, so that a save can tell whether another
// program (the game, most often) wrote the file since.
//
// A window keeps a FilesAsRead. Its reads run inside a RememberReads, which
// takes the fingerprint of every whole-file read (readWholeFile: its size, its
// modification time and a hash of the bytes read). Its saves run inside a
// CheckedSaves: before writeWholeFile, patchFile or writeFilesTogether writes
// anything, each file they would write that was read is compared with the disk.
// When one changed, nothing is written, the save fails and changed() names the
// files; when every file is as read, the save goes on, and each written file is
// remembered as written, so the next save does not take the own save for a
// change.
//
// The hash decides: a file whose time changed but whose bytes did not (a
// touch) is unchanged. The size and time only spare the hashing when both are
// as read, and the time is trusted only when the file had been left alone for a
// while at the read (a write within the clock's granularity of the read keeps
// the time).
//
// The scopes are for one thread (the program's own); they nest as stacks.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tavrel {

struct FileFingerprint {
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;  // since the epoch
    bool timeTrusted = false;     // the time alone shows that the bytes are unchanged
    std::uint64_t hash = 0;

    // The fingerprint of `data`, read from (or written to) a file whose status,
    // taken before the read or after the write, is `st`.
    static FileFingerprint of(const Bytes& data, const struct stat& st);
};

class FilesAsRead {
public:
    // `data`: the bytes read or written, kept only while keepBytes is on.
    void remember(const std::filesystem::path& path, const FileFingerprint& fingerprint, const Bytes& data = {});
    bool knows(const std::filesystem::path& path) const;
    // Keeps the bytes of every file read or saved from now on (a window's
    // recovery copy needs them as read); off by default.
    void keepBytes(bool keep) { keepBytes_ = keep; }
    // The bytes last read or saved of a file; nullptr when none are kept.
    const Bytes* bytesOf(const std::filesystem::path& path) const;
    // Every file's kept bytes, by key().
    const std::map<std::string, Bytes>& keptBytes() const { return bytes_; }
    // Whether the file on disk differs from what was read or last saved of it. A
    // file never read, and one that is gone or no regular file now, counts as
    // unchanged here: the save itself then says what is wrong with it.
    bool changed(const std::filesystem::path& path) const;
    void clear() {
        files_.clear();
        bytes_.clear();
    }

    // The name a file is known by: its absolute path, normalised.
    static std::string key(const std::filesystem::path& path);

private:
    std::map<std::string, FileFingerprint> files_;
    std::map<std::string, Bytes> bytes_;
    bool keepBytes_ = false;
};

// While one lives, every whole-file read is remembered in `files`. The first
// read of a file in the scope replaces what `files` knew of it; later reads of
// the same file in the scope (a save that patches the file as it is now) do not.
class RememberReads {
public:
    explicit RememberReads(FilesAsRead& files);
    ~RememberReads();
    RememberReads(const RememberReads&) = delete;
    RememberReads& operator=(const RememberReads&) = delete;

private:
    friend void noteRead(const std::filesystem::path&, const Bytes&, const struct stat&);
    FilesAsRead& files_;
    std::vector<std::string> seen_;
    RememberReads* outer_;
};

// While one lives, saves check their files against `files` first (see above).
// With `overwrite`, nothing is checked (the user chose to save anyway), but the
// written files are still remembered.
class CheckedSaves {
public:
    explicit CheckedSaves(FilesAsRead& files, bool overwrite = false);
    ~CheckedSaves();
    CheckedSaves(const CheckedSaves&) = delete;
    CheckedSaves& operator=(const CheckedSaves&) = delete;

    // The files a save refused to write because they had changed, in the order
    // the save named them.
    const std::vector<std::filesystem::path>& changed() const { return changed_; }

private:
    friend Status checkBeforeSaving(const std::vector<std::filesystem::path>&);
    friend void noteSaved(const std::filesystem::path&, const Bytes&, const struct stat&);
    FilesAsRead& files_;
    bool overwrite_;
    std::vector<std::filesystem::path> changed_;
    CheckedSaves* outer_;
};

// --- for the save path (files.cpp, file_set.cpp) ---------------------------------------

// A whole-file read of `path` gave `data`; `st` is the file's status taken
// before the read.
void noteRead(const std::filesystem::path& path, const Bytes& data, const struct stat& st);
// Before any of `paths` is written: fails, naming the files, when one of them
// changed since it was read (nothing may then be written).
Status checkBeforeSaving(const std::vector<std::filesystem::path>& paths);
// `path` now holds `data`; `st` is the written file's status after the write.
void noteSaved(const std::filesystem::path& path, const Bytes& data, const struct stat& st);

}  // namespace tavrel
