// The refs subcommand of tavrel-data, on the shared reference index.
#include "refs.h"

#include "check_diff.h"

#include "formats/text.h"

#include <iostream>
#include <memory>

namespace tavrel::data {

// Builds the text form `file kind record "name": field`; the name is converted from cp1252 to
// UTF-8 and passed through oneLine. A slot of 0 counts as no slot, so no " slot" suffix follows.
std::string referenceLine(const ReferencePlace& p) {
    std::string out = p.file + " " + p.kind + " " + std::to_string(p.record) + " \"" +
                      oneLine(cp1252ToUtf8(p.name)) + "\": " + p.field;
    if (p.slot) out += " slot " + std::to_string(p.slot);
    return out;
}

// Gives the same facts as referenceLine, except that the name is not passed through oneLine. A
// slot of 0 becomes JSON null rather than 0.
Json referenceJson(const ReferencePlace& p) {
    Json j;
    j["file"] = p.file;
    j["kind"] = p.kind;
    j["record"] = p.record;
    j["name"] = cp1252ToUtf8(p.name);
    j["field"] = p.field;
    j["slot"] = p.slot ? Json(p.slot) : Json(nullptr);
    return j;
}

namespace {

void printWarnings(const ReadWarnings& warnings, std::ostream& err) {
    for (const ReadWarning& w : warnings) err << "warning: " << w.text() << "\n";
}

// Prints nothing when the optional table was never read.
template <class Table>
void printWarnings(const std::optional<Table>& table, std::ostream& err) {
    if (table) printWarnings(table->warnings, err);
}

}  // namespace

// Checks the kind and the directory before reading any file. The kind picks the data file that
// counts as its own. A read problem in that file is fatal; problems in other files are reported
// after the listing and make the status 1.
int refsCommand(const DataContext& ctx, const std::string& kind, long long index, bool json, std::ostream& out,
                std::ostream& err) {
    const auto target = referenceTargetFromName(kind);
    if (!target) throw BadInput("unknown kind \"" + kind + "\" for refs (known: items, monsters, spells)");
    if (!std::filesystem::is_directory(ctx.dir)) throw BadInput(ctx.dir.string() + " is not a directory");

    const ReferenceFiles files = readReferenceFiles(ctx.dir, ctx.version, *target, true);
    const std::string ownFile = dataFileName(*target == ReferenceTarget::Item      ? 3
                                             : *target == ReferenceTarget::Monster ? 5
                                                                                   : 2);
    // Without the kind's own file the index cannot be checked against the table, so this is a
    // FileError rather than a partial result.
    for (const ReferenceFileProblem& p : files.problems)
        if (p.file == ownFile) throw FileError(p.file + ": " + p.reason);
    const ReferenceIndex refs(files.sources());
    const std::size_t count = refs.recordCount(*target);
    // INDEX is 1-based. Testing index < 1 before the cast stops a negative value wrapping; with 40
    // items, 0 and 41 are refused.
    if (index < 1 || static_cast<unsigned long long>(index) > count)
        throw BadInput("INDEX " + std::to_string(index) + " is outside the " + std::to_string(count) + " " + kind +
                       " of " + ownFile);

    // Each table that was read has its warnings printed in this fixed order. The pointer is null
    // for a table that is absent, and that table is skipped.
    for (const auto* warnings :
         {files.items ? &files.items->warnings : nullptr, files.monsters ? &files.monsters->warnings : nullptr,
          files.spells ? &files.spells->warnings : nullptr, files.characters ? &files.characters->warnings : nullptr,
          files.store ? &files.store->warnings : nullptr, files.confinement ? &files.confinement->warnings : nullptr})
        if (warnings) printWarnings(*warnings, err);

    const auto& places = refs.usersOf(*target, static_cast<std::size_t>(index));
    // In JSON mode an empty result still prints "[]"; the text mode prints nothing.
    if (json) {
        Json list = Json::array();
        for (const ReferencePlace& p : places) list.push_back(referenceJson(p));
        out << list.dump(2) << "\n";
    } else {
        for (const ReferencePlace& p : places) out << referenceLine(p) << "\n";
    }
    // Problems come after the listing, so places found in the readable files are still shown.
    for (const ReferenceFileProblem& p : files.problems) err << "tavrel-data: " << p.file << ": " << p.reason << "\n";
    return files.problems.empty() ? 0 : 1;
}

// The options live in a shared_ptr because CLI11 writes into them during parsing, which happens
// after this function returns. The returned lambda keeps them alive.
std::function<std::optional<int>()> addRefs(CLI::App& app) {
    struct Options {
        int game = 0, game2Version = 1;
        std::string dir, kind;
        long long index = 0;
        bool json = false;
        CLI::App* refs = nullptr;
    };
    auto o = std::make_shared<Options>();
    o->refs = app.add_subcommand(
        "refs", "List every place in the other files that refers to record INDEX of KIND (items, monsters or "
                "spells): character possessions and companions, monster item slots, store and confinement entries "
                "holding stock, items carrying a spell. One line each, or a JSON array. Writes nothing. Exit status "
                "1 when a file could not be read, 0 otherwise.");
    o->refs->add_option("--game", o->game, "Game version: 1 (Tavrel I) or 2 (Tavrel II)")
        ->required()
        ->check(CLI::IsMember({1, 2}));
    o->refs->add_option("--game2-version", o->game2Version,
                        "Tavrel II sub-version: extra header bytes of the monster and item files (default 1)")
        ->check(CLI::IsMember({0, 1}));
    o->refs->add_flag("--json", o->json, "Print a JSON array of {file, kind, record, name, field, slot}");
    o->refs->add_option("DIR", o->dir, "The data directory")->required();
    o->refs->add_option("KIND", o->kind, "items, monsters or spells")->required();
    o->refs->add_option("INDEX", o->index, "The record's table index, as dump shows it (1 is the first)")
        ->required();
    return [o]() -> std::optional<int> {
        // Returning nullopt tells the caller that this subcommand was not the one chosen.
        if (!o->refs->parsed()) return std::nullopt;
        // Anything refsCommand throws is passed to reportingFailures rather than escaping the
        // lambda.
        return reportingFailures([&] {
            return refsCommand(DataContext{o->dir, GameVersion{o->game, o->game2Version}}, o->kind, o->index, o->json,
                               std::cout, std::cerr);
        });
    };
}

}  // namespace tavrel::data
