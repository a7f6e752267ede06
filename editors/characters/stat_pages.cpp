// The character editor's pages of plain numbers: "Resistances" and
// "Statistics". Their boxes show with every number box of the window.
#include "editors/characters/character_editor.h"
#include "editors/characters/character_parts.h"

#include "editors/form_rows.h"
#include "editors/value_names.h"

#include <QGridLayout>

namespace tavrel::editors {
namespace {

using namespace character_parts;
using fields::NumericFieldRule;

}  // namespace

// --- Resistances ------------------------------------------------------------------------------

QWidget* CharacterEditor::buildResistancesPage() {
    // Eleven boxes in two columns: boxes 0–5 take rows 0–5 of columns 0 and 1, and boxes 6–10 take
    // rows 0–4 of columns 3 and 4 (row i % 6). For example, box 7 lands in row 1, column 3. Column
    // 2 is kept at least 30 pixels wide as a gap.
    auto* resistances = new QWidget;
    resistances->setObjectName(QStringLiteral("ResistancesPage"));
    auto* rg = new QGridLayout(resistances);
    rg->setVerticalSpacing(8);
    rg->setHorizontalSpacing(10);
    for (int i = 0; i < 11; ++i) {
        ResText[i] = numberBox(indexedName("ResText", i + 1), 3, resistances);
        const int col = i < 6 ? 0 : 3;
        rg->addWidget(boxLabel(values::caption(values::resistances()[i]), ResText[i]), i % 6, col);
        rg->addWidget(ResText[i], i % 6, col + 1);
    }
    rg->setColumnMinimumWidth(2, 30);
    SetAll = new QPushButton(QStringLiteral("Set &All to 100"), resistances);
    SetAll->setObjectName(QStringLiteral("SetAll"));
    // Row 6 stays empty as a gap above the button, which spans the first label and box columns;
    // the stretch on row 8 keeps the rows at the top.
    rg->addWidget(SetAll, 7, 0, 1, 2, Qt::AlignLeft);
    rg->setRowStretch(8, 1);
    rg->setColumnStretch(5, 1);

    connect(SetAll, &QPushButton::clicked, this, &CharacterEditor::SetAll_Click);
    return resistances;
}

// Box i is bound to element i of the record's Resistances, all eleven sharing the rule declared
// for "Resistances".
void CharacterEditor::bindResistancesPage() {
    const auto character = characterFields();
    for (int i = 0; i < 11; ++i)
        bindNumeric(ResText[i], fields::declaredRule(character(&CharacterRecord::Resistances, i), characterBox("Resistances")));
}

// With no current character nothing happens. Otherwise all eleven values become 100 inside
// action(), under the button's own caption, and each box's text is then set to "100" directly.
void CharacterEditor::SetAll_Click() {
    CharacterRecord* c = currentCharacter();
    if (!c) return;
    action(SetAll->text(), [&] { c->Resistances.fill(100); });
    for (QLineEdit* box : ResText) box->setText(QStringLiteral("100"));
}

// --- Statistics -------------------------------------------------------------------------------

QWidget* CharacterEditor::buildStatisticsPage() {
    // Six boxes, one per row, each labelled with the caption of the matching entry of
    // values::statistics().
    auto* statistics = new QWidget;
    statistics->setObjectName(QStringLiteral("StatisticsPage"));
    auto* sg = new QGridLayout(statistics);
    sg->setVerticalSpacing(8);
    for (int i = 0; i < 6; ++i) {
        StatsText[i] = numberBox(indexedName("StatsText", i + 1), 3, statistics);
        sg->addWidget(boxLabel(values::caption(values::statistics()[i]), StatsText[i]), i, 0);
        sg->addWidget(StatsText[i], i, 1);
    }
    sg->setRowStretch(6, 1);
    sg->setColumnStretch(2, 1);
    return statistics;
}

// Box i is bound to element i of Stats under the rule declared for "Stats".
void CharacterEditor::bindStatisticsPage() {
    const auto character = characterFields();
    for (int i = 0; i < 6; ++i)
        bindNumeric(StatsText[i], fields::declaredRule(character(&CharacterRecord::Stats, i), characterBox("Stats")));
}

}  // namespace tavrel::editors
