// Recovery copies: what is written is read back whole, anything damaged, cut
// short or planted is refused, saves run inside a capture write nothing, and a
// run's lock tells a killed run from a running one.
#include "formats/file_set.h"
#include "formats/file_substitute.h"
#include "formats/file_watch.h"
#include "formats/files.h"
#include "formats/recovery.h"
#include "formats/recovery_merge.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

RecoveryCopy sampleCopy(const std::string& dir = "/games/t2") {
    RecoveryCopy c;
    c.key = {dir, 2, 1};
    c.window = "MonsterEditor";
    c.opener = "MonsterEditorButton";
    c.run = "0123456789abcdef";
    c.savedAt = 1'800'000'000;
    c.files.push_back({"tdata5.tvl", {1, 2, 3, 4, 5}, {1, 2, 9, 4, 5}});
    c.files.push_back({"tdata3.tvl", {}, {7}});
    return c;
}

TEST(RecoveryCopy, WrittenCopyIsReadBackWholeAndListed) {
    TempDir home;
    const fs::path dir = home / "share" / "recovery";  // made with its parents
    RecoveryCopy a = sampleCopy();
    RecoveryCopy b = sampleCopy("/games/other");
    b.state = RecoveryCopy::State::Dropped;
    b.savedAt = a.savedAt - 60;
    ASSERT_TRUE(writeRecoveryCopy(dir, a)) << "first";
    ASSERT_TRUE(writeRecoveryCopy(dir, b)) << "second";
    EXPECT_NE(a.fileName(), b.fileName()) << "one copy per window and key";
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the user's game data stays the user's";

    RecoveryCopy back;
    ASSERT_TRUE(readRecoveryCopy(dir, a.fileName(), back));
    EXPECT_EQ(back, a);
    const std::vector<ListedCopy> listed = listRecoveryCopies(dir);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].copy, b) << "oldest first";
    EXPECT_EQ(listed[1].copy, a);

    // A newer copy of the same window and key replaces the older.
    a.files[0].edited = {6, 6};
    ASSERT_TRUE(writeRecoveryCopy(dir, a));
    ASSERT_TRUE(readRecoveryCopy(dir, a.fileName(), back));
    EXPECT_EQ(back.files[0].edited, (Bytes{6, 6}));
    EXPECT_EQ(listRecoveryCopies(dir).size(), 2u);

    ASSERT_TRUE(removeRecoveryCopy(dir, a.fileName()));
    ASSERT_TRUE(removeRecoveryCopy(dir, a.fileName())) << "a copy already gone is no failure";
    EXPECT_EQ(listRecoveryCopies(dir).size(), 1u);
}

TEST(RecoveryCopy, KeyNamesDirectoryGameAndVersion) {
    const RecoveryKey k{"/games/t2", 2, 1};
    EXPECT_EQ(k.hash().size(), 16u);
    for (const RecoveryKey& other : {RecoveryKey{"/games/t2/", 2, 1}, RecoveryKey{"/games/t1", 2, 1},
                                     RecoveryKey{"/games/t2", 1, 1}, RecoveryKey{"/games/t2", 2, 0}})
        EXPECT_NE(other.hash(), k.hash()) << other.directory << " " << other.game << " " << other.gameIIVersion;
    EXPECT_EQ((RecoveryKey{"/games/t2", 2, 1}).hash(), k.hash());
}

TEST(RecoveryCopy, DamagedOrCutShortCopyIsRefused) {
    const Bytes good = encodeRecoveryCopy(sampleCopy());
    RecoveryCopy out;
    ASSERT_TRUE(decodeRecoveryCopy(good, out));
    // Every cut, and a changed byte anywhere, is found.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(decodeRecoveryCopy(cut, out)) << "cut at " << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes bad = good;
        bad[i] ^= 0x10;
        EXPECT_FALSE(decodeRecoveryCopy(bad, out)) << "byte " << i;
    }
    // A file name that leaves the data directory is never taken, sum or not.
    RecoveryCopy escape = sampleCopy();
    escape.files[0].name = "../tdata5.tvl";
    const Status s = decodeRecoveryCopy(encodeRecoveryCopy(escape), out);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message.find("outside the data directory"), std::string::npos) << s.message;
}

TEST(RecoveryCopy, PlantedLinkIsNeitherReadNorWrittenThrough) {
    TempDir home, elsewhere;
    const fs::path dir = home / "recovery";
    const RecoveryCopy copy = sampleCopy();
    // A link to a valid copy of someone else's in the copy's place.
    const fs::path victim = elsewhere / "theirs.tvr";
    const Bytes theirs = encodeRecoveryCopy(sampleCopy("/games/theirs"));
    writeBytes(victim, theirs);
    fs::create_directories(dir);
    fs::create_symlink(victim, dir / copy.fileName());

    RecoveryCopy out;
    const Status read = readRecoveryCopy(dir, copy.fileName(), out);
    EXPECT_FALSE(read);
    EXPECT_NE(read.message.find("symbolic link"), std::string::npos) << read.message;
    std::vector<std::string> problems;
    EXPECT_TRUE(listRecoveryCopies(dir, &problems).empty());
    ASSERT_EQ(problems.size(), 1u);

    ASSERT_TRUE(writeRecoveryCopy(dir, copy));
    EXPECT_EQ(readBytes(victim), theirs) << "the link's target is untouched";
    EXPECT_FALSE(fs::is_symlink(dir / copy.fileName()));
    ASSERT_TRUE(readRecoveryCopy(dir, copy.fileName(), out));
    EXPECT_EQ(out, copy);

    // A link in the copy's place is removed as itself.
    fs::remove(dir / copy.fileName());
    fs::create_symlink(victim, dir / copy.fileName());
    ASSERT_TRUE(removeRecoveryCopy(dir, copy.fileName()));
    EXPECT_EQ(readBytes(victim), theirs);

    // A recovery folder that is a link is refused for writing and reading.
    const fs::path linked = home / "linked";
    fs::create_symlink(elsewhere.path(), linked);
    const Status w = writeRecoveryCopy(linked, copy);
    EXPECT_FALSE(w);
    EXPECT_NE(w.message.find("symbolic link"), std::string::npos) << w.message;
    EXPECT_FALSE(fs::exists(elsewhere / copy.fileName()));
    fs::copy_file(victim, elsewhere / copy.fileName());
    EXPECT_FALSE(readRecoveryCopy(linked, copy.fileName(), out));
    problems.clear();
    EXPECT_TRUE(listRecoveryCopies(linked, &problems).empty());
    EXPECT_EQ(problems.size(), 1u);
}

// A capture gives the bytes a save would write over the bytes as read, and
// leaves the disk alone, whatever the disk holds meanwhile.
TEST(SubstituteFiles, CapturedSavesWriteNothingAndStartFromTheBytesGiven) {
    TempDir dir;
    const fs::path a = dir / "tdata5.tvl", b = dir / "tdata3.tvl";
    writeBytes(a, {9, 9, 9, 9});  // the disk changed since the read
    writeBytes(b, {8, 8});
    std::map<std::string, Bytes> asRead{{FilesAsRead::key(a), {1, 2, 3, 4}}};
    std::vector<SubstitutedFile> written;
    {
        SubstituteFiles capture(asRead, true);
        ASSERT_TRUE(patchFile(a, [](Bytes& data) {
            data[1] = 0x20;
            return Status::success();
        }));
        ASSERT_TRUE(writeFilesTogether({{b, {5, 5, 5}}}));
        ASSERT_TRUE(patchFile(a, [](Bytes& data) {
            data[2] = 0x30;
            return Status::success();
        }));
        written = capture.written();
    }
    EXPECT_EQ(readBytes(a), (Bytes{9, 9, 9, 9}));
    EXPECT_EQ(readBytes(b), (Bytes{8, 8}));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].path, a);
    EXPECT_EQ(written[0].data, (Bytes{1, 2, 0x30, 4})) << "the second save of a file patches the bytes as read";
    EXPECT_EQ(written[1].data, (Bytes{5, 5, 5}));

    // Reads only: the reader sees the bytes given, the disk stays, and saves write.
    {
        SubstituteFiles reads(asRead, false);
        Bytes got;
        ASSERT_TRUE(readWholeFile(a, got));
        EXPECT_EQ(got, (Bytes{1, 2, 3, 4}));
        ASSERT_TRUE(readWholeFile(b, got));
        EXPECT_EQ(got, (Bytes{8, 8})) << "a file not given is read from the disk";
        ASSERT_TRUE(writeWholeFile(b, {4}));
    }
    EXPECT_EQ(readBytes(b), (Bytes{4}));
    Bytes got;
    ASSERT_TRUE(readWholeFile(a, got));
    EXPECT_EQ(got, (Bytes{9, 9, 9, 9})) << "the scope is gone";
}

TEST(FilesAsRead, KeepsTheBytesOnlyWhenAsked) {
    TempDir dir;
    const fs::path a = dir / "tdata5.tvl";
    writeBytes(a, {1, 2, 3});
    FilesAsRead plain, keeping;
    keeping.keepBytes(true);
    Bytes got;
    {
        RememberReads r1(plain);
        ASSERT_TRUE(readWholeFile(a, got));
    }
    {
        RememberReads r2(keeping);
        ASSERT_TRUE(readWholeFile(a, got));
    }
    EXPECT_EQ(plain.bytesOf(a), nullptr);
    ASSERT_NE(keeping.bytesOf(a), nullptr);
    EXPECT_EQ(*keeping.bytesOf(a), (Bytes{1, 2, 3}));
    {
        CheckedSaves saves(keeping);
        ASSERT_TRUE(writeWholeFile(a, {4, 5}));
    }
    EXPECT_EQ(*keeping.bytesOf(a), (Bytes{4, 5})) << "a save is the new state as read";
}

// Files whose records cannot be merged field by field are refused whole, and
// nothing of them is taken.
TEST(RecoveryMerge, RefusesKindsItCannotMergeFieldByField) {
    const Bytes base{1, 2, 3}, mine{1, 9, 3}, theirs{4, 2, 3};
    for (const char* name : {"tdata6.tvl", "tdata15.tvl", "tdata19.tvl", "notes.txt", "tdata5.tvl.bak"}) {
        MergedFile out;
        const Status s = mergeRecoveredFile(name, GameVersion{2, 1}, base, mine, theirs, out);
        EXPECT_FALSE(s) << name;
        EXPECT_NE(s.message.find(name), std::string::npos) << s.message;
        EXPECT_EQ(out.bytes, theirs) << name;
        EXPECT_EQ(out.applied, 0u) << name;
    }
}

TEST(RunLock, KilledRunIsAbandonedRunningAndEndedRunsAreNot) {
    TempDir home;
    const fs::path dir = home / "recovery";
    RunLock mine(dir);
    ASSERT_TRUE(mine.ok());
    EXPECT_TRUE(RunLock::running(dir, mine.id()));

    // Another process takes a lock and is killed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunLock theirs(dir);
        const std::string id = theirs.id();
        (void)!::write(ready[1], id.data(), id.size());
        for (;;) ::pause();
    }
    char buf[64] = {};
    const ssize_t n = ::read(ready[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    const std::string theirs(buf, static_cast<std::size_t>(n));
    EXPECT_TRUE(RunLock::running(dir, theirs)) << "held by a live process";
    EXPECT_TRUE(RunLock::abandoned(dir).empty());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(RunLock::running(dir, theirs));
    EXPECT_EQ(RunLock::abandoned(dir), std::vector<std::string>{theirs});
    RunLock::forget(dir, {theirs, mine.id()});
    EXPECT_TRUE(RunLock::abandoned(dir).empty());
    EXPECT_TRUE(RunLock::running(dir, mine.id())) << "a running run's lock is never forgotten";

    // A run that ends normally leaves nothing behind.
    mine.end();
    EXPECT_FALSE(RunLock::running(dir, mine.id()));
    EXPECT_TRUE(RunLock::abandoned(dir).empty());
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace tavrel
