/*
 * Tests NumericFieldRule, which binds a numeric text box to a place in the current record reached
 * through RecordFields. Each test builds a rule on a field of Rec, sets it up through chained
 * setters (bounds, extras, offset, partners, game version, conditions, mirrors), then feeds it
 * typed keys, Enter, leaving or Escape. The FieldOutcome it returns tells what the box shows,
 * whether the key passes, whether the rule committed, stored or restored, and any conversion
 * error; the tests check this against the record. The target is looked up through the fixture's
 * `current` pointer each time a rule runs, so a rule follows the record that is current at that
 * moment.
 */
#include "fields/numeric_field_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel::fields {
namespace {

// A nested element, so a rule can be aimed at a place inside an array of structs.
struct Slot {
    std::int16_t level = 0;
};
// A sample record with fields of several widths and types; the defaults, such as hits 45 and
// damage {4, 4, 4}, are the starting values the cases compare against.
struct Rec {
    std::uint8_t groups = 2;
    std::int16_t hits = 45;
    std::int16_t maxHits = 60;
    std::int16_t score = 0;
    float age = 20.0f;
    // The gold test shows four decimal places in the raw integer: raw 25000 reads as 2.5.
    Money64 gold{};
    std::int32_t cost = 0;
    std::array<std::int16_t, 3> damage{4, 4, 4};
    std::array<Slot, 2> slots{};
};

class RuleTest : public ::testing::Test {
protected:
    Rec rec;
    Rec* current = &rec;
    // The lambda is called each time a rule runs, so setting `current` to another record, or to
    // null, redirects every rule built from `fields`.
    RecordFields<Rec> fields{[this] { return current; }};
};

TEST_F(RuleTest, KeyFilterPassesDigitsBackspaceEnterAndTheBoxsExtrasOnly) {
    struct Case {
        const char* extras;
        char32_t key;
        bool passes;
    };
    // Code 8 (backspace) passes, while codes 9 and 22 and non-ASCII digits such as U+0665 do not;
    // '-' and '.' pass only when they appear in the extras.
    const Case cases[] = {
        {"", U'0', true},  {"", U'9', true},   {"", 8, true},      {"", U'a', false},  {"", U' ', false},
        {"", U'-', false}, {"", U'.', false},  {"", U',', false},  {"", U'+', false},  {"", 9, false},
        {"", 22, false},   {"", 0xE9, false},  {"", U'\u0665', false},  // Arabic-Indic five is not a digit here
        {"-", U'-', true}, {"-", U'.', false}, {".", U'.', true},  {".", U'-', false}, {"-.", U'-', true},
        {"-.", U'.', true}, {"-.", U'e', false},
    };
    for (const Case& c : cases) {
        // A new rule for each case, so extras set for one case do not carry over to the next.
        NumericFieldRule rule(fields(&Rec::score));
        rule.bounds(-10, 10).extras(c.extras);
        // A typed key only passes or is refused: the text stays "12", nothing is committed, and
        // score stays 0.
        const FieldOutcome out = rule.key(c.key, "12");
        EXPECT_EQ(out.keyPasses, c.passes) << "extras '" << c.extras << "' key " << std::uint32_t(c.key);
        EXPECT_EQ(out.text, "12");
        EXPECT_FALSE(out.committed);
    }
    EXPECT_EQ(rec.score, 0);
}

TEST_F(RuleTest, CommitClampsConvertsAndStoresOnEnterAndOnLeaving) {
    struct Case {
        const char* name;
        std::optional<Decimal> min, max;
        const char* typed;
        const char* shown;        // the box's text after the commit
        std::int64_t stored;      // the record afterwards (it starts at 45)
        bool restored = false;
    };
    // Restored cases show the record's 45 again and store nothing; 2.5 is stored as 2 and 3.5 as
    // 4, which is rounding half to even, while the box keeps the typed text; 9.95 is clamped to
    // 9.9 and then stored rounded as 10.
    const Case cases[] = {
        {"9 in a 1..4 box", 1, 4, "9", "4", 4},
        {"0 with minimum 1", 1, 4, "0", "1", 1},
        {"in range", 1, 4, "3", "3", 3},
        {"emptied box", 1, 4, "", "45", 45, true},
        {"lone minus", -10, 5000, "-", "45", 45, true},
        {"-20 in -10..5000", -10, 5000, "-20", "-10", -10},
        {"misplaced minus", -10, 5000, "1-2", "45", 45, true},
        {"two points", -10, 5000, "1.2.3", "45", 45, true},
        {"2.5 is rounded when stored", 0, 10, "2.5", "2.5", 2},
        {"3.5 is rounded when stored", 0, 10, "3.5", "3.5", 4},
        {"5. reads as 5", 0, 10, "5.", "5.", 5},
        {"fraction bound", -9.9, 9.9, "9.95", "9.9", 10},
        {"maximum only", std::nullopt, 100, "-300", "-300", -300},
        {"minimum only", 0, std::nullopt, "30000", "30000", 30000},
        {"no bound at all", std::nullopt, std::nullopt, "-7", "-7", -7},
        {"no bound, not a number", std::nullopt, std::nullopt, "abc", "abc", 45},  // nothing tests, the store fails
    };
    // Enter and leaving must give the same outcome for every case.
    for (FieldEvent path : {FieldEvent::Enter, FieldEvent::Leave}) {
        for (const Case& c : cases) {
            // Reset before each case, because the earlier cases store into hits.
            rec.hits = 45;
            NumericFieldRule rule(fields(&Rec::hits));
            rule.bounds(c.min, c.max).extras("-.");
            const FieldOutcome out = rule.handle(path, c.typed);
            const std::string what = std::string(c.name) + (path == FieldEvent::Enter ? " (Enter)" : " (leaving)");
            EXPECT_EQ(out.text, c.shown) << what;
            EXPECT_EQ(rec.hits, c.stored) << what;
            EXPECT_EQ(out.restored, c.restored) << what;
            // A value is stored exactly when the text was not restored, except for "abc", which
            // passes with no bounds to test it but then fails to convert.
            EXPECT_EQ(out.stored.has_value(), !c.restored && std::string(c.name) != "no bound, not a number") << what;
        }
    }
}

TEST_F(RuleTest, AConversionThatDoesNotFitStoresNothingAndKeepsTheText) {
    rec.hits = 45;
    NumericFieldRule rule(fields(&Rec::hits));
    // 99999 is past the int16 maximum of 32767, so with no bounds to clamp it the conversion
    // reports OutOfRange, the text is kept and hits stays 45.
    const FieldOutcome out = rule.leave("99999");  // a box without bounds
    EXPECT_EQ(out.storeError, ConversionError::OutOfRange);
    EXPECT_EQ(out.text, "99999");
    EXPECT_FALSE(out.stored);
    EXPECT_EQ(rec.hits, 45);
}

TEST_F(RuleTest, EscapeRestoresTheRecordsValueAndStoresNothing) {
    NumericFieldRule rule(fields(&Rec::hits));
    rule.bounds(1, 5000);
    // Escape as a key is swallowed and puts the record's value back in the box.
    const FieldOutcome out = rule.key(NumericFieldRule::kEscape, "123");
    EXPECT_FALSE(out.keyPasses);
    EXPECT_EQ(out.text, "45");
    EXPECT_EQ(rec.hits, 45);

    // A value committed earlier stays.
    rule.enter("77");
    // Escape goes back to the value committed by the earlier Enter, 77, not to the original 45.
    EXPECT_EQ(rule.escape("770").text, "77");
    EXPECT_EQ(rec.hits, 77);
}

TEST_F(RuleTest, EnterCommitsAtOnceAndLeavingAfterwardsChangesNothing) {
    int stores = 0;
    NumericFieldRule rule(fields(&Rec::hits));
    // The Enter key commits at once, clamping 9 to 4; leaving afterwards stores the same 4 again,
    // so afterStore runs twice.
    rule.bounds(1, 4).afterStore([&] { ++stores; });
    const FieldOutcome entered = rule.key(NumericFieldRule::kEnter, "9");
    EXPECT_TRUE(entered.keyPasses);
    EXPECT_TRUE(entered.committed);
    EXPECT_EQ(entered.text, "4");
    EXPECT_EQ(rec.hits, 4);
    const FieldOutcome left = rule.leave(entered.text);
    EXPECT_EQ(left.text, "4");
    EXPECT_EQ(rec.hits, 4);
    EXPECT_EQ(stores, 2);  // the same value, stored again
}

TEST_F(RuleTest, ShowWritesTheValueAndNothingWithoutACurrentRecord) {
    rec.gold = Money64{25000};
    NumericFieldRule gold(fields(&Rec::gold));
    gold.bounds(0, 100000000000000).maxLength(15);
    EXPECT_EQ(gold.show().text, "2.5");
    // The typed value is clamped to the maximum of 1e14, stored as raw 1e18; just below the
    // maximum, all four decimals are kept, giving raw 999999999999999999.
    EXPECT_EQ(gold.leave("100000000000000.0001").text, "100000000000000");
    EXPECT_EQ(rec.gold.raw, 1000000000000000000);
    EXPECT_EQ(gold.leave("99999999999999.9999").text, "99999999999999.9999");
    EXPECT_EQ(rec.gold.raw, 999999999999999999);

    // With no current record, show writes an empty text and leaving neither commits nor stores,
    // keeping the typed text.
    current = nullptr;
    EXPECT_EQ(gold.show().text, "");
    const FieldOutcome out = gold.leave("5");
    EXPECT_FALSE(out.committed);
    EXPECT_FALSE(out.stored);
    EXPECT_EQ(out.text, "5");
}

TEST_F(RuleTest, TargetsReachFieldsArrayElementsAndNestedPlaces) {
    // Index 2 of damage is the target; the other elements are left alone.
    NumericFieldRule element(fields(&Rec::damage, 2));
    element.leave("9");
    EXPECT_EQ(rec.damage, (std::array<std::int16_t, 3>{4, 4, 9}));
    // fields.at takes a lambda that returns a reference, to reach a place no member pointer can
    // name.
    NumericFieldRule nested(fields.at([](Rec& r) -> auto& { return r.slots[1].level; }));
    nested.leave("12");
    EXPECT_EQ(rec.slots[1].level, 12);
    EXPECT_EQ(rec.slots[0].level, 0);
    // The target follows the current record at the moment the rule runs.
    Rec other;
    // The same rule now writes into `other`, leaving rec's 9 untouched.
    current = &other;
    element.leave("1");
    EXPECT_EQ(other.damage[2], 1);
    EXPECT_EQ(rec.damage[2], 9);
}

// --- deviations ---------------------------------------------------------------------

TEST_F(RuleTest, BoundsByGameVersion) {
    int version = 1;
    NumericFieldRule rule(fields(&Rec::age));
    // Each Limits carries a minimum, a maximum, the extras and a maximum length, as the checks
    // below bear out: version 1 gives 0..1, no extras and length 1; version 2 gives 0..5 with '.'
    // and length 3.
    rule.byGameVersion([&] { return version; }, Limits{0, 1, "", 1}, Limits{0, 5, ".", 3});

    EXPECT_EQ(rule.maxLength(), 1);
    EXPECT_FALSE(rule.key(U'.', "1").keyPasses);
    EXPECT_EQ(rule.leave("4").text, "1");
    EXPECT_EQ(rec.age, 1.0f);

    version = 2;
    EXPECT_EQ(rule.maxLength(), 3);
    EXPECT_TRUE(rule.key(U'.', "1").keyPasses);
    EXPECT_EQ(rule.leave("4.5").text, "4.5");
    EXPECT_EQ(rec.age, 4.5f);
    EXPECT_EQ(rule.leave("7").text, "5");

    // Any other version stores nothing and filters nothing; Escape and Enter do nothing.
    version = 0;
    rec.age = 3.0f;
    EXPECT_TRUE(rule.key(U'x', "1").keyPasses);
    EXPECT_TRUE(rule.key(U'-', "1").keyPasses);
    const FieldOutcome left = rule.leave("4");
    EXPECT_FALSE(left.stored);
    EXPECT_EQ(left.text, "4");
    EXPECT_FALSE(rule.key(NumericFieldRule::kEnter, "4").stored);
    EXPECT_EQ(rule.key(NumericFieldRule::kEscape, "4").text, "4");
    EXPECT_EQ(rec.age, 3.0f);
}

TEST_F(RuleTest, BoundTakenFromAPartnerBoxComparesWholeNumbers) {
    // A low box and a high box of one row; each is bounded by the other's text.
    std::string lowText, highText;
    NumericFieldRule low(fields(&Rec::damage, 0));
    // Each box's bound comes from the other box's current text, read through the lambdas when the
    // rule runs.
    low.onEnter({atMostTextOf([&] { return highText; }), atLeast(1)})
        .onLeave({atMostTextOf([&] { return highText; }), atLeast(1)})
        .extras(".");
    NumericFieldRule high(fields(&Rec::damage, 1));
    high.onEnter({atMost(99), atLeastTextOf([&] { return lowText; })})
        .onLeave({atMost(99), atLeastTextOf([&] { return lowText; })})
        .extras(".");

    struct Case {
        bool lowBox;
        const char* typed;
        const char* partner;
        const char* shown;
        std::int16_t stored;  // the target starts at 4
        bool restored = false;
    };
    // Only whole parts are compared: 7.9 against 5.2 is 7 > 5, so the box takes "5.2" and stores
    // 5; 5.9 against 5.2 has equal whole parts, so it is kept and stored rounded as 6.
    const Case cases[] = {
        {true, "7.9", "5.2", "5.2", 5},   // whole 7 > 5: takes the partner's text
        {true, "5.9", "5.2", "5.9", 6},   // equal whole parts: kept
        {true, "0", "50", "1", 1},
        {true, "8", "", "4", 4, true},    // a partner that is not a number
        {false, "3", "4.5", "4.5", 4},    // below its partner: 4.5 stored as 4
        {false, "120", "4", "99", 99},
        {false, "4.1", "4.9", "4.1", 4},
        {false, "-", "4", "4", 4, true},
    };
    for (const Case& c : cases) {
        rec.damage = {4, 4, 4};
        // Both texts are set, so each rule's partner lambda sees the other box's text for the
        // case.
        lowText = c.lowBox ? c.typed : c.partner;
        highText = c.lowBox ? c.partner : c.typed;
        const FieldOutcome out = (c.lowBox ? low : high).leave(c.typed);
        EXPECT_EQ(out.text, c.shown) << c.typed << " vs " << c.partner;
        EXPECT_EQ(rec.damage[c.lowBox ? 0 : 1], c.stored) << c.typed << " vs " << c.partner;
        EXPECT_EQ(out.restored, c.restored) << c.typed << " vs " << c.partner;
    }
}

TEST_F(RuleTest, ConditionalBoxHoldsAValueOnlyWhileItsChoiceIsMade) {
    bool chosen = false;
    int restores = 0;
    NumericFieldRule rule(fields(&Rec::hits));
    rule.bounds(1, 5000).conditional([&] { return chosen; }).afterRestore([&] { ++restores; });

    // While the choice is not made, leaving empties the box and stores nothing, and Escape leaves
    // the text as typed.
    const FieldOutcome off = rule.leave("300");
    EXPECT_EQ(off.text, "");
    EXPECT_FALSE(off.stored);
    EXPECT_EQ(rule.escape("300").text, "300");  // Escape does nothing
    EXPECT_EQ(rec.hits, 45);

    NumericFieldRule zero(fields(&Rec::hits));
    int inactiveCommits = 0;
    // The second form shows "0" while inactive and runs its step once for each commit made while
    // inactive.
    zero.bounds(0, 999).conditional([&] { return chosen; }, "0", [&] { ++inactiveCommits; });
    EXPECT_EQ(zero.enter("12").text, "0");
    EXPECT_EQ(rec.hits, 45);
    EXPECT_EQ(inactiveCommits, 1);
    zero.escape("12");
    EXPECT_EQ(inactiveCommits, 1) << "only a commit runs the step";

    chosen = true;
    // Once chosen, the rule clamps and stores as usual; Escape shows the record's 5000, and
    // leaving with "x" restores it, running afterRestore once.
    EXPECT_EQ(rule.leave("6000").text, "5000");
    EXPECT_EQ(rec.hits, 5000);
    EXPECT_EQ(rule.escape("1").text, "5000");
    EXPECT_EQ(rule.leave("x").text, "5000");
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(zero.leave("7").text, "7");
    EXPECT_EQ(inactiveCommits, 1);
}

TEST_F(RuleTest, MirroredPairKeepsBothBoxesAndBothFieldsEqual) {
    NumericFieldRule first(fields(&Rec::hits));
    // The mirror field gets the same clamped value, and mirrorText tells what the partner box
    // should show.
    first.bounds(1, 999).mirrored(fields(&Rec::maxHits));

    FieldOutcome out = first.leave("1200");
    EXPECT_EQ(out.text, "999");
    EXPECT_EQ(out.mirrorText, "999");
    EXPECT_EQ(rec.hits, 999);
    EXPECT_EQ(rec.maxHits, 999);

    rec.hits = 50;
    rec.maxHits = 60;
    // Escape fills each box from its own field: 50 for hits and 60 for maxHits.
    EXPECT_EQ(first.escape("7").text, "50");
    EXPECT_EQ(first.escape("7").mirrorText, "60");

    // Not a number: both boxes come back from the record, and the commit goes on
    // with the edited box's restored text.
    out = first.enter("");
    EXPECT_TRUE(out.restored);
    EXPECT_EQ(out.text, "50");
    EXPECT_EQ(out.mirrorText, "50");
    EXPECT_EQ(rec.hits, 50);
    EXPECT_EQ(rec.maxHits, 50);
}

TEST_F(RuleTest, OneBoxStoringIntoTwoFields) {
    // The box shows the first field's 45, not maxHits' 60, and one stored value goes into both
    // fields.
    NumericFieldRule rule(both(fields(&Rec::hits), fields(&Rec::maxHits)));
    rule.bounds(1, 5000);
    EXPECT_EQ(rule.show().text, "45");
    rule.leave("300");
    EXPECT_EQ(rec.hits, 300);
    EXPECT_EQ(rec.maxHits, 300);
}

TEST_F(RuleTest, OffsetDisplayShowsPlusOneAndStoresMinusOne) {
    NumericFieldRule rule(fields(&Rec::damage, 1));
    // Shown as stored + 1: damage[1] of 4 shows 5 and a typed 10 stores 9; 1000 is clamped to 999
    // and stored as 998.
    rule.bounds(-999, 999).offset(1).extras("-");
    EXPECT_EQ(rule.show().text, "5");
    EXPECT_EQ(rule.leave("10").text, "10");
    EXPECT_EQ(rec.damage[1], 9);
    EXPECT_EQ(rule.leave("1000").text, "999");  // the bounds apply to the shown value
    EXPECT_EQ(rec.damage[1], 998);
    EXPECT_EQ(rule.escape("3").text, "999");
    EXPECT_EQ(rule.leave("").text, "999");
    EXPECT_EQ(rec.damage[1], 998);
}

TEST_F(RuleTest, TwoParameterSetsForEnterAndLeaving) {
    NumericFieldRule age(fields(&Rec::age));
    // Enter allows 0..5000 but leaving allows 1..1000, so the same text gives different results on
    // each path.
    age.onEnter({atMost(5000), atLeast(0)}).onLeave({atMost(1000), atLeast(1)}).maxLength(4);
    EXPECT_EQ(age.enter("3000").text, "3000");
    EXPECT_EQ(rec.age, 3000.0f);
    EXPECT_EQ(age.leave("3000").text, "1000");
    EXPECT_EQ(rec.age, 1000.0f);
    EXPECT_EQ(age.enter("0").text, "0");
    EXPECT_EQ(age.leave("0").text, "1");

    // Leaving tests only the minimum.
    NumericFieldRule maxAge(fields(&Rec::hits));
    // onLeave replaces the leaving bounds with only a minimum, while Enter keeps 100..999; so 5000
    // becomes 999 on Enter but stays 5000 on leaving.
    maxAge.bounds(100, 999).onLeave({atLeast(100)});
    EXPECT_EQ(maxAge.enter("5000").text, "999");
    EXPECT_EQ(maxAge.leave("5000").text, "5000");
    EXPECT_EQ(rec.hits, 5000);

    // A bound from a value in the editor, tested first on leaving and last on Enter,
    // and compared exactly: a pasted 10.7 is past a quantity of 10.
    std::int16_t quantity = 10;
    NumericFieldRule charges(fields(&Rec::score));
    // On leaving, the editor-value bound is tested first and 10.7 becomes 10; on Enter it is
    // tested last, so with quantity 5000 a typed 2000 is clamped to 1000 by the fixed bound.
    charges.onLeave({atMostValueOf([&] { return Decimal(quantity); }), atMost(1000), atLeast(0)})
        .onEnter({atMost(1000), atLeast(0), atMostValueOf([&] { return Decimal(quantity); })});
    EXPECT_EQ(charges.leave("50").text, "10");
    EXPECT_EQ(charges.leave("10.7").text, "10");
    EXPECT_EQ(rec.score, 10);
    quantity = 5000;
    EXPECT_EQ(charges.enter("2000").text, "1000");
    EXPECT_EQ(rec.score, 1000);
}

TEST_F(RuleTest, AfterStoreAndAfterRestoreStepsRunAfterTheBoxIsWritten) {
    std::string box = "9";
    std::vector<std::string> log;
    NumericFieldRule rule(fields(&Rec::hits));
    rule.bounds(1, 4)
        .afterStore([&] { log.push_back("store:" + box + ":" + std::to_string(rec.hits)); })
        .afterRestore([&] { log.push_back("restore:" + box); });
    // The write callback plays the box: each outcome's text is copied into `box` before any
    // after-step runs.
    const auto write = [&](const FieldOutcome& o) { box = o.text; };

    // Leaving with "9" clamps to 4 and writes it before afterStore logs, so the log reads
    // store:4:4.
    rule.handle(FieldEvent::Leave, box, 0, write);
    // Enter with an empty text restores the record's 4, and afterRestore sees the box already
    // holding "4".
    rule.handle(FieldEvent::Key, "", NumericFieldRule::kEnter, write);
    rule.handle(FieldEvent::Escape, "2", 0, write);  // no step on Escape
    EXPECT_EQ(box, "4");
    rule.handle(FieldEvent::Key, "3", U'7', write);   // a typed key writes nothing
    EXPECT_EQ(box, "4");
    EXPECT_EQ(log, (std::vector<std::string>{"store:4:4", "restore:4"}));
}

}  // namespace
}  // namespace tavrel::fields
