/*
 * Wraps a muParser parser. Names are defined once as variables bound to numbered slots, a text is
 * compiled, and each evaluation reads whatever values the slots hold at that moment. A deque keeps
 * the addresses handed to the parser valid as more names are added. define clears the compiled
 * state, so compile must run again after a new name; until a compile succeeds, evaluate gives NaN
 * and uses gives false.
 */
#include "formats/formula.h"

#include <muParser.h>

#include <deque>
#include <limits>
#include <map>
#include <vector>

namespace tavrel {

std::string FormulaError::text() const { return message + " at character " + std::to_string(position); }

struct Formula::Impl {
    mu::Parser parser;
    std::deque<double> values;  // stable addresses for the parser's variables
    // std::less<> lets slot look up a string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> slots;
    bool compiled = false;
};

Formula::Formula() : impl_(std::make_unique<Impl>()) {}
Formula::~Formula() = default;

std::size_t Formula::define(const std::string& name) {
    // A name defined again returns its first slot, and the parser is not told a second time.
    if (const auto it = impl_->slots.find(name); it != impl_->slots.end()) return it->second;
    const std::size_t slot = impl_->values.size();
    impl_->values.push_back(0.0);
    impl_->parser.DefineVar(name, &impl_->values.back());
    impl_->slots.emplace(name, slot);
    impl_->compiled = false;
    return slot;
}

std::optional<std::size_t> Formula::slot(std::string_view name) const {
    const auto it = impl_->slots.find(name);
    if (it == impl_->slots.end()) return std::nullopt;
    return it->second;
}

// at throws std::out_of_range for a slot never handed out.
void Formula::set(std::size_t slot, double value) { impl_->values.at(slot) = value; }

std::optional<FormulaError> Formula::compile(std::string_view text) {
    impl_->compiled = false;
    // Blank text is refused at position 1 without reaching the parser.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return FormulaError{1, "no formula"};
    try {
        impl_->parser.SetExpr(std::string(text));
        // The parser reads the text at its first evaluation: a syntax error or
        // an unknown name shows here, not at the first cell.
        impl_->parser.Eval();
    } catch (const mu::Parser::exception_type& e) {
        FormulaError error;
        // A place past the text (or none) is its end.
        const int at = e.GetPos();
        // Positions become one-based, so parser position 0 is character 1. A negative or too-large
        // position becomes one past the end: 6 for a five-character text.
        error.position = at < 0 || std::size_t(at) > text.size() ? text.size() + 1 : std::size_t(at) + 1;
        switch (e.GetCode()) {
        case mu::ecUNASSIGNABLE_TOKEN:
            error.message = "unknown name \"" + e.GetToken() + "\"";
            break;
        case mu::ecUNEXPECTED_EOF:
            error.message = "the formula ends too soon";
            break;
        default:
            error.message = e.GetMsg();
            // muParser's message names the place itself; ours says it once.
            if (const auto at = error.message.find(" at position"); at != std::string::npos) error.message.erase(at);
            // Strips the dots and spaces left at the end after the cut.
            while (!error.message.empty() && (error.message.back() == '.' || error.message.back() == ' '))
                error.message.pop_back();
            break;
        }
        return error;
    }
    impl_->compiled = true;
    return std::nullopt;
}

bool Formula::uses(std::string_view name) const {
    if (!impl_->compiled) return false;
    const mu::varmap_type used = impl_->parser.GetUsedVar();
    return used.find(std::string(name)) != used.end();
}

double Formula::evaluate() {
    // An error during evaluation also gives NaN rather than an exception.
    if (!impl_->compiled) return std::numeric_limits<double>::quiet_NaN();
    try {
        return impl_->parser.Eval();
    } catch (const mu::Parser::exception_type&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace tavrel
