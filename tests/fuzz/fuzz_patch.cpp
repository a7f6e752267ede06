// The patch reader: the input is read as a .tvpatch file. Bad input may only be
// refused (PatchError, with a message). What was read writes out as a patch
// that reads back to the same patch, and that text writes out again unchanged.
#include "formats/patch.h"
#include "tests/fuzz/fuzz_check.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    patch::Patch p;
    try {
        p = patch::readPatch(text);
    } catch (const patch::PatchError& e) {
        if (std::string(e.what()).empty()) fuzz::fail("a refusal without a message", "", __FILE__, __LINE__);
        return 0;
    }
    const std::string written = patch::writePatch(p);
    patch::Patch again;
    try {
        again = patch::readPatch(written);
    } catch (const patch::PatchError& e) {
        fuzz::fail("a written patch is refused:", e.what(), __FILE__, __LINE__);
    }
    if (again.changes.size() != p.changes.size())
        fuzz::fail("a written patch reads back with another number of changes", written, __FILE__, __LINE__);
    if (patch::writePatch(again) != written) fuzz::fail("a patch writes out differently the second time", written, __FILE__, __LINE__);
    return 0;
}
