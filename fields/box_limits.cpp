#include "fields/box_limits.h"

#include <cmath>
#include <stdexcept>

namespace tavrel::fields {
namespace {

// The most a money box takes: fifteen digits.
const Decimal kMoneyMax("100000000000000");

BoxDeclaration box(std::string kind, std::string field, const Limits& limits) {
    BoxDeclaration b;
    b.kind = std::move(kind);
    b.field = std::move(field);
    b.element = 0;
    b.game1 = b.game2 = limits;
    return b;
}
BoxDeclaration byGame(std::string kind, std::string field, Limits game1, Limits game2, std::size_t game1Elements) {
    BoxDeclaration b = box(std::move(kind), std::move(field), game1);
    b.game2 = std::move(game2);
    b.game1Elements = game1Elements;
    b.byGameVersion = true;
    return b;
}
BoxDeclaration mirrored(BoxDeclaration b, std::string other) {
    b.mirror = std::move(other);
    return b;
}
BoxDeclaration refused(BoxDeclaration b, std::string why) {
    b.refused = std::move(why);
    return b;
}

std::vector<BoxDeclaration> declare() {
    std::vector<BoxDeclaration> all = {
        // monsters: the General page, the resistances, specials and spell classes.
        box("monsters", "Groups", {1, 4, "", 1}),
        box("monsters", "GroupSize", {1, 15, "", 2}),
        refused(box("monsters", "FirstLevel", {1, 20, "", 2}), "the window shows the first level but does not edit it"),
        box("monsters", "HitPoints", {1, 5000, "", 4}),
        box("monsters", "AttackScore", {-10, 5000, "-", 4}),
        box("monsters", "DefenceScore", {-10, 5000, "-", 4}),
        box("monsters", "Strength", {0, 500, "", 3}),
        box("monsters", "Constitution", {0, 500, "", 3}),
        box("monsters", "Dexterity", {0, 500, "", 3}),
        box("monsters", "Resistances", {0, 100, "", 3}),
        // Tavrel I keeps specials and spell classes as on/off flags, and has no
        // beheading (special 21) and no Morkal spell classes (from 19).
        byGame("monsters", "Specials", {0, 1, "", 1}, {0, 5, ".", 3}, 20),
        byGame("monsters", "Spells", {0, 1, "", 1}, {0, 10, "", 1}, 18),

        // items: the General page, specials, requirements and modifications.
        box("items", "AttackScore", {-999, 999, "-.", 4}),
        box("items", "DefenceScore", {-999, 999, "-.", 4}),
        box("items", "Cost", {std::nullopt, 999999999, "", 9}),  // a price has only a ceiling
        box("items", "Swings", {0, 999, "", 3}),
        box("items", "Hands", {0, 2, "", 1}),
        // The modifier may be negative, but the box takes no "-" by typing.
        box("items", "AttackModifier", {-9.9, 9.9, ".", 4}),
        box("items", "GuildRatio", {0, 999, "", 3}),
        refused(box("items", "SpellQuantity", {0, 999, "", 3}),
                "the window edits the charges only while the item carries a spell, and clears the spell when they "
                "are committed without one"),
        // Tavrel I items have only the first six specials, as on/off flags.
        byGame("items", "Specials", {0, 1, "", 3}, {0, 5, ".", 3}, 6),
        box("items", "RequiredStats", {0, 99, "", 2}),
        box("items", "StatModifiers", {-99, 99, "-", 3}),

        // spells
        box("spells", "BaseLevel", {-999, 999, "", 3}),
        box("spells", "RequiredStats", {0, 50, "", 3}),
        refused(box("spells", "Monsters", {0, 20, "", 2}), "the window shows 0 for a non-combat spell"),
        refused(box("spells", "Groups", {0, 4, "", 2}), "the window shows 0 for a non-combat spell"),

        // characters
        refused(box("characters", "AgeYears", {std::nullopt, std::nullopt, "", 4}),
                "the window's box takes other bounds on Enter (0 to 5000) than on leaving it (1 to 1000)"),
        // One value in two boxes: every commit makes the hit points and their maximum equal.
        mirrored(box("characters", "HitPoints", {1, 999, "", 3}), "MaxHitPoints"),
        mirrored(box("characters", "MaxHitPoints", {1, 999, "", 3}), "HitPoints"),
        box("characters", "AttackScore", {-30000, 30000, "-", 6}),
        box("characters", "DefenceScore", {-30000, 30000, "-", 6}),
        box("characters", "Experience", {0, kMoneyMax, "", 15}),
        box("characters", "Gold", {0, kMoneyMax, "", 15}),
        box("characters", "BankGold", {0, kMoneyMax, "", 15}),
        box("characters", "Resistances", {0, 100, "", 3}),
        box("characters", "Stats", {1, 100, "", 3}),

        // guilds
        box("guilds", "HitRating", {1, 99, "", 2}),
        box("guilds", "MaxLevel", {1, 999, "", 3}),
        // Two characters: the maximum of 999 is never reached by typing.
        box("guilds", "RequiredStats", {0, 999, "", 2}),
        box("guilds", "AbilityRates", {0, 20, ".", 3}),

        // races. The age and bonus boxes test both bounds on Enter and only the
        // minimum on leaving, so a stored value above the maximum survives a
        // mere visit (their tests are the window's); a formula's result is
        // within both.
        box("races", "MaxAge", {100, 999, "", 3}),
        box("races", "BonusPoints", {1, 99, "", 2}),
        // One digit, no bounds: a stored fraction is shown and kept, a typed
        // factor is a whole number from 0 to 9.
        box("races", "ExpFactor", {std::nullopt, std::nullopt, "", 1}),
        box("races", "Resistances", {0, 100, "", 3}),
        refused(box("races", "LowStats", {std::nullopt, std::nullopt, "", 3}),
                "the window keeps a low value at most its high partner (the first of two characters)"),
        refused(box("races", "HighStats", {std::nullopt, std::nullopt, "", 3}),
                "the window keeps a high value at least its low partner (the first of two characters)"),
    };
    // The second damage number is kept one below what the game and the box show.
    BoxDeclaration damage = box("spells", "Damage", {-999, 999, "", 3});
    damage.element = 1;
    all.push_back(damage);
    damage.element = 2;
    damage.shownOffset = 1;
    all.push_back(damage);
    // The guild levels of the twelve guilds the window shows.
    BoxDeclaration level = box("characters", "Level", {0, 998, "", 3});
    level.group = "GuildSlots";
    level.boxSlots = 12;
    all.push_back(level);
    BoxDeclaration guildExperience = refused(box("characters", "GuildExperience", {0, kMoneyMax, "", 0}),
                                             "the current guild's experience is also the character's experience");
    guildExperience.group = "GuildSlots";
    guildExperience.boxSlots = 12;
    all.push_back(guildExperience);
    return all;
}

}  // namespace

const std::vector<BoxDeclaration>& boxDeclarations() {
    static const std::vector<BoxDeclaration> all = declare();
    return all;
}

const BoxDeclaration* findBox(std::string_view kind, std::string_view group, std::string_view field,
                              std::size_t element) {
    const BoxDeclaration* whole = nullptr;
    for (const BoxDeclaration& b : boxDeclarations()) {
        if (b.kind != kind || b.group != group || b.field != field) continue;
        if (b.element == element && element != 0) return &b;
        if (b.element == 0) whole = &b;
    }
    return whole;
}

const BoxDeclaration& windowBox(std::string_view kind, std::string_view field, std::size_t element,
                                std::string_view group) {
    if (const BoxDeclaration* b = findBox(kind, group, field, element)) return *b;
    throw std::logic_error("no box is declared for " + std::string(kind) + " " + std::string(field));
}

NumericFieldRule declaredRule(Target target, const BoxDeclaration& box, std::function<int()> version) {
    NumericFieldRule rule(std::move(target));
    if (box.byGameVersion) {
        if (!version) throw std::logic_error("the box of " + box.field + " needs the game version in force");
        rule.byGameVersion(std::move(version), box.game1, box.game2);
    } else {
        rule.min(box.game1.min).max(box.game1.max).extras(box.game1.extras).maxLength(box.game1.maxLength);
    }
    if (box.shownOffset) rule.offset(box.shownOffset);
    return rule;
}

bool kindHasBoxes(std::string_view kind) {
    for (const BoxDeclaration& b : boxDeclarations())
        if (b.kind == kind) return true;
    return false;
}

std::string formulaResultText(double value, const Limits& limits, bool& clamped) {
    const bool point = limits.extras.find('.') != std::string::npos;
    value = point ? std::round(value * 10000) / 10000 : std::round(value);
    if (value == 0) value = 0;  // no "-0"
    Decimal d(value);
    clamped = false;
    if (limits.min && d < *limits.min) {
        d = *limits.min;
        clamped = true;
    }
    if (limits.max && d > *limits.max) {
        d = *limits.max;
        clamped = true;
    }
    if (d.negative() && limits.extras.find('-') == std::string::npos) {
        d = Decimal(0);
        clamped = true;
    }
    return d.text();
}

}  // namespace tavrel::fields
