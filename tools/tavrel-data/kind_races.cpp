// races: the race half of tdata1.tvl, the race editor's Load and Save.
#include "kind.h"

#include "formats/guilds_races.h"

namespace tavrel::data {
namespace {

// Exposes the race records of data file 1, which kind_guilds.cpp also reads, as the "races" kind.
// Source dumps head and then each record through layout. Apply loads the file, checks the keys
// against head, applies the edits and rewrites the table. Edit writes only when editRecords
// reports a change and save is set.
constexpr int kFile = 1;

RaceTable load(const DataContext& ctx, ReadWarnings& warnings) {
    return readTable<RaceTable>(
        warnings, [&](RaceTable& t) { return RaceFileReader(ctx.file(kFile), ctx.version.game, t); });
}

// What a dump shows before the records.
Json head(const RaceTable& table, int game) {
    Json out = dumpStart("races", kFile);
    // RaceCount is shown only for game 2, and checkEditKeys learns of it through head.
    if (game == 2) out["RaceCount"] = table.RaceCount;
    return out;
}

DataKind racesKind() {
    DataKind k;
    k.name = "races";
    k.help = "tdata1.tvl; Name, NameLength are read-only; file-level: RaceCount (Tavrel II, read-only)";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        RaceTable table = load(ctx, warnings);
        Json out = head(table, ctx.version.game);
        return dumpSource(std::move(out), std::move(table.records), [](auto& io, RaceRecord& r) { layout(io, r); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        RaceTable table = load(ctx, warnings);
        checkEditKeys(edits, {}, head(table, ctx.version.game));
        applyRecords(table.records, edits, [](auto& io, RaceRecord& r) { layout(io, r); });
        check(RaceFileWriter(ctx.file(kFile), table));
    };
    k.edit = [](const DataContext& ctx, ReadWarnings& warnings, const RecordEditor& editor, bool save) {
        RaceTable table = load(ctx, warnings);
        // The && short-circuits: with save false nothing is written even after changes.
        if (editRecords(table.records, ctx.version, editor) && save) check(RaceFileWriter(ctx.file(kFile), table));
    };
    return k;
}

const bool registered = registerKind(racesKind());

}  // namespace
}  // namespace tavrel::data
