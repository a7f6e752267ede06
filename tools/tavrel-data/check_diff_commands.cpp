// The check and diff subcommands of tavrel-data.
#include "check_diff.h"

#include <iostream>
#include <memory>

namespace tavrel::data {

// Registers check and diff on app and returns a runner to call after app.parse. The runner yields
// nullopt when neither subcommand was given, so the caller can try the next runner; otherwise it
// yields the status from reportingFailures.
std::function<std::optional<int>()> addCheckAndDiff(CLI::App& app) {
    struct Options {
        int game = 0, game2Version = 1;
        std::string dir, otherDir, kind;
        bool json = false;
        CLI::App* check = nullptr;
        CLI::App* diff = nullptr;
    };
    // CLI11 writes parsed values through the addresses handed to add_option, so the fields must
    // outlive this function. The shared_ptr, captured by both lambdas, keeps them alive as long as
    // the returned runner.
    auto o = std::make_shared<Options>();
    // Both subcommands bind --game, --game2-version and --json to the same fields. That works
    // because runCommand requires exactly one subcommand per run.
    auto addVersion = [o](CLI::App* sub) {
        sub->add_option("--game", o->game, "Game version: 1 (Tavrel I) or 2 (Tavrel II)")
            ->required()
            ->check(CLI::IsMember({1, 2}));
        sub->add_option("--game2-version", o->game2Version,
                        "Tavrel II sub-version: extra header bytes of the monster and item files (default 1)")
            ->check(CLI::IsMember({0, 1}));
        sub->add_flag("--json", o->json, "Print one JSON object instead of one line per finding");
    };
    o->check = app.add_subcommand(
        "check", "Report every reference between the files that does not resolve, every header count that "
                 "disagrees with the records read, and every reader warning; one line each. Writes nothing. Exit "
                 "status 1 when anything was found, 0 when nothing.");
    addVersion(o->check);
    o->check->add_option("DIR", o->dir, "The data directory")->required();
    o->diff = app.add_subcommand(
        "diff", "Compare two data sets record by record and field by field: each changed field with its old and "
                "new value, records added or gone, and the changed bytes that no field covers. A file missing as "
                "tdataN.tvl is read from tdataN.bak, so DIR may be the install directory with its backups. Writes "
                "nothing. Exit status 1 when anything differs, 0 when nothing.");
    addVersion(o->diff);
    // DIR of diff writes the same o->dir as DIR of check.
    o->diff->add_option("DIR", o->dir, "The old set (the backups, say)")->required();
    o->diff->add_option("OTHERDIR", o->otherDir, "The new set (the game directory, say)")->required();
    o->diff->add_option("KIND", o->kind, "Compare only this kind (all by default)");

    return [o]() -> std::optional<int> {
        if (!o->check->parsed() && !o->diff->parsed()) return std::nullopt;
        // game2Version keeps its default of 1 when --game2-version is not given.
        const GameVersion version{o->game, o->game2Version};
        return reportingFailures([&] {
            if (o->check->parsed()) {
                // Only check tests the directory here; diff receives both paths as given.
                if (!std::filesystem::is_directory(o->dir)) throw BadInput(o->dir + " is not a directory");
                return checkCommand(DataContext{o->dir, version}, o->json, std::cout);
            }
            // Reached only for diff: the runner has already returned when neither subcommand was
            // parsed, and the check branch returns on its own.
            return diffCommand(version, o->dir, o->otherDir, o->kind, o->json, std::cout, std::cerr);
        });
    };
}

}  // namespace tavrel::data
