// The data command's CSV reader: the input is read as a CSV file, turned into
// edits of a small character table and applied to it as apply --csv does. Bad
// input may only be refused (BadInput). What was applied dumps to CSV that reads
// back as no change at all.
#include "csv_walker.h"
#include "kind.h"

#include "formats/characters.h"
#include "tests/fuzz/fuzz_check.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tavrel;
using namespace tavrel::data;

std::vector<CharacterRecord> startingTable() {
    std::vector<CharacterRecord> records(3);
    records[0].Name = "Bo, \"the\" Smith" + std::string(15, ' ');
    records[1].Name = std::string(30, ' ');
    records[2].Name = "Ann" + std::string(27, ' ');
    records[2].AgeYears = 1.5f;
    records[2].Gold = Money64{12345};
    records[2].ItemSlots[38].Charges = -7;
    return records;
}

// The edits a CSV text makes to `records`, as apply --csv finds them.
Json editsOf(std::string_view text, std::vector<CharacterRecord>& records) {
    const CsvTable table = parseCsv(text);
    const auto visit = [](auto& io, CharacterRecord& r) { layout(io, r); };
    const DumpSource source = dumpSource(Json::object(), records, visit);
    CsvRecordIO blank;
    source.csvColumns(blank);
    return csvEdits(table, blank.cells(), source.recordCount, [&](std::size_t k) {
        CsvRecordIO io;
        source.csvRecord(k - 1, io);
        return std::move(io.cells());
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    const std::string_view input(reinterpret_cast<const char*>(p), n);
    std::vector<CharacterRecord> records = startingTable();
    const auto visit = [](auto& io, CharacterRecord& r) { layout(io, r); };
    try {
        const Json edits = editsOf(input, records);
        applyRecords(records, edits, visit);
    } catch (const BadInput&) {
        return 0;
    }
    // The table as it is now, dumped and read back: every cell holds the value read.
    std::string dumped;
    const DumpSource source = dumpSource(Json::object(), records, visit);
    FUZZ_CHECK(writeCsvDump(source, [&](std::string_view row) {
                   dumped += row;
                   return true;
               }),
               "");
    Json again;
    try {
        again = editsOf(dumped, records);
    } catch (const BadInput& e) {
        FUZZ_CHECK(false, std::string("a dump was refused: ") + e.what());
    }
    FUZZ_CHECK(again["records"].empty(), "a dump applied to its own table changes " + again.dump());
    return 0;
}
