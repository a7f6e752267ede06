// monster-descriptions, item-descriptions, spell-descriptions: tdata19.tvl,
// tdata20.tvl and tdata31.tvl (Tavrel II only), read and rewritten whole as the
// customiser does.
#include "kind.h"

#include "formats/descriptions.h"

namespace tavrel::data {
namespace {

// Registers three kinds: monster, item and spell descriptions. Each is made by descriptionsKind
// over its own file number, and load refuses any game but 2. Source dumps the file's Count and
// then every entry through visitEntry. Apply turns a lone entry into a records list, refuses any
// Count, and loads the file, which must have been read whole. It then applies the Text edits,
// checks every length against kDescriptionMaxLength and rewrites the table. The dump and the edits
// both go through visitEntry, so they see the same field layout.
template <class IO>
void visitEntry(IO& io, DescriptionEntry& e) {
    layout(io, e);
}

DescriptionTable load(const DataContext& ctx, int file, ReadWarnings& warnings) {
    if (ctx.version.game != 2)
        throw BadInput("Tavrel I has no description files; use --game 2");
    return readTable<DescriptionTable>(warnings,
                                       [&](DescriptionTable& t) { return DescriptionFileReader(ctx.file(file), t); });
}

// The lambdas capture name and file by value, so the three registrations below share this code and
// differ only in file 19, 20 or 31.
DataKind descriptionsKind(const std::string& name, int file) {
    DataKind k;
    k.name = name;
    k.help = dataFileName(file) + " (Tavrel II), rewritten whole; records set only Text, and one may stand alone as {\"index\": K, \"Text\": ...}; file-level: Count (read-only)";
    k.source = [name, file](const DataContext& ctx, ReadWarnings& warnings) {
        DescriptionTable table = load(ctx, file, warnings);
        Json out = dumpStart(name, file);
        out["Count"] = table.Count;
        return dumpSource(std::move(out), std::move(table.entries), [](auto& io, DescriptionEntry& e) { visitEntry(io, e); });
    };
    // If any step before the writer throws, nothing is written.
    k.apply = [file](const DataContext& ctx, const Json& given, ReadWarnings& warnings) {
        // One entry's edit may also be given alone: {"index": k, "Text": "..."}.
        const Json edits = given.is_object() && given.contains("index") && !given.contains("records")
                               ? Json{{"records", Json::array({given})}}
                               : given;
        // Count is refused whenever it is present, even at the value read.
        if (edits.is_object() && edits.contains("Count"))
            throw BadInput("Count is never changed: descriptions are neither added nor removed");
        checkEditKeys(edits, {});
        DescriptionTable table = load(ctx, file, warnings);
        // The file is rewritten from the table alone, so a table read only in part is refused
        // rather than saved short.
        if (!table.complete)
            throw FileError(dataFileName(file) + " could not be read whole, so it is not rewritten");
        applyRecords(table.entries, edits, [](auto& io, DescriptionEntry& e) { visitEntry(io, e); });
        for (std::size_t d = 0; d < table.entries.size(); ++d) {
            DescriptionEntry& e = table.entries[d];
            // Every entry is checked after the edits, unedited ones too. The message counts from
            // 1, so entry d = 0 is reported as record 1.
            if (e.Text.size() > kDescriptionMaxLength)
                throw BadInput("record " + std::to_string(d + 1) + " field \"Text\": " +
                               std::to_string(e.Text.size()) + " characters, more than the " +
                               std::to_string(kDescriptionMaxLength) + " a description holds");
            // Only Text within kDescriptionMaxLength reaches setDescriptionText.
            setDescriptionText(e, std::move(e.Text));
        }
        check(DescriptionFileWriter(ctx.file(file), table));
    };
    return k;
}

// The && short-circuits, so a later kind is registered only if the earlier registerKind returned
// true.
const bool registered = registerKind(descriptionsKind("monster-descriptions", 19)) &&
                        registerKind(descriptionsKind("item-descriptions", 20)) &&
                        registerKind(descriptionsKind("spell-descriptions", 31));

}  // namespace
}  // namespace tavrel::data
