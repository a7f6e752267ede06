/*
 * Renames one monster, item or spell record in the data file the customiser reads for that kind.
 * renameRecord finds the kind's file shape, reads the name table and checks the new name and the
 * index; only then does it change the entry and save the file. renameCommand collects the reader's
 * warnings and prints them to stderr even when the rename throws.
 */
#include "rename.h"

#include "formats/customiser.h"

#include <iostream>

namespace tavrel::data {

namespace {
// The kinds rename accepts, and the order in which renameKinds lists them.
constexpr NameFileKind kKinds[] = {NameFileKind::Monsters, NameFileKind::Items, NameFileKind::Spells};
}

std::vector<std::string> renameKinds() {
    std::vector<std::string> out;
    for (NameFileKind k : kKinds) out.emplace_back(nameFileShape(k).kind);
    return out;
}

void renameRecord(const DataContext& ctx, const std::string& kind, std::int64_t index, const std::string& newName,
                  ReadWarnings& warnings) {
    const NameFileKind* found = nullptr;
    // found points into the static kKinds array, so it stays valid after the loop ends.
    for (const NameFileKind& k : kKinds)
        if (kind == nameFileShape(k).kind) found = &k;
    if (!found) throw BadInput("rename takes monsters, items or spells, not \"" + kind + "\"");
    const NameFileShape& shape = nameFileShape(*found);

    const std::filesystem::path path = ctx.file(shape.fileNumber);
    NameTable table;
    check(readNameFile(path, *found, ctx.version.game, ctx.version.gameIIVersion, table));
    // The read warnings go to the caller before any check that may throw, so they can still be
    // printed on failure.
    warnings.insert(warnings.end(), table.warnings.begin(), table.warnings.end());

    const std::string name = textFromJson(Json(newName), 0, "NEWNAME");
    // index < 1 is tested before the unsigned cast, so a negative index cannot wrap to a huge
    // value; with 40 entries, 0 and 41 are refused and 1 to 40 pass.
    if (index < 1 || static_cast<std::uint64_t>(index) > table.entries.size())
        throw BadInput("INDEX " + std::to_string(index) + " is outside 1 to " + std::to_string(table.entries.size()) +
                       " (the " + shape.kind + " the customiser reads from " + path.filename().string() + ")");
    // The file is saved only after renameEntry accepts the name, so a refused name leaves the file
    // unwritten.
    if (Status s = renameEntry(table, static_cast<std::size_t>(index), name); !s) throw BadInput(s.message);
    check(saveNameFile(path, table));
}

}  // namespace tavrel::data

namespace tavrel::data {

void renameCommand(const DataContext& ctx, const std::string& kind, std::int64_t index, const std::string& newName) {
    ReadWarnings warnings;
    auto printWarnings = [&] {
        for (const ReadWarning& w : warnings) std::cerr << "warning: " << w.text() << "\n";
    };
    try {
        renameRecord(ctx, kind, index, newName, warnings);
    } catch (...) {
        printWarnings();
        throw;
    }
    printWarnings();
}

}  // namespace tavrel::data
