// A description file. Saving rebuilds the index, so the bytes are the same only
// for a file whose blocks lie in order right after the index; for any file read
// whole, the rebuilt one reads back to the same texts and rebuilds to itself.
#include "formats/descriptions.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    const Bytes input(p, p + n);
    DescriptionTable table;
    readDescriptions(input, table, "tdata19.tvl");
    Bytes built;
    const Status s = buildDescriptionFile(table, built, "tdata19.tvl");
    FUZZ_CHECK(s.ok == table.complete, "a file read whole was refused, or one read in part was rebuilt: " + s.message);
    if (!s.ok) return 0;
    DescriptionTable again;
    readDescriptions(built, again, "tdata19.tvl");
    FUZZ_CHECK(again.complete && again.warnings.empty(), "the rebuilt file does not read back whole");
    FUZZ_CHECK(again.entries.size() == table.entries.size(), "the rebuilt file has another number of entries");
    for (std::size_t i = 0; i < table.entries.size(); ++i)
        FUZZ_CHECK(again.entries[i].Text == table.entries[i].Text, "entry " + std::to_string(i) + " changed");
    FUZZ_CHECK(again.TrailingBytes == table.TrailingBytes, "the trailing bytes changed");
    Bytes twice;
    FUZZ_CHECK(buildDescriptionFile(again, twice, "tdata19.tvl").ok, "the rebuilt file cannot be rebuilt");
    FUZZ_CHECK(twice == built, "rebuilding the rebuilt file changed it");
    return 0;
}
