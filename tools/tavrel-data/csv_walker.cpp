#include "csv_walker.h"

#include "kind.h"

#include <csv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace tavrel::data {

std::string floatCellText(float f) {
    if (!std::isfinite(f)) return {};
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, f);  // shortest text that reads back to f
    return std::string(buf, res.ptr);
}

void appendFloatCell(std::string& row, float f) {
    if (!std::isfinite(f)) return;
    char buf[64];
    row.append(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);  // shortest text that reads back to f
}

void appendTextCell(std::string& row, std::string_view c) {
    const bool quote = c.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!c.empty() && (c.front() == ' ' || c.front() == '\t' || c.back() == ' ' || c.back() == '\t'));
    if (!quote) {
        row += c;
        return;
    }
    const std::size_t at = row.size();
    row.resize(at + csv_write(nullptr, 0, c.data(), c.size()));
    csv_write(row.data() + at, row.size() - at, c.data(), c.size());
}

namespace {

// What the parser's callbacks build.
struct ParseState {
    CsvTable table;
    std::vector<std::string> row;
    bool haveHeader = false;
    std::size_t rowNumber = 1;  // the file's row being read, the header being 1
    std::string error;          // the first problem found by a callback
};

void endField(void* data, std::size_t len, void* state) {
    auto& s = *static_cast<ParseState*>(state);
    s.row.emplace_back(static_cast<const char*>(data), len);  // data is null for an empty cell
}

void endRow(int, void* state) {
    auto& s = *static_cast<ParseState*>(state);
    if (!s.haveHeader) {
        s.table.header = std::move(s.row);
        s.haveHeader = true;
    } else if (s.row.size() != s.table.header.size()) {
        if (s.error.empty())
            s.error = "row " + std::to_string(s.rowNumber) + " has " + std::to_string(s.row.size()) +
                      (s.row.size() == 1 ? " cell" : " cells") + ", the header row " + std::to_string(s.table.header.size()) +
                      " (is the file cut short?)";
    } else {
        s.table.rows.push_back(std::move(s.row));
    }
    s.row.clear();
    ++s.rowNumber;
}

// Every byte of an unquoted cell is kept: only numbers are read with blanks
// around them, and a name's blanks are part of it.
int noSpace(unsigned char) { return 0; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A cell or column name as a message shows it: in quotes, escaped as in JSON so
// that the message stays one line, cut if long.
std::string quoted(const std::string& text) {
    const std::string cut = text.size() > 60 ? text.substr(0, 60) + "..." : text;
    return Json(cut).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A whole number as JSON, or nothing.
std::optional<Json> integerCell(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    std::int64_t v = 0;
    auto res = std::from_chars(text.data(), end, v);
    if (res.ec == std::errc() && res.ptr == end && !text.empty()) return Json(v);
    std::uint64_t u = 0;  // beyond int64: still a number, refused later for its range
    res = std::from_chars(text.data(), end, u);
    if (res.ec == std::errc() && res.ptr == end && !text.empty()) return Json(u);
    return std::nullopt;
}

// A number cell for a float32: the float it reads as, when it is one; the
// double otherwise, which JSON apply refuses for its range. Read as a float
// directly, so that a dump's shortest text gives back the very float it shows.
struct FloatCell {
    std::optional<float> f;
    double d = 0;
};

std::optional<FloatCell> floatCell(std::string_view text, bool& outOfRange) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    FloatCell c;
    auto res = std::from_chars(text.data(), end, c.d);
    outOfRange = res.ec == std::errc::result_out_of_range && res.ptr == end;
    if (text.empty() || res.ec != std::errc() || res.ptr != end || !std::isfinite(c.d)) return std::nullopt;
    float f = 0;
    res = std::from_chars(text.data(), end, f);
    if (res.ec == std::errc() && std::isfinite(f)) c.f = f;
    else if (std::fabs(c.d) < 1) c.f = static_cast<float>(c.d);  // below the smallest float32: 0
    return c;
}

// A cell's value as JSON apply takes it, and its text as a dump would show the
// value (empty when the dump could show no such value, which then differs from
// every value read).
struct CellValue {
    Json json;
    std::string shown;
};

CellValue cellValue(const CsvCell& column, const std::string& cell, std::size_t rowNumber) {
    const std::string where = "row " + std::to_string(rowNumber) + " column " + quoted(column.column);
    switch (column.type) {
    case CellType::Integer: {
        auto j = integerCell(cell);
        if (!j) throw BadInput(where + ": " + quoted(cell) + " is not a whole number");
        return {*j, j->dump()};
    }
    case CellType::Float: {
        bool outOfRange = false;
        auto c = floatCell(cell, outOfRange);
        if (!c) throw BadInput(where + ": " + quoted(cell) + (outOfRange ? " is outside the float32 range" : " is not a number"));
        if (c->f) return {Json(static_cast<double>(*c->f)), floatCellText(*c->f)};
        return {Json(c->d), std::string()};
    }
    case CellType::Money: {
        const std::string text(trimmed(cell));
        auto m = parseMoney(text);
        if (!m)
            throw BadInput(where + ": " + quoted(cell) +
                           " is not a money64 value (digits, an optional \"-\", at most four decimals, within 64 bits)");
        return {Json(text), moneyText(*m)};
    }
    case CellType::Text:
        return {Json(cell), cell};
    }
    return {};
}

// Sets edit[path[0]][path[1]]... = value, making the objects on the way.
void setAt(Json& edit, const std::vector<std::string>& path, Json value) {
    Json* at = &edit;
    for (const std::string& key : path) at = &(*at)[key];
    *at = std::move(value);
}


}  // namespace

CsvTable parseCsv(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // A spreadsheet set to another list separator saves ';' or tabs: the header
    // row then reads as one unknown column, which says nothing of the cause.
    const std::string_view headerRow = text.substr(0, text.find_first_of("\r\n"));
    if (headerRow.find(',') == std::string_view::npos) {
        const auto count = [&](char c) { return std::count(headerRow.begin(), headerRow.end(), c); };
        const auto semicolons = count(';'), tabs = count('\t');
        if (semicolons + tabs > 0)
            throw BadInput(std::string("the header row has no commas; the file seems to use ") +
                           (semicolons >= tabs ? "';'" : "tabs") + " as its separator: save it with commas");
    }
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::runtime_error("the CSV reader could not start");
    const std::unique_ptr<csv_parser, void (*)(csv_parser*)> freed(&parser, csv_free);
    csv_set_space_func(&parser, noSpace);
    ParseState state;
    const bool parsed = csv_parse(&parser, text.data(), text.size(), endField, endRow, &state) == text.size();
    const bool finished = parsed && csv_fini(&parser, endField, endRow, &state) == 0;
    if (!state.error.empty()) throw BadInput(state.error);
    if (!parsed || !finished) {
        const int error = csv_error(&parser);
        if (error == CSV_EPARSE) {
            if (parsed)  // only an open quoted cell is refused at the end
                throw BadInput("the CSV file ends inside the quoted cell of row " + std::to_string(state.rowNumber) +
                               " (is the file cut short?)");
            throw BadInput("row " + std::to_string(state.rowNumber) +
                           " is not valid CSV: a quote in a cell that does not start with one, or a closing quote "
                           "not followed by a comma or a line end (quotes in a cell are doubled)");
        }
        throw BadInput(std::string("the CSV file could not be read: ") + csv_strerror(error));
    }
    if (!state.haveHeader) throw BadInput("the CSV file is empty: it needs a header row with an \"index\" column");
    return std::move(state.table);
}

Json csvEdits(const CsvTable& table, const std::vector<CsvCell>& columns, std::size_t recordCount,
              const std::function<std::vector<CsvCell>(std::size_t)>& current) {
    std::map<std::string, std::size_t> known;
    for (std::size_t c = 0; c < columns.size(); ++c) known.emplace(columns[c].column, c);
    // The header: where "index" is, and each other cell's column.
    std::optional<std::size_t> indexAt;
    std::vector<std::pair<std::size_t, std::size_t>> used;  // (cell, column)
    std::vector<std::size_t> unnamed;  // a spreadsheet may save empty columns after the last
    std::set<std::string> seen;
    for (std::size_t h = 0; h < table.header.size(); ++h) {
        const std::string& name = table.header[h];
        if (name.empty()) {
            unnamed.push_back(h);
            continue;
        }
        if (!seen.insert(name).second) throw BadInput("column " + quoted(name) + " appears twice in the header row");
        if (name == "index") {
            indexAt = h;
            continue;
        }
        auto it = known.find(name);
        if (it == known.end())
            throw BadInput("unknown column " + quoted(name) + " (a dump's header row names the columns)");
        used.emplace_back(h, it->second);
    }
    if (!indexAt) throw BadInput("the header row has no \"index\" column: each row needs the table index of its record");

    Json records = Json::array();
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<std::string>& row = table.rows[r];
        const std::size_t rowNumber = r + 2;
        for (std::size_t h : unnamed)
            if (!row[h].empty())
                throw BadInput("row " + std::to_string(rowNumber) + " has a value, " + quoted(row[h]) +
                               ", in a column whose header cell is empty");
        const std::string& indexCell = row[*indexAt];
        if (trimmed(indexCell).empty()) throw BadInput("row " + std::to_string(rowNumber) + ": the \"index\" cell is empty");
        const auto index = integerCell(indexCell);
        if (!index)
            throw BadInput("row " + std::to_string(rowNumber) + ": index " + quoted(indexCell) + " is not a whole number");
        const auto k = integerFromJson(*index, 1, static_cast<std::int64_t>(recordCount),
                                       "row " + std::to_string(rowNumber) + ": record \"index\" (the table holds " +
                                           std::to_string(recordCount) + ")");
        const std::vector<CsvCell> read = current(static_cast<std::size_t>(k));
        if (read.size() != columns.size())
            throw std::logic_error("record " + std::to_string(k) + " has other columns than the kind's header");
        Json edit = Json::object();
        edit["index"] = k;
        bool any = false;
        for (const auto& [h, c] : used) {
            const std::string& cell = row[h];
            if (cell.empty()) continue;
            CellValue v = cellValue(columns[c], cell, rowNumber);
            if (v.shown == read[c].text) continue;  // the value read: nothing to do
            setAt(edit, read[c].path, std::move(v.json));
            any = true;
        }
        if (any) records.push_back(std::move(edit));
    }
    return Json{{"records", std::move(records)}};
}

std::string csvRow(const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        appendTextCell(out, cells[i]);
    }
    out += '\n';
    return out;
}

bool writeCsvDump(const DumpSource& source, const std::function<bool(std::string_view)>& write) {
    std::vector<std::string> cells{"index"};
    CsvRecordIO blank;
    source.csvColumns(blank);
    for (const CsvCell& c : blank.cells()) cells.push_back(c.column);
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::string out = csvRow(cells);
    out.reserve(kChunk + (kChunk >> 2));
    const std::size_t columns = cells.size();
    for (std::size_t i = 0; i < source.recordCount; ++i) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, i + 1).ptr);
        CsvStreamIO io(out);
        source.csvStream(i, io);
        if (io.cells() + 1 != columns)
            throw std::logic_error("record " + std::to_string(i + 1) + " has other columns than the kind's header");
        out += '\n';
        if (out.size() >= kChunk) {
            if (!write(out)) return false;
            out.clear();
        }
    }
    return write(out);
}

void applyCsv(const DataKind& kind, const DataContext& ctx, const std::filesystem::path& file, ReadWarnings& warnings) {
    const std::string text = readEditsText(file.string(), "CSV file");
    const CsvTable table = parseCsv(text);

    // The records as read now, to tell which cells hold a new value.
    const DumpSource source = kind.source(ctx, warnings);
    CsvRecordIO blank;
    source.csvColumns(blank);
    const Json edits = csvEdits(table, blank.cells(), source.recordCount, [&](std::size_t k) {
        CsvRecordIO io;
        source.csvRecord(k - 1, io);
        return std::move(io.cells());
    });
    // The kind reads its file again, with the same warnings.
    ReadWarnings again;
    kind.apply(ctx, edits, again);
}

}  // namespace tavrel::data
