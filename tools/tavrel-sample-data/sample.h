// The synthetic data set: every data file of one game version, with a few dozen
// plausible records each, for trying the editor without the game.
#pragma once

#include "formats/read_warning.h"

#include <filesystem>
#include <random>

namespace tavrel::sample {

struct RecordCounts {
    int monsters = 0;
    int items = 0;
};

// Writes the item, monster, character, store and confinement files of the set
// into `dir`; returns how many monster and item records they hold.
RecordCounts writeCharacterMonsterItemStoreAndConfinementFiles(const std::filesystem::path& dir,
                                                                const tavrel::GameVersion& version, std::mt19937& rng);

// Writes the spell, guild/race and description files of the set into `dir`.
// monsterCount and itemCount are the numbers of monsters and items the set's
// monster and item files hold, so descriptions can match them.
void writeSpellGuildRaceAndDescriptionFiles(const std::filesystem::path& dir, const tavrel::GameVersion& version,
                                            std::mt19937& rng, int monsterCount, int itemCount);

}  // namespace tavrel::sample
