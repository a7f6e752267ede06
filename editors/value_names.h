// The names the windows give the values of the files: one list for each kind
// of value, in the order the files keep them. A window that shows a list in
// another order (the guild editor's statistics) picks from it by index; a
// label's caption is the name with a colon (caption()).
#pragma once

#include <QString>
#include <QStringList>

namespace tavrel::editors::values {

// The eleven resistances: Fire, Cold, ... Acid.
QStringList resistances();
// The six statistics: Strength, Intelligence, Wisdom, Constitution, Charisma,
// Dexterity.
QStringList statistics();
// The twelve guilds; Tavrel I calls guild 6 Seeker and guild 8 Scavenger.
QStringList guilds(bool gameI);
// The 23 spell classes, Fire to Morkal Movement; Tavrel I knows the first 18.
QStringList spellClasses();
inline constexpr int kGameISpellClasses = 18;
// The 36 item types of a monster's item slot, by code.
QStringList itemTypes();

// "Name:", the caption of a label for a value.
inline QString caption(const QString& name) { return name + QLatin1Char(':'); }

}  // namespace tavrel::editors::values
