// Formulas over a record's fields: a table of formulas against one monster
// (arithmetic, functions, the conditional, other fields by their dump names,
// array elements), and formulas refused with the place they went wrong.
#include "formats/formula.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrel::formula {
namespace {

MonsterRecord goblin() {
    MonsterRecord r;
    r.Name = "Goblin";
    r.NameLength = 6;
    r.HitPoints = 120;
    r.FirstLevel = 12;
    r.Resistances[2] = 30;
    r.Specials[0] = 0.5f;
    return r;
}

TEST(Formula, EvaluatesOverXIndexAndTheRecordsFields) {
    const GameVersion v{2, 1};
    const MonsterRecord r = goblin();
    const auto fields = recordFields(r, v);
    const double x = r.HitPoints;
    const struct {
        const char* formula;
        double expected;
    } cases[] = {
        {"x*1.5", 180},
        {"x+10", 130},
        {"100", 100},
        {"min(x*2, 5000)", 240},
        {"max(x*100, 5000)", 12000},
        {"rint(x*1.1)", 132},
        {"FirstLevel >= 10 ? x*1.5 : x", 180},
        {"FirstLevel >= 20 ? x*1.5 : x", 120},
        {"x + Resistances_3", 150},
        {"Specials_1 * 4", 2},
        {"index * 2", 14},
    };
    for (const auto& c : cases) {
        const Formula f(c.formula, fields);
        EXPECT_DOUBLE_EQ(f.evaluate(x, 7, fields), c.expected) << c.formula;
    }
    // One formula, many records: each sees its own fields.
    MonsterRecord low = r;
    low.FirstLevel = 3;
    const Formula f("FirstLevel >= 10 ? x*1.5 : x", fields);
    EXPECT_DOUBLE_EQ(f.evaluate(40, 1, recordFields(low, v)), 40);
    EXPECT_DOUBLE_EQ(f.evaluate(40, 2, fields), 60);
    EXPECT_TRUE(std::isinf(Formula("x/0", fields).evaluate(1, 1, fields)));
}

TEST(Formula, RefusesWhatDoesNotParseOrNamesNoFieldWithItsPlace) {
    const auto fields = recordFields(goblin(), GameVersion{1, 1});
    const struct {
        const char* formula;
        std::size_t position;
        const char* says;
    } cases[] = {
        {"x +", 4, "unexpected end of expression at character 4"},
        {"Strenght * 2", 1, "unknown name \"Strenght\""},
        {"x + Name", 5, "unknown name \"Name\""},  // text is not a number
        {"x * (2", 7, "missing parenthesis at character 7"},
        {"Resistances_12 + 1", 1, "unknown name"},  // there are 11
    };
    for (const auto& c : cases) {
        try {
            Formula f(c.formula, fields);
            ADD_FAILURE() << c.formula << " was taken";
        } catch (const FormulaError& e) {
            EXPECT_EQ(e.position, c.position) << c.formula << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.formula << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace tavrel::formula
