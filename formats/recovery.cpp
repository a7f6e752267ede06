/*
 * Keeps recovery copies of edited data files in a folder only the user may read, and marks which
 * program runs are still live. A copy is encoded as a magic, a format number, the key (directory
 * and game version), the window, opener and run texts, the save time, a state, and each file's
 * name with its as-read and edited bytes, closed by an FNV-1a sum that decoding checks before it
 * reads any field. Copies are named by window and key hash, read without following links, and
 * listed oldest first. Each run holds an flock on its own lock file; a lock file no process holds
 * marks an abandoned run.
 */
#include "formats/recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

// Nine bytes with the terminating zero; only the first eight are written and compared.
constexpr char kMagic[] = "TAVRELRC";  // then the format's number
// Written after the magic; decoding refuses any other number.
constexpr std::uint32_t kFormat = 1;
constexpr const char* kSuffix = ".tvr";
// Lock files are named run-<id>.lock; abandoned() cuts the id after four characters, so that count
// must match this prefix's length.
constexpr const char* kLockPrefix = "run-";
constexpr const char* kLockSuffix = ".lock";

// 64-bit FNV-1a: each byte is XORed in, then the sum is multiplied by the prime, so the same bytes
// give the same sum in every run.
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Sixteen lowercase hex digits, most significant first: 255 gives "00000000000000ff".
std::string hex16(std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string errnoText(int e) { return std::strerror(e); }

// Lays out integers little-endian whatever the host: u32(1) gives 01 00 00 00. A text is a u32
// length followed by its bytes, and a byte block is a u64 length followed by its bytes.
class Writer {
public:
    void u8(std::uint8_t v) { out.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void text(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void bytes(const Bytes& b) {
        u64(b.size());
        out.insert(out.end(), b.begin(), b.end());
    }
    Bytes out;
};

// Reads only up to end_, so the trailing sum is never taken for a field. pos_ never passes end_,
// so end_ - pos_ cannot wrap, and each read returns false when too few bytes remain.
class Reader {
public:
    Reader(const Bytes& data, std::size_t end) : data_(data), end_(end) {}
    bool u8(std::uint8_t& v) {
        if (end_ - pos_ < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint64_t w = 0;
        if (!little(4, w)) return false;
        v = static_cast<std::uint32_t>(w);
        return true;
    }
    bool u64(std::uint64_t& v) { return little(8, v); }
    bool text(std::string& s) {
        std::uint32_t n = 0;
        // The stored length is checked against the bytes left before copying, so a length larger
        // than the data fails instead of reading past it.
        if (!u32(n) || end_ - pos_ < n) return false;
        s.assign(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return true;
    }
    bool bytes(Bytes& b) {
        std::uint64_t n = 0;
        if (!u64(n) || end_ - pos_ < n) return false;
        b.assign(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool atEnd() const { return pos_ == end_; }

private:
    bool little(int n, std::uint64_t& v) {
        if (end_ - pos_ < static_cast<std::size_t>(n)) return false;
        v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + static_cast<std::size_t>(i)]) << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    const Bytes& data_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

// The folder, made when missing (only the user may read it: it holds the
// user's game data). A folder that is a link is refused.
Status makeFolder(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(dir, ec)))
        return Status::failure("The recovery folder " + dir.string() +
                               " is a symbolic link, and the program's own files are not written through a link. "
                               "Nothing was written; remove the link.");
    // Errors are ignored here; the mkdir below reports a parent that could not be made.
    if (!dir.parent_path().empty()) fs::create_directories(dir.parent_path(), ec);
    // The mode is 0700 less the umask; a folder that already exists is accepted as it is.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::failure("Cannot make the recovery folder " + dir.string() + ": " + errnoText(errno) + ".");
    return Status::success();
}

// Opens `dir` without following a link in its place.
int openFolder(const fs::path& dir) { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

}  // namespace

// The key is encoded as in a copy's heading and then summed, so one directory and game version
// always give the same hash.
std::string RecoveryKey::hash() const {
    Writer w;
    w.text(directory);
    w.u32(static_cast<std::uint32_t>(game));
    w.u32(static_cast<std::uint32_t>(gameIIVersion));
    return hex16(fnv1a(w.out.data(), w.out.size()));
}

// For example, window "main" gives "main-" followed by 16 hex digits and ".tvr".
std::string RecoveryCopy::fileName() const { return window + "-" + key.hash() + kSuffix; }

std::string RecoveryCopy::fileNames() const {
    std::string names;
    for (const RecoveredFile& f : files) names += (names.empty() ? "" : ", ") + f.name;
    return names;
}

// The order of fields here must match decodeRecoveryCopy's reads exactly.
Bytes encodeRecoveryCopy(const RecoveryCopy& copy) {
    Writer w;
    w.out.assign(kMagic, kMagic + 8);
    w.u32(kFormat);
    w.text(copy.key.directory);
    w.u32(static_cast<std::uint32_t>(copy.key.game));
    w.u32(static_cast<std::uint32_t>(copy.key.gameIIVersion));
    w.text(copy.window);
    w.text(copy.opener);
    w.text(copy.run);
    // A negative savedAt survives the round trip through the unsigned cast.
    w.u64(static_cast<std::uint64_t>(copy.savedAt));
    w.u8(static_cast<std::uint8_t>(copy.state));
    w.u32(static_cast<std::uint32_t>(copy.files.size()));
    for (const RecoveredFile& f : copy.files) {
        w.text(f.name);
        w.bytes(f.asRead);
        w.bytes(f.edited);
    }
    // A sum over everything before it, so a copy cut short or damaged is never applied.
    w.u64(fnv1a(w.out.data(), w.out.size()));
    return std::move(w.out);
}

Status decodeRecoveryCopy(const Bytes& data, RecoveryCopy& out) {
    const auto bad = [](const std::string& why) { return Status::failure("not a recovery copy: " + why); };
    // Twenty bytes (magic, format number, sum) is the least a copy can hold.
    if (data.size() < 8 + 4 + 8 || !std::equal(kMagic, kMagic + 8, data.begin())) return bad("it does not begin as one");
    // body is everything before the final eight-byte sum.
    const std::size_t body = data.size() - 8;
    std::uint64_t sum = 0;
    for (int i = 0; i < 8; ++i) sum |= static_cast<std::uint64_t>(data[body + static_cast<std::size_t>(i)]) << (8 * i);
    if (sum != fnv1a(data.data(), body)) return bad("it is damaged or cut short");
    Reader r(data, body);
    std::uint8_t skip = 0;
    // Skips the magic, which was already compared; these reads cannot fail because body holds at
    // least twelve bytes.
    for (int i = 0; i < 8; ++i) r.u8(skip);
    std::uint32_t format = 0, game = 0, gameII = 0, count = 0;
    std::uint64_t savedAt = 0;
    std::uint8_t state = 0;
    RecoveryCopy c;
    if (!r.u32(format) || format != kFormat) return bad("it is of another format");
    if (!r.text(c.key.directory) || !r.u32(game) || !r.u32(gameII) || !r.text(c.window) || !r.text(c.opener) ||
        !r.text(c.run) || !r.u64(savedAt) || !r.u8(state) || !r.u32(count))
        return bad("its heading is cut short");
    // Only games 1 and 2, Tavrel II versions 0 and 1, and states 0 and 1 are accepted.
    if ((game != 1 && game != 2) || gameII > 1 || state > 1) return bad("its heading holds values it cannot hold");
    c.key.game = static_cast<int>(game);
    c.key.gameIIVersion = static_cast<int>(gameII);
    c.savedAt = static_cast<std::int64_t>(savedAt);
    c.state = static_cast<RecoveryCopy::State>(state);
    // Nothing is reserved from count, so a huge count fails at the first file that is cut short.
    for (std::uint32_t i = 0; i < count; ++i) {
        RecoveredFile f;
        if (!r.text(f.name) || !r.bytes(f.asRead) || !r.bytes(f.edited)) return bad("a file in it is cut short");
        // Only a plain file name of the data directory.
        if (f.name.empty() || f.name.find('/') != std::string::npos || f.name == "." || f.name == "..")
            return bad("it names a file outside the data directory");
        c.files.push_back(std::move(f));
    }
    if (!r.atEnd()) return bad("it holds more than its files");
    // out is assigned only on success; a failed decode leaves it untouched.
    out = std::move(c);
    return Status::success();
}

Status writeRecoveryCopy(const fs::path& dir, const RecoveryCopy& copy) {
    if (Status s = makeFolder(dir); !s) return s;
    return writeOwnFile(dir, copy.fileName(), encodeRecoveryCopy(copy), false);
}

Status readRecoveryCopy(const fs::path& dir, const std::string& name, RecoveryCopy& out) {
    const fs::path shown = dir / name;
    // Both the folder and the file are opened with O_NOFOLLOW, so a link in either place is
    // refused.
    const int dirFd = openFolder(dir);
    if (dirFd < 0) return Status::failure("Cannot read " + shown.string() + ": its folder cannot be opened (" +
                                          errnoText(errno) + "; a folder that is a link is not read).");
    // O_NONBLOCK keeps the open of a FIFO from waiting; fstat below then refuses anything that is
    // not a regular file.
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Saved before close, which may change errno.
    const int openErr = errno;
    ::close(dirFd);
    if (fd < 0)
        return Status::failure("Cannot read " + shown.string() + ": " +
                               (openErr == ELOOP ? std::string("it is a symbolic link, and a recovery copy is never "
                                                               "read through a link")
                                                 : errnoText(openErr)) +
                               ".");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::failure("Cannot read " + shown.string() + ": it is not a regular file.");
    }
    // Sized from fstat. If the file shrinks while it is read, the loop stops early and the resize
    // keeps only what was read; the sum check then refuses it.
    Bytes data(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(done);
    if (Status s = decodeRecoveryCopy(data, out); !s) return Status::failure(shown.string() + " is " + s.message + ".");
    return Status::success();
}

Status removeRecoveryCopy(const fs::path& dir, const std::string& name) {
    const fs::path p = dir / name;
    // A file already gone counts as removed.
    if (::unlink(p.c_str()) != 0 && errno != ENOENT)
        return Status::failure("Cannot remove " + p.string() + ": " + errnoText(errno) + ".");
    return Status::success();
}

// Copies that cannot be read are skipped, their reasons added to problems when given; a missing or
// unreadable folder gives an empty list.
std::vector<ListedCopy> listRecoveryCopies(const fs::path& dir, std::vector<std::string>* problems) {
    std::vector<ListedCopy> out;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(dir, ec))) {
        if (problems) problems->push_back("The recovery folder " + dir.string() + " is a symbolic link; it is not read.");
        return out;
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden files and names without the copy suffix are skipped.
        if (name.empty() || name[0] == '.' || !endsWith(name, kSuffix)) continue;
        ListedCopy l{name, {}};
        if (Status s = readRecoveryCopy(dir, name, l.copy); !s) {
            if (problems) problems->push_back(s.message);
            continue;
        }
        out.push_back(std::move(l));
    }
    // Oldest first, with the file name breaking ties so the order is always the same.
    std::sort(out.begin(), out.end(), [](const ListedCopy& a, const ListedCopy& b) {
        return a.copy.savedAt != b.copy.savedAt ? a.copy.savedAt < b.copy.savedAt : a.fileName < b.fileName;
    });
    return out;
}

// --- runs -------------------------------------------------------------------------

RunLock::RunLock(const fs::path& dir) : dir_(dir) {
    static std::random_device random;
    // Without the folder no lock file is made.
    if (!makeFolder(dir)) return;
    // Up to ten ids are tried. An id whose file exists already tries another; any other open error
    // stops.
    for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
        // Mixes two random draws with the process id.
        id_ = hex16((static_cast<std::uint64_t>(random()) << 32) ^ random() ^ static_cast<std::uint64_t>(::getpid()));
        const fs::path p = dir / (kLockPrefix + id_ + kLockSuffix);
        // O_EXCL never reuses an existing file, so two runs never share a lock file.
        fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST) break;
        // The exclusive lock lasts as long as fd_ is open. If it cannot be taken, the file is
        // removed and the run stays unlocked.
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            ::unlink(p.c_str());
            fd_ = -1;
            break;
        }
    }
    // No lock file has this id, so running() is false for it.
    if (fd_ < 0) id_ = "unlocked-" + hex16(static_cast<std::uint64_t>(::getpid()));
}

RunLock::~RunLock() {
    // Closing releases the lock but leaves the file, so abandoned() lists this run afterwards;
    // only end() removes the file.
    if (fd_ >= 0) ::close(fd_);
}

void RunLock::end() {
    if (fd_ < 0) return;
    const fs::path p = dir_ / (kLockPrefix + id_ + kLockSuffix);
    ::unlink(p.c_str());
    ::close(fd_);
    fd_ = -1;
}

// True only when opening the lock file succeeds and a shared lock is refused as would-block; a
// missing file or any other error gives false.
bool RunLock::running(const fs::path& dir, const std::string& id) {
    const fs::path p = dir / (kLockPrefix + id + kLockSuffix);
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // Held by a live process (this one included: a lock is per opened file).
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::vector<std::string> RunLock::abandoned(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kLockPrefix, 0) != 0 || !endsWith(name, kLockSuffix)) continue;
        // "run-00ab.lock" gives the id "00ab".
        const std::string id = name.substr(4, name.size() - 4 - std::strlen(kLockSuffix));
        // Only ids whose lock no process holds are listed.
        if (!running(dir, id)) out.push_back(id);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Removes the lock files of the given ids.
void RunLock::forget(const fs::path& dir, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        // Taken again between the listing and now: a run that is running.
        if (running(dir, id)) continue;
        const fs::path p = dir / (kLockPrefix + id + kLockSuffix);
        ::unlink(p.c_str());
    }
}

}  // namespace tavrel
