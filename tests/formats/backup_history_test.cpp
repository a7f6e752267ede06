// The kept backups: every backup an editor replaces is kept in backups/ unless
// it equals the newest kept one, and the newest 20 per file stay.
#include "formats/backup_history.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

std::vector<std::vector<std::uint8_t>> contents(const std::vector<fs::path>& files) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& f : files) out.push_back(readBytes(f));
    return out;
}

TEST(BackupHistory, NothingIsKeptBeforeTheFirstBackup) {
    TempDir install;
    ASSERT_TRUE(keepBackupHistory(install.path(), 5).ok);
    EXPECT_FALSE(fs::exists(install / "backups"));
}

TEST(BackupHistory, EachReplacedBackupIsKeptOnceUnderItsDateAndTime) {
    TempDir install;
    const fs::path bak = install / "tdata5.bak";
    writeBytes(bak, {1, 2, 3});
    // The backup was made at a known moment: its name carries that moment.
    const auto made = fs::file_time_type::clock::now() - std::chrono::hours(30);
    fs::last_write_time(bak, made);
    ASSERT_TRUE(keepBackupHistory(install.path(), 5).ok);
    auto kept = keptBackups(install.path(), 5);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readBytes(kept[0]), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(std::regex_match(kept[0].filename().string(), std::regex(R"(tdata5-\d{8}-\d{6}\.bak)")))
        << kept[0];
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(fs::file_time_type::clock::to_sys(made)));
    std::tm local{};
    localtime_r(&t, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    EXPECT_EQ(kept[0].filename().string().substr(7, 8), day);

    // The same bytes again (an opening without a save in between): nothing new.
    ASSERT_TRUE(keepBackupHistory(install.path(), 5).ok);
    EXPECT_EQ(keptBackups(install.path(), 5).size(), 1u);

    // Other bytes with the same time stamp: kept beside it, after it in order.
    writeBytes(bak, {4});
    fs::last_write_time(bak, made);
    ASSERT_TRUE(keepBackupHistory(install.path(), 5).ok);
    kept = keptBackups(install.path(), 5);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(contents(kept), (std::vector<std::vector<std::uint8_t>>{{1, 2, 3}, {4}}));
    EXPECT_EQ(kept[1].filename().string(), kept[0].stem().string() + "_01.bak");

    // Going back to the first bytes is a change against the newest kept one.
    writeBytes(bak, {1, 2, 3});
    ASSERT_TRUE(keepBackupHistory(install.path(), 5).ok);
    EXPECT_EQ(keptBackups(install.path(), 5).size(), 3u);

    // The backup itself and the other files' histories are left alone.
    EXPECT_EQ(readBytes(bak), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(keptBackups(install.path(), 15).empty());
    EXPECT_TRUE(keptBackups(install.path(), 1).empty());
}

TEST(BackupHistory, OnlyTheNewestTwentyPerFileStay) {
    TempDir install;
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(100);
    // tdata1 and tdata15 share a prefix of digits: neither may prune the other.
    writeBytes(install / "tdata15.bak", {15});
    ASSERT_TRUE(keepBackupHistory(install.path(), 15).ok);
    for (int i = 1; i <= 25; ++i) {
        writeBytes(install / "tdata1.bak", {static_cast<std::uint8_t>(i)});
        fs::last_write_time(install / "tdata1.bak", start + std::chrono::minutes(i));
        ASSERT_TRUE(keepBackupHistory(install.path(), 1).ok);
    }
    const auto kept = keptBackups(install.path(), 1);
    ASSERT_EQ(kept.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(readBytes(kept[i]), (std::vector<std::uint8_t>{std::uint8_t(i + 6)}));
    EXPECT_EQ(keptBackups(install.path(), 15).size(), 1u);
}

TEST(BackupHistory, ABackupThatCannotBeKeptIsAFailureNamingIt) {
    TempDir install;
    writeBytes(install / "tdata3.bak", {3});
    writeBytes(install / "backups", {0});  // a file where the folder should be
    const Status s = keepBackupHistory(install.path(), 3);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("tdata3.bak"), std::string::npos) << s.message;
    EXPECT_EQ(readBytes(install / "tdata3.bak"), (std::vector<std::uint8_t>{3}));
}

}  // namespace
}  // namespace tavrel
