#include "formats/files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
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
    EXPECT_EQ(dataFilePath(dir, "tdata5.tvl"), dir / "TDATA5.TVL");
    EXPECT_EQ(dataFilePath(dir, "tdata3.tvl"), dir / "tdata3.tvl");
    EXPECT_TRUE(dataFileExists(dir, "tdata5.tvl"));
    EXPECT_FALSE(dataFileExists(dir, "tdata2.tvl"));
    EXPECT_EQ(dataFilePath(dir, "tdata2.tvl"), dir / "tdata2.tvl");
    EXPECT_FALSE(dataFileExists(t / "missing", "tdata5.tvl"));
}

TEST(DataFiles, BackupReplacesAnEarlierOne) {
    TempDir data, install;
    writeBytes(data / "tdata5.tvl", {1, 2, 3});
    ASSERT_TRUE(makeBackup(data.path(), install.path(), 5));
    EXPECT_EQ(readBytes(install / "tdata5.bak"), (Bytes{1, 2, 3}));
    writeBytes(data / "tdata5.tvl", {9});
    ASSERT_TRUE(makeBackup(data.path(), install.path(), 5));
    EXPECT_EQ(readBytes(install / "tdata5.bak"), (Bytes{9}));
}

TEST(DataFiles, AFailedBackupSaysWhichFileAndWhy) {
    TempDir data, install;
    Status missing = makeBackup(data.path(), install.path(), 4);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("tdata4.tvl"), std::string::npos);

    // An install directory that is not a directory stops even root; the old file
    // stays as it was.
    writeBytes(data / "tdata4.tvl", {1});
    writeBytes(install / "not a folder", {7});
    Status blocked = makeBackup(data.path(), install / "not a folder", 4);
    EXPECT_FALSE(blocked.ok);
    EXPECT_NE(blocked.message.find("tdata4.bak"), std::string::npos) << blocked.message;
    EXPECT_EQ(readBytes(install / "not a folder"), (Bytes{7}));
    EXPECT_EQ(readBytes(data / "tdata4.tvl"), (Bytes{1}));

    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    writeBytes(data / "tdata4.tvl", {1});
    fs::permissions(install.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Status denied = makeBackup(data.path(), install.path(), 4);
    EXPECT_FALSE(denied.ok);
    EXPECT_NE(denied.message.find("tdata4.bak"), std::string::npos);
}

TEST(DataFiles, PatchKeepsUntouchedBytesAndRefusesToResize) {
    TempDir t;
    const fs::path p = t / "tdata6.tvl";
    writeBytes(p, {1, 2, 3, 4});
    ASSERT_TRUE(patchFile(p, [](Bytes& b) { b[1] = 20; return Status::success(); }));
    EXPECT_EQ(readBytes(p), (Bytes{1, 20, 3, 4}));
    Status grown = patchFile(p, [](Bytes& b) { b.push_back(5); return Status::success(); });
    EXPECT_FALSE(grown.ok);
    EXPECT_EQ(readBytes(p), (Bytes{1, 20, 3, 4}));
    Status refused = patchFile(p, [](Bytes& b) { b[0] = 0; return Status::failure("no"); });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(readBytes(p), (Bytes{1, 20, 3, 4}));
    EXPECT_FALSE(patchFile(t / "none.tvl", [](Bytes&) { return Status::success(); }).ok);
}

}  // namespace
}  // namespace tavrel
