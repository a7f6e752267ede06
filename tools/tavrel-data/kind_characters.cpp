// characters: tdata4.tvl, the character editor's Load and Save.
#include "kind.h"

#include "formats/characters.h"

namespace tavrel::data {
namespace {

constexpr int kFile = 4;

CharacterFile load(const DataContext& ctx, ReadWarnings& warnings) {
    return readTable<CharacterFile>(warnings, [&](CharacterFile& f) { return loadCharacters(ctx.file(kFile), f); });
}

DataKind charactersKind() {
    DataKind k;
    k.name = "characters";
    k.help = "tdata4.tvl; file-level: SlotCount (read-only), CharacterCount";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        CharacterFile file = load(ctx, warnings);
        Json out = dumpStart("characters", kFile);
        out["SlotCount"] = file.SlotCount;
        out["CharacterCount"] = file.CharacterCount;
        return dumpSource(std::move(out), std::move(file.records), [](auto& io, CharacterRecord& r) { layout(io, r); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        checkEditKeys(edits, {"CharacterCount"});
        CharacterFile file = load(ctx, warnings);
        if (edits.contains("CharacterCount")) {
            if (!file.hasCharacterCount) throw BadInput("the character file is too short to hold CharacterCount");
            file.CharacterCount = numberFromJson<std::int16_t>(edits["CharacterCount"], "CharacterCount");
        }
        applyRecords(file.records, edits, [](auto& io, CharacterRecord& r) { layout(io, r); });
        check(saveCharacters(ctx.file(kFile), file));
    };
    return k;
}

const bool registered = registerKind(charactersKind());

}  // namespace
}  // namespace tavrel::data
