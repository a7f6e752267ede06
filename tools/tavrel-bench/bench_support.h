// What both benchmarks share: the full-size fixture sets, the peak memory of a
// child process, a temporary directory, and the table of medians printed after
// Google Benchmark's own report.
#pragma once

#include "formats/read_warning.h"
#include "sample.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tavrel::bench {

// The largest file of every kind: a full sample set (tavrel-sample-data --full)
// of Tavrel I in root/tavrel1 and of Tavrel II in root/tavrel2. Sets already
// there are kept, so a directory given with --fixtures is made once.
struct FixtureSet {
    std::string label;  // "I", "II"
    GameVersion version;
    std::filesystem::path dir;
};
std::vector<FixtureSet> makeFixtures(const std::filesystem::path& root);
// A whole sample set of `kind` from `seed` in `dir`, as tavrel-sample-data writes it.
void writeSampleSet(const std::filesystem::path& dir, const GameVersion& v, unsigned seed, sample::SetKind kind);

// A temporary directory, removed with everything in it at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
};

// Copies every file of `from` into `to` (made when missing).
void copyFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// This process's peak resident memory in KiB (VmHWM: the peak of its own
// address space, not inherited from the parent that spawned it).
long selfPeakKiB();

// Runs argv as a child process and waits for it: what it printed; ok when it
// exited with 0. (Its peak memory is what it reports itself: the kernel's
// figure for a spawned child includes the parent's.)
struct ChildRun {
    std::string out;
    bool ok = false;
};
ChildRun runChild(const std::vector<std::string>& argv);

// Collects the median of every benchmark's repetitions (by name) while the
// console reporter prints as usual.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Median real time in milliseconds; negative when the benchmark did not run.
    double ms(const std::string& name) const;

private:
    std::map<std::string, double> medians_;
};

// --fixtures DIR and --repetitions N, taken out of argv before Google
// Benchmark sees it. Benchmarks run N repetitions (default 9) and report medians.
struct Options {
    std::filesystem::path fixtures;
    int repetitions = 9;
    // --only NAME[,NAME...]: only these figures of the GUI benchmark ("openings",
    // "undo", "table", "change", "recovery", "filter", "compare"); empty: all.
    std::string only;
    bool wants(const std::string& name) const;
};
Options takeOptions(int& argc, char** argv);

}  // namespace tavrel::bench
