// characters: tdata4.tvl, the character editor's Load and Save.
#include "kind.h"

#include "formats/characters.h"

namespace tavrel::data {
namespace {

constexpr int kFile = 4;

// readTable throws FileError when the reader fails and adds the file's warnings to the command's.
CharacterFile load(const DataContext& ctx, ReadWarnings& warnings) {
    return readTable<CharacterFile>(warnings, [&](CharacterFile& f) { return loadCharacters(ctx.file(kFile), f); });
}

// What a dump shows before the records.
Json head(const CharacterFile& file) {
    // apply gives this same head to checkEditKeys, so a dump's SlotCount and CharacterCount pass
    // unchanged as edits.
    Json out = dumpStart("characters", kFile);
    out["SlotCount"] = file.SlotCount;
    out["CharacterCount"] = file.CharacterCount;
    return out;
}

DataKind charactersKind() {
    DataKind k;
    k.name = "characters";
    k.help = "tdata4.tvl; file-level: SlotCount (read-only), CharacterCount";
    k.source = [](const DataContext& ctx, ReadWarnings& warnings) {
        CharacterFile file = load(ctx, warnings);
        Json out = head(file);
        return dumpSource(std::move(out), std::move(file.records), [](auto& io, CharacterRecord& r) { layout(io, r); });
    };
    k.apply = [](const DataContext& ctx, const Json& edits, ReadWarnings& warnings) {
        CharacterFile file = load(ctx, warnings);
        checkEditKeys(edits, {"CharacterCount"}, head(file));
        // The count is stored only when the edit gives another value, so a dump applied to a file
        // too short to hold CharacterCount still succeeds; numberFromJson refuses values outside
        // int16.
        if (edits.contains("CharacterCount") && edits["CharacterCount"] != Json(file.CharacterCount)) {
            if (!file.hasCharacterCount) throw BadInput("the character file is too short to hold CharacterCount");
            file.CharacterCount = numberFromJson<std::int16_t>(edits["CharacterCount"], "CharacterCount");
        }
        applyRecords(file.records, edits, [](auto& io, CharacterRecord& r) { layout(io, r); });
        // Every check above throws before this save, so bad input leaves the file unwritten.
        check(saveCharacters(ctx.file(kFile), file));
    };
    k.edit = [](const DataContext& ctx, ReadWarnings& warnings, const RecordEditor& editor, bool save) {
        CharacterFile file = load(ctx, warnings);
        // Saves only when save is true and the editor's edits stored at least one field.
        if (editRecords(file.records, ctx.version, editor) && save) check(saveCharacters(ctx.file(kFile), file));
    };
    return k;
}

const bool registered = registerKind(charactersKind());

}  // namespace
}  // namespace tavrel::data
