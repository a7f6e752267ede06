// The spell file as the spell editor reads and saves it, and the item editor's
// list of spell names.
#include "formats/spells.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    const Bytes input(p, p + n);
    for (int game : {1, 2}) {
        SpellTable table;
        FUZZ_CHECK(readSpells(input, game, table).ok, "the spell reader failed");
        Bytes saved = input;
        FUZZ_SAME_BYTES(writeSpells(saved, game, table), !table.warnings.empty(), input, saved, "spells");
        SpellNames names;
        FUZZ_CHECK(readSpellNames(input, game, names).ok, "the spell name reader failed");
    }
    return 0;
}
