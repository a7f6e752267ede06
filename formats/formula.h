// Formulas over a record's fields, for editing many values at once (the data
// command's `set`, the Table's Edit Cells): muparser's expressions (Debian's
// libmuparser-dev: arithmetic, comparisons, the ?: conditional, min, max, rint
// and the other usual functions) over the variables
//
//     x        the value being edited, as its box shows it
//     index    the record's index, from 1
//     NAME     every numeric field of the same record by its formula name
//              (compare.h's FieldName::variableName: HitPoints, Resistances_3,
//              ItemSlots_2_Charges)
//
//     Formula f("FirstLevel >= 10 ? x*1.5 : x", fieldsOfAnyRecord);   // throws FormulaError
//     double v = f.evaluate(x, index, recordFields(record, version));
//
// A formula that does not parse, or names something that is none of these,
// is refused when it is made, with the position (from 1) where it went wrong.
#pragma once

#include "formats/compare.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::formula {

struct FormulaError : std::runtime_error {
    FormulaError(const std::string& what, std::size_t position) : std::runtime_error(what), position(position) {}
    std::size_t position;  // the character where it went wrong, from 1
};

class Formula {
public:
    // `fields` are the fields of any record of the kind (their names make the
    // variables; the values are not used).
    Formula(const std::string& text, const std::vector<Field>& fields);
    ~Formula();
    Formula(Formula&&) noexcept;
    Formula& operator=(Formula&&) noexcept;

    // The value for one record whose fields (of the same kind) are `fields`.
    // May be NaN or infinite (a division by zero): the caller refuses those.
    double evaluate(double x, std::size_t index, const std::vector<Field>& fields) const;

    const std::string& text() const { return text_; }

private:
    struct Parser;
    std::string text_;
    std::unique_ptr<Parser> parser_;
};

}  // namespace tavrel::formula
