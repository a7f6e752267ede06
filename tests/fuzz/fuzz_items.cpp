// The item file as the item editor reads and saves it, and the partial readers
// of the character, monster and store editors.
#include "formats/items.h"
#include "formats/store.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    const Bytes input(p, p + n);
    for (const GameVersion& v : fuzz::kVersions) {
        const ItemTable table = readItems(input, v);
        Bytes saved = input;
        FUZZ_SAME_BYTES(writeItems(saved, v, table), !table.warnings.empty(), input, saved, "items");
        // The partial readers: the sanitizers watch every byte they touch.
        const ItemTable names = readCharacterItemNames(input, v);
        const ItemTable store = readStoreItemNames(input, v);
        const ItemChoices choices = readItemChoices(input, v);
        FUZZ_CHECK(names.records.size() <= 1000 && store.records.size() <= 1000 && choices.entries.size() <= 1000,
                   "a list outgrew its table");
    }
    return 0;
}
