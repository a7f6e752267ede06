// What the character editor's files share: the tables it edits, the limits of a
// character's values and the small pieces its pages are built from. Private to
// editors/characters/.
#pragma once

#include "app/variables.h"
#include "editors/choice_list.h"
#include "fields/box_limits.h"
#include "fields/qt/text_boxes.h"
#include "fields/widths.h"
#include "formats/characters.h"
#include "formats/items.h"
#include "formats/monsters.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <string>

namespace tavrel::editors::character_parts {

inline CharacterFile& table() { return app::variables().tables.CharacterTable; }
inline ItemTable& items() { return app::variables().tables.ItemTable; }
inline MonsterTable& monsters() { return app::variables().tables.MonsterTable; }

// The possession slots of a character, 1 to 39.
inline constexpr int kSlots = 39;
// A box of the character window, declared in fields/box_limits.cpp.
inline const fields::BoxDeclaration& characterBox(const char* field, const char* group = "") {
    return fields::windowBox("characters", field, 0, group);
}
// The name of a deleted character: all blanks.
inline const std::string kBlankName(kCharacterNameWidth, ' ');

// A drop-down list named `name` with `entries`, none chosen.
inline QComboBox* choiceBox(const char* name, QWidget* parent, std::initializer_list<QString> entries) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (const QString& e : entries) c->addItem(e);
    c->setCurrentIndex(-1);
    return c;
}

// The widgets side by side at their own widths, the room left over at the right.
inline QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* h = new QHBoxLayout;
    h->setSpacing(6);
    for (QWidget* w : widgets) h->addWidget(w);
    h->addStretch();
    return h;
}

// Chooses entry `entry` (-1 or past the entries: none) without running the
// list's handlers.
inline void choose(QComboBox* list, int entry) { chooseEntry(list, entry < knownEntries(list) ? entry : -1); }

// Chooses a marked entry for a stored value that no entry stands for; the value
// stays in the record until the user chooses another entry.
inline void chooseUnknown(QComboBox* list, const QString& text) { chooseEntry(list, -1, 0, text); }

inline void chooseCode(QComboBox* list, int code) { choose(list, code >= 0 && code < list->count() ? code : -1); }

// A character's name as the boxes show it: without its trailing blanks.
inline QString nameText(const std::string& raw) {
    const auto end = raw.find_last_not_of(' ');
    return fields::fromGameText(end == std::string::npos ? std::string() : raw.substr(0, end + 1));
}

}  // namespace tavrel::editors::character_parts
