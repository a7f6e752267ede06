// The formula language of "Edit Cells" and the data command: a table of
// formulas over one small record (x the cell, index, other fields by name),
// with the errors and where they are reported.
#include "formats/formula.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrel {
namespace {

struct Case {
    const char* formula;
    double x;       // the cell's value
    double result;  // NaN: an error is expected
    std::size_t errorAt = 0;
    const char* error = "";
};

TEST(Formula, ATableOfFormulasOverOneRecord) {
    const Case cases[] = {
        {"x*1.5", 120, 180},
        {"x+10", 120, 130},
        {"100", 120, 100},
        {"  x  / 4 ", 10, 2.5},
        {"min(x*2, 5000)", 3000, 5000},
        {"max(x, 50, index)", 20, 50},
        {"rint(x*1.1)", 15, 17},
        {"rint(2.5)", 0, 3},  // a half rounds up
        {"rint(x/3)", 10, 3},
        {"FirstLevel >= 10 ? x*1.5 : x", 100, 150},
        {"FirstLevel < 10 ? x*1.5 : x", 100, 100},
        {"FirstLevel >= 10 && index == 7 ? 1 : 0", 0, 1},
        {"HitPoints + Resistances_3", 0, 145},
        {"index", 0, 7},
        // Errors: where, and what.
        {"x*", 1, NAN, 3, "the formula ends too soon"},
        {"x + Hitpoints", 1, NAN, 5, "unknown name \"Hitpoints\""},
        {"(x+1", 1, NAN, 5, ""},
        {"x ? 1", 1, NAN, 0, ""},
        {"", 1, NAN, 1, "no formula"},
        {"foo(x)", 1, NAN, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Formula f;
        const std::size_t x = f.define("x");
        f.set(f.define("index"), 7);
        f.set(f.define("HitPoints"), 120);
        f.set(f.define("Resistances_3"), 25);
        f.set(f.define("FirstLevel"), 12);
        f.set(x, c.x);
        const std::optional<FormulaError> error = f.compile(c.formula);
        if (std::isnan(c.result)) {
            ASSERT_TRUE(error.has_value());
            EXPECT_FALSE(error->message.empty());
            if (c.errorAt) {
                EXPECT_EQ(error->position, c.errorAt) << error->text();
            }
            if (*c.error) {
                EXPECT_EQ(error->message, c.error);
            }
            EXPECT_TRUE(std::isnan(f.evaluate())) << "a formula that did not compile gives no value";
            continue;
        }
        ASSERT_FALSE(error.has_value()) << error->text();
        EXPECT_DOUBLE_EQ(f.evaluate(), c.result);
    }
}

TEST(Formula, ValuesSetAfterCompilingAreTheOnesEvaluatedAndNamesUsedAreKnown) {
    Formula f;
    const std::size_t x = f.define("x");
    const std::size_t level = f.define("FirstLevel");
    EXPECT_EQ(f.define("x"), x);
    EXPECT_EQ(f.slot("FirstLevel"), level);
    EXPECT_FALSE(f.slot("Nothing"));
    ASSERT_FALSE(f.compile("FirstLevel >= 10 ? x*1.5 : x"));
    EXPECT_TRUE(f.uses("FirstLevel"));
    f.set(x, 200);
    f.set(level, 3);
    EXPECT_DOUBLE_EQ(f.evaluate(), 200);
    f.set(level, 10);
    EXPECT_DOUBLE_EQ(f.evaluate(), 300);
    // A division by zero is no crash: the caller sees a value that is no number.
    ASSERT_FALSE(f.compile("x / (FirstLevel - 10)"));
    EXPECT_FALSE(std::isfinite(f.evaluate()));
    EXPECT_FALSE(f.uses("index"));
}

}  // namespace
}  // namespace tavrel
