// tavrel-data diff: two data sets compared record by record and field by field
// (formats/compare.h), and byte by byte for what no field covers.
#include "check_diff.h"

#include "formats/compare.h"

namespace fs = std::filesystem;

namespace tavrel::data {
namespace {

// A compared value as the dump shows it.
Json valueJson(const FieldValue& v) {
    // Turns a compared value into the JSON value a dump shows for it. Money is rebuilt as a
    // Money64, so it prints as the dump's money string. Text is converted to UTF-8, and floats
    // take toJson's form.
    switch (v.type) {
    case ValueType::Integer: return v.integer;
    case ValueType::Float: return toJson(v.real);
    case ValueType::Money: return toJson(Money64{v.integer});
    case ValueType::Text: return textJson(v.text);
    }
    return nullptr;
}

// Strings are shown without JSON quotes, folded by oneLine. Any other value is its compact JSON
// text, such as 12, 1.5 or null.
std::string shown(const Json& j) { return j.is_string() ? oneLine(j.get<std::string>()) : j.dump(); }

const char* whatText(RecordDifference::What w) {
    switch (w) {
    case RecordDifference::What::Changed: return "changed";
    case RecordDifference::What::Added: return "added";
    case RecordDifference::What::Gone: return "gone";
    }
    return "";
}

}  // namespace

// Record 0 means no record, so the result is just "file kind". An empty name leaves out the quoted
// part: ("a.dat", "Items", 3, "") gives "a.dat Items record 3".
std::string recordPlace(const std::string& file, const std::string& kind, std::size_t record, const std::string& name) {
    std::string where = file + " " + kind;
    if (record) where += " record " + std::to_string(record) + (name.empty() ? "" : " \"" + oneLine(name) + "\"");
    return where;
}

std::string changeLine(const std::string& file, const std::string& kind, std::size_t record, const std::string& name,
                       const std::string& field, const FieldValue& before, const FieldValue& after) {
    return recordPlace(file, kind, record, name) + ": " + field + ": " + shown(valueJson(before)) + " -> " +
           shown(valueJson(after));
}

int diffCommand(const GameVersion& version, const fs::path& oldDir, const fs::path& newDir, const std::string& kindName,
                bool json, std::ostream& out, std::ostream& err) {
    SetComparison result;
    try {
        result = compareSets(oldDir, newDir, version, kindName);
    } catch (const CompareError& e) {
        // Comparison errors are rethrown as the command's own error types. They become BadInput
        // when the input is at fault and FileError otherwise.
        if (e.badInput) throw BadInput(e.what());
        throw FileError(e.what());
    }
    for (const SetMessage& m : result.messages) err << (m.warning ? "warning: " : "tavrel-data: ") << m.text << "\n";

    bool any = false;
    if (json) {
        Json list = Json::array();
        for (const FileComparison& fd : result.files) {
            Json changes = Json::array();
            for (const RecordDifference& c : fd.changes) {
                // Record 0 is written as null. Only a changed record carries field, old and new;
                // an added or gone record has just kind, record, name and what.
                Json j{{"kind", c.kind}, {"record", c.record ? Json(c.record) : Json(nullptr)}, {"name", c.name},
                       {"what", whatText(c.what)}};
                if (c.what == RecordDifference::What::Changed) {
                    j["field"] = c.field;
                    j["old"] = valueJson(c.before);
                    j["new"] = valueJson(c.after);
                }
                changes.push_back(std::move(j));
            }
            // A length difference alone does not make the result nonzero. Only record changes or
            // uncovered bytes do.
            any = any || !fd.changes.empty() || fd.uncoveredBytes;
            list.push_back({{"file", dataFileName(fd.number)},
                            {"old", fd.oldSource.string()},
                            {"new", fd.newSource.string()},
                            {"kinds", fd.kinds},
                            {"oldLength", fd.oldLength},
                            {"newLength", fd.newLength},
                            {"changes", std::move(changes)},
                            {"uncoveredBytes", fd.uncoveredBytes}});
        }
        out << Json{{"files", list}}.dump(2) << "\n";
    } else {
        for (const FileComparison& fd : result.files) {
            const std::string file = dataFileName(fd.number);
            for (const RecordDifference& c : fd.changes) {
                if (c.what == RecordDifference::What::Changed)
                    out << changeLine(file, c.kind, c.record, c.name, c.field, c.before, c.after) << "\n";
                else
                    out << recordPlace(file, c.kind, c.record, c.name) << ": " << whatText(c.what) << "\n";
            }
            if (fd.oldLength != fd.newLength)
                out << file << ": length " << fd.oldLength << " -> " << fd.newLength << " bytes\n";
            if (fd.uncoveredBytes)
                out << file << ": " << fd.uncoveredBytes << " changed bytes that no field covers\n";
            any = any || !fd.changes.empty() || fd.uncoveredBytes;
        }
        // Only the text form reports that nothing matched. The JSON form then prints {"files":
        // []}.
        if (result.files.empty()) err << "tavrel-data: no data file was found in both sets\n";
    }
    // The exit status is 1 when any file differs in a record or in uncovered bytes, and 0
    // otherwise.
    return any ? 1 : 0;
}

}  // namespace tavrel::data
