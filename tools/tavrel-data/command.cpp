// tavrel-data: the game's data files as JSON or CSV, through the editor's own
// readers and writers.
//
//   tavrel-data dump  --game 1|2 [--game2-version 0|1] DIR KIND [--csv [--bom]]
//   tavrel-data apply --game 1|2 [--game2-version 0|1] DIR KIND EDITS.json|EDITS.csv|- [--csv]
//   tavrel-data rename --game 1|2 [--game2-version 0|1] DIR monsters|items|spells INDEX NEWNAME
//   tavrel-data refs --game 1|2 [--game2-version 0|1] [--json] DIR items|monsters|spells INDEX
//   tavrel-data set --game 1|2 [--game2-version 0|1] DIR KIND FIELD FORMULA [--where CONDITION] [--dry-run]
//   tavrel-data layout KIND --game 1|2 [--game2-version 0|1] [--name-length L] [--json]
//
// Exit status: 0 done; 1 a file could not be read or written; 2 bad input (the
// problem on one line of stderr, nothing written); 3 apply, set or rename found the
// file changed by another program between the read and the write (nothing
// written).
#include "command.h"

#include "check_diff.h"
#include "kind.h"
#include "refs.h"
#include "layout_command.h"
#include "patch_command.h"
#include "rename.h"
#include "set_command.h"

#include "formats/file_watch.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace tavrel;
using namespace tavrel::data;

// The kinds, one a line, their descriptions in one column two spaces after the
// longest name.
std::string kindsHelp() {
    // width is the longest kind name, so every description starts two spaces after it. With
    // "items" (5) and "monsters" (8), width is 8: "items" gets 5 spaces of padding and "monsters"
    // gets 2.
    std::size_t width = 0;
    for (const DataKind* k : allKinds()) width = std::max(width, k->name.size());
    std::string out = "\nKINDS:\n";
    for (const DataKind* k : allKinds()) out += "  " + k->name + std::string(width + 2 - k->name.size(), ' ') + k->help + "\n";
    return out;
}

// Appended after the kinds list in the top-level --help footer only; subcommands get a one-line
// pointer instead.
const char* kFormatsHelp = R"(
DUMP prints one JSON object: {"kind": KIND, "file": "tdataN.tvl", "records": [...]}
plus the file-level values the reader keeps. "records" is the table as the
editor's reader fills it, table index 1 first, each record starting with its
"index" and followed by the record's field names.
Fixed arrays are JSON arrays (element 1 first); slot arrays are arrays of
objects. Integers are JSON integers, float32 a JSON number, money64 a string
such as "1234.5", names strings. Reader warnings go to stderr.

APPLY reads EDITS.json (- reads the standard input):
  {"records": [{"index": K, "Field": value, ...}, ...], ...file-level values}
K is the 1-based table index. A dump is such a file as it stands: its "kind",
"file" and read-only counts are taken when they hold what the file holds, and
a field given the value read (a read-only one too) is left as it is, so
  tavrel-data dump ... | jq '...' | tavrel-data apply ... -
changes only what the filter changed. An array field is given whole as a JSON
array, or as an object keyed by 1-based element numbers ({"3": 50}); a slot
array as an array of objects or an object keyed by slot numbers, each holding
some of the slot's fields. The table is read with the editor's reader, the fields are set,
and the editor's writer saves it: only the fields that writer writes change.
No editor bounds apply; each width's range does. Unknown kinds or fields, wrong
JSON types, values outside the width, indexes outside the table, and fields or
counts the writer never writes given another value than the one read exit with
status 2 and write nothing. So does the SpellType
of a Tavrel I spell whose name has 36 or 37 characters: it lies in the next
spell's slot, where the game keeps that spell's name length.

CSV (--csv): DUMP prints one row per record and one column per field, with a
header row: "index" (the table index), then the fields the JSON dump shows.
An array's elements and a slot array's slots are numbered from 1 as in JSON
edits: Resistances[3], ItemSlots[2].Charges. UTF-8, RFC 4180 quoting, LF line
ends (with --bom, a UTF-8 byte-order mark first, for spreadsheet programs);
floats in their shortest form (NaN or infinite: an empty cell), money64 as
1234.5. File-level values are JSON only. APPLY --csv reads such a file:
any of its columns in any order, "index" required. An empty cell, or one that
holds the value read, leaves its field as it is, so a dump applied unchanged
changes nothing; any other cell is applied as the same JSON edit would be, with
the same refusals. A byte-order mark and CRLF line ends are accepted; a file separated by ';'
or tabs is refused with the reason. Unknown or repeated columns, numbers that are no numbers, a row whose cell count is
not the header's and a file that ends inside a quoted cell exit with status 2.

RENAME reads the monster, item or spell file the customiser's way, gives record
INDEX (its place in the customiser's list; Tavrel I spells count from position
151, two before the spells kind) the name NEWNAME and saves that file alone as
the customiser's Save writes it: Tavrel I records keep their length, Tavrel II
records after the renamed one move. An empty name, or in Tavrel I a name longer
than its record's room (monsters 24, items 37, spells 35), exits with status 2.

REFS lists every place that refers to record INDEX of items, monsters or spells
(INDEX as dump numbers the records), one line each:
  tdata4.tvl character 12 "Aldric": possession slot 3
or with --json an array of {"file", "kind", "record", "name", "field", "slot"}
(slot null where the field has none). Items are named by character possessions
and monster item slots (by ItemNumber: two items of one number are both named)
and by their store entry while it holds stock; monsters by character companions
and their confinement entry while it holds one; spells by the items carrying
them (a Tavrel I SpellNumber k is spell k - 2). A file that cannot be read is
named on stderr with the reason and the exit status is 1; the places found in
the other files are still listed.
)";

// The edits file, or the standard input for "-".
Json readEdits(const std::string& path) {
    // The text is read first and parsed separately, so a parse error can become a BadInput that
    // names the file or the standard input.
    const std::string text = readEditsText(path, "edits file");
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The message is cut after its first space, dropping its leading word. With no space, find
        // gives npos, npos + 1 wraps to 0, and the whole message is kept.
        std::string msg = e.what();
        throw BadInput((path == "-" ? std::string("the standard input") : path) + " is not valid JSON: " +
                       msg.substr(msg.find(' ') + 1));
    }
}

// Runs an edit that reads a data file and saves it: the save writes nothing
// when the file changed on disk since the edit read it.
void runChecked(const std::function<void()>& edit) {
    // The three objects share read and exist before edit() runs, so every read and save inside the
    // edit sees them. saves is declared last and is destroyed first.
    FilesAsRead read;
    RememberReads reads(read);
    CheckedSaves saves(read);
    try {
        edit();
    } catch (const FileError&) {
        // A FileError raised while no file changed is rethrown as it is, and counts as a read or
        // write failure. Only when changed() lists files does it become FileChanged, the status-3
        // case the header describes.
        if (saves.changed().empty()) throw;
        std::string names;
        // The changed paths are joined with ", ". For example, two files give "a.tvl, b.tvl
        // changed by another program ...".
        for (const auto& p : saves.changed()) names += (names.empty() ? "" : ", ") + p.string();
        throw FileChanged(names + " changed by another program while it was being edited; nothing was written");
    }
}

}  // namespace

namespace tavrel::data {

int runCommand(int argc, char** argv) {
    CLI::App app{"Dumps and edits the data files of Tavrel I and Tavrel II as JSON or CSV, through the editor's "
                 "own readers and writers.",
                 "tavrel-data"};
    // CLI11 then takes exactly one subcommand. So the runners and the branches below each see at
    // most one parsed subcommand, and the variables shared through addCommon are written by one
    // subcommand only.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("tavrel-data ") + TAVREL_PROJECT_VERSION,
                         "Print the program's version and exit");

    // These are captured by reference by addCommon, so dump, apply, rename and set all parse into
    // them. The default of 1 for game2Version matches the option's help.
    int game = 0, game2Version = 1;
    std::string dir, kindName, editsPath;
    bool csv = false, bom = false;
    auto addCommon = [&](CLI::App* sub) {
        sub->add_option("--game", game, "Game version: 1 (Tavrel I) or 2 (Tavrel II)")
            ->required()
            ->check(CLI::IsMember({1, 2}));
        sub->add_option("--game2-version", game2Version,
                        "Tavrel II sub-version: extra header bytes of the monster and item files (default 1)")
            ->check(CLI::IsMember({0, 1}));
        sub->add_option("DIR", dir, "The data directory")->required();
        sub->add_option("KIND", kindName, "What to read: a kind, as listed below")->required();
    };
    CLI::App* dump = app.add_subcommand("dump", "Print a kind's table as JSON (or CSV)");
    addCommon(dump);
    dump->add_flag("--csv", csv, "Print the records as CSV, one row per record, without the file-level values");
    dump->add_flag("--bom", bom,
                   "With --csv: start with a UTF-8 byte-order mark, which spreadsheet programs take as the encoding");
    CLI::App* apply =
        app.add_subcommand("apply", "Set fields from a JSON (or CSV) file and save with the editor's writer");
    addCommon(apply);
    apply->add_option("EDITS", editsPath,
                      "The edits, a JSON file (with --csv, a CSV file as dump --csv writes it); - reads the standard "
                      "input")
        ->required();
    apply->add_flag("--csv", csv, "EDITS is a CSV file: one row per record to edit, with an \"index\" column");
    CLI::App* rename = app.add_subcommand(
        "rename", "Rename a monster, item or spell (KIND monsters, items or spells) and save that file alone as the "
                  "customiser's Save writes it");
    addCommon(rename);
    // rename keeps the KIND option from addCommon but names a record file rather than a kind from
    // the list. It is handled before findKind runs.
    rename->get_option("KIND")->description("The record file: monsters (tdata5.tvl), items (tdata3.tvl) or spells (tdata2.tvl)");
    std::int64_t renameIndex = 0;
    std::string newName;
    rename->add_option("INDEX", renameIndex, "The record's 1-based place in the customiser's list")->required();
    rename->add_option("NEWNAME", newName, "The new name")->required();
    CLI::App* set = app.add_subcommand(
        "set", "Set FIELD of every record (or of those --where picks) to FORMULA's value, stored as the editor "
               "window's box stores it (within its bounds), print each change as diff does and save with the "
               "editor's writer");
    addCommon(set);
    SetOptions setOptions;
    set->add_option("FIELD", setOptions.field,
                    "The field, as dump names it: HitPoints, Resistances(3) (or Resistances[3]), or an array's name "
                    "for every element")
        ->required();
    set->add_option("FORMULA", setOptions.formula,
                    "The new value: x is the field's value as the window shows it, index the record's, and the "
                    "record's other numbers are there by name (Resistances_3), e.g. \"FirstLevel >= 10 ? x*1.5 : x\"")
        ->required();
    set->add_option("--where", setOptions.where, "Change only the records where this formula is not 0, e.g. \"x > 100\"");
    set->add_flag("--dry-run", setOptions.dryRun, "Print the changes and write nothing");
    // Each add function registers its subcommands now and returns a runner, called in order after
    // parsing.
    const auto runCheckOrDiff = addCheckAndDiff(app);
    const auto runRefs = addRefs(app);
    const auto runLayout = addLayoutCommand(app);
    const auto runPatch = addPatch(app);
    // The kinds and formats are told once, by tavrel-data --help; a
    // subcommand's --help shows its own options and, where it takes a kind of
    // that list, one line pointing there. Set after every subcommand is made:
    // a subcommand takes its parent's footer when it is made.
    app.footer(kindsHelp() + kFormatsHelp);
    // These four subcommands have a KIND meaning an entry of the kinds list; for diff that
    // argument is optional.
    for (const char* name : {"dump", "apply", "diff", "set"})
        app.get_subcommand(name)->footer("KIND: one of the kinds that tavrel-data --help lists.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Any other parse error gives status 2, the bad-input status, instead of CLI11's own code,
        // with the message on one stderr line.
        std::cerr << "tavrel-data: " << e.what() << " (see --help)\n";
        return 2;
    }

    // The first runner whose subcommand was parsed returns its status. When all give nullopt, the
    // subcommand is one of rename, set, dump or apply.
    if (const auto status = runCheckOrDiff()) return *status;
    if (const auto status = runRefs()) return *status;
    if (const auto status = runLayout()) return *status;
    if (const auto status = runPatch()) return *status;
    return reportingFailures([&]() -> int {
        // rename is dispatched before the kind lookup because its KIND (monsters, items, spells)
        // is checked by renameCommand, not by findKind.
        if (rename->parsed()) {
            runChecked([&] {
                // Goes through runChecked like set and apply, so a file changed on disk between
                // the read and the save becomes FileChanged.
                renameCommand(DataContext{dir, GameVersion{game, game2Version}}, kindName, renameIndex, newName);
            });
            return 0;
        }
        const DataKind* kind = findKind(kindName);
        if (!kind) {
            std::string known;
            // The refusal lists every known kind, comma-separated, so a mistyped name shows its
            // alternatives.
            for (const DataKind* k : allKinds()) known += (known.empty() ? "" : ", ") + k->name;
            throw BadInput("unknown kind \"" + kindName + "\" (known: " + known + ")");
        }
        DataContext ctx{dir, GameVersion{game, game2Version}};
        // Warnings gathered while reading go to stderr, both after success and before a failure is
        // rethrown. They are cleared after printing, so none appears twice.
        ReadWarnings warnings;
        auto printWarnings = [&] {
            for (const ReadWarning& w : warnings) std::cerr << "warning: " << w.text() << "\n";
            warnings.clear();
        };
        if (set->parsed()) {
            try {
                runChecked([&] { setCommand(*kind, ctx, setOptions, warnings, std::cout, std::cerr); });
            } catch (...) {
                printWarnings();
                throw;
            }
            printWarnings();
        } else if (dump->parsed()) {
            DumpSource source;
            Json whole;  // a kind that gives only its whole document
            try {
                // A kind with a source yields records to stream; a kind without one gives its
                // whole document at once. Either way the read happens, and its warnings are
                // printed, before anything reaches stdout.
                if (kind->source) source = kind->source(ctx, warnings);
                else whole = kind->dump(ctx, warnings);
            } catch (...) {
                printWarnings();
                throw;
            }
            printWarnings();
            // Written as the records are walked: the document is never whole in memory.
            JsonStream out(stdout);
            bool written;
            // --bom without --csv is refused here, after the read and before any output, so stdout
            // stays empty.
            if (bom && !csv) throw BadInput("--bom is for the CSV form: give --csv too");
            if (csv) {
                // CSV needs a source: a kind that yields only a whole document has no records to
                // lay out as rows.
                if (!kind->source) throw BadInput("the kind \"" + kind->name + "\" has no CSV form");
                // The three bytes are the UTF-8 byte-order mark, written before the header row.
                if (bom && std::fputs("\xEF\xBB\xBF", stdout) == EOF)
                    throw FileError("the dump could not be written to the standard output");
                // writeCsvDump builds rows into a buffer and passes it on each time it reaches 1
                // MiB, and once at the end. It stops at the first write that returns false; here
                // that means fwrite wrote fewer bytes than the row.
                written = writeCsvDump(source, [](std::string_view row) {
                    return std::fwrite(row.data(), 1, row.size(), stdout) == row.size();
                });
                // The flush makes a failure of the bytes still buffered count as a failed dump,
                // rather than being lost at exit.
                written = written && std::fflush(stdout) == 0;
            } else if (kind->source) {
                written = writeDump(source, out);
            } else {
                out.json(nullptr, whole);
                written = out.flush();
            }
            // The JSON form gets a closing newline and a flush. CSV rows already end with '\n' and
            // were flushed above.
            if (!csv) written = written && std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
            // Any failed write to stdout becomes a FileError, status 1.
            if (!written) throw FileError("the dump could not be written to the standard output");
        } else {
            // JSON edits are parsed before the data file is read, so invalid JSON exits with
            // nothing read. A CSV file is read inside applyCsv, which parses it, reads the kind's
            // records to compare each cell with the value read, and applies only the cells that
            // differ. Its second read goes to a separate ReadWarnings, so only the first read's
            // warnings are printed here.
            const Json edits = csv ? Json() : readEdits(editsPath);
            try {
                runChecked([&] {
                    if (csv) applyCsv(*kind, ctx, editsPath, warnings);
                    else kind->apply(ctx, edits, warnings);
                });
            } catch (...) {
                printWarnings();
                throw;
            }
            printWarnings();
        }
        // Reached after a successful set, dump or apply.
        return 0;
    });
}

}  // namespace tavrel::data
