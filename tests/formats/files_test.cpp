/*
 * Tests the data-file helpers: finding files whatever the case of their names, backing up
 * tdataN.tvl as tdataN.bak, patching a file in place, and the whole-file save. The save creates a
 * temporary file, writes and syncs it, renames it over the target and syncs the directory.
 * setSaveFault installs a hook that is called at each of these steps, and at the in-place fallback
 * steps, and can fail a step by returning an errno; SaveFaultGuard clears the hook when a test
 * ends. The tests check that mode, owner, group and links survive a save, and that a failure
 * leaves the old or new content whole with no temporary file behind.
 */
#include "formats/files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(DataFiles, FindsAFileWhateverTheCaseOfItsName) {
    TempDir t;
    const fs::path dir = t / "Game Dir";
    fs::create_directory(dir);
    writeBytes(dir / "TDATA5.TVL", {1});
    writeBytes(dir / "tdata3.tvl", {2});
    // Matches the name whatever its case and returns the name as it is on disk.
    EXPECT_EQ(dataFilePath(dir, "tdata5.tvl"), dir / "TDATA5.TVL");
    EXPECT_EQ(dataFilePath(dir, "tdata3.tvl"), dir / "tdata3.tvl");
    EXPECT_TRUE(dataFileExists(dir, "tdata5.tvl"));
    EXPECT_FALSE(dataFileExists(dir, "tdata2.tvl"));
    // With no match, the path is simply the directory joined with the name.
    EXPECT_EQ(dataFilePath(dir, "tdata2.tvl"), dir / "tdata2.tvl");
    // A missing directory gives false rather than an error.
    EXPECT_FALSE(dataFileExists(t / "missing", "tdata5.tvl"));
}

TEST(DataFiles, BackupReplacesAnEarlierOne) {
    TempDir data, install;
    writeBytes(data / "tdata5.tvl", {1, 2, 3});
    // The backup goes to the install directory, with .bak in place of .tvl.
    ASSERT_TRUE(makeBackup(data.path(), install.path(), 5));
    EXPECT_EQ(readBytes(install / "tdata5.bak"), (Bytes{1, 2, 3}));
    writeBytes(data / "tdata5.tvl", {9});
    // A second backup overwrites the first.
    ASSERT_TRUE(makeBackup(data.path(), install.path(), 5));
    EXPECT_EQ(readBytes(install / "tdata5.bak"), (Bytes{9}));
}

TEST(DataFiles, AFailedBackupSaysWhichFileAndWhy) {
    TempDir data, install;
    // With no source file, the message names the source.
    Status missing = makeBackup(data.path(), install.path(), 4);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("tdata4.tvl"), std::string::npos);

    // An install directory that is not a directory stops even root; the old file
    // stays as it was.
    writeBytes(data / "tdata4.tvl", {1});
    writeBytes(install / "not a folder", {7});
    // The install path is a regular file, so no .bak can be made under it.
    Status blocked = makeBackup(data.path(), install / "not a folder", 4);
    EXPECT_FALSE(blocked.ok);
    EXPECT_NE(blocked.message.find("tdata4.bak"), std::string::npos) << blocked.message;
    EXPECT_EQ(readBytes(install / "not a folder"), (Bytes{7}));
    EXPECT_EQ(readBytes(data / "tdata4.tvl"), (Bytes{1}));

    // The skip comes after the checks above, so a run as root still makes them.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    writeBytes(data / "tdata4.tvl", {1});
    // Read and search only, no write, so the .bak cannot be created.
    fs::permissions(install.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Status denied = makeBackup(data.path(), install.path(), 4);
    EXPECT_FALSE(denied.ok);
    EXPECT_NE(denied.message.find("tdata4.bak"), std::string::npos);
}

TEST(DataFiles, PatchKeepsUntouchedBytesAndRefusesToResize) {
    TempDir t;
    const fs::path p = t / "tdata6.tvl";
    writeBytes(p, {1, 2, 3, 4});
    // Only byte 1 changes; the save writes back all four bytes.
    ASSERT_TRUE(patchFile(p, [](Bytes& b) { b[1] = 20; return Status::success(); }));
    EXPECT_EQ(readBytes(p), (Bytes{1, 20, 3, 4}));
    // A callback that changes the length is refused.
    Status grown = patchFile(p, [](Bytes& b) { b.push_back(5); return Status::success(); });
    EXPECT_FALSE(grown.ok);
    EXPECT_EQ(readBytes(p), (Bytes{1, 20, 3, 4}));
    // A callback that fails discards the change it made.
    Status refused = patchFile(p, [](Bytes& b) { b[0] = 0; return Status::failure("no"); });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(readBytes(p), (Bytes{1, 20, 3, 4}));
    EXPECT_FALSE(patchFile(t / "none.tvl", [](Bytes&) { return Status::success(); }).ok);
}


// The files a directory holds besides `keep`: a failed save leaves no temporary file.
std::vector<std::string> strayFiles(const fs::path& dir, const std::string& keep) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != keep) out.push_back(e.path().filename().string());
    return out;
}

// Clears the save fault when a test ends, however it ends.
struct SaveFaultGuard {
    ~SaveFaultGuard() { setSaveFault({}); }
};

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    // seed + 31 * i wraps mod 256; seeds 1 and 2 therefore differ at every byte.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + 31 * i);
    return b;
}

TEST(WholeFileSave, KeepsModeOwnerAndGroupAndSavesThroughALink) {
    TempDir t, elsewhere;
    const fs::path real = elsewhere / "tdata5.tvl";
    writeBytes(real, {1, 2, 3});
    ::chmod(real.c_str(), 0640);
    if (::geteuid() == 0) {
        // Only root can hand the file to other ids; otherwise owner and group are compared against
        // the test's own.
        ASSERT_EQ(::chown(real.c_str(), 1234, 2345), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(real.c_str(), &before), 0);
    fs::create_symlink(real, t / "tdata5.tvl");

    // Saved through the link in t, which points into elsewhere.
    ASSERT_TRUE(writeWholeFile(t / "tdata5.tvl", {4, 5, 6, 7}));
    EXPECT_TRUE(fs::is_symlink(t / "tdata5.tvl"));
    EXPECT_EQ(readBytes(real), (Bytes{4, 5, 6, 7}));
    struct stat after {};
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // No temporary file is left beside the target.
    EXPECT_EQ(strayFiles(elsewhere.path(), "tdata5.tvl"), std::vector<std::string>{});

    // The process's umask does not take permissions away from the file.
    const mode_t oldMask = ::umask(022);
    ::chmod(real.c_str(), 0666);
    // The result is kept so that the umask is restored before an ASSERT can leave the test.
    const bool saved = writeWholeFile(real, {1}).ok;
    ::umask(oldMask);
    ASSERT_TRUE(saved);
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0666u);

    // A relative link, and a link to a file that is gone.
    fs::remove(t / "tdata5.tvl");
    // A relative link resolves against its own directory, t, not the working directory; it dangles
    // until the next lines create its target.
    fs::create_symlink("sub/real.tvl", t / "rel.tvl");
    fs::create_directory(t / "sub");
    writeBytes(t / "sub/real.tvl", {1});
    ASSERT_TRUE(writeWholeFile(t / "rel.tvl", {9, 9}));
    EXPECT_TRUE(fs::is_symlink(t / "rel.tvl"));
    EXPECT_EQ(readBytes(t / "sub/real.tvl"), (Bytes{9, 9}));
    fs::remove(t / "sub/real.tvl");
    // The link's target was just removed.
    const Status dangling = writeWholeFile(t / "rel.tvl", {1});
    EXPECT_FALSE(dangling.ok);
    EXPECT_NE(dangling.message.find("link"), std::string::npos) << dangling.message;
    // The save did not create the missing target.
    EXPECT_FALSE(fs::exists(t / "sub/real.tvl"));
}

TEST(WholeFileSave, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    TempDir t;
    const fs::path p = t / "tdata3.tvl";
    writeBytes(p, {1, 2, 3});
    ::chmod(p.c_str(), 0444);
    // The directory is writable, so the refusal comes from the file's own mode.
    const Status s = writeWholeFile(p, {7, 7, 7});
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("read-only"), std::string::npos) << s.message;
    EXPECT_EQ(readBytes(p), (Bytes{1, 2, 3}));
    EXPECT_EQ(strayFiles(t.path(), "tdata3.tvl"), std::vector<std::string>{});
    // The editors' writers go through the same save.
    EXPECT_FALSE(patchFile(p, [](Bytes& b) { b[0] = 9; return Status::success(); }).ok);
    EXPECT_EQ(readBytes(p), (Bytes{1, 2, 3}));
}

// Every call a save makes is failed in turn: each failure is reported, and the
// file is the old one whole (or, once the rename is done, the new one whole).
TEST(WholeFileSave, AFailureAtAnyCallLeavesAWholeFile) {
    SaveFaultGuard guard;
    TempDir t;
    const fs::path p = t / "tdata4.tvl";
    const Bytes oldBytes = pattern(5000, 1), newBytes = pattern(5000, 2);

    std::vector<SaveCall> calls;
    writeBytes(p, oldBytes);
    // Records each step; returning 0 lets it go ahead.
    setSaveFault([&](SaveCall c) { calls.push_back(c); return 0; });
    ASSERT_TRUE(writeWholeFile(p, newBytes));
    ASSERT_EQ(calls, (std::vector<SaveCall>{SaveCall::CreateTemp, SaveCall::Write, SaveCall::SyncFile, SaveCall::Rename,
                                            SaveCall::SyncDirectory}));

    for (std::size_t k = 0; k < calls.size(); ++k) {
        SCOPED_TRACE(saveCallName(calls[k]));
        writeBytes(p, oldBytes);
        std::size_t n = 0;
        // n counts the steps in this save and fails the k-th with EIO.
        setSaveFault([&](SaveCall) { return n++ == k ? EIO : 0; });
        const Status s = writeWholeFile(p, newBytes);
        // The hook holds n by reference and n ends with this iteration, so the hook is cleared
        // first.
        setSaveFault({});
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.message.find(std::strerror(EIO)), std::string::npos) << s.message;
        // Only SyncDirectory comes after the rename, so only its failure leaves the new content.
        EXPECT_EQ(readBytes(p), calls[k] == SaveCall::SyncDirectory ? newBytes : oldBytes);
        EXPECT_EQ(strayFiles(t.path(), "tdata4.tvl"), std::vector<std::string>{});
    }
}

// Where no file can be made in the directory, only a save of the file's own
// length is written, in place; a failure there is reported.
TEST(WholeFileSave, InPlaceFallbackOnlyForTheSameLength) {
    SaveFaultGuard guard;
    TempDir t;
    const fs::path p = t / "tdata6.tvl";
    writeBytes(p, {1, 2, 3, 4});
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);

    std::vector<SaveCall> calls;
    setSaveFault([&](SaveCall c) {
        calls.push_back(c);
        // Failing CreateTemp with EACCES forces the in-place fallback.
        return c == SaveCall::CreateTemp ? EACCES : 0;
    });
    ASSERT_TRUE(writeWholeFile(p, {5, 6, 7, 8}));
    EXPECT_EQ(calls, (std::vector<SaveCall>{SaveCall::CreateTemp, SaveCall::OpenInPlace, SaveCall::WriteInPlace,
                                            SaveCall::SyncInPlace}));
    EXPECT_EQ(readBytes(p), (Bytes{5, 6, 7, 8}));
    struct stat after {};
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    // Same inode: the bytes were written into the existing file, not swapped in.
    EXPECT_EQ(after.st_ino, before.st_ino);

    // 3 and 5 bytes against the file's 4.
    for (const Bytes& other : {Bytes{1, 2, 3}, Bytes{1, 2, 3, 4, 5}}) {
        const Status s = writeWholeFile(p, other);
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.message.find("length"), std::string::npos) << s.message;
        EXPECT_EQ(readBytes(p), (Bytes{5, 6, 7, 8}));
    }
    for (SaveCall failing : {SaveCall::OpenInPlace, SaveCall::WriteInPlace, SaveCall::SyncInPlace}) {
        SCOPED_TRACE(saveCallName(failing));
        setSaveFault([&](SaveCall c) { return c == SaveCall::CreateTemp ? EACCES : c == failing ? EIO : 0; });
        const Status s = writeWholeFile(p, {9, 9, 9, 9});
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.message.find(std::strerror(EIO)), std::string::npos) << s.message;
        // A failed SyncInPlace comes after the write, so the content is not checked then.
        if (failing != SaveCall::SyncInPlace) {
            EXPECT_EQ(readBytes(p), (Bytes{5, 6, 7, 8}));
        }
    }
    // A new file cannot be made that way at all.
    setSaveFault([](SaveCall c) { return c == SaveCall::CreateTemp ? EACCES : 0; });
    // The fallback only rewrites an existing file of the same length; it cannot create one.
    EXPECT_FALSE(writeWholeFile(t / "new.tvl", {1}).ok);
    EXPECT_FALSE(fs::exists(t / "new.tvl"));
}

// A disk that fills up during the save (here: a file size limit below the new
// content) fails the save with a message and leaves the old file.
TEST(WholeFileSave, AFullDiskLeavesTheOldFile) {
    TempDir t;
    const fs::path p = t / "tdata5.tvl";
    const Bytes oldBytes = pattern(3000, 3);
    writeBytes(p, oldBytes);
    // Forks so that the size limit and the signal setting apply only to the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        // 1024 bytes, below the 3000 the save needs.
        const struct rlimit limit {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Status s = writeWholeFile(p, pattern(3000, 4));
        // Exit code 0 only if the save failed with the EFBIG text; the _exit that follows ends the
        // child without running the exit handlers it copied.
        const bool expected = !s.ok && s.message.find(std::strerror(EFBIG)) != std::string::npos;
        ::_exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child's exit code carries the verdict back to the parent.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with the file size error";
    // The old 3000 bytes are still whole.
    EXPECT_EQ(readBytes(p), oldBytes);
    EXPECT_EQ(strayFiles(t.path(), "tdata5.tvl"), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrel
