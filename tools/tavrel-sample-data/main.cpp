// tavrel-sample-data: writes a synthetic data set of one game version, for
// trying the editor (or the data command) without the game's own files.
//
//   tavrel-sample-data DIR --game 1|2 [--game2-version 0|1] [--seed N] [--full | --worst]
//   tavrel-sample-data --help | --version
//
// Exit status: 0 done; 1 the files could not be written; 2 bad usage.
#include "sample.h"

#include "formats/files.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <system_error>

// Parses the options, creates DIR, then writes the set in a fixed order from one seeded generator;
// the exit status is 0, 1 or 2.
int main(int argc, char** argv) {
    CLI::App app{"Writes a synthetic set of Tavrel data files (tdata1.tvl, tdata2.tvl, ...) into DIR: a few dozen "
                 "plausible records per file. Files of those names already in DIR are replaced.",
                 "tavrel-sample-data"};
    app.set_version_flag("--version", std::string("tavrel-sample-data ") + TAVREL_PROJECT_VERSION,
                         "Print the program's version and exit");
    std::string dir;
    int game = 0, game2Version = 1;
    unsigned seed = 1;
    bool full = false, worst = false;
    app.add_option("DIR", dir, "The directory to write into (created when missing)")->required();
    app.add_option("--game", game, "Game version: 1 (Tavrel I) or 2 (Tavrel II)")->required()->check(CLI::IsMember({1, 2}));
    app.add_option("--game2-version", game2Version,
                   "Tavrel II sub-version: extra header bytes of the monster and item files (default 1)")
        ->check(CLI::IsMember({0, 1}));
    app.add_flag("--full", full,
                 "The largest set: 1000 characters, 1000 monsters and items with the longest names, 500 Tavrel I or "
                 "1000 Tavrel II spells, 1000 descriptions, 20 Tavrel II races and guilds");
    app.add_flag("--worst", worst,
                 "The worst data each file admits, for trying how the windows cope: records 2 and 3 of every table "
                 "hold the longest name the record has room for (Tavrel II: 32767 characters) and a name of control "
                 "characters, and every number at its width's lowest and highest value")
        ->excludes("--full");
    app.add_option("--seed", seed, "Seed of the random choices (default 1): the same seed gives the same files");
    // Help and version requests exit through app.exit. Any other parse error returns 2 before
    // anything is created or written.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Bad usage exits with 2, as tavrel-data does; nothing is written.
        std::cerr << "tavrel-sample-data: " << e.what() << " (see --help)\n";
        return 2;
    }

    const tavrel::GameVersion version{game, game2Version};
    try {
        std::error_code ec;
        // The error_code form reports failure through ec instead of throwing; a DIR that already
        // exists is not an error.
        std::filesystem::create_directories(dir, ec);
        if (ec) throw std::runtime_error("cannot create " + dir + ": " + ec.message());
        // One generator seeded by --seed feeds both writers in turn. The same seed and the same
        // call order therefore give the same files.
        std::mt19937 rng(seed);
        using tavrel::sample::SetKind;
        // Full takes precedence over Worst here, though --worst already excludes --full at
        // parsing.
        const SetKind kind = full ? SetKind::Full : worst ? SetKind::Worst : SetKind::Normal;
        // The monster and item counts from the first writer are passed to the second, so the
        // descriptions match those tables.
        const auto counts = tavrel::sample::writeCharacterMonsterItemStoreAndConfinementFiles(dir, version, rng, kind);
        tavrel::sample::writeSpellGuildRaceAndDescriptionFiles(dir, version, rng, counts.monsters, counts.items, kind);
        // worsenNumbers rewrites files that are already on disk, so it must run after both
        // writers.
        if (worst) tavrel::sample::worsenNumbers(dir, version);
        std::cout << "Wrote a Tavrel " << (version.isGameI() ? "I" : "II") << " sample set to " << dir << " ("
                  << counts.monsters << " monsters, " << counts.items << " items)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tavrel-sample-data: " << e.what() << "\n";
        return 1;
    }
}
