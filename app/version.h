// The program's name and version numbers: every caption and label is built from these.
#pragma once

#include <string>

namespace tavrel {

inline constexpr const char* kProgramTitle = "Tavrel Customiser";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 8;
inline constexpr int kVersionRevision = 0;

// "Tavrel Customiser v1.80": major, ".", minor and revision with nothing between.
inline std::string versionText() {
    return std::string(kProgramTitle) + " v" + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor) + std::to_string(kVersionRevision);
}
// "(1.80)", the title screen's version label.
inline std::string versionLabelText() {
    return "(" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
           std::to_string(kVersionRevision) + ")";
}

}  // namespace tavrel
