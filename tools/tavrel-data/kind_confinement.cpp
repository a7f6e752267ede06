// confinement: tdata15.tvl, the confinement editor's ReadConfinement and
// WriteConfinement. The number of entries is the number of monster records,
// read from tdata5.tvl by ReadMonsterNames.
#include "kind.h"

#include "formats/confinement.h"

namespace tavrel::data {
namespace {

constexpr int kFile = 15;
constexpr int kMonsterFile = 5;

ConfinementTable load(const DataContext& ctx, ReadWarnings& warnings) {
    const auto monsters = readTable<MonsterTable>(
        warnings, [&](MonsterTable& t) { return ReadMonsterNames(ctx.file(kMonsterFile), ctx.version, t); });
    return readTable<ConfinementTable>(
        warnings, [&](ConfinementTable& t) { return ReadConfinement(ctx.file(kFile), monsters.MonsterCount(), t); });
}

// What a dump shows before the records.
Json head(const ConfinementTable& table) {
    Json out = dumpStart("confinement", kFile);
    out["EntryCount"] = table.EntryCount;
    return out;
}

DataKind confinementKind() {
    DataKind k;
    k.name = "confinement";
    k.help = "tdata15.tvl (entries counted from tdata5.tvl); file-level: EntryCount (read-only)";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        ConfinementTable table = load(ctx, warnings);
        Json out = head(table);
        return dumpSource(std::move(out), std::move(table.entries), [](auto& io, ConfinementEntry& e) { layout(io, e); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        ConfinementTable table = load(ctx, warnings);
        checkEditKeys(edits, {}, head(table));
        applyRecords(table.entries, edits, [](auto& io, ConfinementEntry& e) { layout(io, e); });
        check(WriteConfinement(ctx.file(kFile), table));
    };
    return k;
}

const bool registered = registerKind(confinementKind());

}  // namespace
}  // namespace tavrel::data
