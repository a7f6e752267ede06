// Wording of the problems a reader meets in a damaged file. Each names the file
// and the 1-based position, so a user can find the place with a hex viewer.
#pragma once

#include "formats/read_warning.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace tavrel {

inline std::string filePosition(const std::filesystem::path& path, std::size_t position) {
    return path.filename().string() + " at position " + std::to_string(position);
}

inline void addWarning(ReadWarnings& warnings, const std::filesystem::path& path, std::size_t position,
                       std::string what) {
    warnings.push_back(ReadWarning{path.filename().string(), position, std::move(what)});
}

inline std::string unknownGameVersion(int gameVersion) {
    return "Unknown game version " + std::to_string(gameVersion) + ": choose Tavrel I or Tavrel II.";
}

}  // namespace tavrel
