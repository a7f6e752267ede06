// tavrel-data rename: one monster, item or spell renamed through the customiser's
// reading and saving of its record file.
#pragma once

#include "kind.h"

#include <cstdint>
#include <string>

namespace tavrel::data {

// The record kinds rename takes: "monsters", "items", "spells".
std::vector<std::string> renameKinds();

// Reads the record file of `kind` the customiser's way, gives record `index`
// (1-based) the name `newName` (UTF-8, stored as 8-bit text) and saves that file
// alone exactly as the customiser's Save writes it. Throws BadInput for an
// unknown kind, an index outside the file or a refused name (nothing written),
// FileError when the file cannot be read or written.
void renameRecord(const DataContext& ctx, const std::string& kind, std::int64_t index, const std::string& newName,
                  ReadWarnings& warnings);

}  // namespace tavrel::data

namespace tavrel::data {

// The rename command: renameRecord, with the reader's warnings on stderr.
void renameCommand(const DataContext& ctx, const std::string& kind, std::int64_t index, const std::string& newName);

}  // namespace tavrel::data
