// The kinds of data the data command knows: one per data file (or part of one).
//
// To add a kind: write kind_<name>.cpp in this directory (it is picked up by the
// build) holding a function that returns a DataKind, and register it with
//
//     static const bool registered = registerKind(myKind());
//
// source reads the kind's file with the windows' own reader and returns what a
// dump shows: the JSON object {"kind", "file", ...file-level values, "records"},
// whose records are walked only as they are written (writeDump streams them,
// dumpDocument builds the whole document in memory, writeCsvDump writes them as
// CSV rows); apply reads the file
// the same way, sets the edited fields, and saves with the windows' own writer.
// Throw BadInput for bad input (exit 2, nothing written) and FileError when a
// file cannot be read or written (exit 1). readTable, dumpStart, dumpRecords and
// applyRecords below do the common work for a table of records whose fields are declared with layout.h.
#pragma once

#include "csv_walker.h"
#include "json_stream.h"
#include "json_walker.h"

#include "formats/compare.h"
#include "formats/files.h"
#include "formats/read_warning.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::data {

// A file could not be read or written: exit 1.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A data file another program changed after the command read it: nothing was
// written (exit 3).
struct FileChanged : FileError {
    using FileError::FileError;
};

// Runs a subcommand's body and turns what it throws into one line on standard
// error and the exit status: 2 for bad input, 3 for a file changed on disk
// meanwhile, 1 for anything else (a file that cannot be read or written).
int reportingFailures(const std::function<int()>& body);

struct DataContext {
    std::filesystem::path dir;
    GameVersion version;

    // The data file tdataN.tvl, found in the directory as the windows find it.
    // Throws FileError when it does not exist.
    std::filesystem::path file(int number) const;
};

// What a dump shows: the file-level members (in order, "records" left out) and
// the records, each walked into JSON only when it is written.
struct DumpSource {
    Json head;
    std::size_t recordCount = 0;
    std::function<void(std::size_t, JsonDumpIO&)> treeRecord;
    std::function<void(std::size_t, JsonStreamIO&)> streamRecord;
    // CSV: the cells of a blank record (the columns), and of record i.
    std::function<void(CsvRecordIO&)> csvColumns;
    std::function<void(std::size_t, CsvRecordIO&)> csvRecord;
    // The cells of record i written straight into a CSV row.
    std::function<void(std::size_t, CsvStreamIO&)> csvStream;
};

// For set: a field of a record and the value to store into it.
struct FieldEdit {
    FieldName name;
    FieldValue value;
};
// Given a record's index (from 1) and its fields as recordFields gives them,
// the fields to store.
using RecordEditor = std::function<std::vector<FieldEdit>(std::size_t index, const std::vector<Field>& fields)>;

struct DataKind {
    std::string name;
    std::string help;  // one line for --help: the file and the file-level values
    std::function<DumpSource(const DataContext&, ReadWarnings&)> source;
    // The whole document in memory; registerKind makes it from source.
    std::function<Json(const DataContext&, ReadWarnings&)> dump;
    std::function<void(const DataContext&, const Json& edits, ReadWarnings&)> apply;
    // set: reads the table as apply does, gives each record to the editor,
    // stores what it returns and, when `save` is true and anything was stored,
    // saves with the same writer. Empty for a kind set does not edit.
    std::function<void(const DataContext&, ReadWarnings&, const RecordEditor&, bool save)> edit;
};

bool registerKind(DataKind kind);
// Every registered kind, by name.
std::vector<const DataKind*> allKinds();
const DataKind* findKind(const std::string& name);

// Throws FileError for a failed status.
void check(const Status& s);

// A table read by read(table), a reader's status: throws FileError when it
// fails, and adds the table's warnings to the command's.
template <class Table, class Read>
Table readTable(ReadWarnings& warnings, Read&& read) {
    Table table;
    check(read(table));
    warnings.insert(warnings.end(), table.warnings.begin(), table.warnings.end());
    return table;
}

// The JSON object a dump starts with: {"kind": kind, "file": "tdataN.tvl"}.
Json dumpStart(const std::string& kind, int fileNumber);

// The records of a table as a JSON array in memory, each shown by visit(io,
// record) after its "index" (1-based, as apply and the CSV form number them).
template <class Rec, class Visit>
Json dumpRecords(std::vector<Rec>& records, Visit&& visit) {
    Json list = Json::array();
    for (std::size_t i = 0; i < records.size(); ++i) {
        JsonDumpIO io;
        io.object()["index"] = i + 1;
        visit(io, records[i]);
        list.push_back(std::move(io.object()));
    }
    return list;
}

// A dump of `head` and `records`, each record shown by visit(io, record). The
// source keeps the records.
template <class Rec, class Visit>
DumpSource dumpSource(Json head, std::vector<Rec> records, Visit visit) {
    auto kept = std::make_shared<std::vector<Rec>>(std::move(records));
    DumpSource s;
    s.head = std::move(head);
    s.recordCount = kept->size();
    s.treeRecord = [kept, visit](std::size_t i, JsonDumpIO& io) { visit(io, (*kept)[i]); };
    s.streamRecord = [kept, visit](std::size_t i, JsonStreamIO& io) { visit(io, (*kept)[i]); };
    s.csvColumns = [visit](CsvRecordIO& io) {
        Rec blank{};
        visit(io, blank);
    };
    s.csvRecord = [kept, visit](std::size_t i, CsvRecordIO& io) { visit(io, (*kept)[i]); };
    s.csvStream = [kept, visit](std::size_t i, CsvStreamIO& io) { visit(io, (*kept)[i]); };
    return s;
}

// The whole document in memory: head, then "records" as an array, each record
// starting with its "index".
Json dumpDocument(const DumpSource& source);
// The document's text as dumpDocument(source).dump(2) gives it, written record
// by record; false when the stream could not be written.
bool writeDump(const DumpSource& source, JsonStream& out);

// The whole text of an edits file, or of the standard input when path is "-";
// `what` names it in the message of a BadInput when it cannot be read.
std::string readEditsText(const std::string& path, const std::string& what);

// Checks the top level of an EDITS object: "records", the file-level values
// apply sets (`settable`), and the members a dump starts with (`head`: "kind",
// "file", the counts) as long as each holds what the dump shows, so that a
// dump is an edits file as it stands. Any other member, or a member of the head
// given another value, is refused.
void checkEditKeys(const Json& edits, const std::set<std::string>& settable, const Json& head);

// Sets the fields that edits["records"] names: [{"index": k, "Field": value}, ...],
// k the 1-based table index.
template <class Rec, class Visit>
void applyRecords(std::vector<Rec>& records, const Json& edits, Visit&& visit) {
    auto it = edits.find("records");
    if (it == edits.end()) return;
    if (!it->is_array()) throw BadInput("\"records\" must be an array of objects");
    for (const Json& edit : *it) {
        if (!edit.is_object() || !edit.contains("index"))
            throw BadInput("each element of \"records\" must be an object with an \"index\"");
        const auto k = integerFromJson(edit["index"], 1, static_cast<std::int64_t>(records.size()),
                                       "record \"index\" (the table holds " + std::to_string(records.size()) + ")");
        JsonApplyIO io(edit, "record " + std::to_string(k), {"index"});
        visit(io, records[static_cast<std::size_t>(k - 1)]);
        io.finish();
    }
}

// The records of a table given to `editor` one by one, their edits stored;
// whether any was.
template <class Rec>
bool editRecords(std::vector<Rec>& records, const GameVersion& v, const RecordEditor& editor) {
    bool any = false;
    std::vector<Field> fields;
    for (std::size_t i = 0; i < records.size(); ++i) {
        recordFields(records[i], v, fields);
        for (const FieldEdit& e : editor(i + 1, fields)) {
            if (!setRecordField(records[i], v, e.name, e.value))
                throw BadInput("record " + std::to_string(i + 1) + " has no field " + e.name.diffName());
            any = true;
        }
    }
    return any;
}

// Refuses a 0/1 flag holding any other value after an apply (the bit is set
// only by 1, so another number would be written as 0 without a word):
// `values[0 .. count)` of record `index` (1-based).
template <class T, std::size_t N>
void requireFlags(std::size_t index, const char* name, const std::array<T, N>& values, std::size_t count = N) {
    for (std::size_t i = 0; i < count && i < N; ++i)
        if (values[i] != T(0) && values[i] != T(1))
            throw BadInput("record " + std::to_string(index) + ": " + name + "[" + std::to_string(i + 1) +
                           "] is a 0/1 flag, got " + Json(values[i]).dump());
}

}  // namespace tavrel::data
