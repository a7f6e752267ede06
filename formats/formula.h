// A formula over a record's numbers, as a modder writes it in "Edit Cells"
// ("x*1.5", "min(x*2, 5000)", "FirstLevel >= 10 ? x*1.5 : x"): arithmetic,
// comparisons, && and ||, the conditional ?:, the functions min, max, rint
// (to the nearest whole number, a half up), abs, sqrt and the others muParser
// gives, and the names the caller defines.
//
// Usage: define every name, compile the text once (a syntax error or an
// unknown name comes back with its place), then set the names' values and
// evaluate as often as needed. Nothing here knows records or Qt.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

struct FormulaError {
    std::size_t position = 0;  // from 1: the character where the formula goes wrong
    std::string message;       // "unknown name \"Hitpoints\""
    // "unknown name "Hitpoints" at character 5"
    std::string text() const;
};

class Formula {
public:
    Formula();
    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    // Adds a name the formula may use (letters, digits and _, not first a
    // digit); its value is 0 until set. Returns its slot for set(); a name
    // defined again keeps its slot.
    std::size_t define(const std::string& name);
    // The slot of a defined name.
    std::optional<std::size_t> slot(std::string_view name) const;
    void set(std::size_t slot, double value);

    // Reads the formula; an empty formula, a syntax error or a name not
    // defined is reported with its place. Define every name first.
    std::optional<FormulaError> compile(std::string_view text);
    // Whether the formula read uses the name.
    bool uses(std::string_view name) const;
    // The value for the names' values now (NaN or an infinity where the
    // arithmetic gives one, as for a division by zero). Compile first.
    double evaluate();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavrel
