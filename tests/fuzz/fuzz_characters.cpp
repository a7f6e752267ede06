// The character file: read, then saved without edits, byte for byte.
#include "formats/characters.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p, std::size_t n) {
    using namespace tavrel;
    const Bytes input(p, p + n);
    const CharacterFile file = readCharacters(input);
    Bytes saved = input;
    FUZZ_SAME_BYTES(writeCharacters(saved, file), !file.warnings.empty(), input, saved, "characters");
    return 0;
}
