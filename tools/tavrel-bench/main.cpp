// tavrel-bench: how long the readers and writers take on files of full size.
//
//   tavrel-bench [REPETITIONS]
//
// Builds, in a fresh temporary directory, a full-size data set of each game
// version: 1000 characters, 1000 monsters, 1000 items and 1000 spells, and for
// Tavrel II the three description files with 1000 texts of a few hundred
// characters each. Then loads and saves every file through the editors' own
// readers and writers REPETITIONS times (default 7) and prints the median times,
// and the process's peak resident memory at the end.
//
// Every save without edits must leave its file byte for byte as it was. The
// customiser's Tavrel II save after giving record 1 a longer name must give the
// old file with that one name (and its two length fields) changed and every
// later byte moved along unchanged. Each row says whether its file passed.
//
// Exit status: 0 every file passed; 1 a file failed its check or could not be
// built, read or written; 2 bad usage.
#include "formats/characters.h"
#include "formats/customiser.h"
#include "formats/descriptions.h"
#include "formats/files.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrel;

namespace {

constexpr std::size_t kRecords = 1000;

void check(const Status& s) {
    if (!s) throw std::runtime_error(s.message);
}

// A read must give `wanted` records and no warning: the files are made sound.
std::size_t checkRead(const ReadWarnings& warnings, std::size_t got, std::size_t wanted) {
    if (!warnings.empty()) throw std::runtime_error("unexpected reader warning: " + warnings.front().text());
    if (got != wanted)
        throw std::runtime_error("read " + std::to_string(got) + " records where " + std::to_string(wanted) +
                                 " were written");
    return got;
}

// ---- The synthetic files ----

class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}
    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float halves(int lo, int hi) { return static_cast<float>(roll(lo, hi)) / 2.0f; }
    // Arbitrary bytes for everything no editor interprets, so that a save which
    // moves or rewrites one of them shows in the comparison.
    Bytes noise(std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(roll(0, 255));
        return b;
    }

private:
    std::mt19937 rng_;
};

const std::array<const char*, 12> kTraits{"Giant", "Cave", "Grey", "Lesser", "Greater", "Swamp",
                                          "Fire",  "Frost", "Night", "Stone", "Wild", "Ancient"};
const std::array<const char*, 14> kKinds{"Rat",   "Bat",   "Spider", "Goblin", "Orc",     "Wolf",  "Slime",
                                         "Imp",   "Troll", "Wraith", "Drake",  "Serpent", "Ghoul", "Beetle"};

// Name k (0-based): distinct, at most 20 characters, so it fits every record's room.
std::string recordName(std::size_t k) {
    return std::string(kTraits[k % kTraits.size()]) + " " + kKinds[(k / kTraits.size()) % kKinds.size()] + " " +
           std::to_string(k + 1);
}

void put16(Bytes& b, std::size_t pos, std::size_t value) {
    ByteWriter(b).put<std::int16_t>(pos, static_cast<std::int16_t>(value));
}

std::size_t gameIIHeaderSize(const NameFileShape& s, const GameVersion& v) {
    return s.gameIIHeader + (s.gameIIVersionShifts ? static_cast<std::size_t>(v.gameIIVersion) : 0);
}

// A monster, item or spell file of kRecords records, framed as the customiser's
// shape of the file says. Noise everywhere but the name lengths, the names, the
// Tavrel II record count and description numbers (record k has text k). A
// Tavrel I monster or item list ends at a record of name length 0; a Tavrel I
// spell list ends at the end of the file.
Bytes recordFile(Maker& m, NameFileKind kind, const GameVersion& v) {
    const NameFileShape& s = nameFileShape(kind);
    Bytes b;
    auto append = [&](std::size_t n) {
        const Bytes more = m.noise(n);
        const std::size_t pos = b.size() + 1;
        b.insert(b.end(), more.begin(), more.end());
        return pos;
    };
    if (v.isGameI()) {
        append(s.gameIHeader);
        for (std::size_t k = 0; k < kRecords; ++k) {
            const std::string name = recordName(k);
            const std::size_t pos = append(s.gameIRecord);
            put16(b, pos, name.size());
            ByteWriter(b).putText(pos + 2, name);
        }
        if (kind != NameFileKind::Spells) put16(b, append(s.gameIRecord), 0);
        return b;
    }
    const std::size_t header = gameIIHeaderSize(s, v);
    append(header);
    put16(b, header - 1, kRecords);
    for (std::size_t k = 0; k < kRecords; ++k) {
        const std::string name = recordName(k);
        const std::size_t pos = append(4 + name.size() + s.gameIIMiddle + 2 + s.gameIITail);
        put16(b, pos, name.size());
        put16(b, pos + 2, name.size());
        ByteWriter(b).putText(pos + 4, name);
        put16(b, pos + 4 + name.size() + s.gameIIMiddle, k);
    }
    return b;
}

// The float fields get plausible values through the editors' own writers: noise
// there could be a NaN, which no game file holds.
Bytes monsterFile(Maker& m, const GameVersion& v) {
    Bytes b = recordFile(m, NameFileKind::Monsters, v);
    MonsterTable t = readMonsters(b, v);
    checkRead(t.warnings, t.records.size(), kRecords);
    if (!v.isGameI())  // Tavrel I keeps its specials as bits
        for (MonsterRecord& r : t.records)
            for (float& f : r.Specials) f = m.roll(1, 10) == 1 ? m.halves(1, 10) : 0.0f;
    check(writeMonsters(b, v, t));
    return b;
}

Bytes itemFile(Maker& m, const GameVersion& v) {
    Bytes b = recordFile(m, NameFileKind::Items, v);
    ItemTable t = readItems(b, v);
    checkRead(t.warnings, t.records.size(), kRecords);
    for (ItemRecord& r : t.records) {
        r.AttackModifier = static_cast<float>(m.roll(0, 30)) / 10.0f;
        if (!v.isGameI())
            for (float& f : r.Specials) f = m.roll(1, 8) == 1 ? m.halves(1, 10) : 0.0f;
    }
    check(writeItems(b, v, t));
    return b;
}

// The same in both versions: slot 1 uninterpreted, the count in slot 2, then
// one character per slot.
Bytes characterFile(Maker& m) {
    Bytes b = m.noise(kFirstCharacterPosition - 1 + kCharacterSlotSize * kRecords);
    put16(b, kCharacterCountPosition, kRecords);
    CharacterFile file = readCharacters(b);
    checkRead(file.warnings, file.records.size(), kRecords);
    for (std::size_t k = 0; k < kRecords; ++k) {
        CharacterRecord& r = file.records[k];
        r.Name = recordName(k);
        r.AgeDays = static_cast<float>(365 * m.roll(17, 60) + m.roll(0, 364));
        r.AgeYears = ageYearsFromDays(r.AgeDays);
        r.AttackScore = static_cast<float>(m.roll(10, 900));
        r.DefenceScore = static_cast<float>(m.roll(10, 700));
    }
    check(writeCharacters(b, file));
    return b;
}

const std::array<const char*, 8> kPhrases{
    "It is seldom seen above the third level of the dungeon, and never in daylight.",
    "Old tales say it was made by the first wizards, long before the city was built.",
    "Handle it with care: those who did not are remembered only by their friends.",
    "Its touch is as cold as a winter night on the northern moors.",
    "Merchants pay well for it, though few will say who buys it from them.",
    "Few who met it lived to describe it, and they do not agree on its colour.",
    "It glows faintly in the dark and hums when a spell is cast nearby.",
    "The guilds argue over whether it should be allowed inside the walls at all.",
};

// A description file: the count, the index of block positions, then the blocks
// contiguous and in entry order, 200 to 450 characters each.
Bytes descriptionFile(Maker& m, const std::string& subject) {
    Bytes b(2 + 4 * kRecords, 0);
    put16(b, 1, kRecords);
    for (std::size_t d = 0; d < kRecords; ++d) {
        ByteWriter(b).put<std::int32_t>(3 + 4 * d, static_cast<std::int32_t>(b.size() + 1));
        std::string text = "The " + subject + " number " + std::to_string(d) + ".";
        const std::size_t wanted = static_cast<std::size_t>(m.roll(200, 450));
        while (text.size() < wanted) {
            text += m.roll(1, 4) == 1 ? "\r\n" : " ";
            text += kPhrases[static_cast<std::size_t>(m.roll(0, static_cast<int>(kPhrases.size()) - 1))];
        }
        text.resize(wanted);
        const std::size_t pos = b.size() + 1;
        b.resize(b.size() + 2 + text.size());
        put16(b, pos, text.size());
        ByteWriter(b).putText(pos + 2, text);
    }
    return b;
}

// What the customiser's Tavrel II save must give after record 1 is renamed to
// `name`: both length fields and the name replaced, every later byte as it was.
Bytes withFirstNameReplaced(const Bytes& original, std::size_t header, const std::string& name) {
    const auto oldLength = static_cast<std::size_t>(*ByteReader(original).at<std::int16_t>(header + 3));
    Bytes out(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(header));
    out.resize(header + 4 + name.size());
    put16(out, header + 1, name.size());
    put16(out, header + 3, name.size());
    ByteWriter(out).putText(header + 5, name);
    out.insert(out.end(), original.begin() + static_cast<std::ptrdiff_t>(header + 4 + oldLength), original.end());
    return out;
}

// ---- Timing ----

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

struct Row {
    std::string file, game, via;
    std::size_t records = 0, bytes = 0;
    double readMs = 0, writeMs = 0;
    std::string check;  // "byte-identical", or what a save with an edit must give
    bool ok = true;
};

// One file's reader and writer. read() loads the file and returns the records
// read; write() saves them, after the edit when there is one. After every save
// the file must hold `expected`. An edited file gets its original bytes back
// before every round, untimed, so each round edits the same file.
struct Job {
    fs::path path;
    std::string via;
    std::function<std::size_t()> read;
    std::function<void()> write;
    const Bytes& original;
    Bytes expected;
    bool edits = false;
    std::string check = "byte-identical";
};

Row run(const Job& job, const std::string& game, int rounds) {
    Row row{job.path.filename().string(), game, job.via, 0, job.original.size(), 0, 0, job.check, true};
    std::vector<double> reads, writes;
    for (int i = 0; i < rounds; ++i) {
        if (job.edits) check(writeWholeFile(job.path, job.original));
        auto t0 = Clock::now();
        row.records = job.read();
        reads.push_back(msSince(t0));
        t0 = Clock::now();
        job.write();
        writes.push_back(msSince(t0));
        Bytes now;
        check(readWholeFile(job.path, now));
        if (now != job.expected) row.ok = false;
    }
    if (job.edits || !row.ok) check(writeWholeFile(job.path, job.original));  // the next rows start from it
    row.readMs = median(reads);
    row.writeMs = median(writes);
    return row;
}

// Builds one version's data set in `dir` and times every reader and writer on it.
void benchGame(const fs::path& dir, const GameVersion& v, Maker& m, int rounds, std::vector<Row>& rows) {
    const std::string game = v.isGameI() ? "I" : "II v" + std::to_string(v.gameIIVersion);
    std::vector<std::pair<int, Bytes>> files;
    auto make = [&](int number, Bytes bytes) {
        check(writeWholeFile(dir / dataFileName(number), bytes));
        files.emplace_back(number, std::move(bytes));
    };
    make(4, characterFile(m));
    make(5, monsterFile(m, v));
    make(3, itemFile(m, v));
    make(2, recordFile(m, NameFileKind::Spells, v));
    if (!v.isGameI()) {
        make(19, descriptionFile(m, "monster"));
        make(20, descriptionFile(m, "item"));
        make(31, descriptionFile(m, "spell"));
    }
    auto original = [&](int number) -> const Bytes& {
        for (const auto& [n, bytes] : files)
            if (n == number) return bytes;
        throw std::logic_error("no file " + dataFileName(number));
    };
    auto path = [&](int number) { return dir / dataFileName(number); };
    auto add = [&](int number, std::string via, std::function<std::size_t()> read, std::function<void()> write) {
        rows.push_back(run(Job{path(number), std::move(via), std::move(read), std::move(write), original(number),
                               original(number)},
                           game, rounds));
    };

    CharacterFile characters;
    add(4, "character editor", [&] {
            check(loadCharacters(path(4), characters));
            return checkRead(characters.warnings, characters.records.size(), kRecords);
        }, [&] { check(saveCharacters(path(4), characters)); });
    MonsterTable monsters;
    add(5, "monster editor", [&] {
            check(LoadMonsters(path(5), v, monsters));
            return checkRead(monsters.warnings, monsters.records.size(), kRecords);
        }, [&] { check(SaveMonsters(path(5), v, monsters)); });
    ItemTable items;
    add(3, "item editor", [&] {
            check(ItemFileReader(path(3), v, items));
            return checkRead(items.warnings, items.records.size(), kRecords);
        }, [&] { check(ItemFileWriter(path(3), v, items)); });
    SpellTable spells;
    // The Tavrel I spell editor holds the 500 spells from the third record on.
    const std::size_t spellsShown = v.isGameI() ? kSpellGameIMaxSpells : kRecords;
    add(2, "spell editor", [&] {
            check(SpellFileReader(path(2), v.game, spells));
            return checkRead(spells.warnings, spells.records.size(), spellsShown);
        }, [&] { check(SpellFileWriter(path(2), v.game, spells)); });
    if (!v.isGameI())
        for (int number : {19, 20, 31}) {
            DescriptionTable texts;
            add(number, "descriptions", [&] {
                    check(DescriptionFileReader(path(number), texts));
                    return checkRead(texts.warnings, texts.entries.size(), kRecords);
                }, [&] { check(DescriptionFileWriter(path(number), texts)); });
        }

    for (NameFileKind kind : {NameFileKind::Monsters, NameFileKind::Items, NameFileKind::Spells}) {
        const int number = nameFileShape(kind).fileNumber;
        NameTable names;
        auto read = [&] {
            check(readNameFile(path(number), kind, v.game, v.gameIIVersion, names));
            return checkRead(names.warnings, names.entries.size(), kRecords);
        };
        add(number, "customiser", read, [&] { check(saveNameFile(path(number), names)); });
        if (v.isGameI()) continue;
        // A longer name moves every later record along: the whole file is rewritten.
        const std::string longer = recordName(0) + " of the Deep Halls";
        Job job{path(number), "customiser, record 1 renamed", read, [&] {
                    check(renameEntry(names, 1, longer));
                    check(saveNameFile(path(number), names));
                }, original(number),
                withFirstNameReplaced(original(number), gameIIHeaderSize(nameFileShape(kind), v), longer), true,
                "only the name changed"};
        rows.push_back(run(job, game, rounds));
    }
}

// A temporary directory, removed with everything in it at the end.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tavrel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory in " +
                                                               fs::temp_directory_path().string());
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void print(const std::vector<Row>& rows, int rounds, long peakKiB) {
    std::printf("Median of %d rounds; every save replaces its file safely (temporary file, fsync, rename).\n\n",
                rounds);
    std::printf("%-12s %-6s %-29s %7s %9s %9s %9s  %s\n", "file", "game", "read and written by", "records", "bytes",
                "read ms", "write ms", "check");
    for (const Row& r : rows)
        std::printf("%-12s %-6s %-29s %7zu %9zu %9.2f %9.2f  %s: %s\n", r.file.c_str(), r.game.c_str(), r.via.c_str(),
                    r.records, r.bytes, r.readMs, r.writeMs, r.check.c_str(), r.ok ? "yes" : "no");
    std::printf("\npeak resident memory: %ld KiB (%.1f MiB)\n", peakKiB, static_cast<double>(peakKiB) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: tavrel-bench [REPETITIONS]   (default 7)\n";
        return argc > 2 ? 2 : 0;
    }
    if (argc == 2) {
        try {
            std::size_t used = 0;
            rounds = std::stoi(argv[1], &used);
            if (used != std::string(argv[1]).size() || rounds < 1 || rounds > 1000) throw std::invalid_argument("");
        } catch (const std::exception&) {
            std::cerr << "tavrel-bench: REPETITIONS must be a whole number from 1 to 1000\n";
            return 2;
        }
    }
    try {
        TempDir tmp;
        std::vector<Row> rows;
        Maker maker(1);
        for (const GameVersion& v : {GameVersion{1, 0}, GameVersion{2, 1}}) {
            const fs::path dir = tmp.path / (v.isGameI() ? "tavrel1" : "tavrel2");
            fs::create_directories(dir);
            benchGame(dir, v, maker, rounds, rows);
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        print(rows, rounds, usage.ru_maxrss);
        const bool allOk = std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.ok; });
        if (!allOk) std::cerr << "tavrel-bench: a save did not give the bytes it should (see the check column)\n";
        return allOk ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "tavrel-bench: " << e.what() << "\n";
        return 1;
    }
}
