/*
 * Keeps the registry of kinds and the work the kinds share: it builds a dump from a DumpSource,
 * either whole in memory or streamed record by record, and reads an edits file. It also checks an
 * edit's top-level members against a dump's head and turns what a subcommand throws into an exit
 * status. Kinds enter the registry through registerKind from other files' static initializers and
 * are found by name afterwards.
 */
#include "kind.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace tavrel::data {
namespace {
// A function-local static is built on its first call, so a registerKind run from another file's
// static initializer finds the map ready.
std::map<std::string, DataKind>& registry() {
    static std::map<std::string, DataKind> kinds;
    return kinds;
}
}  // namespace

std::filesystem::path DataContext::file(int number) const {
    const std::string name = dataFileName(number);
    if (!dataFileExists(dir, name)) throw FileError(name + " not found in " + dir.string());
    return dataFilePath(dir, name);
}

std::string readEditsText(const std::string& path, const std::string& what) {
    // Standard input is read in 64 KiB chunks until fread returns 0; ferror then tells a read
    // failure from the end of the input.
    if (path == "-") {
        std::string text;
        char chunk[1 << 16];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) text.append(chunk, n);
        if (std::ferror(stdin)) throw BadInput("cannot read the " + what + " from the standard input");
        return text;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BadInput("cannot open the " + what + " " + path);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw BadInput("cannot read the " + what + " " + path);
    return std::move(text).str();
}

// FileChanged is a FileError and so a std::exception: it must stay caught before the last handler,
// or it would exit 1 instead of 3.
int reportingFailures(const std::function<int()>& body) {
    try {
        return body();
    } catch (const BadInput& e) {
        std::cerr << "tavrel-data: " << e.what() << "\n";
        return 2;
    } catch (const FileChanged& e) {
        std::cerr << "tavrel-data: " << e.what() << "\n";
        return 3;
    } catch (const std::exception& e) {
        std::cerr << "tavrel-data: " << e.what() << "\n";
        return 1;
    }
}

bool registerKind(DataKind kind) {
    // A kind that gives only source gets its dump built from it.
    if (!kind.dump && kind.source)
        kind.dump = [source = kind.source](const DataContext& ctx, ReadWarnings& warnings) {
            return dumpDocument(source(ctx, warnings));
        };
    std::string name = kind.name;
    // emplace keeps the first kind of a name and returns false for a second one.
    return registry().emplace(std::move(name), std::move(kind)).second;
}

std::vector<const DataKind*> allKinds() {
    std::vector<const DataKind*> out;
    // The map keeps names sorted, so the list is by name, and its pointers stay valid when later
    // registrations add nodes.
    for (const auto& [name, kind] : registry()) out.push_back(&kind);
    return out;
}

const DataKind* findKind(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

void check(const Status& s) {
    if (!s) throw FileError(s.message);
}

Json dumpStart(const std::string& kind, int fileNumber) {
    Json out;
    out["kind"] = kind;
    out["file"] = dataFileName(fileNumber);
    return out;
}

Json dumpDocument(const DumpSource& source) {
    Json out = source.head;
    Json list = Json::array();
    for (std::size_t i = 0; i < source.recordCount; ++i) {
        JsonDumpIO io;
        // Set before the walk, so in the ordered JSON "index" leads its record's fields.
        io.object()["index"] = i + 1;
        source.treeRecord(i, io);
        list.push_back(std::move(io.object()));
    }
    out["records"] = std::move(list);
    return out;
}

bool writeDump(const DumpSource& source, JsonStream& out) {
    out.beginObject();
    for (auto it = source.head.begin(); it != source.head.end(); ++it) out.json(it.key().c_str(), it.value());
    out.beginArray("records");
    for (std::size_t i = 0; i < source.recordCount; ++i) {
        JsonStreamIO io(out);
        out.integer("index", static_cast<std::int64_t>(i + 1));
        source.streamRecord(i, io);
    }
    // The first end closes "records", the second the document object.
    out.end();
    out.end();
    return out.flush();
}

// Example: with a head holding "SlotCount": 40 and settable {"CharacterCount"}, an edit with
// "SlotCount": 40 passes, 41 is refused as never written, and another "kind" is refused as meant
// for another table.
void checkEditKeys(const Json& edits, const std::set<std::string>& settable, const Json& head) {
    if (!edits.is_object()) throw BadInput("the edits must be a JSON object {\"records\": [...]}");
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        const std::string& key = it.key();
        if (key == "records" || settable.count(key)) continue;
        if (auto shown = head.find(key); shown != head.end()) {
            if (*shown == it.value()) continue;
            if (key == "kind" || key == "file")
                throw BadInput("\"" + key + "\" is " + it.value().dump() + " in the edits, but " + shown->dump() +
                               " here: the edits are for another table");
            throw BadInput("\"" + key + "\" is " + it.value().dump() + " in the edits, but the file holds " +
                           shown->dump() + ", and it is never written");
        }
        // The message names what this kind takes: "records", the settable names, then the head
        // members accepted only as shown.
        std::string known = "\"records\"";
        for (const auto& k : settable) known += ", \"" + k + "\"";
        std::string asShown;
        for (auto h = head.begin(); h != head.end(); ++h)
            if (!settable.count(h.key())) asShown += (asShown.empty() ? "\"" : ", \"") + h.key() + "\"";
        throw BadInput("unknown top-level member \"" + key + "\" (this kind takes " + known +
                       (asShown.empty() ? "" : ", and " + asShown + " as a dump shows them") + ")");
    }
}

}  // namespace tavrel::data
