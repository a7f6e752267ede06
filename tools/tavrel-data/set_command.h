// tavrel-data set: one formula over a field of every record, stored as the
// window's box for that field stores it.
//
//   tavrel-data set --game 1|2 [--game2-version 0|1] DIR KIND FIELD FORMULA [--where CONDITION] [--dry-run]
//
// The formula language is the Table's "Edit Cells" one (formats/formula.h):
// `x` is the field's value as its box shows it, `index` the record's index,
// and every numeric field of the record is there by its dump name
// (`Resistances_3`). The result is made the box's text (whole where the box
// takes no point, within its bounds) and committed by the box's own rule, with
// the bounds declared once for the window and for this command
// (fields/box_limits.h). A field no box edits, or whose box does more than
// clamp and store, is refused.
#pragma once

#include "kind.h"

#include <ostream>
#include <string>

namespace tavrel::data {

struct SetOptions {
    std::string field;    // a dump name: "HitPoints", "Resistances(3)", "Resistances" for every element
    std::string formula;  // "x*1.5"
    std::string where;    // "" for every record; else a formula, non-zero for the records to change
    bool dryRun = false;
};

// Runs set on one kind of the set in ctx: prints one line per changed field
// to `out` in diff's form (after the save, or at once with dryRun) and a
// summary to `err`. Throws BadInput for bad input (nothing written) and
// FileError when a file cannot be read or written.
void setCommand(const DataKind& kind, const DataContext& ctx, const SetOptions& options, ReadWarnings& warnings,
                std::ostream& out, std::ostream& err);

}  // namespace tavrel::data
