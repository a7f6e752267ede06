// A save never writes over what another program wrote since the file was read.
#include "formats/file_set.h"
#include "formats/file_watch.h"
#include "formats/files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tavrel {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

const Bytes kRead{1, 2, 3, 4, 5, 6};

struct SaveFaultGuard {
    ~SaveFaultGuard() { setSaveFault({}); }
};

// Sets the file's modification time `seconds` from now (negative: in the past).
void setTime(const fs::path& p, long seconds) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct timespec times[2] = {now, now};
    times[1].tv_sec += seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

struct timespec timeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtim;
}

void setTimeTo(const fs::path& p, const struct timespec& t) {
    struct timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

Status patchFirstByte(const fs::path& p) {
    return patchFile(p, [](Bytes& b) {
        b[0] = 0x70;
        return Status::success();
    });
}

// Between the read and the save another program does something (or nothing) to
// the file; the save writes only when the bytes are still those read.
TEST(FilesAsRead, ASaveWritesOnlyOverTheBytesItRead) {
    struct Case {
        const char* what;
        long ageAtRead;  // seconds before the read the file was last written
        std::function<void(const fs::path&)> other;
        bool refused;
        Bytes after;  // on disk after the save
    };
    const Bytes patched{0x70, 2, 3, 4, 5, 6};
    const Bytes same{9, 9, 9, 9, 9, 9};
    const Case cases[] = {
        {"nothing", 0, [](const fs::path&) {}, false, patched},
        {"nothing, to a file left alone for long", -3600, [](const fs::path&) {}, false, patched},
        {"a touch", 0, [](const fs::path& p) { setTime(p, 5); }, false, patched},
        {"a touch of a file left alone for long", -3600, [](const fs::path& p) { setTime(p, 0); }, false, patched},
        {"new bytes of the same length", -3600, [&](const fs::path& p) { writeBytes(p, same); }, true, same},
        // Written again within the clock's tick of the read: the time stays, the
        // hash still tells.
        {"new bytes of the same length and time", 0,
         [&](const fs::path& p) {
             const struct timespec t = timeOf(p);
             writeBytes(p, same);
             setTimeTo(p, t);
         },
         true, same},
        {"a longer file", -3600, [](const fs::path& p) { writeBytes(p, {1, 2, 3, 4, 5, 6, 7}); }, true,
         Bytes{1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        const fs::path p = t / "tdata4.tvl";
        writeBytes(p, kRead);
        if (c.ageAtRead) setTime(p, c.ageAtRead);
        FilesAsRead read;
        {
            RememberReads reads(read);
            Bytes data;
            ASSERT_TRUE(readWholeFile(p, data).ok);
        }
        c.other(p);
        CheckedSaves saves(read);
        const Status s = patchFirstByte(p);
        EXPECT_EQ(s.ok, !c.refused) << s.message;
        EXPECT_EQ(readBytes(p), c.after);
        if (c.refused) {
            EXPECT_EQ(saves.changed(), std::vector<fs::path>{p});
            EXPECT_EQ(s.message, p.string() + " changed by another program while it was being edited; nothing was written");
        } else {
            EXPECT_TRUE(saves.changed().empty());
        }
    }
}

TEST(FilesAsRead, AnOwnSaveIsNoChangeButAChangeAfterItIs) {
    TempDir t;
    const fs::path p = t / "tdata4.tvl";
    writeBytes(p, kRead);
    FilesAsRead read;
    {
        RememberReads reads(read);
        Bytes data;
        ASSERT_TRUE(readWholeFile(p, data).ok);
        // A second read in the same scope (a save patching the file as it is now)
        // does not replace the first.
        writeBytes(p, {6, 5, 4, 3, 2, 1});
        ASSERT_TRUE(readWholeFile(p, data).ok);
    }
    {
        CheckedSaves saves(read);
        EXPECT_FALSE(patchFirstByte(p).ok);
        EXPECT_EQ(readBytes(p), (Bytes{6, 5, 4, 3, 2, 1}));
    }
    {
        // The user's choice: save anyway. What is written is then what was read.
        CheckedSaves anyway(read, true);
        ASSERT_TRUE(patchFirstByte(p).ok);
        EXPECT_TRUE(anyway.changed().empty());
    }
    {
        CheckedSaves saves(read);
        ASSERT_TRUE(writeWholeFile(p, {1, 1, 1}).ok) << "the own save is no change";
        ASSERT_TRUE(writeWholeFile(p, {2, 2}).ok) << "neither is the next";
        EXPECT_EQ(readBytes(p), (Bytes{2, 2}));
    }
    writeBytes(p, {3, 3});
    CheckedSaves saves(read);
    EXPECT_FALSE(writeWholeFile(p, {4, 4}).ok);
    EXPECT_EQ(readBytes(p), (Bytes{3, 3}));
    // A file never read is not checked: it may be made.
    EXPECT_TRUE(writeWholeFile(t / "other.tvl", {1}).ok);
}

TEST(FilesAsRead, AFileGoneOrADirectoryIsAFailedSaveOfItsOwn) {
    TempDir t;
    const fs::path p = t / "tdata4.tvl";
    writeBytes(p, kRead);
    FilesAsRead read;
    {
        RememberReads reads(read);
        Bytes data;
        ASSERT_TRUE(readWholeFile(p, data).ok);
    }
    fs::remove(p);
    CheckedSaves saves(read);
    Status s = patchFirstByte(p);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("for reading"), std::string::npos) << s.message;
    fs::create_directory(p);
    s = writeWholeFile(p, kRead);
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.message.find("directory"), std::string::npos) << s.message;
    EXPECT_TRUE(saves.changed().empty());
}

// Several files saved together: one question's worth of names, nothing written.
TEST(FilesAsRead, FilesSavedTogetherAreAllCheckedFirst) {
    TempDir t;
    std::vector<FileContent> contents;
    FilesAsRead read;
    {
        RememberReads reads(read);
        for (int n : {2, 3, 5}) {
            const fs::path p = t / ("tdata" + std::to_string(n) + ".tvl");
            writeBytes(p, {std::uint8_t(n)});
            Bytes data;
            ASSERT_TRUE(readWholeFile(p, data).ok);
            contents.push_back({p, {std::uint8_t(n), 0xEE}});
        }
    }
    writeBytes(contents[0].path, {0x22});
    writeBytes(contents[2].path, {0x55});
    {
        CheckedSaves saves(read);
        const Status s = writeFilesTogether(contents);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(saves.changed(), (std::vector<fs::path>{contents[0].path, contents[2].path}));
        EXPECT_EQ(s.message, contents[0].path.string() + ", " + contents[2].path.string() +
                                 " changed by another program while they were being edited; nothing was written");
    }
    EXPECT_EQ(readBytes(contents[0].path), (Bytes{0x22}));
    EXPECT_EQ(readBytes(contents[1].path), (Bytes{3}));
    EXPECT_EQ(readBytes(contents[2].path), (Bytes{0x55}));
    {
        CheckedSaves anyway(read, true);
        ASSERT_TRUE(writeFilesTogether(contents).ok);
    }
    CheckedSaves saves(read);
    ASSERT_TRUE(writeFilesTogether(contents).ok) << "the own save is no change";
    for (const FileContent& c : contents) EXPECT_EQ(readBytes(c.path), c.data);
}

// The seam that tests use in place of another program.
TEST(FilesAsRead, TheSaveSeamCanChangeTheFileJustBeforeTheCheck) {
    SaveFaultGuard guard;
    TempDir t;
    const fs::path p = t / "tdata4.tvl";
    writeBytes(p, kRead);
    FilesAsRead read;
    {
        RememberReads reads(read);
        Bytes data;
        ASSERT_TRUE(readWholeFile(p, data).ok);
    }
    setSaveFault([&](SaveCall c) {
        if (c == SaveCall::CheckUnchanged) writeBytes(p, {4, 4, 4, 4, 4, 4});
        return 0;
    });
    CheckedSaves saves(read);
    EXPECT_FALSE(patchFirstByte(p).ok);
    EXPECT_EQ(readBytes(p), (Bytes{4, 4, 4, 4, 4, 4}));
}

}  // namespace
}  // namespace tavrel
