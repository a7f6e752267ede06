// apply, set and rename read a file and save it in one run; when another program
// writes the file between the two, nothing is written and the run exits with
// status 3. The save path's seam plays the other program, so the command runs
// in this process.
#include "command.h"
#include "formats/files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

struct SaveFaultGuard {
    ~SaveFaultGuard() { setSaveFault({}); }
};

struct Outcome {
    int status;
    std::string err;
};

Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), "tavrel-data");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int status = data::runCommand(static_cast<int>(args.size()), argv.data());
    return {status, testing::internal::GetCapturedStderr()};
}

class DataCommandChangedTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + dir_.path().string() + "' --game " +
                                 std::to_string(GetParam()) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        std::ofstream(scratch_ / "edits.json") << R"({"records": [{"index": 2, "HitPoints": 4321}]})";
    }
    std::vector<std::string> apply() const {
        return {"apply", "--game", std::to_string(GetParam()), dir_.path().string(), "monsters",
                (scratch_ / "edits.json").string()};
    }
    std::vector<std::string> set() const {
        return {"set", "--game", std::to_string(GetParam()), dir_.path().string(), "monsters", "HitPoints", "x + 1"};
    }
    std::vector<std::string> rename() const {
        return {"rename", "--game", std::to_string(GetParam()), dir_.path().string(), "monsters", "2", "Newt"};
    }
    // The other program: when the save compares the file, it has just written
    // the file's last byte anew.
    Bytes changeBeforeTheCheck() {
        const fs::path file = dir_ / "tdata5.tvl";
        Bytes changed = readBytes(file);
        changed.back() ^= 0x5A;
        setSaveFault([file, changed](SaveCall c) {
            if (c == SaveCall::CheckUnchanged) writeBytes(file, changed);
            return 0;
        });
        return changed;
    }

    TempDir dir_, scratch_;
};

INSTANTIATE_TEST_SUITE_P(Games, DataCommandChangedTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "GameI" : "GameII"; });

TEST_P(DataCommandChangedTest, AChangeBetweenTheReadAndTheWriteWritesNothingAndExitsWith3) {
    SaveFaultGuard guard;
    const std::string expected = "tavrel-data: " + (dir_ / "tdata5.tvl").string() +
                                 " changed by another program while it was being edited; nothing was written\n";
    for (const auto& args : {apply(), set(), rename()}) {
        SCOPED_TRACE(args[0]);
        const Bytes byTheOther = changeBeforeTheCheck();
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(readBytes(dir_ / "tdata5.tvl"), byTheOther);
        setSaveFault({});
    }
}

TEST_P(DataCommandChangedTest, AFileLeftAloneIsSaved) {
    // Rename in Tavrel I patches the file as it is now, reading it a second time
    // before the save: that read is no change either.
    for (const auto& args : {apply(), set(), rename()}) {
        SCOPED_TRACE(args[0]);
        const Bytes before = readBytes(dir_ / "tdata5.tvl");
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(readBytes(dir_ / "tdata5.tvl"), before);
    }
}

}  // namespace
}  // namespace tavrel
