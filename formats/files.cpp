#include "formats/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string errnoText(int e) { return std::strerror(e); }

// Writes all bytes to an open descriptor.
bool writeAll(int fd, const Bytes& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string dataFileName(int number) { return "tdata" + std::to_string(number) + ".tvl"; }
std::string backupFileName(int number) { return "tdata" + std::to_string(number) + ".bak"; }

fs::path dataFilePath(const fs::path& dir, const std::string& name) {
    fs::path exact = dir / name;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    const std::string wanted = lower(name);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path();
    }
    return exact;
}

bool dataFileExists(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(dataFilePath(dir, name), ec);
}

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
    if (Status s = writeWholeFile(dst, data); !s)
        return Status::failure("Cannot make the backup of " + src.string() + ": " + s.message);
    return Status::success();
}

Status readWholeFile(const fs::path& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::failure("Cannot open " + path.string() + " for reading: " + errnoText(errno) + ".");
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) return Status::failure("Cannot read " + path.string() + ".");
    in.seekg(0, std::ios::beg);
    Bytes data(static_cast<std::size_t>(size));
    if (!data.empty() && !in.read(reinterpret_cast<char*>(data.data()), size))
        return Status::failure("Cannot read " + path.string() + ": the read stopped early.");
    out = std::move(data);
    return Status::success();
}

Status writeWholeFile(const fs::path& path, const Bytes& data) {
    // Keep the permissions of a file that exists.
    mode_t mode = 0644;
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed) mode = st.st_mode & 07777;

    std::random_device rd;
    const fs::path tmp = path.parent_path() / (path.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
        const bool wrote = writeAll(fd, data) && ::fsync(fd) == 0;
        const int err = errno;
        ::close(fd);
        if (wrote && ::rename(tmp.c_str(), path.c_str()) == 0) return Status::success();
        const int renameErr = wrote ? errno : err;
        ::unlink(tmp.c_str());
        return Status::failure("Cannot write " + path.string() + ": " + errnoText(renameErr) + ". The file is unchanged.");
    }
    const int createErr = errno;
    if (!existed)
        return Status::failure("Cannot create " + path.string() + ": " + errnoText(createErr) + ".");
    // The directory takes no new files, but the file itself may be writable.
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Status::failure("Cannot open " + path.string() + " for writing: " + errnoText(errno) + ".");
    bool ok = writeAll(fd, data);
    if (ok && static_cast<std::size_t>(st.st_size) > data.size()) ok = ::ftruncate(fd, static_cast<off_t>(data.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) return Status::failure("Cannot write " + path.string() + ": " + errnoText(err) + ".");
    return Status::success();
}

Status patchFile(const fs::path& path, const std::function<Status(Bytes&)>& patch, bool mayResize) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    const std::size_t before = data.size();
    if (Status s = patch(data); !s) return s;
    if (!mayResize && data.size() != before)
        return Status::failure("Refusing to save " + path.string() + ": the save would change the file's length.");
    return writeWholeFile(path, data);
}

}  // namespace tavrel
