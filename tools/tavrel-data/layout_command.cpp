// The layout subcommand of tavrel-data.
#include "layout_command.h"

#include "json_walker.h"
#include "kind.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace tavrel::data {
namespace {

// A "text" field is shown without its count. Any other field with count 3 and type T shows as "3 x
// T", and with count 1 as plain T.
std::string typeText(const MapField& f) {
    if (std::string(f.type) == "text") return "text";
    return f.count > 1 ? std::to_string(f.count) + " x " + f.type : std::string(f.type);
}

// Flags come in a fixed order: read-only, hidden, in the next record. The last comes from the map,
// not from the field's own flags.
std::vector<std::string> flagNames(const LayoutMap& m, const MapField& f) {
    std::vector<std::string> out;
    if (f.flags & FieldReadOnly) out.push_back("read-only");
    if (f.flags & FieldHidden) out.push_back("hidden");
    if (m.beyondRecord(f)) out.push_back("in the next record");
    return out;
}

// Right-aligns n. With n = 42 and width 6 this gives four spaces and then "42"; a number wider
// than width is not cut.
std::string padLeft(std::size_t n, std::size_t width) {
    std::string s = std::to_string(n);
    return std::string(s.size() < width ? width - s.size() : 0, ' ') + s;
}

}  // namespace

// Table and JSON both come from the same map and gap list, so they list the same entries in the
// same order.
void printLayoutMap(std::ostream& out, RecordKind kind, const GameVersion& v, std::size_t nameLength, bool json) {
    const RecordKindInfo& info = recordKindInfo(kind);
    const LayoutMap m = recordMap(kind, v, nameLength);
    const std::vector<MapGap> gaps = m.gaps();
    // Fields and runs in offset order.
    std::size_t g = 0;
    // A gap is emitted before a field only if its offset is smaller, so a gap at the same offset
    // follows the field. Example: fields at 0 and 8 with a gap at 4 give field 0, gap 4, field 8.
    // Gaps left after the last field are printed at the end.
    auto eachEntry = [&](auto&& onField, auto&& onGap) {
        for (const MapField& f : m.fields) {
            while (g < gaps.size() && gaps[g].offset < f.offset) onGap(gaps[g++]);
            onField(f);
        }
        while (g < gaps.size()) onGap(gaps[g++]);
        g = 0;
    };
    if (json) {
        Json doc;
        doc["kind"] = info.name;
        doc["file"] = dataFileName(info.fileNumber);
        doc["game"] = v.game;
        // game2Version is written only for Tavrel II, where it selects the layout.
        if (!v.isGameI()) doc["game2Version"] = v.gameIIVersion;
        // nameLength appears only for kinds whose map depends on it; otherwise it was left at 0.
        if (mapNeedsNameLength(kind)) doc["nameLength"] = nameLength;
        doc["recordSize"] = m.recordSize;
        Json entries = Json::array();
        eachEntry(
            [&](const MapField& f) {
                Json e;
                e["offset"] = f.offset;
                e["width"] = f.size();
                e["field"] = f.label();
                e["name"] = f.name;
                e["type"] = f.type;
                e["count"] = f.count;
                // firstElement is given only for array fields.
                if (f.isArray()) e["firstElement"] = f.firstElement;
                e["flags"] = flagNames(m, f);
                entries.push_back(std::move(e));
            },
            [&](const MapGap& gap) {
                Json e;
                e["offset"] = gap.offset;
                e["width"] = gap.size;
                // Gap entries carry only offset, width and this mark; they have no field, name,
                // type or flags.
                e["uncovered"] = true;
                entries.push_back(std::move(e));
            });
        doc["entries"] = std::move(entries);
        out << doc.dump(2) << "\n";
        return;
    }
    out << info.name << " (" << dataFileName(info.fileNumber) << "), Tavrel " << (v.isGameI() ? "I" : "II");
    if (mapNeedsNameLength(kind)) out << ", name length " << nameLength;
    out << ": " << m.recordSize << " bytes a record";
    // This note is printed only when m.base is set.
    if (m.base) out << ", from its NameLengthCopy";
    out << "\n";
    out << "offset  width  field\n";
    eachEntry(
        [&](const MapField& f) {
            out << padLeft(f.offset, 6) << " " << padLeft(f.size(), 6) << "  " << f.label() << "  " << typeText(f);
            for (const std::string& flag : flagNames(m, f)) out << ", " << flag;
            out << "\n";
        },
        [&](const MapGap& gap) {
            out << padLeft(gap.offset, 6) << " " << padLeft(gap.size, 6) << "  -- uncovered: kept as the file holds it\n";
        });
}

// The options sit in a shared_ptr captured by the returned closure, so the values CLI11 parses
// into stay alive after this function returns.
std::function<std::optional<int>()> addLayoutCommand(CLI::App& app) {
    struct Options {
        int game = 0, game2Version = 1;
        std::string kind;
        std::optional<long long> nameLength;
        bool json = false;
        CLI::App* layout = nullptr;
    };
    auto o = std::make_shared<Options>();
    std::string kinds;
    // Kind names are joined with ", " for the help text; the same list is built again for the
    // unknown-kind error.
    for (const RecordKindInfo& k : recordKinds()) kinds += (kinds.empty() ? "" : ", ") + std::string(k.name);
    o->layout = app.add_subcommand(
        "layout", "Print where every field of a KIND record lies, made from the editor's own layout declarations: "
                  "offset and width from the record's first byte, and every run of bytes that no field covers "
                  "(the editor keeps those as the file holds them). Reads no file.");
    o->layout->add_option("KIND", o->kind, "The record kind: " + kinds)->required();
    o->layout->add_option("--game", o->game, "Game version: 1 (Tavrel I) or 2 (Tavrel II)")
        ->required()
        ->check(CLI::IsMember({1, 2}));
    o->layout->add_option("--game2-version", o->game2Version, "Tavrel II sub-version (default 1)")
        ->check(CLI::IsMember({0, 1}));
    o->layout->add_option("--name-length", o->nameLength,
                          "The record's name length: the kinds with names (monsters, items, spells, races, guilds) "
                          "need it, as their fields follow the name");
    o->layout->add_flag("--json", o->json, "Print one JSON object instead of the table");

    return [o]() -> std::optional<int> {
        // nullopt means this subcommand was not chosen, so the caller can ask the next one.
        if (!o->layout->parsed()) return std::nullopt;
        return reportingFailures([&] {
            const auto kind = recordKindNamed(o->kind);
            if (!kind) {
                std::string known;
                for (const RecordKindInfo& k : recordKinds()) known += (known.empty() ? "" : ", ") + std::string(k.name);
                throw BadInput("unknown kind \"" + o->kind + "\" for layout (known: " + known + ")");
            }
            const GameVersion v{o->game, o->game2Version};
            std::size_t nameLength = 0;
            if (mapNeedsNameLength(*kind)) {
                // Example: if the most is 20, the range reads "1 to 20", and 0 or 21 is refused.
                const std::size_t most = mapMaxNameLength(*kind, v);
                const std::string range = "1 to " + std::to_string(most);
                if (!o->nameLength)
                    throw BadInput(o->kind + " records follow their name: give --name-length L (" + range + ")");
                if (*o->nameLength < 1 || static_cast<unsigned long long>(*o->nameLength) > most)
                    throw BadInput("--name-length " + std::to_string(*o->nameLength) + " is outside " + range +
                                   " for " + o->kind + " in Tavrel " + (v.isGameI() ? "I" : "II"));
                nameLength = static_cast<std::size_t>(*o->nameLength);
            } else if (o->nameLength) {
                throw BadInput(o->kind + " records have no name length; leave out --name-length");
            }
            printLayoutMap(std::cout, *kind, v, nameLength, o->json);
            std::cout.flush();
            // The stream is flushed before its state is checked, so a failed write turns into an
            // error rather than exit status 0.
            if (!std::cout) throw std::runtime_error("the map could not be written to the standard output");
            return 0;
        });
    };
}

}  // namespace tavrel::data
