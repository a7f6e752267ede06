// store: tdata6.tvl, the store editor's entry reader and writer. The number of
// entries is the number of item records, read from tdata3.tvl as the store
// editor reads it.
#include "kind.h"

#include "formats/store.h"

namespace tavrel::data {
namespace {

constexpr int kFile = 6;
constexpr int kItemFile = 3;

StoreTable load(const DataContext& ctx, ReadWarnings& warnings) {
    const auto items = readTable<ItemTable>(
        warnings, [&](ItemTable& t) { return ReadStoreItemNames(ctx.file(kItemFile), ctx.version, t); });
    return readTable<StoreTable>(
        warnings, [&](StoreTable& t) { return ReadStoreEntries(ctx.file(kFile), items.ItemCount(), t); });
}

// What a dump shows before the records.
Json head(const StoreTable& table) {
    Json out = dumpStart("store", kFile);
    out["StoreEntryCount"] = table.StoreEntryCount;
    return out;
}

DataKind storeKind() {
    DataKind k;
    k.name = "store";
    k.help = "tdata6.tvl (entries counted from tdata3.tvl); file-level: StoreEntryCount (read-only)";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        StoreTable table = load(ctx, warnings);
        Json out = head(table);
        return dumpSource(std::move(out), std::move(table.entries), [](auto& io, StoreEntry& e) { layout(io, e); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        StoreTable table = load(ctx, warnings);
        checkEditKeys(edits, {}, head(table));
        applyRecords(table.entries, edits, [](auto& io, StoreEntry& e) { layout(io, e); });
        check(WriteStoreEntries(ctx.file(kFile), table));
    };
    return k;
}

const bool registered = registerKind(storeKind());

}  // namespace
}  // namespace tavrel::data
