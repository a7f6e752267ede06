// The synthetic data set: every data file of one game version, with a few dozen
// plausible records each, for trying the editor without the game.
#pragma once

#include "formats/read_warning.h"

#include <filesystem>
#include <random>

namespace tavrel::sample {

// The records of every table in a full set (--full): as many as the tables hold.
inline constexpr int kFullRecords = 1000;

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
                                                                bool full = false);

// Writes the spell, guild/race and description files of the set into `dir`. A
// full set has 500 Tavrel I spells from the spell editor's first record (502
// records) or kFullRecords Tavrel II spells, with the longest names, 20 Tavrel
// II races and guilds, and kFullRecords descriptions of 200 to 450 characters.
// monsterCount and itemCount are the numbers of monsters and items the set's
// monster and item files hold, so descriptions can match them.
void writeSpellGuildRaceAndDescriptionFiles(const std::filesystem::path& dir, const tavrel::GameVersion& version,
                                            std::mt19937& rng, int monsterCount, int itemCount, bool full = false);

}  // namespace tavrel::sample
