/*
 * Helpers shared by the benchmarks. makeFixtures writes a full sample set for each game version
 * unless its data file is already present. TempDir gives a scratch directory that is removed on
 * destruction. runChild spawns a process and captures its standard output. MedianCollector keeps
 * each benchmark's median while the console report still prints. takeOptions strips this program's
 * own flags from argv before Google Benchmark parses the rest.
 */
#include "bench_support.h"

#include "formats/files.h"
#include "sample.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <stdexcept>

extern char** environ;

namespace tavrel::bench {
namespace fs = std::filesystem;

std::vector<FixtureSet> makeFixtures(const fs::path& root) {
    std::vector<FixtureSet> sets{{"I", GameVersion{1, 1}, root / "tavrel1"}, {"II", GameVersion{2, 1}, root / "tavrel2"}};
    for (const FixtureSet& s : sets) {
        // A set counts as present when its data file 4 exists, so a kept fixtures directory is
        // written only once.
        if (fs::exists(s.dir / dataFileName(4))) continue;
        writeSampleSet(s.dir, s.version, 1, sample::SetKind::Full);
    }
    return sets;
}

void writeSampleSet(const fs::path& dir, const GameVersion& v, unsigned seed, sample::SetKind kind) {
    fs::create_directories(dir);
    // One seed gives one generator sequence and so the same set each time; the first writer's
    // monster and item counts size the second.
    std::mt19937 rng(seed);
    const auto counts = sample::writeCharacterMonsterItemStoreAndConfinementFiles(dir, v, rng, kind);
    sample::writeSpellGuildRaceAndDescriptionFiles(dir, v, rng, counts.monsters, counts.items, kind);
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tavrel-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory in " + fs::temp_directory_path().string());
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path, ec);
}

void copyFiles(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

ChildRun runChild(const std::vector<std::string>& argv) {
    ChildRun run;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int pipeFds[2];
    // On pipe failure the result has ok false and empty output.
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a usable path.
    const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read would never see end of file and the loop would
    // block.
    close(pipeFds[1]);
    if (err == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (err != 0) return run;
    int status = 0;
    // ok only for a normal exit with status 0; a signal or a nonzero exit leaves it false.
    run.ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

long selfPeakKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    // Only the error-free "median" aggregate is kept. Any unit other than milliseconds is scaled
    // by 1e-3, as from microseconds.
    for (const Run& r : runs)
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && !r.error_occurred)
            medians_[r.run_name.function_name] = r.GetAdjustedRealTime() *
                                                 (r.time_unit == benchmark::kMillisecond ? 1.0 : 1e-3);
    ConsoleReporter::ReportRuns(runs);
}

double MedianCollector::ms(const std::string& name) const {
    auto it = medians_.find(name);
    return it == medians_.end() ? -1.0 : it->second;
}

bool Options::wants(const std::string& name) const {
    if (only.empty()) return true;
    std::size_t at = 0;
    // For only "undo,table" and name "table": segment 0..4 is "undo", no match; then at=5, end=10,
    // "table" matches.
    while (at <= only.size()) {
        const std::size_t end = std::min(only.find(',', at), only.size());
        if (only.compare(at, end - at, name) == 0) return true;
        at = end + 1;
    }
    return false;
}

Options takeOptions(int& argc, char** argv) {
    Options o;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag given last with no value passes through to Google Benchmark.
        if ((a == "--fixtures" || a == "--repetitions" || a == "--only") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--fixtures") o.fixtures = v;
            else if (a == "--only") o.only = v;
            else o.repetitions = std::max(1, std::atoi(v.c_str()));
        } else {
            argv[out++] = argv[i];
        }
    }
    // Only the first out entries of argv remain meaningful.
    argc = out;
    return o;
}

}  // namespace tavrel::bench
