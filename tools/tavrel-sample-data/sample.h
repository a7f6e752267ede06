// The synthetic data set: every data file of one game version, with a few dozen
// plausible records each, for trying the editor without the game.
#pragma once

#include "formats/read_warning.h"

#include <filesystem>
#include <random>
#include <string>

namespace tavrel::sample {

// The records of every table in a full set (--full): as many as the tables hold.
inline constexpr int kFullRecords = 1000;

// Which set to write: a few dozen plausible records per file; the largest set
// (Full); or a set of the worst data each format admits (Worst): besides the
// plausible records, records 2 and 3 of every table (as its editor lists them)
// hold the longest name the record has room for (Tavrel I) or its length field
// allows (Tavrel II) and a name of control characters and bytes above 127, and
// every number field at its width's lowest (record 2) and highest (record 3)
// value, so most of them stand for nothing a list knows.
enum class SetKind { Normal, Full, Worst };

// The longest name of `room` bytes: words of wide letters, without a blank at
// either end.
std::string longestName(std::size_t room);
// A name of at most `room` bytes with control characters (tab, line breaks,
// escape, delete) and bytes above 127.
std::string controlName(std::size_t room);
// The longest name a Tavrel II length field allows.
inline constexpr std::size_t kLongestGameIIName = 32767;

struct RecordCounts {
    int monsters = 0;
    int items = 0;
};

// Writes the item, monster, character, store and confinement files of the set
// into `dir`; returns how many monster and item records they hold. A full set
// has kFullRecords characters, monsters and items, the monsters and items with
// the longest names a Tavrel I record has room for.
RecordCounts writeCharacterMonsterItemStoreAndConfinementFiles(const std::filesystem::path& dir,
                                                                const tavrel::GameVersion& version, std::mt19937& rng,
                                                                SetKind kind = SetKind::Normal);

// Writes the spell, guild/race and description files of the set into `dir`. A
// full set has 500 Tavrel I spells from the spell editor's first record (502
// records) or kFullRecords Tavrel II spells, with the longest names, 20 Tavrel
// II races and guilds, and kFullRecords descriptions of 200 to 450 characters.
// monsterCount and itemCount are the numbers of monsters and items the set's
// monster and item files hold, so descriptions can match them.
void writeSpellGuildRaceAndDescriptionFiles(const std::filesystem::path& dir, const tavrel::GameVersion& version,
                                            std::mt19937& rng, int monsterCount, int itemCount,
                                            SetKind kind = SetKind::Normal);

// Makes a written Worst set worse: puts every number field of records 2 and 3
// of every table at its width's lowest and highest value, the fields no editor
// writes too (names and name lengths stay), and fills the text fields without a
// length of their own (character and companion names) the same way as the names.
void worsenNumbers(const std::filesystem::path& dir, const tavrel::GameVersion& version);

}  // namespace tavrel::sample
