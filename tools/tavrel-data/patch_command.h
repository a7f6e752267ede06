// tavrel-data patch make|apply|merge (see patch_command.cpp and formats/patch.h).
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>

namespace tavrel::data {

// Adds the patch subcommand to the program; the function returned runs it when
// it was parsed and gives its exit status, or nothing when another was.
std::function<std::optional<int>()> addPatch(CLI::App& app);

}  // namespace tavrel::data
