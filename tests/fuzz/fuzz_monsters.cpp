// The monster file as the monster editor reads and saves it, and the partial
// readers of the character and confinement editors.
#include "formats/confinement.h"
#include "formats/monsters.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    const Bytes input(p, p + n);
    for (const GameVersion& v : fuzz::kVersions) {
        const MonsterTable table = readMonsters(input, v);
        Bytes saved = input;
        FUZZ_SAME_BYTES(writeMonsters(saved, v, table), !table.warnings.empty(), input, saved, "monsters");
        // The partial readers: the sanitizers watch every byte they touch.
        const MonsterTable names = readCharacterMonsterNames(input, v);
        const MonsterTable confinement = readConfinementMonsterNames(input, v);
        FUZZ_CHECK(names.records.size() <= 1000 && confinement.records.size() <= 1000, "a list outgrew its table");
    }
    return 0;
}
