// monsters: tdata5.tvl, the monster editor's LoadMonsters and SaveMonsters.
#include "kind.h"

#include "formats/monsters.h"

namespace tavrel::data {
namespace {

// Exposes the monster records of data file 5 as the "monsters" kind, read by LoadMonsters and
// written by SaveMonsters with the game version. Source and apply both visit records through
// layoutMonster with that version. In Tavrel I, apply then requires Specials and Spells of every
// record to hold only flags before writing. Edit writes only when editRecords reports a change and
// save is set.
constexpr int kFile = 5;

MonsterTable load(const DataContext& ctx, ReadWarnings& warnings) {
    return readTable<MonsterTable>(
        warnings, [&](MonsterTable& t) { return LoadMonsters(ctx.file(kFile), ctx.version, t); });
}

// What a dump shows before the records.
Json head(const MonsterTable& table) {
    Json out = dumpStart("monsters", kFile);
    // MonsterCount is computed by the table; it is shown but cannot be edited.
    out["MonsterCount"] = table.MonsterCount();
    return out;
}

DataKind monstersKind() {
    DataKind k;
    k.name = "monsters";
    k.help = "tdata5.tvl; file-level: MonsterCount (read-only); read-only: RecordPosition, NameLength, Name, "
                 "MonsterType, MonsterSize, DescriptionNumber; Tavrel I: Specials and Spells are 0/1 flags, special "
                 "21 stays 0";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        MonsterTable table = load(ctx, warnings);
        // The version is captured by value, so the visitor does not refer to ctx.
        const GameVersion v = ctx.version;
        Json out = head(table);
        return dumpSource(std::move(out), std::move(table.records), [v](auto& io, MonsterRecord& r) { layoutMonster(io, r, v); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        MonsterTable table = load(ctx, warnings);
        checkEditKeys(edits, {}, head(table));
        const GameVersion v = ctx.version;
        applyRecords(table.records, edits, [&](auto& io, MonsterRecord& r) { layoutMonster(io, r, v); });
        // Tavrel II records get no flag checks here.
        if (v.isGameI())
            for (std::size_t i = 0; i < table.records.size(); ++i) {
                // The 20 matches the help text, where special 21 stays 0. Record numbers are
                // 1-based.
                requireFlags(i + 1, "Specials", table.records[i].Specials, 20);
                requireFlags(i + 1, "Spells", table.records[i].Spells);
            }
        check(SaveMonsters(ctx.file(kFile), v, table));
    };
    k.edit = [](const DataContext& ctx, ReadWarnings& warnings, const RecordEditor& editor, bool save) {
        MonsterTable table = load(ctx, warnings);
        // With save false the editor still runs, but the file is not written.
        if (editRecords(table.records, ctx.version, editor) && save) check(SaveMonsters(ctx.file(kFile), ctx.version, table));
    };
    return k;
}

const bool registered = registerKind(monstersKind());

}  // namespace
}  // namespace tavrel::data
