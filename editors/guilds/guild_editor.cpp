/*
 * The guild editor window shows one guild record at a time, picked by a record stepper: the name
 * in a framed label, and the hit rating, maximum level, six required statistics and six ability
 * rates in numeric boxes bound to that record. readFiles empties the shared guild table and reads
 * data file 1 into it. It then resets the stepper to the record count and shows the chosen record.
 * writeFiles writes the whole table back. Each box and the bytes button reach the record through
 * currentGuild, so all of them follow the stepper.
 */
#include "editors/guilds/guild_editor.h"

#include "editors/compare/reference_set.h"
#include "editors/stepper_window.h"
#include "editors/value_names.h"
#include "app/variables.h"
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

using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using Fields = fields::RecordFields<GuildRecord>;

// Every read, write and box works on this one shared table, so a read replaces what all of them
// see.
GuildTable& table() { return app::variables().tables.GuildTable; }

constexpr int kGuildFile = 1;
// Box 4 is Charisma and box 5 Constitution here, as the file keeps them.
constexpr int kStatOrder[6] = {0, 1, 2, 4, 3, 5};
// Captions of the six ability boxes; entry i labels AbilityText[i], which is bound to element i of
// AbilityRates.
const char* const kAbilityLabels[6] = {"Thieving:", "Backstabbing:", "Critical Hit:", "Multiple Swings:", "Fighting:",
                                       "Perception:"};

}  // namespace

// The order matters: bindBoxes binds boxes that buildWindow makes, and followStepper is given the
// Stepper and BytesWindowButton that buildWindow creates.
GuildEditor::GuildEditor() : EditorWindow(QStringLiteral("GuildEditor"), QStringLiteral("Guild Editor")) {
    buildWindow();
    bindBoxes();
    followStepper<GuildRecord>(
        this, Stepper, [] { return &table().records; }, [this] { ShowGuild(); },
        comparedTable<GuildRecord>(
            kGuildFile, [] { return &table().records; },
            referenceRecords(&ReferenceTables::guilds, &GuildTable::records), [] { return dataFile(kGuildFile); }),
        BytesWindowButton);
}

void GuildEditor::buildWindow() {
    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);
    root->addWidget(titleLabel(QStringLiteral("Guild Editor"), content));

    auto* general = new QGroupBox(QStringLiteral("General:"), content);
    auto* g = new QGridLayout(general);
    NameText = new QLabel(general);
    NameText->setObjectName(QStringLiteral("NameText"));
    NameText->setFrameShape(QFrame::StyledPanel);
    // Room for 24 wide letters, so the label keeps that minimum width before keepInReach fixes it
    // to one line.
    NameText->setMinimumWidth(NameText->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('M'))));
    HitRatingText = numberBox(QStringLiteral("HitRatingText"), 2, general);
    MaxHitLevelText = numberBox(QStringLiteral("MaxHitLevelText"), 3, general);
    g->addWidget(new QLabel(QStringLiteral("Name:"), general), 0, 0);
    g->addWidget(NameText, 0, 1, 1, 3);
    g->addWidget(boxLabel(QStringLiteral("Hit Rg:"), HitRatingText), 1, 0);
    g->addWidget(HitRatingText, 1, 1, Qt::AlignLeft);
    g->addWidget(boxLabel(QStringLiteral("Max Lvl:"), MaxHitLevelText), 1, 2, Qt::AlignRight);
    g->addWidget(MaxHitLevelText, 1, 3, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    root->addWidget(general);

    auto* frames = new QHBoxLayout;
    auto* stats = new QGroupBox(QStringLiteral("Required Statistics:"), content);
    auto* abilities = new QGroupBox(QStringLiteral("Ability Rate:"), content);
    auto* sg = new QGridLayout(stats);
    auto* ag = new QGridLayout(abilities);
    for (int i = 0; i < 6; ++i) {
        // The Required Statistics boxes are named StatText(1) to StatText(6). Row i takes its
        // caption from entry kStatOrder[i], so rows 3 and 4 are captioned by entries 4 and 3.
        StatText[i] = numberBox(indexedName("StatText", i + 1), 3, stats);
        sg->addWidget(boxLabel(values::caption(values::statistics()[kStatOrder[i]]), StatText[i]), i, 0);
        sg->addWidget(StatText[i], i, 1);
        AbilityText[i] = numberBox(indexedName("AbilityText", i + 1), 4, abilities);
        ag->addWidget(boxLabel(QString::fromLatin1(kAbilityLabels[i]), AbilityText[i]), i, 0);
        ag->addWidget(AbilityText[i], i, 1);
    }
    frames->addWidget(stats);
    frames->addWidget(abilities);
    root->addLayout(frames);

    Stepper = new RecordStepper(QStringLiteral("Guild"), content);
    MinusButton = Stepper->MinusButton;
    PlusButton = Stepper->PlusButton;
    root->addWidget(Stepper);
    connect(Stepper, &RecordStepper::stepped, this, [this] { ShowGuild(); });

    // The button row below uses SaveButton, CloseButton and RevertButton, so they must be made
    // here first.
    makeStandardButtons(content);
    // With no guild shown it reports none. Otherwise it reads the record's bytes from its
    // RecordPosition, using its NameLength and a writer that serializes the whole table.
    BytesWindowButton = new BytesButton(this, [this] {
        const GuildRecord* r = currentGuild();
        if (!r) return RecordBytes::none(QStringLiteral("The file holds no guild."));
        return readRecordBytes(dataFile(kGuildFile), RecordKind::Guilds, gameVersion(), std::size_t(r->RecordPosition),
                               r->NameLength, [](Bytes& data) { return writeGuilds(data, table()); });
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

void GuildEditor::bindBoxes() {
    // The accessor runs at each show and commit, so a box always works on the record shown at that
    // moment, not the one shown at binding.
    const Fields guild([this] { return currentGuild(); });
    // Bounds and lengths declared in fields/box_limits.cpp.
    auto box = [](const char* field) -> const fields::BoxDeclaration& { return fields::windowBox("guilds", field); };
    bindNumeric(HitRatingText, fields::declaredRule(guild(&GuildRecord::HitRating), box("HitRating")));
    bindNumeric(MaxHitLevelText, fields::declaredRule(guild(&GuildRecord::MaxLevel), box("MaxLevel")));
    for (std::size_t i = 0; i < 6; ++i) {
        bindNumeric(StatText[i], fields::declaredRule(guild(&GuildRecord::RequiredStats, i), box("RequiredStats")));
        bindNumeric(AbilityText[i], fields::declaredRule(guild(&GuildRecord::AbilityRates, i), box("AbilityRates")));
    }
    // This comes after binding, because it aligns only the boxes that already have a NumericField.
    alignNumbersRight(this);
}

// The stepper counts from 1. With 3 records, k=3 gives records[2], while k=0 or k=4 gives null.
// Before buildWindow makes the Stepper, k is 0.
GuildRecord* GuildEditor::currentGuild() {
    GuildTable& t = table();
    const int k = Stepper ? Stepper->current() : 0;
    if (k < 1 || std::size_t(k) > t.records.size()) return nullptr;
    return &t.records[std::size_t(k) - 1];
}

// The table is emptied first, so a failed read leaves no old records behind. The false return
// makes open() drop the window.
bool GuildEditor::readFiles(bool) {
    const std::filesystem::path file = dataFile(kGuildFile);
    ProgressScope progress(1);
    GuildTable& t = table();
    t = GuildTable{};
    if (const Status s = GuildFileReader(file, gameVersion().game, t); !s) {
        fileFailure(QStringLiteral("The guilds could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    progress.show(1);
    // Save and Re-load are enabled even when the file holds no guild.
    Stepper->reset(int(t.records.size()));
    setSaveEnabled(true);
    ShowGuild();
    return true;
}

tavrel::Status GuildEditor::writeFiles(ProgressScope& progress) {
    progress.setTotal(1);
    const Status s = GuildFileWriter(dataFile(kGuildFile), table());
    progress.show(1);
    return s;
}

// Nothing to clear here: readFiles replaces the table and ShowGuild refreshes every control.
void GuildEditor::clearFields() {}

QString GuildEditor::savedMessage() const { return QStringLiteral("All guilds have been saved!"); }

void GuildEditor::ShowGuild() {
    const GuildRecord* r = currentGuild();
    // With no record, the numeric boxes are disabled and the name is emptied.
    setNumbersEnabled(this, r != nullptr);
    NameText->setText(r ? fields::fromGameText(r->Name) : QString());
    NumericField::showAll(this);
    if (BytesWindowButton) BytesWindowButton->refresh();
}

void registerGuildEditor(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<GuildEditor>(launches, QStringLiteral("GuildButton"));
}

}  // namespace tavrel::editors
