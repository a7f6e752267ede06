/*
 * Edits the race records of data file 1, which are held in the shared RaceTable. A RecordStepper
 * picks the race, and every bound box reads and stores through currentRace(), so the boxes follow
 * the stepper. readFiles replaces the table and resets the stepper to its size, writeFiles writes
 * the whole table back, and ShowRace refreshes the boxes, the alignment choice and the bytes
 * button. The constructor builds the widgets before binding and following them, because both steps
 * use them.
 */
#include "editors/races/race_form.h"

#include "editors/compare/reference_set.h"
#include "editors/stepper_window.h"
#include "editors/value_names.h"
#include "app/variables.h"
#include "editors/choice_list.h"
#include "editors/form_rows.h"
#include "fields/box_limits.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::editors {
namespace {

using fields::atLeast;
using fields::atLeastTextOf;
using fields::atMost;
using fields::atMostTextOf;
using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using fields::textOf;
using Fields = fields::RecordFields<RaceRecord>;

// The table lives in app::variables, so what this window reads and edits is shared program state.
RaceTable& table() { return app::variables().tables.RaceTable; }

// The data file number used for reading, writing, the bytes view and the comparison.
constexpr int kRaceFile = 1;
// Shown in the alignment box when the stored value matches none of the seven entries.
const QString kUnknownAlignments = QStringLiteral("<unknown alignments %1>");

}  // namespace

// Entry i is added with value i + 1, so "Good" is stored as 1 and "Good/Neutral/Evil" as 7.
const std::array<const char*, 7> RaceForm::AlignmentNames = {
    "Good", "Neutral", "Evil", "Good/Neutral", "Good/Evil", "Neutral/Evil", "Good/Neutral/Evil"};

RaceForm::RaceForm() : EditorWindow(QStringLiteral("RaceForm"), QStringLiteral("Race Editor")) {
    buildWindow();
    bindBoxes();
    followStepper<RaceRecord>(
        this, Stepper, [] { return &table().records; }, [this] { ShowRace(); },
        comparedTable<RaceRecord>(
            kRaceFile, [] { return &table().records; },
            referenceRecords(&ReferenceTables::races, &RaceTable::records), [] { return dataFile(kRaceFile); }),
        BytesWindowButton);
}

void RaceForm::buildWindow() {
    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);
    root->addWidget(titleLabel(QStringLiteral("Race Editor"), content));

    auto* frames = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    auto* general = new QGroupBox(QStringLiteral("General Info:"), content);
    auto* g = new QGridLayout(general);
    RaceText = new QLabel(general);
    RaceText->setObjectName(QStringLiteral("RaceText"));
    RaceText->setFrameShape(QFrame::StyledPanel);
    // The name field is kept at least sixteen 'M' widths wide.
    RaceText->setMinimumWidth(RaceText->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('M'))));
    AgeText = numberBox(QStringLiteral("AgeText"), 3, general);
    AlignmentText = new QComboBox(general);
    AlignmentText->setObjectName(QStringLiteral("AlignmentText"));
    for (std::size_t i = 0; i < AlignmentNames.size(); ++i)
        addChoice(AlignmentText, QString::fromLatin1(AlignmentNames[i]), int(i) + 1);
    AlignmentText->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    BonusText = numberBox(QStringLiteral("BonusText"), 2, general);
    ExpText = numberBox(QStringLiteral("ExpText"), 4, general);
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Race:"), general), r, 0);
    g->addWidget(RaceText, r++, 1);
    g->addWidget(boxLabel(QStringLiteral("Max. Age:"), AgeText), r, 0);
    g->addWidget(AgeText, r++, 1, Qt::AlignLeft);
    g->addWidget(boxLabel(QStringLiteral("Alignment:"), AlignmentText), r, 0);
    g->addWidget(AlignmentText, r++, 1, Qt::AlignLeft);
    g->addWidget(boxLabel(QStringLiteral("Bonus Points:"), BonusText), r, 0);
    g->addWidget(BonusText, r++, 1, Qt::AlignLeft);
    g->addWidget(boxLabel(QStringLiteral("Exp. Factor:"), ExpText), r, 0);
    g->addWidget(ExpText, r++, 1, Qt::AlignLeft);
    left->addWidget(general);

    auto* stats = new QGroupBox(QStringLiteral("Statistics:"), content);
    auto* sg = new QGridLayout(stats);
    for (int i = 0; i < 6; ++i) {
        // Every row as wide as the widest; the Str row takes one character fewer.
        LowStatText[i] = numberBox(indexedName("LowStatText", i + 1), 3, stats);
        HighStatText[i] = numberBox(indexedName("HighStatText", i + 1), 3, stats);
        // Each statistic by its first three letters.
        const QString label = values::caption(values::statistics()[i].left(3));
        // The row's label is tied to the low box, so the high box gets its own accessible name.
        HighStatText[i]->setAccessibleName(label + QStringLiteral(" highest"));
        sg->addWidget(boxLabel(label, LowStatText[i]), i, 0);
        sg->addWidget(LowStatText[i], i, 1);
        sg->addWidget(new QLabel(QStringLiteral("/"), stats), i, 2);
        sg->addWidget(HighStatText[i], i, 3);
    }
    // The stretch in the empty fifth column keeps the boxes to the left. The row stretch below
    // keeps the resistance rows at the top.
    sg->setColumnStretch(4, 1);
    left->addWidget(stats);
    frames->addLayout(left);

    auto* resistances = new QGroupBox(QStringLiteral("Resistances:"), content);
    auto* rg = new QGridLayout(resistances);
    for (int i = 0; i < 11; ++i) {
        ResText[i] = numberBox(indexedName("ResText", i + 1), 3, resistances);
        rg->addWidget(boxLabel(values::caption(values::resistances()[i]), ResText[i]), i, 0);
        rg->addWidget(ResText[i], i, 1);
    }
    rg->setRowStretch(11, 1);
    frames->addWidget(resistances);
    root->addLayout(frames);

    Stepper = new RecordStepper(QStringLiteral("Race"), content);
    // These are aliases of the stepper's own buttons, not new buttons.
    MinusButton = Stepper->MinusButton;
    PlusButton = Stepper->PlusButton;
    root->addWidget(Stepper);
    connect(Stepper, &RecordStepper::stepped, this, [this] { ShowRace(); });

    makeStandardButtons(content);
    // With no race it shows a message. Otherwise it reads the record's bytes at its
    // RecordPosition, with its NameLength, and passes a function that writes the current table
    // into given bytes.
    BytesWindowButton = new BytesButton(this, [this] {
        const RaceRecord* r = currentRace();
        if (!r) return RecordBytes::none(QStringLiteral("The file holds no race."));
        return readRecordBytes(dataFile(kRaceFile), RecordKind::Races, gameVersion(), std::size_t(r->RecordPosition),
                               r->NameLength, [](Bytes& data) { return writeRaces(data, table()); });
    }, content);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ModifiedMarker);
    buttons->addWidget(CloseButton);
    buttons->addWidget(SaveButton);
    buttons->addWidget(RevertButton);
    buttons->addWidget(BytesWindowButton);
    root->addLayout(buttons);
    setContent(content);
}

void RaceForm::bindBoxes() {
    // Each accessor made from race calls currentRace() each time it is used, so a binding always
    // reaches the race shown now.
    const Fields race([this] { return currentRace(); });
    // Choosing an entry stores its value; the marked entry of an unknown value
    // is no choice and leaves the value as read.
    const std::function<RaceRecord*()> shown = [this] { return currentRace(); };
    bindChoice(AlignmentText, QStringLiteral("Alignments"), memberValue(shown, &RaceRecord::AllowedAlignments),
               memberStore(shown, &RaceRecord::AllowedAlignments))
        ->address = memberAddress(shown, &RaceRecord::AllowedAlignments);
    // Enter tests both bounds; leaving the box tests only the minimum, so a stored
    // value above the maximum survives a mere visit.
    // Bounds and lengths declared in fields/box_limits.cpp.
    auto box = [](const char* field) -> const fields::BoxDeclaration& { return fields::windowBox("races", field); };
    // Example: typing 50 and leaving the box fails atLeast(100). A stored 1200 that is only
    // visited passes the leave test, but pressing Enter on it fails atMost(999).
    bindNumeric(AgeText, fields::declaredRule(race(&RaceRecord::MaxAge), box("MaxAge"))
                             .onEnter({atMost(999), atLeast(100)})
                             .onLeave({atLeast(100)}));
    bindNumeric(BonusText, fields::declaredRule(race(&RaceRecord::BonusPoints), box("BonusPoints"))
                               .onEnter({atMost(99), atLeast(1)})
                               .onLeave({atLeast(1)}));
    bindNumeric(ExpText, fields::declaredRule(race(&RaceRecord::ExpFactor), box("ExpFactor")));
    for (std::size_t i = 0; i < 11; ++i)
        bindNumeric(ResText[i], fields::declaredRule(race(&RaceRecord::Resistances, i), box("Resistances")));
    for (std::size_t i = 0; i < 6; ++i) {
        // The first statistic's boxes take 2 characters, and the others take 3.
        const int length = i == 0 ? 2 : 3;
        // A low value never passes its high partner, nor the reverse.
        const std::vector<fields::BoundTest> low{atMostTextOf(textOf(HighStatText[i])), atLeast(1)};
        const std::vector<fields::BoundTest> high{atMost(99), atLeastTextOf(textOf(LowStatText[i]))};
        bindNumeric(LowStatText[i],
                    NumericFieldRule(race(&RaceRecord::LowStats, i)).onEnter(low).onLeave(low).maxLength(length));
        bindNumeric(HighStatText[i],
                    NumericFieldRule(race(&RaceRecord::HighStats, i)).onEnter(high).onLeave(high).maxLength(length));
    }
    alignNumbersRight(this);
}

RaceRecord* RaceForm::currentRace() {
    RaceTable& t = table();
    // The stepper is 1-based. A missing stepper during construction, or k = 0 with no records,
    // gives null. Example: k = 1 gives records[0].
    const int k = Stepper ? Stepper->current() : 0;
    if (k < 1 || std::size_t(k) > t.records.size()) return nullptr;
    return &t.records[std::size_t(k) - 1];
}

bool RaceForm::readFiles(bool) {
    ProgressScope progress(1);
    RaceTable& t = table();
    // The table is emptied first so that records from an earlier read don't remain.
    t = RaceTable{};
    if (const Status s = RaceFileReader(dataFile(kRaceFile), gameVersion().game, t); !s) {
        fileFailure(QStringLiteral("The races could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    progress.show(1);
    // The stepper is reset to the number of races before ShowRace, so currentRace() is in range.
    Stepper->reset(int(t.records.size()));
    setSaveEnabled(true);
    ShowRace();
    return true;
}

tavrel::Status RaceForm::writeFiles(ProgressScope& progress) {
    progress.setTotal(1);
    const Status s = RaceFileWriter(dataFile(kRaceFile), table());
    progress.show(1);
    return s;
}

void RaceForm::clearFields() {}

QString RaceForm::savedMessage() const { return QStringLiteral("All races have been saved!"); }

void RaceForm::ShowRace() {
    const RaceRecord* r = currentRace();
    // With no race, the boxes and the choice are disabled, the name is blank, and the choice shows
    // no entry.
    setNumbersEnabled(this, r != nullptr);
    AlignmentText->setEnabled(r != nullptr);
    RaceText->setText(r ? fields::fromGameText(r->Name) : QString());
    // Reloads every numeric box of the window from the race now shown.
    NumericField::showAll(this);
    if (r)
        showValue(AlignmentText, r->AllowedAlignments, kUnknownAlignments);
    else
        chooseValue(AlignmentText, 0, -1, {});
    if (BytesWindowButton) BytesWindowButton->refresh();
}

void registerRaceForm(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<RaceForm>(launches, QStringLiteral("RaceButton"));
}

}  // namespace tavrel::editors
