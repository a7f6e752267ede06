// spells: tdata2.tvl, the spell editor's Load and Save.
#include "kind.h"

#include "formats/spells.h"

namespace tavrel::data {
namespace {

constexpr int kFile = 2;

SpellTable load(const DataContext& ctx, ReadWarnings& warnings) {
    return readTable<SpellTable>(warnings,
                                 [&](SpellTable& t) { return SpellFileReader(ctx.file(kFile), ctx.version.game, t); });
}

template <class IO>
void visitSpell(IO& io, SpellRecord& r, int game) {
    if (game == 1) layoutSpellGameI(io, r);
    else layoutSpellGameII(io, r);
}

// What a dump shows before the records.
Json head(const SpellTable& table, int game) {
    Json out = dumpStart("spells", kFile);
    // SpellCount is shown only for game 2, and so it can only be edited there.
    if (game == 2) out["SpellCount"] = table.SpellCount;
    return out;
}

DataKind spellsKind() {
    DataKind k;
    k.name = "spells";
    k.help = "tdata2.tvl; file-level: SpellCount (Tavrel II)";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        SpellTable table = load(ctx, warnings);
        const int game = ctx.version.game;
        Json out = head(table, game);
        return dumpSource(std::move(out), std::move(table.records), [game](auto& io, SpellRecord& r) { visitSpell(io, r, game); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        const int game = ctx.version.game;
        SpellTable table = load(ctx, warnings);
        checkEditKeys(edits, game == 2 ? std::set<std::string>{"SpellCount"} : std::set<std::string>{},
                      head(table, game));
        if (edits.contains("SpellCount")) {
            // Example: with 40 records read, 30 or 40 is accepted and 41 or -1 is refused. A value
            // equal to the one read always passes, so a dump applied back unchanged works even
            // when its count lies outside that range.
            const auto count = numberFromJson<std::int16_t>(edits["SpellCount"], "SpellCount");
            // The game reads that many records: more than were read would make it
            // read bytes no one has checked.
            if (count != table.SpellCount && (count < 0 || static_cast<std::size_t>(count) > table.records.size()))
                throw BadInput("SpellCount " + std::to_string(count) + " is outside 0 to the " +
                               std::to_string(table.records.size()) + " spells read");
            table.SpellCount = count;
        }
        // A SpellType the writer keeps as read is refused with the reason, before
        // any field is set; the value read may stand (a dump applied as it is).
        if (auto list = edits.find("records"); list != edits.end() && list->is_array())
            for (const Json& edit : *list) {
                if (!edit.is_object() || !edit.contains("SpellType") || !edit.contains("index") ||
                    !edit["index"].is_number_integer())
                    continue;
                // Indexes count from 1. An edit with no integer index, or with one out of range,
                // is skipped here and left to applyRecords.
                const auto k = edit["index"].get<std::int64_t>();
                if (k < 1 || static_cast<std::size_t>(k) > table.records.size()) continue;
                const SpellRecord& read = table.records[static_cast<std::size_t>(k - 1)];
                // Comparing with toJson of the read value lets an unchanged SpellType pass even
                // when it is locked.
                if (edit["SpellType"] == toJson(read.SpellType)) continue;
                const std::string reason = spellTypeLockedReason(game, read);
                if (!reason.empty())
                    throw BadInput("record " + std::to_string(k) + " field \"SpellType\" cannot be changed: " + reason);
            }
        // A copy of the records taken before the edits, used for the Extra comparison below.
        const std::vector<SpellRecord> before = table.records;
        applyRecords(table.records, edits, [game](auto& io, SpellRecord& r) { visitSpell(io, r, game); });
        // Example: changing element 3 (e = 2) is refused as "element 3"; only e = 24, element 25,
        // may differ.
        if (game == 1) {
            // A Tavrel I slot holds only element 25 of Extra.
            for (std::size_t i = 0; i < table.records.size(); ++i)
                for (std::size_t e = 0; e < table.records[i].Extra.size(); ++e)
                    if (e != 24 && table.records[i].Extra[e] != before[i].Extra[e])
                        throw BadInput("record " + std::to_string(i + 1) + " field \"Extra\" element " +
                                       std::to_string(e + 1) + " is not stored in a Tavrel I file; only element 25 is");
        }
        check(SpellFileWriter(ctx.file(kFile), game, table));
    };
    k.edit = [](const DataContext& ctx, ReadWarnings& warnings, const RecordEditor& editor, bool save) {
        SpellTable table = load(ctx, warnings);
        // With save false the editor still runs, but the file is not written.
        if (editRecords(table.records, ctx.version, editor) && save)
            check(SpellFileWriter(ctx.file(kFile), ctx.version.game, table));
    };
    return k;
}

const bool registered = registerKind(spellsKind());

}  // namespace
}  // namespace tavrel::data
