// The names and numbers of a named record file's records, read the way a
// window that only lists them reads them (the store lists items, the
// confinement monsters): each record's position, NameLength, Name and number.
#pragma once

#include "formats/layout_map.h"
#include "formats/record_list.h"

#include <cstdint>
#include <string>
#include <utility>

namespace tavrel {

// `full`: the warning's words when the file holds more records than the table.
template <class Table, class Record = typename decltype(Table::records)::value_type>
Table readNamesAndNumbers(const Bytes& data, const GameVersion& v, const std::string& fileName, RecordKind kind,
                          const RecordList& list, const char* numberField, std::int16_t Record::*number,
                          const std::string& full) {
    Table table;
    const ByteReader src(data);
    MapOffsets<2> offsets(kind, v, {"Name", numberField});
    readRecordList(src, v, list, fileName, full, table.warnings, [&](std::size_t pos, std::int16_t length) -> std::string {
        const std::size_t L = static_cast<std::size_t>(length);
        const auto& o = offsets.at(L);
        auto name = src.textAt(pos + o[0], L);
        auto n = src.at<std::int16_t>(pos + o[1]);
        if (!name || !n) return kRecordCutShort;
        Record r;
        r.RecordPosition = static_cast<std::int32_t>(pos);
        r.NameLength = length;
        r.Name = *name;
        r.*number = *n;
        table.records.push_back(std::move(r));
        return {};
    });
    return table;
}

}  // namespace tavrel
