/*
 * Carries out the rules of a numeric box. The setters build a rule: limits, or limits chosen by
 * game version, custom bound tests, a condition, a mirror target, a shown offset and after-steps.
 * handle dispatches each box event. A key is filtered by accepts, except Escape and Enter, which
 * restore or commit. Show and Escape put the stored value's text back. Enter and Leave go through
 * commit, which runs commitInScope inside the optional scope; commitInScope clamps the text by
 * each bound test, restores it when it is not a number, then stores into the target and any
 * mirror. An unknown game version switches the rule off: every key passes and nothing is
 * committed.
 */
#include "fields/numeric_field_rule.h"

namespace tavrel::fields {

// The combined target reports the width and address of first and reads from first only. Its set
// writes to both, and second.set runs even when first.set fails, because both are called before
// their results are combined.
Target both(Target first, Target second) {
    Target t;
    t.width = first.width;
    t.get = first.get;
    t.address = first.address;
    t.set = [first, second](const FieldValue& v) {
        const bool a = first.set(v);
        const bool b = second.set(v);
        return a && b;
    };
    return t;
}

// Fixed-bound tests compare full decimal values. The text-of tests compare whole parts only
// (wholeNumbers true). The value-of tests turn the partner's value into text each time the test
// runs.
BoundTest atMost(Decimal bound) { return {BoundTest::Kind::AtMost, std::move(bound), {}, false}; }
BoundTest atLeast(Decimal bound) { return {BoundTest::Kind::AtLeast, std::move(bound), {}, false}; }
BoundTest atMostTextOf(std::function<std::string()> partnerText) {
    return {BoundTest::Kind::AtMost, std::nullopt, std::move(partnerText), true};
}
BoundTest atLeastTextOf(std::function<std::string()> partnerText) {
    return {BoundTest::Kind::AtLeast, std::nullopt, std::move(partnerText), true};
}
BoundTest atMostValueOf(std::function<Decimal()> value) {
    return {BoundTest::Kind::AtMost, std::nullopt, [value = std::move(value)] { return value().text(); }, false};
}
BoundTest atLeastValueOf(std::function<Decimal()> value) {
    return {BoundTest::Kind::AtLeast, std::nullopt, [value = std::move(value)] { return value().text(); }, false};
}

NumericFieldRule::NumericFieldRule(Target target) : target_(std::move(target)) {}

NumericFieldRule& NumericFieldRule::bounds(std::optional<Decimal> min, std::optional<Decimal> max) {
    limits_.min = std::move(min);
    limits_.max = std::move(max);
    return *this;
}
NumericFieldRule& NumericFieldRule::min(std::optional<Decimal> bound) {
    limits_.min = std::move(bound);
    return *this;
}
NumericFieldRule& NumericFieldRule::max(std::optional<Decimal> bound) {
    limits_.max = std::move(bound);
    return *this;
}
NumericFieldRule& NumericFieldRule::extras(std::string accepted) {
    limits_.extras = std::move(accepted);
    return *this;
}
NumericFieldRule& NumericFieldRule::maxLength(int characters) {
    limits_.maxLength = characters;
    return *this;
}
// Once a version function is set, limits() ignores what min, max, extras and maxLength stored in
// limits_.
NumericFieldRule& NumericFieldRule::byGameVersion(std::function<int()> version, Limits game1, Limits game2) {
    version_ = std::move(version);
    byVersion_ = {std::move(game1), std::move(game2)};
    return *this;
}
NumericFieldRule& NumericFieldRule::onEnter(std::vector<BoundTest> tests) {
    enterTests_ = std::move(tests);
    return *this;
}
NumericFieldRule& NumericFieldRule::onLeave(std::vector<BoundTest> tests) {
    leaveTests_ = std::move(tests);
    return *this;
}
// While active returns false, a commit shows emptyText, stores nothing and runs inactiveCommit
// instead.
NumericFieldRule& NumericFieldRule::conditional(std::function<bool()> active, std::string emptyText,
                                                std::function<void()> inactiveCommit) {
    active_ = std::move(active);
    emptyText_ = std::move(emptyText);
    inactiveCommit_ = std::move(inactiveCommit);
    return *this;
}
NumericFieldRule& NumericFieldRule::mirrored(Target other) {
    mirror_ = std::move(other);
    return *this;
}
NumericFieldRule& NumericFieldRule::offset(std::int64_t shown) {
    offset_ = shown;
    return *this;
}
NumericFieldRule& NumericFieldRule::afterStore(std::function<void()> step) {
    afterStore_ = std::move(step);
    return *this;
}
NumericFieldRule& NumericFieldRule::afterRestore(std::function<void()> step) {
    afterRestore_ = std::move(step);
    return *this;
}

NumericFieldRule& NumericFieldRule::commitScope(std::function<void(const std::function<void()>&)> scope) {
    scope_ = std::move(scope);
    return *this;
}

// The mirror is wrapped too, so both stores of a commit go through the same wrapper.
NumericFieldRule& NumericFieldRule::wrapTargets(const std::function<Target(Target)>& wrap) {
    target_ = wrap(std::move(target_));
    if (mirror_) mirror_ = wrap(std::move(*mirror_));
    return *this;
}

bool NumericFieldRule::versionKnown() const {
    if (!version_) return true;
    const int v = version_();
    return v == 1 || v == 2;
}

Limits NumericFieldRule::limits() const {
    if (!version_) return limits_;
    const int v = version_();
    // Version 1 picks byVersion_[0], version 2 byVersion_[1].
    if (v == 1 || v == 2) return byVersion_[v - 1];
    return {};  // an unknown version: no bounds, no filter, no length
}

bool NumericFieldRule::accepts(char32_t c) const {
    if (!versionKnown()) return true;
    // Escape never inserts a character; when the version is known, handle turns it into a restore
    // before this is reached.
    if (c == kEscape) return false;
    if (c == kBackspace || c == kEnter || (c >= U'0' && c <= U'9')) return true;
    // A character beyond ASCII is refused before the cast to char, which would otherwise truncate
    // it and could let it match an extra.
    if (c > 0x7F) return false;
    const std::string extras = limits().extras;
    return extras.find(static_cast<char>(c)) != std::string::npos;
}

// Gives empty text when the target has no getter or no current value.
std::string NumericFieldRule::textOf(const Target& t, std::int64_t add) {
    if (!t.get) return {};
    const auto v = t.get();
    return v ? toText(*v, add) : std::string();
}

std::string NumericFieldRule::valueText() const { return textOf(target_, offset_); }

std::vector<BoundTest> NumericFieldRule::testsFor(FieldEvent path) const {
    // Custom Enter or Leave tests replace the limit tests entirely; otherwise the maximum is
    // tested before the minimum.
    if (path == FieldEvent::Enter && enterTests_) return *enterTests_;
    if (path == FieldEvent::Leave && leaveTests_) return *leaveTests_;
    const Limits l = limits();
    std::vector<BoundTest> tests;
    if (l.max) tests.push_back(atMost(*l.max));
    if (l.min) tests.push_back(atLeast(*l.min));
    return tests;
}

FieldOutcome NumericFieldRule::handle(FieldEvent event, std::string_view text, char32_t key,
                                      const TextWriter& write) const {
    FieldOutcome out;
    out.text = std::string(text);
    switch (event) {
    case FieldEvent::Key:
        // Enter still passes on to the box (keyPasses) after its commit.
        if (key == kEscape && versionKnown()) return handle(FieldEvent::Escape, text, 0, write);
        if (key == kEnter && versionKnown()) {
            FieldOutcome c = commit(FieldEvent::Enter, text, write);
            c.keyPasses = true;
            return c;
        }
        out.keyPasses = accepts(key);
        return out;  // the box itself inserts a character that passes
    case FieldEvent::Show:
        out.text = valueText();
        break;
    case FieldEvent::Escape:
        if (!versionKnown() || (active_ && !active_())) break;
        // With no current record, Escape leaves the typed text as it is.
        if (!target_.get || !target_.get()) break;  // no record is current
        out.text = valueText();
        if (mirror_) out.mirrorText = textOf(*mirror_, offset_);
        break;
    case FieldEvent::Enter:
    case FieldEvent::Leave:
        return commit(event, text, write);
    }
    if (write) write(out);
    return out;
}

FieldOutcome NumericFieldRule::commit(FieldEvent path, std::string_view text, const TextWriter& write) const {
    if (!scope_) return commitInScope(path, text, write);
    FieldOutcome out;
    scope_([&] { out = commitInScope(path, text, write); });
    return out;
}

FieldOutcome NumericFieldRule::commitInScope(FieldEvent path, std::string_view text, const TextWriter& write) const {
    FieldOutcome out;
    out.text = std::string(text);
    auto finish = [&]() -> FieldOutcome& {
        if (write) write(out);
        return out;
    };
    // With an unknown version nothing is tested or stored; the writer still gets the text
    // unchanged.
    if (!versionKnown()) return finish();
    if (active_ && !active_()) {
        out.text = emptyText_;
        finish();
        // The writer sees the empty text before inactiveCommit runs.
        if (inactiveCommit_) inactiveCommit_();
        return out;
    }
    if (!target_.get || !target_.get()) return finish();  // no record is current: nothing to store into

    // committed is set before the tests, so a commit that ends restored or with a store error
    // still counts as committed.
    out.committed = true;
    bool notANumber = false;
    // Each test reads out.text afresh, so a clamp by one test feeds the next: with a maximum of
    // 100 and a minimum of 1, "150" becomes "100" at the first test and passes the second.
    for (const BoundTest& test : testsFor(path)) {
        auto number = Decimal::read(out.text);
        if (!number) {
            notANumber = true;
            continue;
        }
        std::optional<Decimal> bound = test.bound;
        std::string boundText;
        if (bound) {
            boundText = bound->text();
        } else {
            boundText = test.boundText ? test.boundText() : std::string();
            // A partner text that is not a number marks the commit as not a number, just as bad
            // typed text does.
            bound = Decimal::read(boundText);
            if (!bound) {
                notANumber = true;
                continue;
            }
        }
        if (test.wholeNumbers) {
            number = number->wholePart();
            bound = bound->wholePart();
        }
        const bool past = test.kind == BoundTest::Kind::AtMost ? *number > *bound : *number < *bound;
        // A value past its bound takes the bound's own text.
        if (past) out.text = boundText;
    }

    if (notANumber) {
        // A text or bound that is not a number brings back the stored value's text; without a
        // mirror the commit stops here and stores nothing.
        out.restored = true;
        out.text = valueText();
        if (mirror_) out.mirrorText = textOf(*mirror_, offset_);
        if (!mirror_) {
            finish();
            if (afterRestore_) afterRestore_();
            return out;
        }
        // A mirrored pair goes on with the restored text, so both fields end equal.
    }

    // convert is given the same offset that valueText adds when showing the value.
    const Conversion c = convert(out.text, target_.width, offset_);
    if (!c) {
        out.storeError = c.error;  // nothing stored; the box keeps its text
    } else {
        target_.set(c.value);
        if (mirror_) {
            // The mirror gets the same value and its box the same text, which keeps the pair
            // equal.
            mirror_->set(c.value);
            out.mirrorText = out.text;
        }
        out.stored = c.value;
    }
    // The writer runs before afterRestore and afterStore; a mirrored pair that was restored and
    // then stored runs both steps.
    finish();
    if (out.restored && afterRestore_) afterRestore_();
    if (out.stored && afterStore_) afterStore_();
    return out;
}

}  // namespace tavrel::fields
