// items: tdata3.tvl, the item editor's ItemFileReader and ItemFileWriter.
#include "kind.h"

#include "formats/items.h"

namespace tavrel::data {
namespace {

// Exposes the item records of data file 3 as the "items" kind. Each path loads the table through
// load, which hands the reader the full GameVersion. Source and apply use layoutItem with that
// version, so the field set follows the game. Apply checks the 0/1 flag fields of every record
// after the edits and writes only if all pass. Edit writes only when editRecords reports a change
// and save is set.
constexpr int kFile = 3;

ItemTable load(const DataContext& ctx, ReadWarnings& warnings) {
    return readTable<ItemTable>(
        warnings, [&](ItemTable& t) { return ItemFileReader(ctx.file(kFile), ctx.version, t); });
}

// What a dump shows before the records.
Json head(const ItemTable& table) {
    Json out = dumpStart("items", kFile);
    // ItemCount is a method result, not a stored field; the help text marks it read-only.
    out["ItemCount"] = table.ItemCount();
    return out;
}

DataKind itemsKind() {
    DataKind k;
    k.name = "items";
    k.help = "tdata3.tvl; file-level: ItemCount (read-only); read-only: RecordPosition, NameLength, Name, "
                 "DescriptionNumber; AllowedGuilds and (Tavrel I) Specials 1 to 6 are 0/1 flags, Specials 7 to 13 "
                 "stay 0 in Tavrel I";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        ItemTable table = load(ctx, warnings);
        // The version is copied and captured by value, so the visitor holds no reference into ctx.
        const GameVersion v = ctx.version;
        Json out = head(table);
        return dumpSource(std::move(out), std::move(table.records), [v](auto& io, ItemRecord& r) { layoutItem(io, r, v); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        ItemTable table = load(ctx, warnings);
        checkEditKeys(edits, {}, head(table));
        const GameVersion v = ctx.version;
        applyRecords(table.records, edits, [&](auto& io, ItemRecord& r) { layoutItem(io, r, v); });
        for (std::size_t i = 0; i < table.records.size(); ++i) {
            // Record numbers are 1-based. AllowedGuilds is checked for every game; Specials is
            // checked only in Tavrel I, with the 6 matching the help text's Specials 1 to 6.
            requireFlags(i + 1, "AllowedGuilds", table.records[i].AllowedGuilds);
            if (v.isGameI()) requireFlags(i + 1, "Specials", table.records[i].Specials, 6);
        }
        // Reached only when every record passed its flag checks.
        check(ItemFileWriter(ctx.file(kFile), v, table));
    };
    k.edit = [](const DataContext& ctx, ReadWarnings& warnings, const RecordEditor& editor, bool save) {
        ItemTable table = load(ctx, warnings);
        if (editRecords(table.records, ctx.version, editor) && save) check(ItemFileWriter(ctx.file(kFile), ctx.version, table));
    };
    return k;
}

const bool registered = registerKind(itemsKind());

}  // namespace
}  // namespace tavrel::data
