// The confinement file. Its entry count comes from the monster file; here it
// is the input's first two bytes, and the rest is the confinement file.
#include "formats/confinement.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    if (n < 2) return 0;
    const std::size_t entryCount = (p[0] | (p[1] << 8)) % 1100;
    const Bytes input(p + 2, p + n);
    const ConfinementTable table = readConfinementEntries(input, entryCount);
    FUZZ_CHECK(table.entries.size() <= entryCount, "more entries than asked for");
    Bytes saved = input;
    FUZZ_SAME_BYTES(writeConfinementEntries(saved, table), !table.warnings.empty(), input, saved, "confinement");
    return 0;
}
