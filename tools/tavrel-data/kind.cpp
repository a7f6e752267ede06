#include "kind.h"

#include <algorithm>
#include <map>

namespace tavrel::data {
namespace {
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

bool registerKind(DataKind kind) {
    if (!kind.dump && kind.source)
        kind.dump = [source = kind.source](const DataContext& ctx, ReadWarnings& warnings) {
            return dumpDocument(source(ctx, warnings));
        };
    std::string name = kind.name;
    return registry().emplace(std::move(name), std::move(kind)).second;
}

std::vector<const DataKind*> allKinds() {
    std::vector<const DataKind*> out;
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
        source.streamRecord(i, io);
    }
    out.end();
    out.end();
    return out.flush();
}

void checkEditKeys(const Json& edits, const std::set<std::string>& fileLevel) {
    if (!edits.is_object()) throw BadInput("the edits must be a JSON object {\"records\": [...]}");
    for (auto it = edits.begin(); it != edits.end(); ++it) {
        if (it.key() == "records" || fileLevel.count(it.key())) continue;
        std::string known = "\"records\"";
        for (const auto& k : fileLevel) known += ", \"" + k + "\"";
        throw BadInput("unknown top-level member \"" + it.key() + "\" (this kind takes " + known + ")");
    }
}

}  // namespace tavrel::data
