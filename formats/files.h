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
// an earlier backup. Fails with a message when the file is missing or cannot be
// copied (an unwritable install directory, say).
Status makeBackup(const std::filesystem::path& dataDir, const std::filesystem::path& installDir, int number);

// Reads a whole file.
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

// Replaces a file's content safely: the bytes go to a temporary file beside it,
// which then takes the file's place, so a failed save leaves the old file whole.
// Where no file can be created in the directory, the file is overwritten in place.
Status writeWholeFile(const std::filesystem::path& path, const Bytes& data);

// Reads the file as it is now, lets `patch` change its bytes in place, and saves
// it. Bytes that `patch` does not touch keep their current value. Unless
// `mayResize`, a patch that changed the length is refused and nothing is written.
Status patchFile(const std::filesystem::path& path, const std::function<Status(Bytes&)>& patch,
                 bool mayResize = false);

}  // namespace tavrel
