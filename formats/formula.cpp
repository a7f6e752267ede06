#include "formats/formula.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tavrel::formula {

struct Formula::Parser {
    mu::Parser parser;
    // The variables' values: x, index, then one per numeric field in the order
    // of the field list the formula was made with (each position of that list
    // that is numeric).
    std::vector<double> values;
    std::vector<std::size_t> fieldAt;  // values[2 + k] is field fieldAt[k]
};

Formula::Formula(const std::string& text, const std::vector<Field>& fields)
    : text_(text), parser_(std::make_unique<Parser>()) {
    Parser& p = *parser_;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].value.isNumeric()) p.fieldAt.push_back(i);
    // Reserved before any address is taken: the parser keeps the addresses.
    p.values.assign(2 + p.fieldAt.size(), 0.0);
    try {
        p.parser.DefineVar("x", &p.values[0]);
        p.parser.DefineVar("index", &p.values[1]);
        for (std::size_t k = 0; k < p.fieldAt.size(); ++k)
            p.parser.DefineVar(fields[p.fieldAt[k]].name.variableName(), &p.values[2 + k]);
        p.parser.SetExpr(text);
        p.parser.Eval();  // the whole formula is checked here
    } catch (const mu::Parser::exception_type& e) {
        // muparser counts from 0, and past the end for a formula cut short.
        const std::size_t at = std::min(static_cast<std::size_t>(std::max(0, e.GetPos())) + 1, text.size() + 1);
        if (e.GetCode() == mu::ecUNASSIGNABLE_TOKEN)
            throw FormulaError("unknown name \"" + e.GetToken() + "\" at character " + std::to_string(at) +
                                   " (x, index and the record's numeric fields are known)",
                               at);
        std::string message = e.GetMsg();
        if (const auto cut = message.find(" at position "); cut != std::string::npos) message.erase(cut);
        if (!message.empty() && message.back() == '.') message.pop_back();
        if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        throw FormulaError(message + " at character " + std::to_string(at), at);
    }
}

Formula::~Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;

double Formula::evaluate(double x, std::size_t index, const std::vector<Field>& fields) const {
    Parser& p = *parser_;
    p.values[0] = x;
    p.values[1] = static_cast<double>(index);
    for (std::size_t k = 0; k < p.fieldAt.size(); ++k)
        p.values[2 + k] = p.fieldAt[k] < fields.size() ? fields[p.fieldAt[k]].value.number() : std::nan("");
    try {
        return p.parser.Eval();
    } catch (const mu::Parser::exception_type&) {
        return std::nan("");
    }
}

}  // namespace tavrel::formula
