// tavrel-data layout: the map of a record of one kind, made from the record's
// layout declaration.
//
//   tavrel-data layout KIND --game 1|2 [--game2-version 0|1] [--name-length L] [--json]
//
// Reads no file. Exit status: 0 done; 2 bad input.
#pragma once

#include "formats/files.h"
#include "formats/layout_map.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <ostream>

namespace tavrel::data {

// The map as a table, "offset width field", one line per field and per run of
// bytes no field covers, or as one JSON object.
void printLayoutMap(std::ostream& out, RecordKind kind, const GameVersion& v, std::size_t nameLength, bool json);

// Adds the layout subcommand; the function returned runs it when it was parsed
// and gives its exit status, or nothing when another subcommand was parsed.
std::function<std::optional<int>()> addLayoutCommand(CLI::App& app);

}  // namespace tavrel::data
