// The store file. Its entry count comes from the item file; here it is the
// input's first two bytes, and the rest is the store file.
#include "formats/store.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    if (n < 2) return 0;
    const std::size_t entryCount = (p[0] | (p[1] << 8)) % 1100;
    const Bytes input(p + 2, p + n);
    const StoreTable table = readStoreEntries(input, entryCount);
    FUZZ_CHECK(table.entries.size() <= entryCount, "more entries than asked for");
    Bytes saved = input;
    FUZZ_SAME_BYTES(writeStoreEntries(saved, table), !table.warnings.empty(), input, saved, "store");
    return 0;
}
