/*
 * Returns each list of value names as a fresh QStringList, built on every call, in the order the
 * files keep the values, so a name's position in a list matches the value's position in the file.
 * Only guilds varies with the game version.
 */
#include "editors/value_names.h"

namespace tavrel::editors::values {

QStringList resistances() {
    return {"Fire", "Cold", "Electrical", "Mind", "Disease", "Poison", "Magic", "Stone", "Paralysis", "Drain", "Acid"};
}

QStringList statistics() { return {"Strength", "Intelligence", "Wisdom", "Constitution", "Charisma", "Dexterity"}; }

QStringList guilds(bool gameI) {
    // The two conditional names are the sixth and eighth entries (0-based 5 and 7); every other
    // guild name is the same in both games.
    return {"Journeyman", "Warrior", "Paladin", "Ninja", "Villain", gameI ? "Seeker" : "Explorer",
            "Thief", gameI ? "Scavenger" : "Barbarian", "Mage", "Sorceror", "Wizard", "Healer"};
}

QStringList spellClasses() {
    // The first 18 names, Fire to Protection, are the classes kGameISpellClasses counts; the five
    // Morkal classes follow them, making 23.
    return {"Fire",       "Cold",          "Electrical",   "Mind",           "Damage",         "Element",
            "Kill",       "Charm",         "Bind",         "Heal",           "Movement",       "Banish",
            "Dispell",    "Resistant",     "Visual",       "Magical",        "Location",       "Protection",
            "Morkal Damage", "Morkal Death", "Morkal Alchemy", "Morkal Healing", "Morkal Movement"};
}

QStringList itemTypes() {
    // Six rows of six give the 36 names; a monster's item-slot code picks its name by position in
    // this list.
    return {"Hands/Te-Waza", "Daggers",       "Crosses",      "Swords",        "Staves",       "Maces",
            "Axes",          "Hammers",       "Leather Armour", "Chain Armour", "Plate Armour", "Shields",
            "Caps",          "Helmets",       "Gloves",       "Gauntlets",     "Robes",        "Bracers",
            "Sashes",        "Girdles",       "Boots",        "Rings",         "Amulets",      "Potions",
            "Scrolls",       "Tomes",         "Dust",         "Crystals",      "Rods",         "Stones",
            "Spheres",       "Cubes",         "Miscellaneous", "Artifacts",    "Guild Crests", "Treatises"};
}

}  // namespace tavrel::editors::values
