// NumericFieldRule: how every numeric text box of the editors filters what is
// typed, and clamps, converts and stores its text into the current record.
//
// The rule knows nothing of widgets. It is given the box's text and an event (a
// character typed, Enter, leaving the box, Escape, showing the record) and answers
// with the box's new text and what it stored; it stores through the box's Target
// and runs the box's after-store and after-restore steps itself.
//
// An editor declares its boxes in a table, one line each:
//
//     RecordFields<MonsterRecord> monster([this] { return currentMonster(); });
//     NumericFieldRule(monster(&MonsterRecord::Groups)).bounds(1, 4).maxLength(1)
//     NumericFieldRule(monster(&MonsterRecord::AttackScore)).bounds(-10, 5000).extras("-").maxLength(4)
//     NumericFieldRule(monster(&MonsterRecord::Resistances, i - 1)).bounds(0, 100).maxLength(3)
//     NumericFieldRule(item(&ItemRecord::Cost)).max(999999999).maxLength(9)
//
// The commit, on Enter and on leaving the box:
//  1. Each bound test in turn reads the box's current text as a decimal number; a
//     text that is not a number sets the error flag; a number past the bound makes
//     the box's text the bound's text. By default the maximum is tested before the
//     minimum.
//  2. If the flag is set the box shows the record's value again and nothing is
//     stored (the after-restore step runs).
//  3. Otherwise the text is converted to the field's width and stored (then the
//     after-store step runs). A text that does not fit the width stores nothing
//     and stays in the box as typed.
#pragma once

#include "fields/widths.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrel::fields {

// The field a box shows and stores: normally one field of the editor's current
// record, read and written at the moment the rule runs.
struct Target {
    Width width = Width::Int16;
    std::function<std::optional<FieldValue>()> get;  // nothing while no record is current
    std::function<bool(const FieldValue&)> set;      // false while no record is current
    // Where the value lies in the current record (nullptr while none is
    // current; empty for a value that is no field of a record).
    std::function<const void*()> address;
};

// One box, two fields: shows the first and stores into both.
Target both(Target first, Target second);

// Targets on the fields of an editor's current record.
template <class R>
class RecordFields {
public:
    explicit RecordFields(std::function<R*()> current) : current_(std::move(current)) {}

    // A field: monster(&MonsterRecord::HitPoints).
    template <FileNumber T>
    Target operator()(T R::*member) const {
        return at([member](R& r) -> T& { return r.*member; });
    }
    // An element of an array field: monster(&MonsterRecord::Resistances, 3).
    template <FileNumber T, std::size_t N>
    Target operator()(std::array<T, N> R::*member, std::size_t index) const {
        return at([member, index](R& r) -> T& { return (r.*member).at(index); });
    }
    // Any number reached from the record:
    // character.at([g](CharacterRecord& r) -> auto& { return r.GuildSlots[g].Level; }).
    template <class F>
    Target at(F place) const {
        using T = std::remove_reference_t<std::invoke_result_t<F&, R&>>;
        static_assert(FileNumber<T>, "a numeric box stores one of the file widths");
        auto current = current_;
        Target t;
        t.width = WidthOf<T>::value;
        t.get = [current, place]() mutable -> std::optional<FieldValue> {
            R* r = current();
            if (!r) return std::nullopt;
            return FieldValue{place(*r)};
        };
        t.set = [current, place](const FieldValue& v) mutable {
            R* r = current();
            if (!r || !std::holds_alternative<T>(v)) return false;
            place(*r) = std::get<T>(v);
            return true;
        };
        t.address = [current, place]() mutable -> const void* {
            R* r = current();
            return r ? &place(*r) : nullptr;
        };
        return t;
    }

private:
    std::function<R*()> current_;
};

// Bounds and accepted characters of a box (one set per game version where the box
// has bounds by game version).
struct Limits {
    std::optional<Decimal> min;
    std::optional<Decimal> max;
    std::string extras;  // accepted besides the digits: "", "-", "." or "-."
    int maxLength = 0;   // characters the box accepts; 0 for no limit
};

// One test of the commit.
struct BoundTest {
    enum class Kind { AtMost, AtLeast };
    Kind kind = Kind::AtMost;
    std::optional<Decimal> bound;            // a fixed bound, or...
    std::function<std::string()> boundText;  // ...the text of another box or value, read at commit time
    bool wholeNumbers = false;               // compare with fractions dropped
};
BoundTest atMost(Decimal bound);
BoundTest atLeast(Decimal bound);
// A bound taken from another box: both sides are compared with their fractions
// dropped, and a box past its partner receives the partner's text; a partner text
// that is not a number is a conversion error of this box.
BoundTest atMostTextOf(std::function<std::string()> partnerText);
BoundTest atLeastTextOf(std::function<std::string()> partnerText);
// A bound that is a value of the editor read at commit time (an item's spell
// quantity), compared exactly; a box past it receives its text.
BoundTest atMostValueOf(std::function<Decimal()> value);
BoundTest atLeastValueOf(std::function<Decimal()> value);

enum class FieldEvent { Key, Enter, Leave, Escape, Show };

struct FieldOutcome {
    bool keyPasses = false;  // Key: the character goes on to the box
    bool committed = false;  // the commit's bound tests ran
    std::string text;        // the box's text afterwards
    std::optional<std::string> mirrorText;  // a mirrored pair: the other box's text afterwards
    std::optional<FieldValue> stored;       // the value stored, if any
    bool restored = false;                  // not a number: the box fell back to the record
    ConversionError storeError = ConversionError::None;  // the text did not fit the width
};

class NumericFieldRule {
public:
    static constexpr char32_t kBackspace = 8;
    static constexpr char32_t kEnter = 13;
    static constexpr char32_t kEscape = 27;

    explicit NumericFieldRule(Target target);

    // --- parameters ---------------------------------------------------------------
    NumericFieldRule& bounds(std::optional<Decimal> min, std::optional<Decimal> max);
    NumericFieldRule& min(std::optional<Decimal> bound);  // a minimum only, unless max() is also set
    NumericFieldRule& max(std::optional<Decimal> bound);
    NumericFieldRule& extras(std::string accepted);  // "-", "." or "-."
    NumericFieldRule& maxLength(int characters);
    // Bounds, extra characters and length chosen by the game version in force when
    // the key is typed or the commit runs. With a version other than 1 or 2 the box
    // lets every key through and its commit stores nothing.
    NumericFieldRule& byGameVersion(std::function<int()> version, Limits game1, Limits game2);
    // The commit's tests in their order, for Enter and for leaving the box; by
    // default the maximum then the minimum of the limits in force.
    NumericFieldRule& onEnter(std::vector<BoundTest> tests);
    NumericFieldRule& onLeave(std::vector<BoundTest> tests);
    // A box that holds a value only while `active` says so; otherwise the commit
    // sets `emptyText` and stores nothing (then runs `inactiveCommit`, when given,
    // an editor step that makes the record agree with the emptied box), and
    // Escape does nothing.
    NumericFieldRule& conditional(std::function<bool()> active, std::string emptyText = {},
                                  std::function<void()> inactiveCommit = {});
    // Two boxes showing one value: the commit stores into this box's target and
    // `other`, and gives the other box the same text; a text that is not a number
    // restores both boxes from the record and the commit goes on with the restored
    // text. Escape restores both boxes.
    NumericFieldRule& mirrored(Target other);
    // The box shows the value plus `shown`; the commit stores the typed value minus it.
    NumericFieldRule& offset(std::int64_t shown);
    NumericFieldRule& afterStore(std::function<void()> step);
    NumericFieldRule& afterRestore(std::function<void()> step);
    // Runs every commit (its stores, its after-store step, an inactive box's
    // step) inside `scope`, which calls the function it is given exactly once:
    // an editor makes one undo step of all a commit changes.
    NumericFieldRule& commitScope(std::function<void(const std::function<void()>&)> scope);
    // Replaces the target (and a mirrored pair's other target) by wrap(target):
    // an editor watches each store of the box.
    NumericFieldRule& wrapTargets(const std::function<Target(Target)>& wrap);

    // --- the box's current parameters ------------------------------------------------
    Width width() const { return target_.width; }
    const Target& target() const { return target_; }
    bool isMirrored() const { return mirror_.has_value(); }
    // Whether the box holds a value only while something else says so (conditional()).
    bool isConditional() const { return static_cast<bool>(active_); }
    // The limits in force (by game version where the box has them).
    Limits limits() const;
    int maxLength() const { return limits().maxLength; }
    // The commit's bound tests for Enter or for leaving the box, in their order.
    std::vector<BoundTest> testsFor(FieldEvent path) const;
    // Whether a typed character reaches the box (Escape never does: it restores).
    bool accepts(char32_t c) const;
    // The text of the target's current value ("" while no record is current).
    std::string valueText() const;

    // --- events ------------------------------------------------------------------------
    // `write`, when given, receives the outcome as soon as the box's new text is
    // known, before the after-store or after-restore step runs, so a step that
    // shows the record again has the last word on the box's text.
    using TextWriter = std::function<void(const FieldOutcome&)>;
    FieldOutcome handle(FieldEvent event, std::string_view text, char32_t key = 0,
                        const TextWriter& write = {}) const;
    FieldOutcome key(char32_t c, std::string_view text) const { return handle(FieldEvent::Key, text, c); }
    FieldOutcome enter(std::string_view text) const { return handle(FieldEvent::Enter, text); }
    FieldOutcome leave(std::string_view text) const { return handle(FieldEvent::Leave, text); }
    FieldOutcome escape(std::string_view text) const { return handle(FieldEvent::Escape, text); }
    FieldOutcome show() const { return handle(FieldEvent::Show, {}); }

private:
    bool versionKnown() const;
    FieldOutcome commit(FieldEvent path, std::string_view text, const TextWriter& write) const;
    FieldOutcome commitInScope(FieldEvent path, std::string_view text, const TextWriter& write) const;
    static std::string textOf(const Target& t, std::int64_t add);

    Target target_;
    Limits limits_;
    std::function<int()> version_;
    std::array<Limits, 2> byVersion_;
    std::optional<std::vector<BoundTest>> enterTests_;
    std::optional<std::vector<BoundTest>> leaveTests_;
    std::function<bool()> active_;
    std::string emptyText_;
    std::function<void()> inactiveCommit_;
    std::optional<Target> mirror_;
    std::int64_t offset_ = 0;
    std::function<void()> afterStore_;
    std::function<void()> afterRestore_;
    std::function<void(const std::function<void()>&)> scope_;
};

}  // namespace tavrel::fields
