// The customiser's record split of the monster, item and spell files: an
// unedited save gives back the file's bytes in every version.
#include "formats/customiser.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    const Bytes input(p, p + n);
    for (NameFileKind kind : {NameFileKind::Monsters, NameFileKind::Items, NameFileKind::Spells})
        for (const GameVersion& v : fuzz::kVersions) {
            NameTable table;
            FUZZ_CHECK(readNameData(input, kind, v.game, v.gameIIVersion, table, "tdata5.tvl").ok,
                       "the customiser's reader failed");
            Bytes saved = input;
            FUZZ_SAME_BYTES(buildNameFile(table, saved, "tdata5.tvl"), !table.warnings.empty(), input, saved, "customiser");
        }
    return 0;
}
