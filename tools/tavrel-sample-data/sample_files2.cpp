// Sample spell, guild and race, and description files for both game versions.
//
// The files are built byte by byte from their layouts (nothing here reads a
// game file), with a few dozen plausible records each, so that every reader of
// the project reads them without a warning.
#include "sample.h"

#include "formats/bytes.h"
#include "formats/descriptions.h"
#include "formats/files.h"
#include "formats/guilds_races.h"
#include "formats/spells.h"
#include "formats/read_warning.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::sample {
namespace {

// Appends little-endian values to a growing file image.
struct Out {
    Bytes bytes;
    void i16(int v) { put<std::int16_t>(static_cast<std::int16_t>(v)); }
    void i32(std::int32_t v) { put<std::int32_t>(v); }
    void f32(float v) { put<float>(v); }
    void text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    void filler(std::mt19937& rng, std::size_t n) {
        // Bytes no editor interprets: arbitrary values, so a test notices if one moves.
        std::uniform_int_distribution<int> d(0, 255);
        for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(d(rng)));
    }
    void padTo(std::size_t size, char c = 0) {
        if (bytes.size() < size) bytes.resize(size, static_cast<std::uint8_t>(c));
    }
    template <FileNumber T>
    void put(T v) {
        std::array<std::uint8_t, sizeOf<T>()> b{};
        encodeLE<T>(v, b.data());
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // Overwrites an int16 or int32 at a 1-based position.
    template <FileNumber T>
    void set(std::size_t pos, T v) { encodeLE<T>(v, bytes.data() + pos - 1); }
};

int roll(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
// Halves only: "1.5" fits the three characters of a guild's ability-rate box.
float rollHalves(std::mt19937& rng, int lo, int hi) { return static_cast<float>(roll(rng, lo, hi)) / 2.0f; }

void save(const std::filesystem::path& path, const Bytes& bytes) {
    if (Status s = writeWholeFile(path, bytes); !s) throw std::runtime_error(s.message);
}

const std::vector<std::string> kSpellWords{
    "Flame", "Frost", "Spark", "Mind", "Stone", "Light", "Shadow", "Venom", "Storm", "Iron", "Ember", "Ghost"};
const std::vector<std::string> kSpellKinds{"Dart", "Bolt", "Ward", "Cloud", "Touch", "Shield", "Sight", "Wave"};

std::string spellName(int n) {
    // Distinct names, 8 to 14 characters.
    return kSpellWords[static_cast<std::size_t>(n) % kSpellWords.size()] + " " +
           kSpellKinds[static_cast<std::size_t>(n / static_cast<int>(kSpellWords.size())) % kSpellKinds.size()];
}

// The fields of one spell that both layouts hold.
struct SampleSpell {
    std::string name;
    int code, cls, level, effect, monsters, groups, damage1, damage2, extra25, type;
    std::array<int, 6> stats;
};

// The longest spell name a Tavrel I slot has room for beside the fields.
constexpr std::size_t kSpellLongestName = 35;

// The worst names of a worst set, on the spell editor's records 2 and 3 (file
// slots 4 and 5 in Tavrel I, where the editor lists from the third slot).
std::string worstSpellName(int n, bool gameI) {
    const int first = gameI ? 3 : 1;
    const std::size_t room = gameI ? kSpellLongestName : kLongestGameIIName;
    if (n == first) return longestName(room);
    if (n == first + 1) return controlName(room);
    return {};
}

SampleSpell makeSpell(std::mt19937& rng, int n, SetKind kind, bool gameI) {
    const bool full = kind == SetKind::Full;
    SampleSpell s;
    s.name = spellName(n);
    if (kind == SetKind::Worst)
        if (std::string worst = worstSpellName(n, gameI); !worst.empty()) s.name = std::move(worst);
    if (full) s.name = (s.name + " " + std::to_string(n + 1) + " of the Seventh Circle of Lore").substr(0, kSpellLongestName);
    s.code = 100 + n;
    s.cls = roll(rng, 0, 22);
    s.level = roll(rng, 1, 20);
    s.type = roll(rng, 0, 2) == 0 ? -1 : roll(rng, 0, 3);
    s.effect = s.type == -1 ? 0 : roll(rng, 0, 16);
    s.monsters = s.type == -1 ? 0 : roll(rng, 1, 9);
    s.groups = s.type == -1 ? 0 : roll(rng, 1, 4);
    s.damage1 = s.type == -1 ? 0 : roll(rng, 1, 4);
    s.damage2 = s.type == -1 ? 0 : roll(rng, 3, 12);
    s.extra25 = roll(rng, 0, 5);
    for (int& v : s.stats) v = roll(rng, 3, 18);
    return s;
}

// The fields both versions share from Effect to Type, in the same order.
void spellEffect(Out& o, std::mt19937& rng, const SampleSpell& s) {
    o.i16(s.effect);
    o.i16(s.monsters);
    o.i16(s.groups);
    o.i16(s.damage1);
    o.i16(s.damage2);
    o.i16(s.extra25);
    for (int v : s.stats) o.i16(v);
    o.filler(rng, 2);
    o.i16(s.type);
}

// Tavrel I: a 150-byte header, then 75-byte slots; the item editor and the
// customiser list spells from the first slot (position 151), the spell editor
// from the third (position 301).
Bytes spellFileGameI(std::mt19937& rng, int spellCount, SetKind kind) {
    Out o;
    o.filler(rng, 150);
    for (int n = 0; n < spellCount; ++n) {
        const SampleSpell s = makeSpell(rng, n, kind, true);
        const std::size_t start = o.bytes.size();
        o.i16(static_cast<int>(s.name.size()));
        o.text(s.name);
        o.i16(s.code);
        o.i16(s.cls);
        o.i16(s.level);
        o.filler(rng, 4);
        spellEffect(o, rng, s);
        o.padTo(start + 75, ' ');
    }
    return o.bytes;  // the list ends at the end of the file
}

// Tavrel II: 7 unread bytes, the count at position 8, then packed records of
// 130 + L bytes from position 10.
Bytes spellFileGameII(std::mt19937& rng, int spellCount, SetKind kind) {
    Out o;
    o.filler(rng, 7);
    o.i16(spellCount);
    for (int n = 0; n < spellCount; ++n) {
        const SampleSpell s = makeSpell(rng, n, kind, false);
        const auto L = static_cast<int>(s.name.size());
        o.i16(L);  // NameLengthCopy
        o.i16(L);
        o.text(s.name);
        o.i16(s.code);
        o.i16(s.cls);
        o.i16(s.level);
        o.i16(roll(rng, 0, 3));  // Extra 26
        o.filler(rng, 2);
        spellEffect(o, rng, s);
        o.i16(n % 7 == 6 ? -1 : n);  // DescriptionNumber: most spells have a text
        o.filler(rng, 8);
        for (int i = 0; i < 12; ++i) o.i16(roll(rng, 0, 20));  // Extra 1..12
        o.filler(rng, 8);
        for (int i = 0; i < 12; ++i) o.i16(roll(rng, 0, 20));  // Extra 13..24
        o.filler(rng, 22);
    }
    return o.bytes;
}

const std::vector<std::string> kRaceNames{"Human", "Elf", "Dwarf", "Gnome", "Halfling", "Orc", "Sprite", "Lizardkin",
                                          "Giant", "Faun"};
const std::vector<std::string> kGuildNames{"Fighter", "Mage", "Priest", "Thief", "Ranger", "Paladin", "Bard",
                                           "Monk", "Ninja", "Warlock", "Druid", "Barbarian", "Sage", "Knight"};

void race(Out& o, std::mt19937& rng, const std::string& name) {
    o.i16(static_cast<int>(name.size()));
    o.text(name);
    for (int i = 0; i < 6; ++i) o.i16(roll(rng, 3, 8));  // LowStats
    o.filler(rng, 2);
    for (int i = 0; i < 6; ++i) o.i16(roll(rng, 15, 25));  // HighStats
    o.filler(rng, 2);
    for (int i = 0; i < 11; ++i) o.i16(roll(rng, 0, 50));  // Resistances
    o.filler(rng, 2);
    o.i16(roll(rng, 1, 7));  // AllowedAlignments
    o.filler(rng, 2);
    o.i16(roll(rng, 0, 9));      // Extra1
    o.i16(roll(rng, 5, 20));     // BonusPoints
    o.i16(roll(rng, 100, 600));    // MaxAge: the race editor's box takes 100 to 999
    o.f32(rollHalves(rng, 2, 3));  // ExpFactor 1.0 or 1.5
}

void guild(Out& o, std::mt19937& rng, const std::string& name) {
    o.i16(static_cast<int>(name.size()));
    o.text(name);
    o.i16(roll(rng, 4, 12));     // HitRating
    o.i16(roll(rng, 100, 500));  // MaxLevel
    o.i16(roll(rng, 0, 9));      // Extra1
    o.filler(rng, 2);
    o.filler(rng, 4);  // Extra2
    for (int i = 0; i < 6; ++i) o.i16(roll(rng, 5, 15));  // RequiredStats
    o.filler(rng, 6);
    for (int i = 0; i < 6; ++i) o.f32(rollHalves(rng, 0, 4));  // AbilityRates 0 to 2
}

// Record n (0-based) of a list of races or guilds: in a worst set, records 2
// and 3 have the worst names.
std::string guildRaceName(const std::vector<std::string>& names, int n, bool worst, std::size_t room) {
    if (worst && n == 1) return longestName(room);
    if (worst && n == 2) return controlName(room);
    return names[static_cast<std::size_t>(n) % names.size()];
}

// Tavrel I: 260-byte slots; 8 races in slots 8 to 15, 12 guilds in slots 17 to 28.
Bytes guildRaceFileGameI(std::mt19937& rng, bool worst) {
    Out o;
    o.filler(rng, 7 * 260);
    for (int n = 0; n < 8; ++n) {
        const std::size_t start = o.bytes.size();
        race(o, rng, guildRaceName(kRaceNames, n, worst, kRaceGameIMaxNameLength));
        o.filler(rng, start + 260 - o.bytes.size());
    }
    o.filler(rng, 260);  // slot 16
    for (int n = 0; n < 12; ++n) {
        const std::size_t start = o.bytes.size();
        guild(o, rng, guildRaceName(kGuildNames, n, worst, kGuildGameIMaxNameLength));
        o.filler(rng, start + 260 - o.bytes.size());
    }
    return o.bytes;
}

// Tavrel II: the counts at positions 8 and 10, the races packed from position 22
// (70 + L bytes), then the guilds (300 + L bytes).
Bytes guildRaceFileGameII(std::mt19937& rng, int races, int guilds, bool worst) {
    Out o;
    o.filler(rng, 7);
    o.i16(races);
    o.i16(guilds);
    o.filler(rng, 10);
    for (int n = 0; n < races; ++n) {
        race(o, rng, guildRaceName(kRaceNames, n, worst, kLongestGameIIName));
        o.filler(rng, 2);
    }
    for (int n = 0; n < guilds; ++n) {
        guild(o, rng, guildRaceName(kGuildNames, n, worst, kLongestGameIIName));
        o.filler(rng, 244);
    }
    return o.bytes;
}

const std::vector<std::string> kPhrases{
    "It is seldom seen above the third level.",
    "Old tales say it was made by the first wizards.",
    "Handle with care.",
    "Its touch is cold as a winter night.",
    "Merchants pay well for it.",
    "Few who met it lived to describe it.",
    "It glows faintly in the dark.",
};

// N, the index of block positions, then contiguous blocks in entry order.
// A full set's texts are 200 to 450 characters long; a worst set's entries 1
// and 2 hold the longest text an entry can hold and one of control characters.
Bytes descriptionFile(std::mt19937& rng, int count, const std::string& subject, SetKind kind) {
    const bool full = kind == SetKind::Full;
    Out o;
    o.i16(count);
    o.zeros(4 * static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        o.set<std::int32_t>(3 + 4 * static_cast<std::size_t>(n), static_cast<std::int32_t>(o.bytes.size() + 1));
        std::string text;
        if (kind == SetKind::Worst && (n == 1 || n == 2)) {
            text = n == 1 ? longestName(kDescriptionMaxLength) : controlName(kDescriptionMaxLength);
            for (std::size_t line = 200; n == 1 && line + 2 < text.size(); line += 400) text.replace(line, 2, "\r\n");
        } else if (full) {
            text = "The " + subject + " number " + std::to_string(n) + ".";
            const auto wanted = static_cast<std::size_t>(roll(rng, 200, 450));
            while (text.size() < wanted) {
                text += roll(rng, 1, 4) == 1 ? "\r\n" : " ";
                text += kPhrases[static_cast<std::size_t>(roll(rng, 0, static_cast<int>(kPhrases.size()) - 1))];
            }
            text.resize(wanted);
        } else if (n % 9 != 8) {  // a few entries without text
            text = "The " + subject + " number " + std::to_string(n) + ".";
            const int sentences = roll(rng, 1, 3);
            for (int i = 0; i < sentences; ++i) {
                text += i == 1 ? "\r\n" : " ";
                text += kPhrases[static_cast<std::size_t>(roll(rng, 0, static_cast<int>(kPhrases.size()) - 1))];
            }
        }
        o.i16(static_cast<int>(text.size()));
        o.text(text);
    }
    return o.bytes;
}

}  // namespace

void writeSpellGuildRaceAndDescriptionFiles(const std::filesystem::path& dir, const tavrel::GameVersion& version,
                                            std::mt19937& rng, int monsterCount, int itemCount, SetKind kind) {
    const bool full = kind == SetKind::Full;
    const bool worst = kind == SetKind::Worst;
    if (version.isGameI()) {
        // The spell editor's list starts two records in.
        save(dir / dataFileName(2), spellFileGameI(rng, full ? static_cast<int>(kSpellGameIMaxSpells) + 2 : 40, kind));
        save(dir / dataFileName(1), guildRaceFileGameI(rng, worst));
        return;
    }
    const int spellCount = full ? kFullRecords : 42;
    const int guildRaces = static_cast<int>(kGuildRaceTableSize);
    save(dir / dataFileName(2), spellFileGameII(rng, spellCount, kind));
    save(dir / dataFileName(1), guildRaceFileGameII(rng, full ? guildRaces : 11, full ? guildRaces : 14, worst));
    save(dir / dataFileName(19), descriptionFile(rng, monsterCount, "monster", kind));
    save(dir / dataFileName(20), descriptionFile(rng, itemCount, "item", kind));
    save(dir / dataFileName(31), descriptionFile(rng, spellCount, "spell", kind));
}

}  // namespace tavrel::sample
