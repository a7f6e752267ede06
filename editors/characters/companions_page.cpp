// The character editor's "Companions" page: the four monsters travelling with
// the character, each with its hit points and A/D scores.
#include "editors/characters/character_editor.h"
#include "editors/characters/character_parts.h"

#include "editors/form_rows.h"
#include "fields/qt/numeric_field.h"

#include <QGridLayout>

namespace tavrel::editors {
namespace {

using namespace character_parts;
using fields::NumericField;
using fields::NumericFieldRule;

}  // namespace

// Each companion k takes two grid rows, rr = 1 + 2(k - 1) for its number, race list and boxes, and
// rr + 1 for its reset button. Companion 1 uses rows 1 and 2 and companion 4 uses rows 7 and 8, so
// the stretch on row 9 takes the leftover height below the last button. Column 4 takes the
// leftover width.
QWidget* CharacterEditor::buildCompanionsPage() {
    auto* companions = new QWidget;
    companions->setObjectName(QStringLiteral("CompanionsPage"));
    auto* cg = new QGridLayout(companions);
    cg->setVerticalSpacing(6);
    cg->addWidget(new QLabel(QStringLiteral("Race:"), companions), 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Hit Points:"), companions), 0, 2);
    cg->addWidget(new QLabel(QStringLiteral("A/D Score:"), companions), 0, 3);
    for (int k = 1; k <= 4; ++k) {
        const int i = k - 1;
        CompRace[i] = new QComboBox(companions);
        CompRace[i]->setObjectName(indexedName("CompRace", k));
        CompRace[i]->setAccessibleName(QStringLiteral("Race of companion %1").arg(k));
        CompHits[i] = numberBox(indexedName("CompHits", k), 4, companions);
        CompHits[i]->setAccessibleName(QStringLiteral("Hit points of companion %1").arg(k));
        CompAScore[i] = numberBox(indexedName("CompAScore", k), 4, companions);
        CompAScore[i]->setAccessibleName(QStringLiteral("A score of companion %1").arg(k));
        CompDScore[i] = numberBox(indexedName("CompDScore", k), 4, companions);
        CompDScore[i]->setAccessibleName(QStringLiteral("D score of companion %1").arg(k));
        ResetComp[i] = new QPushButton(QStringLiteral("Reset Comp. %1").arg(k), companions);
        ResetComp[i]->setObjectName(indexedName("ResetComp", k));
        const int rr = 1 + 2 * i;
        auto* number = new QLabel(QString::number(k), companions);
        QFont bold = number->font();
        bold.setBold(true);
        number->setFont(bold);
        cg->addWidget(number, rr, 0);
        cg->addWidget(CompRace[i], rr, 1);
        cg->addWidget(CompHits[i], rr, 2, Qt::AlignLeft);
        cg->addLayout(row({CompAScore[i], new QLabel(QStringLiteral("/"), companions), CompDScore[i]}), rr, 3);
        cg->addWidget(ResetComp[i], rr + 1, 1, Qt::AlignLeft);
    }
    cg->setRowStretch(9, 1);
    cg->setColumnStretch(4, 1);

    for (int k = 1; k <= 4; ++k) {
        // Each lambda captures k by value, so every list and button reports its own companion
        // number, 1 to 4, to the shared handlers.
        connect(CompRace[k - 1], &QComboBox::activated, this, [this, k](int e) { CompRace_Click(k, e); });
        connect(ResetComp[k - 1], &QPushButton::clicked, this, [this, k] { ResetComp_Click(k); });
    }
    return companions;
}

// Binds companion i's three boxes to slot i of CompanionSlots. Hit points are limited to 1 to 5000
// and the A/D scores to -50 to 2000, each at most 4 characters. A restore redraws the whole
// character.
void CharacterEditor::bindCompanionsPage() {
    const auto character = characterFields();
    // A companion's boxes hold values only while a monster is chosen for it.
    for (int i = 0; i < 4; ++i) {
        // Turns a CompanionSlot member pointer into a field target on slot i of the character
        // shown; i is captured by value so each box keeps its own slot.
        auto companion = [character, i](auto member) {
            return character.at([i, member](CharacterRecord& c) -> auto& { return c.CompanionSlots[i].*member; });
        };
        // Activity is read from the race list, not from the record.
        auto active = [this, i] { return companionActive(i + 1); };
        auto refresh = [this] { ShowCharacter(); };
        // fields::both makes one box hold two fields, so a commit sets HitPoints and MaxHitPoints
        // to the same value.
        bindNumeric(CompHits[i], NumericFieldRule(fields::both(companion(&CompanionSlot::HitPoints),
                                                               companion(&CompanionSlot::MaxHitPoints)))
                                     .bounds(1, 5000)
                                     .maxLength(4)
                                     .conditional(active)
                                     .afterRestore(refresh),
                    {}, FieldScope::GroupSlot);
        bindNumeric(CompAScore[i], NumericFieldRule(companion(&CompanionSlot::AttackScore))
                                       .bounds(-50, 2000)
                                       .maxLength(4)
                                       .conditional(active)
                                       .afterRestore(refresh),
                    {}, FieldScope::GroupSlot);
        bindNumeric(CompDScore[i], NumericFieldRule(companion(&CompanionSlot::DefenceScore))
                                       .bounds(-50, 2000)
                                       .maxLength(4)
                                       .conditional(active)
                                       .afterRestore(refresh),
                    {}, FieldScope::GroupSlot);
    }
}

void CharacterEditor::showCompanionsPage() {
    for (int k = 1; k <= 4; ++k) showCompanion(k);
}

// Only an entry from 1 up counts as active. Entry 0 is the list's no-companion entry, because
// pickCompanion stores MonsterIndex -1 for it. An index of -1 (nothing chosen) is not active
// either.
bool CharacterEditor::companionActive(int k) const {
    const QComboBox* list = CompRace[std::size_t(k - 1)];
    return list->currentIndex() >= 1;
}

// A MonsterIndex of -1 shows entry 0 with empty boxes. An index inside the list shows that entry.
// Any other value shows a marked entry naming the index and monster number, and the record is left
// unchanged.
void CharacterEditor::showCompanion(int k) {
    CharacterRecord* c = currentCharacter();
    if (!c) return;
    const int i = k - 1;
    const CompanionSlot& s = c->CompanionSlots[std::size_t(i)];
    QComboBox* list = CompRace[std::size_t(i)];
    if (s.MonsterIndex == -1) {
        choose(list, 0);
        for (QLineEdit* box : {CompHits[i], CompAScore[i], CompDScore[i]}) box->clear();
        return;
    }
    if (s.MonsterIndex >= 0 && s.MonsterIndex < knownEntries(list))
        choose(list, s.MonsterIndex);
    else
        chooseUnknown(list, QStringLiteral("<unknown monster: entry %1, number %2>").arg(s.MonsterIndex).arg(s.MonsterNumber));
    // Redraws each bound box from the record, since the boxes hold values only while a monster is
    // chosen.
    for (QLineEdit* box : {CompHits[i], CompAScore[i], CompDScore[i]}) NumericField::of(box)->show();
}

void CharacterEditor::pickCompanion(int k, int entry) {
    CharacterRecord* c = currentCharacter();
    QComboBox* list = CompRace[std::size_t(k - 1)];
    MonsterTable& mt = monsters();
    // Nothing changes without a character, for a negative entry, for the marked unknown entry, or
    // for an entry past the monster table.
    if (!c || entry < 0 || isUnknownEntry(list, entry) || std::size_t(entry) >= mt.records.size()) return;
    CompanionSlot& s = c->CompanionSlots[std::size_t(k - 1)];
    edit(QStringLiteral("Companion %1").arg(k), list, [&] {
        // Picking a monster sets only its index, its monster number and CompanionValue 100. Hit
        // points and A/D scores stay as they were until Reset Comp. is used.
        if (entry >= 1) {
            s.MonsterIndex = static_cast<std::int16_t>(entry);
            // The list entry e reads the table with at(e + 1); for example, entry 3 reads
            // mt.at(4).
            s.MonsterNumber = mt.at(std::size_t(entry) + 1).MonsterNumber;
            s.CompanionValue = 100;
        } else {
            s.MonsterIndex = -1;
        }
    });
    // Redrawing afterwards switches the three boxes on or off to match the new slot.
    ShowCharacter();
}

void CharacterEditor::CompRace_Click(int k, int entry) { pickCompanion(k, entry); }

void CharacterEditor::ResetComp_Click(int k) {
    CharacterRecord* c = currentCharacter();
    if (!c) return;
    QComboBox* list = CompRace[std::size_t(k - 1)];
    CompanionSlot& s = c->CompanionSlots[std::size_t(k - 1)];
    // If the list shows nothing chosen but the record names a monster the list knows, that entry
    // is chosen first, so the reset uses the stored monster.
    if (list->currentIndex() < 0 && s.MonsterIndex >= 0 && s.MonsterIndex < knownEntries(list))
        choose(list, s.MonsterIndex);
    const int e = list->currentIndex();
    MonsterTable& mt = monsters();
    action(ResetComp[std::size_t(k - 1)]->text(), [&] { resetCompanion(s, list, e, mt); });
    ShowCharacter();
}

// A reset copies the chosen monster's number, scores and hit points into the slot. HitPoints and
// MaxHitPoints both take the monster's HitPoints, so the companion starts at full health, and
// CompanionValue becomes 100.
void CharacterEditor::resetCompanion(CompanionSlot& s, const QComboBox* list, int e, MonsterTable& mt) {
    if (isUnknownEntry(list, e)) {
        // No monster of the list to take the values from: the companion stays as it is.
    } else if (e >= 1 && std::size_t(e) < mt.records.size()) {
        const MonsterRecord& m = mt.at(std::size_t(e) + 1);
        s.MonsterIndex = static_cast<std::int16_t>(e);
        s.MonsterNumber = m.MonsterNumber;
        s.AttackScore = m.AttackScore;
        s.DefenceScore = m.DefenceScore;
        s.HitPoints = m.HitPoints;
        s.MaxHitPoints = m.HitPoints;
        s.CompanionValue = 100;
    } else {
        s.MonsterIndex = -1;
    }
}

}  // namespace tavrel::editors
