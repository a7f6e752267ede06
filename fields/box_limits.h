// The bounds of the windows' numeric boxes, declared once: the windows take
// their boxes' bounds from here, and the data command's `set` clamps to the
// same ones without any window.
//
// A box is found by its record kind as the data command names it ("monsters")
// and its field's name as the dump gives it ("HitPoints"; an array's name for
// every element of it, "Resistances", unless one element has a box of its own;
// a slot's field with its group, "GuildSlots" + "Level"). Where a box's bounds
// differ by game version both are declared; elsewhere they are the same twice.
//
// Two boxes showing one value name each other as `mirror`: the commit stores
// into both. A box that only shows its value, or one that does more than clamp
// and store (a box that holds a value only while another control says so, an
// after-store step that changes another field, different bounds on Enter and
// on leaving, a bound taken from another box) is declared `refused` with the
// reason: `set` does not edit it.
#pragma once

#include "fields/numeric_field_rule.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::fields {

struct BoxDeclaration {
    std::string kind;     // "monsters"
    std::string group;    // "GuildSlots" for a field of a slot, else ""
    std::string field;    // "HitPoints", "Resistances"
    std::size_t element = 0;  // the array element with a box of its own (from 1); 0: every element alike
    Limits game1, game2;
    std::int64_t shownOffset = 0;   // the box shows the stored value plus this
    std::size_t game1Elements = 0;  // Tavrel I: only elements 1..N have a box (0: every element)
    std::size_t boxSlots = 0;       // a slot's field: only slots 1..N have a box (0: every slot)
    std::string refused;            // why `set` does not edit it as the window does ("" when it does)
    bool byGameVersion = false;     // game1 and game2 differ
    std::string mirror;             // a field of the same record a second box shows with this one:
                                    // the commit stores into both


    const Limits& limits(int game) const { return game == 1 ? game1 : game2; }
    // Whether the window has a box for element `element` of slot `slot` (each
    // from 1; 0 for a single value, or a field of no slot) in this game version.
    bool hasBox(std::size_t slot, std::size_t element, int game) const {
        return !(game == 1 && game1Elements && element > game1Elements) && !(boxSlots && slot > boxSlots);
    }
};

// Every declared box.
const std::vector<BoxDeclaration>& boxDeclarations();
// The box of a field (an element's own box before its array's); nullptr: none.
const BoxDeclaration* findBox(std::string_view kind, std::string_view group, std::string_view field,
                              std::size_t element = 0);
// The box a window binds; a box not declared is a fault of the program
// (std::logic_error).
const BoxDeclaration& windowBox(std::string_view kind, std::string_view field, std::size_t element = 0,
                                std::string_view group = {});
// A window's rule for a declared box on `target`: its limits (chosen by
// `version`, the game version in force, where they differ by version) and the
// offset it shows.
NumericFieldRule declaredRule(Target target, const BoxDeclaration& box, std::function<int()> version = {});
// Whether any box of the kind is declared.
bool kindHasBoxes(std::string_view kind);

// The text a box takes for a formula's result: whole where the box takes no
// point (a half away from zero), else to four places; within the limits, and
// not negative where the box takes no "-". `clamped` tells whether a bound
// (or the missing "-") changed it.
std::string formulaResultText(double value, const Limits& limits, bool& clamped);

}  // namespace tavrel::fields
