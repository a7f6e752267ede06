// tavrel-bench: every reader and writer, the customiser's whole save and the
// data command's dump, on the largest file of every kind in both versions,
// against reading and writing the same bytes raw, on Google Benchmark.
//
//   tavrel-bench [--fixtures DIR] [--repetitions N] [Google Benchmark options]
//
// The fixtures are full sample sets (see bench_support.h), made in DIR when it
// does not hold them yet, or in a temporary directory. Every benchmark runs N
// repetitions (default 9); the table at the end gives the medians and each
// figure's ratio to the raw baseline on the same bytes: the reader against
// reading the file raw, the writer against writing it raw, with and without
// the disk sync. The dump's rows compare the streamed dump with the whole
// document built in memory, in time and in the peak memory of a process doing
// only that. Each file row also says whether the saves left the file's bytes
// as they were. The reference index is timed on its own, beside reading every
// file it is built from. Last, the data command's dump of the largest character
// file, as whole processes, against a plain Python reader of the same file
// (read_characters.py), in turns in the same run. Figures only: the program
// never fails on a figure.
#include "bench_support.h"
#include "kind.h"

#include "formats/characters.h"
#include "formats/compare.h"
#include "formats/confinement.h"
#include "formats/customiser.h"
#include "formats/descriptions.h"
#include "formats/files.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/references.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrel;
using namespace tavrel::bench;

// The writers end every save with fsync. Defined here, the call from the
// formats library (linked statically) lands in this program, which passes it
// on only while the sync is wanted: so the same writer is timed with and
// without the sync.
namespace {
bool gSync = true;
}
extern "C" int fsync(int fd) { return gSync ? static_cast<int>(syscall(SYS_fsync, fd)) : 0; }

namespace {

void must(const Status& s) {
    if (!s) throw std::runtime_error(s.message);
}

// One file's row: a reader and a writer of the loaded table.
struct FileJob {
    std::string label;  // "tdata4.tvl characters"
    std::vector<fs::path> files;  // what is read and written (the customiser: several)
    std::function<Status()> read;
    std::function<Status()> write;
};

std::uintmax_t totalBytes(const std::vector<fs::path>& files) {
    std::uintmax_t n = 0;
    for (const fs::path& f : files) n += fs::file_size(f);
    return n;
}

// The raw baseline: the same files read whole, and written whole (open, write,
// close; with the sync, fsync before close).
void rawRead(const std::vector<fs::path>& files) {
    for (const fs::path& f : files) {
        std::FILE* in = std::fopen(f.c_str(), "rb");
        if (!in) throw std::runtime_error("cannot read " + f.string());
        std::vector<char> buf(static_cast<std::size_t>(fs::file_size(f)));
        const std::size_t got = std::fread(buf.data(), 1, buf.size(), in);
        std::fclose(in);
        benchmark::DoNotOptimize(got);
    }
}

void rawWrite(const std::vector<fs::path>& files, const std::vector<Bytes>& contents, const fs::path& scratch, bool sync) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path to = scratch / files[i].filename();
        const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot write " + to.string());
        const ssize_t n = ::write(fd, contents[i].data(), contents[i].size());
        if (sync) syscall(SYS_fsync, fd);
        ::close(fd);
        benchmark::DoNotOptimize(n);
    }
}

template <class F>
void add(const std::string& name, int reps, F f) {
    benchmark::RegisterBenchmark(name.c_str(), [f](benchmark::State& st) {
        try {
            for (auto _ : st) f();
        } catch (const std::exception& e) {
            st.SkipWithError(e.what());
        }
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(reps)->ReportAggregatesOnly(true);
}

// Keeps every table the benchmarks read into, for the writers.
struct Tables {
    CharacterFile characters;
    MonsterTable monsters;
    ItemTable items;
    SpellTable spells;
    GuildTable guilds;
    RaceTable races;
    StoreTable store;
    ConfinementTable confinement;
    std::map<int, DescriptionTable> descriptions;
    CustomiserData customiser;
};

std::vector<FileJob> jobs(const fs::path& dir, const GameVersion& v, Tables& t) {
    auto p = [dir](int n) { return dir / dataFileName(n); };
    std::vector<FileJob> out;
    out.push_back({"tdata4.tvl characters", {p(4)}, [&t, p] { return loadCharacters(p(4), t.characters); },
                   [&t, p] { return saveCharacters(p(4), t.characters); }});
    out.push_back({"tdata5.tvl monsters", {p(5)}, [&t, p, v] { return LoadMonsters(p(5), v, t.monsters); },
                   [&t, p, v] { return SaveMonsters(p(5), v, t.monsters); }});
    out.push_back({"tdata3.tvl items", {p(3)}, [&t, p, v] { return ItemFileReader(p(3), v, t.items); },
                   [&t, p, v] { return ItemFileWriter(p(3), v, t.items); }});
    out.push_back({"tdata2.tvl spells", {p(2)}, [&t, p, v] { return SpellFileReader(p(2), v.game, t.spells); },
                   [&t, p, v] { return SpellFileWriter(p(2), v.game, t.spells); }});
    out.push_back({"tdata1.tvl guilds", {p(1)}, [&t, p, v] { return GuildFileReader(p(1), v.game, t.guilds); },
                   [&t, p] { return GuildFileWriter(p(1), t.guilds); }});
    out.push_back({"tdata1.tvl races", {p(1)}, [&t, p, v] { return RaceFileReader(p(1), v.game, t.races); },
                   [&t, p] { return RaceFileWriter(p(1), t.races); }});
    out.push_back({"tdata6.tvl store", {p(6)}, [&t, p] { return ReadStoreEntries(p(6), 1000, t.store); },
                   [&t, p] { return WriteStoreEntries(p(6), t.store); }});
    out.push_back({"tdata15.tvl confinement", {p(15)}, [&t, p] { return ReadConfinement(p(15), 1000, t.confinement); },
                   [&t, p] { return WriteConfinement(p(15), t.confinement); }});
    if (!v.isGameI())
        for (int n : {19, 20, 31})
            out.push_back({dataFileName(n) + " descriptions", {p(n)},
                           [&t, p, n] { return DescriptionFileReader(p(n), t.descriptions[n]); },
                           [&t, p, n] { return DescriptionFileWriter(p(n), t.descriptions[n]); }});
    std::vector<fs::path> customiserFiles{p(5), p(3), p(2)};
    if (!v.isGameI()) customiserFiles.insert(customiserFiles.end(), {p(19), p(20), p(31)});
    out.push_back({"customiser (all its files)", customiserFiles,
                   [&t, dir, v] { return loadCustomiser(dir, v.game, v.gameIIVersion, t.customiser); },
                   [&t, dir] { return saveCustomiser(dir, t.customiser); }});
    return out;
}

// Every table the reference index is built from, read from one set.
struct IndexTables {
    ItemTable items, storeNames;
    MonsterTable monsters, confinementNames;
    SpellTable spells;
    SpellNames spellNames;
    CharacterFile characters;
    StoreTable store;
    ConfinementTable confinement;
    std::map<int, DescriptionTable> descriptions;

    void read(const fs::path& dir, const GameVersion& v) {
        auto p = [&dir](int n) { return dir / dataFileName(n); };
        must(ItemFileReader(p(3), v, items));
        must(LoadMonsters(p(5), v, monsters));
        must(SpellFileReader(p(2), v.game, spells));
        must(SpellNameReader(p(2), v.game, spellNames));
        must(loadCharacters(p(4), characters));
        must(ReadStoreItemNames(p(3), v, storeNames));
        must(ReadStoreEntries(p(6), storeNames.ItemCount(), store));
        must(ReadMonsterNames(p(5), v, confinementNames));
        must(ReadConfinement(p(15), confinementNames.MonsterCount(), confinement));
        if (!v.isGameI())
            for (int n : {19, 20, 31}) must(DescriptionFileReader(p(n), descriptions[n]));
    }
    ReferenceSources sources(const GameVersion& v) const {
        return ReferenceSources{v,           &items,       &monsters,         &spells,     &spellNames, &characters,
                                &storeNames, &store,       &confinementNames, &confinement, &descriptions};
    }
};

struct Row {
    std::string set, label, bench;
    std::uintmax_t bytes;
    std::vector<fs::path> files;  // the saved files
    fs::path original;            // the fixture directory they came from
};

// Whether every saved file still holds its fixture's bytes: a save after no
// edits must change nothing.
bool unchanged(const Row& r) {
    for (const fs::path& f : r.files) {
        Bytes now, was;
        if (!readWholeFile(f, now) || !readWholeFile(r.original / f.filename(), was) || now != was) return false;
    }
    return true;
}

// The dump of one kind, by one path, into /dev/null: "stream" writes as the
// records are walked, "memory" builds the whole document first (the way the
// data command worked before it streamed).
int dumpOnce(const std::string& path, int game, const std::string& dir, const std::string& kindName) {
    const data::DataKind* kind = data::findKind(kindName);
    if (!kind) return 2;
    data::DataContext ctx{dir, GameVersion{game, 1}};
    ReadWarnings warnings;
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (path == "stream") {
        data::JsonStream s(out);
        data::writeDump(kind->source(ctx, warnings), s);
        std::fputc('\n', out);
    } else {
        const std::string text = kind->dump(ctx, warnings).dump(2);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
    }
    std::fclose(out);
    return 0;
}

// Runs argv as a whole process with its standard output going to /dev/null:
// the CPU time it took (user and system), in ms; negative when it failed.
double childCpuMs(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> v) {
    if (v.empty() || *std::min_element(v.begin(), v.end()) < 0) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// tavrel-data dump of the largest Tavrel II character file (JSON and --csv)
// against a plain Python reader of the same file, one struct.unpack per field:
// whole processes started directly, taking turns, the CPU medians of `rounds`.
void dumpAgainstPython(const FixtureSet& set, int rounds, const fs::path& scratch) {
    const fs::path layout = scratch / "characters-layout.json";
    {
        const ChildRun r = runChild({TAVREL_DATA_EXE, "layout", "characters", "--game", "2", "--json"});
        std::ofstream(layout) << r.out;
        if (!r.ok) {
            std::printf("(the dump against Python: tavrel-data layout failed)\n");
            return;
        }
    }
    const std::string dir = set.dir.string(), file = (set.dir / dataFileName(4)).string();
    const std::vector<std::pair<const char*, std::vector<std::string>>> runs{
        {"tavrel-data dump", {TAVREL_DATA_EXE, "dump", "--game", "2", dir, "characters"}},
        {"tavrel-data dump --csv", {TAVREL_DATA_EXE, "dump", "--game", "2", dir, "characters", "--csv"}},
        {"Python reader", {TAVREL_BENCH_PYTHON, TAVREL_BENCH_PYTHON_READER, file, layout.string()}},
    };
    std::vector<std::vector<double>> cpu(runs.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < runs.size(); ++i) cpu[i].push_back(childCpuMs(runs[i].second));
    const double python = median(cpu.back());
    std::printf("\nThe largest character file (Tavrel II, %ju bytes), whole processes in turns, CPU (user + system)\n"
                "medians of %d rounds, against a plain Python reader of the file (%s, one struct.unpack per field):\n",
                static_cast<std::uintmax_t>(fs::file_size(file)), rounds, TAVREL_BENCH_PYTHON);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const double ms = median(cpu[i]);
        if (ms < 0) std::printf("  %-24s failed\n", runs[i].first);
        else if (i + 1 < runs.size()) std::printf("  %-24s %8.1f ms   %5.1fx faster than Python\n", runs[i].first, ms, ms > 0 ? python / ms : 0.0);
        else std::printf("  %-24s %8.1f ms\n", runs[i].first, ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A child of the dump's memory figures: tavrel-bench --dump-once PATH GAME DIR KIND.
    if (argc == 6 && std::string(argv[1]) == "--dump-once") {
        const int status = dumpOnce(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
        std::printf("%ld\n", selfPeakKiB());
        return status;
    }

    const Options opt = takeOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        TempDir tmp;
        const fs::path fixtureRoot = opt.fixtures.empty() ? tmp.path / "fixtures" : opt.fixtures;
        const std::vector<FixtureSet> sets = makeFixtures(fixtureRoot);
        std::vector<std::unique_ptr<Tables>> tables;
        std::vector<Row> rows;
        std::vector<std::vector<Bytes>> keep;  // raw writers' contents
        for (const FixtureSet& set : sets) {
            // Saves go to a copy, so the fixture directory stays as made.
            const fs::path work = tmp.path / ("work" + set.label);
            const fs::path scratch = tmp.path / ("raw" + set.label);
            copyFiles(set.dir, work);
            fs::create_directories(scratch);
            tables.push_back(std::make_unique<Tables>());
            for (FileJob& job : jobs(work, set.version, *tables.back())) {
                const std::string base = "Tavrel " + set.label + "/" + job.label + "/";
                must(job.read());  // the writers need the table
                std::vector<Bytes> contents;
                for (const fs::path& f : job.files) {
                    contents.emplace_back();
                    must(readWholeFile(f, contents.back()));
                }
                auto shared = std::make_shared<std::vector<Bytes>>(std::move(contents));
                const auto files = job.files;
                add(base + "read", opt.repetitions, [job] { must(job.read()); });
                add(base + "raw read", opt.repetitions, [files] { rawRead(files); });
                add(base + "write, no sync", opt.repetitions, [job] {
                    gSync = false;
                    const Status s = job.write();
                    gSync = true;
                    must(s);
                });
                add(base + "raw write, no sync", opt.repetitions, [files, shared, scratch] { rawWrite(files, *shared, scratch, false); });
                add(base + "write", opt.repetitions, [job] { must(job.write()); });
                add(base + "raw write", opt.repetitions, [files, shared, scratch] { rawWrite(files, *shared, scratch, true); });
                rows.push_back({set.label, job.label, base, totalBytes(job.files), job.files, set.dir});
            }
            {
                const std::string base = "Tavrel " + set.label + "/references/";
                auto read = std::make_shared<IndexTables>();
                read->read(set.dir, set.version);
                const GameVersion v = set.version;
                const fs::path dir = set.dir;
                add(base + "read the files", opt.repetitions, [dir, v] {
                    IndexTables t;
                    t.read(dir, v);
                    benchmark::DoNotOptimize(t.items.records.data());
                });
                add(base + "build the index", opt.repetitions, [read, v] {
                    const ReferenceIndex index(read->sources(v));
                    benchmark::DoNotOptimize(index.unresolved().data());
                });
            }
            {
                // The comparison the windows' marks use: every record of the
                // largest monster and character files against a copy with one
                // field changed in each record, and one record's differing fields.
                const std::string base = "Tavrel " + set.label + "/compare/";
                struct Pair {
                    MonsterTable monsters, otherMonsters;
                    CharacterFile characters, otherCharacters;
                    Bytes monsterBytes, characterBytes;
                };
                auto p = std::make_shared<Pair>();
                const GameVersion v = set.version;
                must(LoadMonsters(set.dir / "tdata5.tvl", v, p->monsters));
                must(loadCharacters(set.dir / "tdata4.tvl", p->characters));
                must(readWholeFile(set.dir / "tdata5.tvl", p->monsterBytes));
                must(readWholeFile(set.dir / "tdata4.tvl", p->characterBytes));
                p->otherMonsters = p->monsters;
                for (MonsterRecord& r : p->otherMonsters.records) ++r.HitPoints;
                p->otherCharacters = p->characters;
                for (CharacterRecord& r : p->otherCharacters.records) ++r.Resistances[10];
                add(base + "mark every monster", opt.repetitions, [p, v] {
                    std::size_t n = 0;
                    const auto& a = p->monsters.records;
                    const auto& b = p->otherMonsters.records;
                    for (std::size_t i = 0; i < a.size(); ++i)
                        n += recordDiffers(a[i], p->monsterBytes, b[i], p->monsterBytes, i + 1, v);
                    benchmark::DoNotOptimize(n);
                });
                add(base + "mark every character", opt.repetitions, [p, v] {
                    std::size_t n = 0;
                    const auto& a = p->characters.records;
                    const auto& b = p->otherCharacters.records;
                    for (std::size_t i = 0; i < a.size(); ++i)
                        n += recordDiffers(a[i], p->characterBytes, b[i], p->characterBytes, i + 1, v);
                    benchmark::DoNotOptimize(n);
                });
                add(base + "one character's differing fields", opt.repetitions, [p, v] {
                    const auto changes = recordChanges(p->characters.records.back(), p->otherCharacters.records.back(), v);
                    benchmark::DoNotOptimize(changes.data());
                });
            }
            for (const data::DataKind* kind : data::allKinds()) {
                if (set.version.isGameI() && kind->name.find("description") != std::string::npos) continue;
                const std::string base = "Tavrel " + set.label + "/dump " + kind->name + "/";
                const std::string dir = set.dir.string(), name = kind->name;
                const int game = set.version.game;
                add(base + "stream", opt.repetitions, [=] { dumpOnce("stream", game, dir, name); });
                add(base + "in memory", opt.repetitions, [=] { dumpOnce("memory", game, dir, name); });
            }
        }

        MedianCollector reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1.0; };
        std::printf("\nMedians of %d repetitions, in ms, and the ratio to the raw baseline on the same bytes.\n"
                    "(The machine's cores are shared: single figures are noisy, the medians less so.)\n\n",
                    opt.repetitions);
        std::printf("%-4s %-28s %9s | %8s %8s %6s | %8s %8s %6s | %8s %8s %6s | %s\n", "game", "file", "bytes", "read",
                    "raw", "x", "write*", "raw*", "x", "write", "raw", "x", "unchanged");
        for (const Row& r : rows) {
            if (reporter.ms(r.bench + "read") < 0 && reporter.ms(r.bench + "write") < 0) continue;  // filtered out
            const double rd = reporter.ms(r.bench + "read"), rr = reporter.ms(r.bench + "raw read");
            const double wn = reporter.ms(r.bench + "write, no sync"), rwn = reporter.ms(r.bench + "raw write, no sync");
            const double w = reporter.ms(r.bench + "write"), rw = reporter.ms(r.bench + "raw write");
            std::printf("%-4s %-28s %9ju | %8.3f %8.3f %6.2f | %8.3f %8.3f %6.2f | %8.3f %8.3f %6.2f | %s\n", r.set.c_str(),
                        r.label.c_str(), r.bytes, rd, rr, ratio(rd, rr), wn, rwn, ratio(wn, rwn), w, rw, ratio(w, rw),
                        unchanged(r) ? "yes" : "NO");
        }
        std::printf("(* without the disk sync; the next three columns with it. unchanged: every saved file still holds\n"
                    " the bytes it had, as a save after no edits must leave it)\n\n");

        std::printf("%-4s %-44s %10s %10s %8s\n", "game", "reference index (every file it is built from)", "read ms",
                    "index ms", "places");
        for (const FixtureSet& set : sets) {
            const std::string base = "Tavrel " + set.label + "/references/";
            const double rd = reporter.ms(base + "read the files"), ix = reporter.ms(base + "build the index");
            if (rd < 0 && ix < 0) continue;  // filtered out
            IndexTables t;
            t.read(set.dir, set.version);
            const ReferenceIndex index(t.sources(set.version));
            std::size_t places = index.unresolved().size();
            for (ReferenceTarget target : {ReferenceTarget::Item, ReferenceTarget::Monster, ReferenceTarget::Spell})
                for (std::size_t k = 1; k <= index.recordCount(target); ++k) places += index.usersOf(target, k).size();
            std::printf("%-4s %-44s %10.3f %10.3f %8zu\n", set.label.c_str(), "read, then index", rd, ix, places);
        }
        std::printf("(places: the references listed, resolved and unresolved)\n\n");

        std::printf("%-4s %-44s %10s %10s %10s\n", "game", "compare (the windows' marks)", "monsters", "characters",
                    "1 record");
        for (const FixtureSet& set : sets) {
            const std::string base = "Tavrel " + set.label + "/compare/";
            const double m = reporter.ms(base + "mark every monster"), c = reporter.ms(base + "mark every character");
            const double one = reporter.ms(base + "one character's differing fields");
            if (m < 0 && c < 0 && one < 0) continue;  // filtered out
            std::printf("%-4s %-44s %10.3f %10.3f %10.4f\n", set.label.c_str(), "mark every record; one's fields, ms", m, c,
                        one);
        }
        std::printf("(every record against a copy with one field changed in each, the bytes no field covers\n"
                    " included; the fields of one character pair)\n\n");

        std::printf("%-4s %-22s %10s %10s %7s | %12s %12s\n", "game", "dump", "memory ms", "stream ms", "faster",
                    "memory peak", "stream peak");
        const std::string self = "/proc/self/exe";  // this program, even when rebuilt meanwhile
        for (const FixtureSet& set : sets)
            for (const data::DataKind* kind : data::allKinds()) {
                if (set.version.isGameI() && kind->name.find("description") != std::string::npos) continue;
                const std::string base = "Tavrel " + set.label + "/dump " + kind->name + "/";
                const double mem = reporter.ms(base + "in memory"), st = reporter.ms(base + "stream");
                if (mem < 0 && st < 0) continue;  // filtered out
                const std::string game = std::to_string(set.version.game);
                const long memPeak = std::atol(runChild({self, "--dump-once", "memory", game, set.dir.string(), kind->name}).out.c_str());
                const long stPeak = std::atol(runChild({self, "--dump-once", "stream", game, set.dir.string(), kind->name}).out.c_str());
                std::printf("%-4s %-22s %10.2f %10.2f %6.1fx | %9.1f MiB %9.1f MiB\n", set.label.c_str(),
                            kind->name.c_str(), mem, st, ratio(mem, st), memPeak / 1024.0, stPeak / 1024.0);
            }
        std::printf("(peak: the resident memory of a process that does only that dump)\n");
        for (const FixtureSet& set : sets)
            if (!set.version.isGameI()) dumpAgainstPython(set, opt.repetitions, tmp.path);
    } catch (const std::exception& e) {
        std::cerr << "tavrel-bench: " << e.what() << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
