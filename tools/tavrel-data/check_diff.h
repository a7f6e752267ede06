// tavrel-data check and diff: what a set of data files gets wrong between its
// files, and what changed between two sets.
//
//   tavrel-data check --game 1|2 [--game2-version 0|1] [--json] DIR
//   tavrel-data diff  --game 1|2 [--game2-version 0|1] [--json] DIR OTHERDIR [KIND]
//
// Neither writes anything. Exit status: 0 nothing found (no difference), 1
// something found (a difference) or a file could not be read, 2 bad input.
#pragma once

#include "kind.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrel::data {

// One reference that does not resolve, one count that disagrees, or one reader
// warning. record is 0 for what concerns the whole file.
struct CheckFinding {
    std::string file;
    std::size_t record = 0;
    std::string name;  // the record's name as UTF-8, when it has one
    std::string field;
    std::string value;
    std::string problem;
    std::string line() const;
};

// Text for one output line: control characters (a description's line breaks, a
// damaged name's zero bytes) as \xNN.
std::string oneLine(const std::string& text);

// Where a change lies, as diff names it: `tdata5.tvl monsters record 3 "Orc"`
// (a record of 0 is the whole file: no record part).
std::string recordPlace(const std::string& file, const std::string& kind, std::size_t record, const std::string& name);
// One changed field as diff prints it:
// `tdata5.tvl monsters record 3 "Orc": HitPoints: 120 -> 180`.
std::string changeLine(const std::string& file, const std::string& kind, std::size_t record, const std::string& name,
                       const std::string& field, const FieldValue& before, const FieldValue& after);

std::vector<CheckFinding> checkDataSet(const DataContext& ctx);

// Prints the findings (one line each, or JSON) and returns the exit status.
int checkCommand(const DataContext& ctx, bool json, std::ostream& out);

// Compares the set in `oldDir` with the set in `newDir` (a file missing as
// tdataN.tvl is read from tdataN.bak, so an install directory's backups compare
// with the game directory), all kinds or the one named. Returns the exit status.
int diffCommand(const GameVersion& version, const std::filesystem::path& oldDir, const std::filesystem::path& newDir,
                const std::string& kind, bool json, std::ostream& out, std::ostream& err);

// Adds the check and diff subcommands to the program; the function returned
// runs the one that was parsed and gives its exit status, or nothing when
// another subcommand was parsed.
std::function<std::optional<int>()> addCheckAndDiff(CLI::App& app);

}  // namespace tavrel::data
