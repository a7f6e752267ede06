// Saving several files together: all take their new content, or none does.
#include "formats/file_set.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

const Bytes kOld[3] = {{1, 2, 3}, {4, 5, 6, 7}, {8}};
const Bytes kNew[3] = {{9, 9}, {10, 11, 12, 13, 14, 15}, {}};

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct ThreeFiles {
    TempDir dir;
    std::vector<FileContent> contents;
    ThreeFiles() {
        for (int i = 0; i < 3; ++i) {
            const fs::path p = dir / ("f" + std::to_string(i));
            writeBytes(p, kOld[i]);
            contents.push_back({p, kNew[i]});
        }
    }
    void expectOld() const {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(readBytes(contents[i].path), kOld[i]) << i;
    }
};

TEST(WriteFilesTogether, ReplacesEveryFileKeepingModeAndLinksAndLeavesNothingBehind) {
    ThreeFiles t;
    ::chmod(t.contents[1].path.c_str(), 0604);
    // The third is reached through a link, which stays a link.
    const fs::path real = t.dir / "real";
    fs::rename(t.contents[2].path, real);
    fs::create_symlink(real, t.contents[2].path);

    ASSERT_TRUE(writeFilesTogether(t.contents));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readBytes(t.contents[i].path), kNew[i]) << i;
    EXPECT_TRUE(fs::is_symlink(t.contents[2].path));
    EXPECT_EQ(readBytes(real), kNew[2]);
    struct stat st {};
    ASSERT_EQ(::stat(t.contents[1].path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(namesIn(t.dir.path()), (std::vector<std::string>{"f0", "f1", "f2", "real"}));
}

// Whatever stops the save, and wherever, every file keeps its old content and no
// temporary file is left; the message names the file.
TEST(WriteFilesTogether, AFailureAnywhereLeavesEveryFileAsItWas) {
    struct Case {
        const char* what;
        int file;
        std::function<void(ThreeFiles&)> before;        // before the save
        std::function<void(ThreeFiles&, std::size_t)> during;  // just before file i is replaced
        const char* reason;
    };
    const Case cases[] = {
        {"read-only", 1, [](ThreeFiles& t) { ::chmod(t.contents[1].path.c_str(), 0444); }, {}, "read-only"},
        {"missing", 2, [](ThreeFiles& t) { fs::remove(t.contents[2].path); }, {}, "No such file"},
        {"a directory", 0, [](ThreeFiles& t) {
             fs::remove(t.contents[0].path);
             fs::create_directory(t.contents[0].path);
         }, {}, "not a regular file"},
        // The third cannot be replaced after the first two were: they get their
        // old content back.
        {"replaced by a directory part-way", 2, {}, [](ThreeFiles& t, std::size_t i) {
             if (i != 2) return;
             fs::remove(t.contents[2].path);
             fs::create_directories(t.contents[2].path / "inside");
         }, "f2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeFiles t;
        if (c.before) c.before(t);
        const auto before = namesIn(t.dir.path());
        const Status s = c.during ? writeFilesTogether(t.contents, [&](std::size_t i) { c.during(t, i); })
                                  : writeFilesTogether(t.contents);
        EXPECT_FALSE(s.ok);
        EXPECT_NE(s.message.find(t.contents[c.file].path.string()), std::string::npos) << s.message;
        EXPECT_NE(s.message.find(c.reason), std::string::npos) << s.message;
        EXPECT_NE(s.message.find("No file was changed."), std::string::npos) << s.message;
        for (int i = 0; i < 3; ++i)
            if (i != c.file) {
                EXPECT_EQ(readBytes(t.contents[i].path), kOld[i]) << i;
            }
        // A refused file that is still a file keeps its content too.
        if (fs::is_regular_file(t.contents[c.file].path)) {
            EXPECT_EQ(readBytes(t.contents[c.file].path), kOld[c.file]);
        }
        EXPECT_EQ(namesIn(t.dir.path()), before);
    }
}

}  // namespace
}  // namespace tavrel
