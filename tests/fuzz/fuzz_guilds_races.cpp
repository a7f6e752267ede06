// The guild and race file, both halves, as the guild and race editors read and
// save it.
#include "formats/guilds_races.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    const Bytes input(p, p + n);
    for (int game : {1, 2}) {
        RaceTable races;
        GuildTable guilds;
        FUZZ_CHECK(readRaces(input, game, races).ok, "the race reader failed");
        FUZZ_CHECK(readGuilds(input, game, guilds).ok, "the guild reader failed");
        Bytes saved = input;
        FUZZ_SAME_BYTES(writeRaces(saved, races), !races.warnings.empty(), input, saved, "races");
        FUZZ_SAME_BYTES(writeGuilds(saved, guilds), !guilds.warnings.empty(), input, saved, "guilds");
    }
    return 0;
}
