// tavrel-data refs: every place in the other files that refers to one item,
// monster or spell.
//
//   tavrel-data refs --game 1|2 [--game2-version 0|1] [--json] DIR KIND INDEX
//
// KIND is items, monsters or spells; INDEX the record's table index as dump
// shows it. Writes nothing. Exit status: 0 the places were listed (or there are
// none), 1 a file could not be read (named with the reason on stderr; the places
// found in the other files are still listed), 2 bad input.
#pragma once

#include "kind.h"

#include "formats/references.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace tavrel::data {

// One output line: `tdata4.tvl character 12 "Aldric": possession slot 3`.
std::string referenceLine(const ReferencePlace& place);
// The same facts as JSON: file, kind, record, name, field, slot (null when none).
Json referenceJson(const ReferencePlace& place);

// Lists the places that refer to record `index` of `kind`. Throws BadInput for
// an unknown kind or an index outside the table, FileError when the kind's own
// file cannot be read; returns 1 when another file could not be read.
int refsCommand(const DataContext& ctx, const std::string& kind, long long index, bool json, std::ostream& out,
                std::ostream& err);

// Adds the refs subcommand; the function returned runs it when it was parsed.
std::function<std::optional<int>()> addRefs(CLI::App& app);

}  // namespace tavrel::data
