// The data command's CSV form: one row per record, one column per field, for
// spreadsheets. It walks the same layout declarations as the JSON form, and an
// applied CSV file becomes the very edits JSON apply takes, so both obey the same
// rules and refusals.
//
// Columns: "index" (the 1-based table index), then every field the JSON dump
// shows, in declaration order. An array's elements and a slot array's slots are
// numbered from 1 as in JSON edits: "Resistances[3]", "ItemSlots[2].Charges".
// Cells: integers in decimal, float32 in the shortest text that reads back to the
// same float32 (a value with no number form, NaN or infinite, is an empty cell),
// money64 as "1234.5", names as UTF-8 text. RFC 4180 quoting; a cell is quoted
// when it holds a comma, a quote or a line end, or starts or ends with a blank.
//
// Applying: any subset of the columns in any order, "index" required (a column
// with an empty header cell may stand anywhere as long as its cells are empty
// too); an empty
// cell, or a cell holding the value read, leaves its field as it is (so a dump
// applied as it is changes nothing, read-only columns included). A UTF-8
// byte-order mark and CRLF line ends are accepted.
#pragma once

#include "json_walker.h"

#include "formats/read_warning.h"
#include "formats/text.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tavrel::data {

struct DataContext;
struct DataKind;
struct DumpSource;

enum class CellType { Integer, Float, Money, Text };

// One field of one record as a CSV cell.
struct CsvCell {
    std::string column;             // "HitPoints", "Resistances[3]", "ItemSlots[2].Charges"
    std::vector<std::string> path;  // where a JSON edit holds it: {"ItemSlots", "2", "Charges"}
    CellType type = CellType::Integer;
    bool readOnly = false;
    std::string text;  // the value as the cell shows it
};

std::string floatCellText(float f);
// Appends a float's cell (floatCellText), or a text's cell quoted as csvRow
// quotes it, to a row.
void appendFloatCell(std::string& row, float f);
void appendTextCell(std::string& row, std::string_view utf8);

template <class T>
CellType cellType() {
    if constexpr (std::is_same_v<T, float>) return CellType::Float;
    else if constexpr (std::is_same_v<T, Money64>) return CellType::Money;
    else if constexpr (std::is_same_v<T, std::string>) return CellType::Text;
    else return CellType::Integer;
}

template <class T>
std::string cellText(const T& v) {
    if constexpr (std::is_same_v<T, float>) return floatCellText(v);
    else if constexpr (std::is_same_v<T, Money64>) return moneyText(v);
    else if constexpr (std::is_same_v<T, std::string>) return cp1252ToUtf8(v);
    else return std::to_string(static_cast<std::int64_t>(v));
}

// Walks a record into its cells, one per column, in the order a dump writes them.
class CsvRecordIO {
public:
    CsvRecordIO() = default;
    std::vector<CsvCell>& cells() { return cells_; }

    template <FileNumber T>
    void field(const char* name, std::size_t, T& v, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) add(name, {name}, v, flags);
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t, std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) addArray(name, a, flags);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, std::array<T, N>& a, unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    // An array declared element by element is shown whole, once.
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, std::array<T, N>& a, std::size_t, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden) && shownArrays_.insert(name).second) addArray(name, a, flags);
    }
    void text(const char* name, std::size_t, std::size_t, std::string& s, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) add(name, {name}, s, flags);
    }
    template <class E, std::size_t N, class F>
    void group(const char* name, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::string number = std::to_string(i + 1);
            CsvRecordIO sub(prefix_ + name + "[" + number + "].", pathTo({name, number}));
            f(sub, a[i]);
            for (CsvCell& c : sub.cells_) cells_.push_back(std::move(c));
        }
    }
    template <class T>
    void value(const char* name, T& v, unsigned flags = FieldDefault, std::size_t = 0) {
        if (flags & FieldHidden) return;
        if constexpr (IsStdArray<T>::value) addArray(name, v, flags);
        else add(name, {name}, v, flags);
    }

private:
    CsvRecordIO(std::string prefix, std::vector<std::string> path) : prefix_(std::move(prefix)), path_(std::move(path)) {}

    std::vector<std::string> pathTo(std::initializer_list<std::string> more) const {
        std::vector<std::string> p = path_;
        p.insert(p.end(), more);
        return p;
    }
    template <class T>
    void add(const std::string& column, std::initializer_list<std::string> path, const T& v, unsigned flags) {
        cells_.push_back({prefix_ + column, pathTo(path), cellType<T>(), (flags & FieldReadOnly) != 0, cellText(v)});
    }
    template <class T, std::size_t N>
    void addArray(const std::string& name, const std::array<T, N>& a, unsigned flags) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::string number = std::to_string(i + 1);
            add(name + "[" + number + "]", {name, number}, a[i], flags);
        }
    }

    std::string prefix_;
    std::vector<std::string> path_;
    std::vector<CsvCell> cells_;
    std::set<std::string> shownArrays_;
};
static_assert(LayoutWalker<CsvRecordIO>);

// Writes a record's cells straight into CSV text, each after a comma, as csvRow
// writes the cells CsvRecordIO gives: no cell, column name or path is built.
class CsvStreamIO {
public:
    explicit CsvStreamIO(std::string& out) : out_(out) {}
    // The cells written.
    std::size_t cells() const { return cells_; }

    template <FileNumber T>
    void field(const char*, std::size_t, T& v, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) cell(v);
    }
    template <FileNumber T, std::size_t N>
    void array(const char*, std::size_t, std::array<T, N>& a, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden))
            for (const T& v : a) cell(v);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun>, std::array<T, N>& a, unsigned flags = FieldDefault) {
        array(name, 0, a, flags);
    }
    // An array declared element by element is shown whole, where its first
    // element is declared.
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t, std::array<T, N>& a, std::size_t, unsigned flags = FieldDefault) {
        if (flags & FieldHidden) return;
        for (const char* seen : elementArrays_)
            if (std::string_view(seen) == name) return;
        elementArrays_.push_back(name);
        for (const T& v : a) cell(v);
    }
    void text(const char*, std::size_t, std::size_t, std::string& s, unsigned flags = FieldDefault) {
        if (!(flags & FieldHidden)) cell(s);
    }
    template <class E, std::size_t N, class F>
    void group(const char*, std::size_t, std::size_t, std::array<E, N>& a, F&& f) {
        for (E& e : a) {
            CsvStreamIO sub(out_);
            f(sub, e);
            cells_ += sub.cells_;
        }
    }
    template <class T>
    void value(const char*, T& v, unsigned flags = FieldDefault, std::size_t = 0) {
        if (flags & FieldHidden) return;
        if constexpr (IsStdArray<T>::value) {
            for (const auto& e : v) cell(e);
        } else {
            cell(v);
        }
    }

private:
    template <class T>
    void cell(const T& v) {
        ++cells_;
        out_ += ',';
        if constexpr (std::is_same_v<T, float>) {
            appendFloatCell(out_, v);
        } else if constexpr (std::is_same_v<T, Money64>) {
            out_ += moneyText(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
            appendTextCell(out_, cp1252ToUtf8(v));
        } else {
            char digits[24];
            out_.append(digits, std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(v)).ptr);
        }
    }
    std::string& out_;
    std::size_t cells_ = 0;
    std::vector<const char*> elementArrays_;
};
static_assert(LayoutWalker<CsvStreamIO>);

// A CSV file as read: the header row and the rows after it, every row holding
// as many cells as the header.
struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // rows[i] is the file's row i + 2
};

// Reads CSV text (RFC 4180; a leading UTF-8 byte-order mark and CRLF or LF line
// ends accepted, blank lines skipped). Throws BadInput for a header row with no
// comma but semicolons or tabs (another separator), malformed quoting, a
// quoted cell the text ends in, a row whose cell count differs from the
// header's, and for text with no header row.
CsvTable parseCsv(std::string_view text);

// The edits JSON apply takes, {"records": [{"index": k, ...}, ...]}, for the rows
// of `table`. `columns` are the cells of any record of the kind (the columns a
// dump writes); current(k) gives the cells of record k (1..recordCount) as read.
// Throws BadInput for an unknown, repeated or missing "index" column, an index
// that is no number or lies outside the table, and a number cell that is no
// number. Everything else (ranges, widths, read-only fields) is left to JSON
// apply, which refuses it as it refuses a JSON edit.
Json csvEdits(const CsvTable& table, const std::vector<CsvCell>& columns, std::size_t recordCount,
              const std::function<std::vector<CsvCell>(std::size_t)>& current);

// One row of cells as CSV text, quoted where needed, ending in "\n".
std::string csvRow(const std::vector<std::string>& cells);

// The header row and one row per record of `source`, each record's cells
// written straight into a large buffer that is handed to `write` whenever it
// fills (and at the end); false as soon as write returns false.
bool writeCsvDump(const DumpSource& source, const std::function<bool(std::string_view)>& write);

// tavrel-data apply --csv: reads FILE (the standard input for "-"), turns it into edits against the records as
// read now, and applies them with the kind's own apply.
void applyCsv(const DataKind& kind, const DataContext& ctx, const std::filesystem::path& file, ReadWarnings& warnings);

}  // namespace tavrel::data
