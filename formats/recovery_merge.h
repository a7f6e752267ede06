// Taking a recovery copy's changes into a file another program changed since
// the copy read it.
//
// The copy holds the file as it was read (base) and as the window would have
// saved it (mine); the file now holds theirs. The fields the window changed
// are the comparison engine's differences between base and mine
// (formats/compare.h). Each one is stored into the record read from the file
// as it is now, which the kind's own writer then writes over the file's
// current bytes, so every byte the window did not change stays as the file now
// holds it. A field the other program changed as well, to another value, is a
// conflict: it keeps the file's value and is named. A field that cannot be
// taken this way (one a save never writes, such as a name; a record the file
// no longer has) is named as not taken.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/read_warning.h"

#include <string>
#include <vector>

namespace tavrel {

struct MergedFile {
    Bytes bytes;                          // the file now with the window's changes
    std::size_t applied = 0;              // fields taken
    std::vector<std::string> conflicts;   // "tdata5.tvl monsters record 2 "Bat": HitPoints: 150 here, 90 in the file"
    std::vector<std::string> notTaken;    // fields that could not be taken, the same way
};

// Fails, taking nothing, for a file of a kind that cannot be merged this way
// (the store, confinement, the description files) or one that cannot be read.
Status mergeRecoveredFile(const std::string& fileName, const GameVersion& v, const Bytes& base, const Bytes& mine,
                          const Bytes& theirs, MergedFile& out);

}  // namespace tavrel
