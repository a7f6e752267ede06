// The files the program makes for itself (backups, kept backups) never write
// through a link, a device or anything else planted under their names.
#include "formats/backup_history.h"
#include "formats/files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

const Bytes kVictim{'m', 'i', 'n', 'e'};

struct SaveFaultGuard {
    ~SaveFaultGuard() { setSaveFault({}); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Whatever is planted under the name, the own file takes its place and the
// planted thing's target is never written.
TEST(OwnFile, ReplacesWhatIsInItsPlaceWithoutWritingThroughIt) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& name, const fs::path& victim)> plant;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"an earlier own file", [](const fs::path& n, const fs::path&) { writeBytes(n, {7, 7, 7, 7, 7, 7}); }},
        {"a link to another's file", [](const fs::path& n, const fs::path& v) { fs::create_symlink(v, n); }},
        {"a link to a file not there yet",
         [](const fs::path& n, const fs::path& v) { fs::create_symlink(v.parent_path() / "new", n); }},
        {"a link to a directory", [](const fs::path& n, const fs::path& v) { fs::create_symlink(v.parent_path(), n); }},
        {"a named pipe", [](const fs::path& n, const fs::path&) { ASSERT_EQ(::mkfifo(n.c_str(), 0666), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir install, other;
        const fs::path victim = other / "victim";
        writeBytes(victim, kVictim);
        c.plant(install / "tdata5.bak", victim);

        const Status s = writeOwnFile(install.path(), "tdata5.bak", {1, 2, 3});
        ASSERT_TRUE(s.ok) << s.message;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(install / "tdata5.bak")));
        EXPECT_EQ(readBytes(install / "tdata5.bak"), (Bytes{1, 2, 3}));
        EXPECT_EQ(readBytes(victim), kVictim);
        EXPECT_EQ(namesIn(other.path()), std::vector<std::string>{"victim"}) << "nothing made beside the victim";
        EXPECT_EQ(namesIn(install.path()), std::vector<std::string>{"tdata5.bak"}) << "no temporary file left";
    }
}

TEST(OwnFile, RefusesWhatItMayNotReplaceAndSaysWhy) {
    SaveFaultGuard guard;
    TempDir install, other;
    const fs::path victim = other / "victim";
    writeBytes(victim, kVictim);

    // A directory of that name.
    fs::create_directory(install / "temp.tvl");
    Status s = writeOwnFile(install.path(), "temp.tvl", {1});
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(has(s.message, (install / "temp.tvl").string()) && has(s.message, "directory")) << s.message;
    EXPECT_TRUE(fs::is_directory(install / "temp.tvl"));

    // Another user's link in a folder where only the owner may remove it: the
    // rename is refused (EPERM; made here through the seam, as the tests run as
    // any user).
    fs::create_symlink(victim, install / "tdata3.bak");
    setSaveFault([](SaveCall c) { return c == SaveCall::Rename ? EPERM : 0; });
    s = writeOwnFile(install.path(), "tdata3.bak", {1, 2});
    setSaveFault({});
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(has(s.message, (install / "tdata3.bak").string()) && has(s.message, "symbolic link") &&
                has(s.message, "cannot be removed") && has(s.message, std::strerror(EPERM)))
        << s.message;
    EXPECT_TRUE(fs::is_symlink(install / "tdata3.bak"));
    EXPECT_EQ(readBytes(victim), kVictim);
    EXPECT_EQ(namesIn(install.path()), (std::vector<std::string>{"tdata3.bak", "temp.tvl"}));

    // A folder that must not be a link.
    fs::create_symlink(other.path(), install / "backups");
    s = writeOwnFile(install / "backups", "tdata5-20260101-000000.bak", {1}, false);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(has(s.message, (install / "backups").string()) && has(s.message, "symbolic link")) << s.message;
    EXPECT_EQ(namesIn(other.path()), std::vector<std::string>{"victim"});
}

TEST(OwnFile, TheBackupOfAnEditorIsMadeInPlaceOfALink) {
    TempDir data, install, other;
    writeBytes(data / "tdata5.tvl", {5, 5, 5});
    writeBytes(other / "victim", kVictim);
    fs::create_symlink(other / "victim", install / "tdata5.bak");
    // An earlier backup that is a link is none of ours: nothing of it is kept.
    ASSERT_TRUE(keepBackupHistory(install.path(), 5).ok);
    EXPECT_FALSE(fs::exists(install / "backups"));
    ASSERT_TRUE(makeBackup(data.path(), install.path(), 5).ok);
    EXPECT_FALSE(fs::is_symlink(install / "tdata5.bak"));
    EXPECT_EQ(readBytes(install / "tdata5.bak"), (Bytes{5, 5, 5}));
    EXPECT_EQ(readBytes(other / "victim"), kVictim);
}

TEST(OwnFile, AKeptBackupReplacesALinkUnderItsName) {
    TempDir install, other;
    writeBytes(other / "victim", kVictim);
    writeBytes(install / "tdata5.bak", {1, 2, 3});
    fs::create_directory(install / "backups");
    // The name the backup is kept under: its time is the backup's.
    struct stat st {};
    ASSERT_EQ(::stat((install / "tdata5.bak").c_str(), &st), 0);
    char stamp[32];
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path kept = install / "backups" / (std::string("tdata5-") + stamp + ".bak");
    fs::create_symlink(other / "victim", kept);
    // A link that looks like an older kept backup is not one of ours either: it
    // is neither compared with nor removed as one.
    fs::create_symlink(other / "victim", install / "backups" / "tdata5-19990101-000000.bak");

    ASSERT_TRUE(keepBackupHistory(install.path(), 5, 1).ok);
    EXPECT_FALSE(fs::is_symlink(kept));
    EXPECT_EQ(readBytes(kept), (Bytes{1, 2, 3}));
    EXPECT_EQ(readBytes(other / "victim"), kVictim);
    EXPECT_EQ(keptBackups(install.path(), 5), std::vector<fs::path>{kept});
    EXPECT_TRUE(fs::is_symlink(install / "backups" / "tdata5-19990101-000000.bak"));
}

TEST(OwnFile, ABackupsFolderThatIsALinkIsRefused) {
    TempDir install, other;
    writeBytes(install / "tdata5.bak", {1, 2, 3});
    writeBytes(other / "tdata5-19990101-000000.bak", kVictim);
    fs::create_symlink(other.path(), install / "backups");

    EXPECT_TRUE(keptBackups(install.path(), 5).empty()) << "nothing is listed through the link";
    const Status s = keepBackupHistory(install.path(), 5, 0);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(has(s.message, (install / "backups").string()) && has(s.message, "symbolic link") &&
                has(s.message, "tdata5.bak"))
        << s.message;
    EXPECT_EQ(namesIn(other.path()), std::vector<std::string>{"tdata5-19990101-000000.bak"})
        << "nothing written into, or removed from, the folder the link points to";
    EXPECT_EQ(readBytes(other / "tdata5-19990101-000000.bak"), kVictim);
    EXPECT_EQ(readBytes(install / "tdata5.bak"), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace tavrel
