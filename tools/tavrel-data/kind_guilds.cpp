// guilds: the guild half of tdata1.tvl, the guild editor's Load and Save.
#include "kind.h"

#include "formats/guilds_races.h"

namespace tavrel::data {
namespace {

// Exposes the guild records of data file 1, which kind_races.cpp also reads, as the "guilds" kind.
// Source dumps head and then each record through layout. Apply loads the file, checks the edit
// keys against head, applies the edits and rewrites the table. Edit runs editRecords with the
// given RecordEditor and writes only when it reports a change and save is set.
constexpr int kFile = 1;

GuildTable load(const DataContext& ctx, ReadWarnings& warnings) {
    return readTable<GuildTable>(
        warnings, [&](GuildTable& t) { return GuildFileReader(ctx.file(kFile), ctx.version.game, t); });
}

// What a dump shows before the records.
Json head(const GuildTable& table, int game) {
    Json out = dumpStart("guilds", kFile);
    // GuildCount appears only for game 2. Head is also passed to checkEditKeys, so a dump's own
    // file-level keys can be given back.
    if (game == 2) out["GuildCount"] = table.GuildCount;
    return out;
}

DataKind guildsKind() {
    DataKind k;
    k.name = "guilds";
    k.help = "tdata1.tvl; Name, NameLength are read-only; file-level: GuildCount (Tavrel II, read-only)";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        GuildTable table = load(ctx, warnings);
        Json out = head(table, ctx.version.game);
        return dumpSource(std::move(out), std::move(table.records), [](auto& io, GuildRecord& r) { layout(io, r); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        GuildTable table = load(ctx, warnings);
        checkEditKeys(edits, {}, head(table, ctx.version.game));
        applyRecords(table.records, edits, [](auto& io, GuildRecord& r) { layout(io, r); });
        check(GuildFileWriter(ctx.file(kFile), table));
    };
    k.edit = [](const DataContext& ctx, ReadWarnings& warnings, const RecordEditor& editor, bool save) {
        GuildTable table = load(ctx, warnings);
        // The && short-circuits, so with save false the editor still runs but nothing is written.
        if (editRecords(table.records, ctx.version, editor) && save) check(GuildFileWriter(ctx.file(kFile), table));
    };
    return k;
}

const bool registered = registerKind(guildsKind());

}  // namespace
}  // namespace tavrel::data
