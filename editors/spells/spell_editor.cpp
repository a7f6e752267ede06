/*
 * The Spell Editor window: it builds its pages, binds each box and list to a field of the selected
 * record in the program-wide spell table, and reads and writes the spell file. Picking in the list
 * sets SelectedSpell, and currentSpell maps that 1-based number to a record, or to null. Every
 * binding reads through currentSpell, so showing a spell means making it current and asking the
 * boxes to show it. The constructor also adds the bytes page, the table page and a compare view,
 * and gives the document a View through which undo and redo select and show a record. Descriptions
 * come from a second file that is read only when the window opens.
 */
#include "editors/spells/spell_editor.h"

#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "editors/value_names.h"
#include "app/variables.h"
#include "editors/choice_list.h"
#include "editors/form_rows.h"
#include "fields/box_limits.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"
#include "formats/compare.h"
#include "formats/descriptions.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace tavrel::editors {
namespace {

using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using Fields = fields::RecordFields<SpellRecord>;

// The shared tables that every binding, the table page and the compare view read; readFiles and
// readDescriptions reset them in place rather than replacing them.
SpellTable& table() { return app::variables().tables.SpellTable; }
DescriptionTable& descriptions() { return app::variables().tables.SpellDescriptions; }

constexpr int kSpellFile = 2;
const char* const kDescriptionFile = "tdata31.tvl";
const QString kNoneSelected = QStringLiteral("None selected!");
const QString kUnknownClass = QStringLiteral("<unknown class %1>");
const QString kUnknownEffect = QStringLiteral("<unknown effect %1>");
// The values of TypeText's entries, in the order of TypeNames.
constexpr int kCombat = 0;
constexpr int kNonCombat = 1;
// A SpellType equal to this marks a non-combat spell; any other value shows as COMBAT.
constexpr std::int16_t kNonCombatType = -1;

// A combat field's box shows 0 while the spell is not a combat spell; a commit
// stores what the box shows, as for any box.
fields::Target zeroUnless(fields::Target t, std::function<bool()> nonCombat) {
    auto get = t.get;
    t.get = [get, nonCombat]() -> std::optional<fields::FieldValue> {
        std::optional<fields::FieldValue> v = get();
        if (v && nonCombat()) return fields::FieldValue{std::int16_t(0)};
        return v;
    };
    return t;
}

// Looks up the declared box of the "spells" window for `field`; Damage passes elements 1 and 2,
// and the other boxes pass none.
const fields::BoxDeclaration& spellBox(const char* field, std::size_t element = 0) {
    return fields::windowBox("spells", field, element);
}

}  // namespace

// An effect's value is its index here: buildPages adds entry e with value e, so this order must
// match the values kept in the records.
const std::array<const char*, 17> SpellEditor::EffectNames = {
    "Charmed",        "Fried",     "Frozen",  "Scared", "Drained", "Electrocuted", "Dispelled", "Banished",
    "Life Shattered", "Immolated", "Shocked", "Slept",  "Choked",  "Killed",       "Rotted",    "Stoned",
    "Teleported"};
const std::array<const char*, 2> SpellEditor::TypeNames = {"COMBAT", "NON-COMBAT"};

// buildPages must run before bindBoxes, since the bindings take the boxes it creates.
SpellEditor::SpellEditor() : EditorWindow(QStringLiteral("SpellEditor"), QStringLiteral("Spell Editor")) {
    buildPages();
    bindBoxes();
    // Shows the selected spell's bytes in the spell file, located by its RecordPosition and
    // NameLength for the game version in use; with no spell picked, it shows only a prompt.
    RecordBytesView = addBytesPage(this, SpellTab, [this] {
        const SpellRecord* r = currentSpell();
        if (!r) return RecordBytes::none(QStringLiteral("Pick a spell to see its bytes."));
        const GameVersion v = gameVersion();
        return readRecordBytes(dataFile(kSpellFile), RecordKind::Spells, v, std::size_t(r->RecordPosition),
                               r->NameLength, [v](Bytes& data) { return writeSpells(data, v.game, table()); });
    });
    RecordTable = addTablePage(
        this, SpellTab, [] { return int(table().records.size()); },
        [] { return watches(watchRecords(table().records)); });
    // Records are counted from 1, and at() throws for a number outside the table.
    RecordTable->setRecordNumbers(
        [](int record) { return recordFields(table().records.at(std::size_t(record) - 1), gameVersion()); });
    CompareView::Setup compare;
    compare.table = comparedTable<SpellRecord>(
        kSpellFile, [] { return &table().records; },
        referenceRecords(&ReferenceTables::spells, &SpellTable::records), [] { return dataFile(kSpellFile); });
    compare.list = SpellList;
    compare.shown = [this] { return SelectedSpell; };
    compare.tabs = SpellTab;
    compare.tablePage = RecordTable;
    new CompareView(this, std::move(compare));
    // The tab is hidden and its text cleared, but the page stays in place, so indexOf and the
    // description box keep working.
    if (isGameI()) {
        // Tavrel I has no spell descriptions.
        const int page = SpellTab->indexOf(DescriptionText->parentWidget());
        SpellTab->setTabText(page, QString());
        SpellTab->setTabVisible(page, false);
    }
    // No spell is picked yet, so every box starts disabled.
    SetEditingEnabled(false);

    EditorDocument::View view;
    // The second part of the place is always 0 here.
    view.place = [this] { return EditPlace{SelectedSpell, 0}; };
    view.select = [this](const EditPlace& p) { SelectedSpell = p.record; };
    // A place below 1 shows nothing. Otherwise it shows the record as a pick does: list, boxes,
    // save and editing.
    view.show = [this](const EditPlace& p) {
        if (p.record < 1) return;
        SpellList->showRecord(p.record);
        ShowSpell();
        setSaveEnabled(true);
        SetEditingEnabled(true);
    };
    // Gives an empty name for a number outside the table, so a place left from before a Re-load
    // still gets an answer.
    view.name = [](const EditPlace& p) {
        const SpellTable& t = table();
        if (p.record < 1 || std::size_t(p.record) > t.records.size()) return QString();
        return fields::fromGameText(t.records[std::size_t(p.record) - 1].Name).trimmed();
    };
    // Only the current record is watched; with none, nothing is.
    view.current = [this] {
        SpellRecord* r = currentSpell();
        return r ? watches(watchValue(*r)) : Watches{};
    };
    document()->setView(std::move(view));
}

void SpellEditor::buildPages() {
    auto* content = new QWidget;
    auto* root = new QHBoxLayout(content);

    auto* side = new QVBoxLayout;
    side->addWidget(titleLabel(QStringLiteral("Spell Editor"), content));
    SpellList = makeRecordList(QStringLiteral("SpellList"), QStringLiteral("Spells"), content);
    side->addWidget(SpellList->addFilterBox());
    side->addWidget(SpellList, 1);
    makeStandardButtons(content, {.reload = "ReloadButton"});
    side->addLayout(standardButtonRow());
    root->addLayout(side);

    SpellTab = new QTabWidget(content);
    SpellTab->setObjectName(QStringLiteral("SpellTab"));
    root->addWidget(SpellTab, 1);

    // General.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto* g = new QGridLayout(general);
    g->setVerticalSpacing(10);
    NameText = new QLineEdit(general);
    NameText->setObjectName(QStringLiteral("NameText"));
    NameText->setReadOnly(true);
    NameText->setFocusPolicy(Qt::ClickFocus);
    // Wide enough for thirty 'M's, the widest letter, so a full name fits.
    NameText->setMinimumWidth(NameText->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('M'))));
    fields::selectAllOnEntering(NameText);
    BaseText = numberBox(QStringLiteral("BaseText"), 3, general);
    for (int i = 0; i < 2; ++i) Damage[i] = numberBox(indexedName("Damage", i + 1), 4, general);
    Damage[1]->setAccessibleName(QStringLiteral("Damage: second number"));
    ClassText = new QComboBox(general);
    ClassText->setObjectName(QStringLiteral("ClassText"));
    const QStringList classes = values::spellClasses();
    // Each class's value is its index in values::spellClasses().
    for (int c = 0; c < classes.size(); ++c) addChoice(ClassText, classes[c], c);
    TypeText = new QComboBox(general);
    TypeText->setObjectName(QStringLiteral("TypeText"));
    for (std::size_t t = 0; t < TypeNames.size(); ++t) addChoice(TypeText, QString::fromLatin1(TypeNames[t]), int(t));
    for (QComboBox* c : {ClassText, TypeText}) {
        c->setMaxVisibleItems(23);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // No entry is chosen until a spell is shown.
        c->setCurrentIndex(-1);
    }
    auto* damageRow = new QHBoxLayout;
    damageRow->addWidget(Damage[0]);
    damageRow->addWidget(new QLabel(QStringLiteral("/"), general));
    damageRow->addWidget(Damage[1]);
    damageRow->addStretch();
    // The running row index of the grid; each label-and-box pair takes the next row, and the row
    // after the last stretches.
    int r = 0;
    g->addWidget(boxLabel(QStringLiteral("Name:"), NameText), r, 0);
    g->addWidget(NameText, r++, 1);
    g->addWidget(boxLabel(QStringLiteral("Base Level:"), BaseText), r, 0);
    g->addWidget(BaseText, r++, 1, Qt::AlignLeft);
    g->addWidget(boxLabel(QStringLiteral("Damage:"), Damage[0]), r, 0);
    g->addLayout(damageRow, r++, 1);
    g->addWidget(boxLabel(QStringLiteral("Spell Class:"), ClassText), r, 0);
    g->addWidget(ClassText, r++, 1, Qt::AlignLeft);
    g->addWidget(boxLabel(QStringLiteral("Spell Type:"), TypeText), r, 0);
    g->addWidget(TypeText, r++, 1, Qt::AlignLeft);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    SpellTab->addTab(general, QStringLiteral("General"));

    // Combat.
    auto* combat = new QWidget;
    combat->setObjectName(QStringLiteral("CombatPage"));
    auto* c = new QVBoxLayout(combat);
    MonstersText = numberBox(QStringLiteral("MonstersText"), 2, combat);
    GroupsText = numberBox(QStringLiteral("GroupsText"), 2, combat);
    EffectText = new QComboBox(combat);
    EffectText->setObjectName(QStringLiteral("EffectText"));
    for (std::size_t e = 0; e < EffectNames.size(); ++e) addChoice(EffectText, QString::fromLatin1(EffectNames[e]), int(e));
    EffectText->setMaxVisibleItems(17);
    EffectText->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    EffectText->setCurrentIndex(-1);
    auto* sentence = new QHBoxLayout;
    sentence->addWidget(boxLabel(QStringLiteral("Will cause"), MonstersText));
    sentence->addWidget(MonstersText);
    sentence->addWidget(boxLabel(QStringLiteral("monsters in"), GroupsText));
    sentence->addWidget(GroupsText);
    sentence->addWidget(boxLabel(QStringLiteral("groups to be"), EffectText));
    sentence->addWidget(EffectText);
    sentence->addStretch();
    c->addLayout(sentence);
    auto* warning = new QLabel(
        QStringLiteral("This section will all be saved as zeros if the spell is not saved as a COMBAT spell!"), combat);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    warning->setWordWrap(true);
    c->addSpacing(12);
    c->addWidget(warning);
    c->addStretch();
    SpellTab->addTab(combat, QStringLiteral("Combat"));

    // Stats.
    auto* statsPage = new QWidget;
    statsPage->setObjectName(QStringLiteral("StatsPage"));
    auto* s = new QGridLayout(statsPage);
    s->addWidget(new QLabel(QStringLiteral("Required stats to cast the spell:"), statsPage), 0, 0, 1, 3);
    // Six boxes, labelled from the first six entries of values::statistics(), which must hold at
    // least that many.
    for (int i = 0; i < 6; ++i) {
        StatsText[i] = numberBox(indexedName("StatsText", i + 1), 3, statsPage);
        s->addWidget(boxLabel(values::caption(values::statistics()[i]), StatsText[i]), i + 1, 0);
        s->addWidget(StatsText[i], i + 1, 1);
    }
    s->setColumnStretch(2, 1);
    s->setRowStretch(7, 1);
    SpellTab->addTab(statsPage, QStringLiteral("Stats"));

    // Description.
    auto* description = new QWidget;
    description->setObjectName(QStringLiteral("DescriptionPage"));
    auto* d = new QVBoxLayout(description);
    DescriptionText = new QPlainTextEdit(description);
    DescriptionText->setObjectName(QStringLiteral("DescriptionText"));
    DescriptionText->setAccessibleName(QStringLiteral("Description"));
    DescriptionText->setReadOnly(true);
    DescriptionText->setPlainText(kNoneSelected);
    d->addWidget(DescriptionText);
    SpellTab->addTab(description, QStringLiteral("Description"));
    // The Used By page goes right after the description page.
    UsedBy = UsedByPage::insertAfter(SpellTab, description, ReferenceTarget::Spell);

    connect(SpellList, &RecordListBox::picked, this, &SpellEditor::SpellList_Click);
    setContent(content);
}

void SpellEditor::bindBoxes() {
    // `spell` turns a member pointer (and an index) into a target that reads and writes through
    // currentSpell at each call, never through a record fixed now.
    const Fields spell([this] { return currentSpell(); });
    const auto nonCombat = [this] { return isNonCombat(); };
    const std::function<SpellRecord*()> shown = [this] { return currentSpell(); };
    auto code = [shown](std::int16_t SpellRecord::*member) { return memberValue(shown, member); };
    auto storeCode = [shown](std::int16_t SpellRecord::*member) { return memberStore(shown, member); };
    // The address lets the table page and the compare view locate the field in memory.
    bindChoice(ClassText, QStringLiteral("Class"), code(&SpellRecord::Class), storeCode(&SpellRecord::Class))
        ->address = memberAddress(shown, &SpellRecord::Class);
    // The type is shown, never changed here.
    bindChoice(TypeText, QStringLiteral("Type"), [this]() -> std::optional<int> {
        const SpellRecord* r = currentSpell();
        if (!r) return std::nullopt;
        return r->SpellType == kNonCombatType ? kNonCombat : kCombat;
    }, {});
    bindNumeric(BaseText, fields::declaredRule(spell(&SpellRecord::BaseLevel), spellBox("BaseLevel")));
    bindNumeric(Damage[0], fields::declaredRule(spell(&SpellRecord::Damage, 0), spellBox("Damage", 1)));
    // The second number is kept one below what the game and this box show.
    bindNumeric(Damage[1], fields::declaredRule(spell(&SpellRecord::Damage, 1), spellBox("Damage", 2)));
    bindChoice(EffectText, QStringLiteral("Effect"), code(&SpellRecord::Effect), storeCode(&SpellRecord::Effect))
        ->address = memberAddress(shown, &SpellRecord::Effect);
    // Both combat counts read 0 for a non-combat spell (zeroUnless), while the record keeps its
    // own value until a commit.
    bindNumeric(MonstersText,
                fields::declaredRule(zeroUnless(spell(&SpellRecord::Monsters), nonCombat), spellBox("Monsters")));
    bindNumeric(GroupsText, fields::declaredRule(zeroUnless(spell(&SpellRecord::Groups), nonCombat), spellBox("Groups")));
    // All six stat boxes share the one RequiredStats declaration, each bound to element i of the
    // record's array.
    for (std::size_t i = 0; i < 6; ++i)
        bindNumeric(StatsText[i], fields::declaredRule(spell(&SpellRecord::RequiredStats, i), spellBox("RequiredStats")));
    alignNumbersRight(this);
}

SpellRecord* SpellEditor::currentSpell() {
    SpellTable& t = table();
    // 0 (after a read or a clear) or a number past the table's end, as a shorter table after a
    // Re-load can leave, gives null.
    if (SelectedSpell < 1 || std::size_t(SelectedSpell) > t.records.size()) return nullptr;
    return &t.records[std::size_t(SelectedSpell) - 1];
}

bool SpellEditor::isNonCombat() {
    const SpellRecord* r = currentSpell();
    // False when no spell is current.
    return r && r->SpellType == kNonCombatType;
}

// --- reading and writing ------------------------------------------------------------------

bool SpellEditor::readFiles(bool opening) {
    const std::filesystem::path spellFile = dataFile(kSpellFile);
    const qint64 spellLength = fileLength(spellFile);
    const bool withDescriptions = opening && !isGameI();
    const std::filesystem::path descriptionFile = dataFile(kDescriptionFile);
    // The total is at least 1, so an empty or missing file never gives a total of 0; the
    // description file counts only when it will be read.
    ProgressScope progress(qMax<qint64>(1, spellLength + (withDescriptions ? fileLength(descriptionFile) : 0)));

    SpellTable& t = table();
    t = SpellTable{};
    QList<QPair<QString, int>> entries;
    // Each name the reader reports gets the next 1-based number, the same numbering SelectedSpell
    // uses.
    const Status s = SpellFileReader(spellFile, gameVersion().game, t, [&entries](const std::string& name) {
        entries.append({fields::fromGameText(name), int(entries.size()) + 1});
    });
    // Set before the status is checked, so the names read before a failure are still listed.
    SpellList->setRecords(std::move(entries));
    if (!s) {
        fileFailure(QStringLiteral("The spells could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    UsedBy->load(spellFile.parent_path(), gameVersion(), t);
    progress.show(spellLength);
    // The descriptions are read once, when the window opens; Re-load keeps them.
    if (withDescriptions) readDescriptions();
    // After a read nothing is selected, so editing and Save stay off until a pick.
    SelectedSpell = 0;
    SetEditingEnabled(false);
    setSaveEnabled(false);
    return true;
}

// Problems are not returned; they are kept as text for descriptionOf, which shows them in place of
// a description that is missing.
void SpellEditor::readDescriptions() {
    DescriptionTable& d = descriptions();
    d = DescriptionTable{};
    descriptionProblem_.clear();
    const std::filesystem::path file = dataFile(kDescriptionFile);
    if (!std::filesystem::exists(file)) {
        descriptionProblem_ = QStringLiteral("Description file (tdata31.tvl) not found!");
        return;
    }
    if (const Status s = DescriptionFileReader(file, d); !s) {
        descriptionProblem_ = QStringLiteral("The description file (tdata31.tvl) could not be read:\n") +
                              QString::fromLocal8Bit(s.message);
        // On a failed read the table is emptied again, so no part-read entry is shown.
        d = DescriptionTable{};
        return;
    }
    addWarnings(d.warnings);
    // A file read with warnings keeps its entries, but it is still marked damaged.
    if (!d.warnings.empty()) {
        descriptionProblem_ = QStringLiteral("The description file (tdata31.tvl) is damaged:");
        for (const ReadWarning& w : d.warnings) descriptionProblem_ += QStringLiteral("\n") + QString::fromLocal8Bit(w.text());
    }
}

tavrel::Status SpellEditor::writeFiles(ProgressScope& progress) {
    const std::filesystem::path file = dataFile(kSpellFile);
    // The total is the file's length before writing and progress shows its length after, since the
    // write can change the length.
    progress.setTotal(qMax<qint64>(1, fileLength(file)));
    const Status s = SpellFileWriter(file, gameVersion().game, table());
    progress.show(fileLength(file));
    return s;
}

QString SpellEditor::savedMessage() const { return QStringLiteral("Spells have been saved!"); }

void SpellEditor::clearFields() {
    SpellList->clear();
    SelectedSpell = 0;
    UsedBy->showRecord(0);
    NameText->clear();
    // Only line edits with a numeric binding are cleared here; the name box is cleared on its own
    // above.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (NumericField::of(box)) box->clear();
    DescriptionText->setPlainText(kNoneSelected);
    for (QComboBox* list : {ClassText, TypeText, EffectText}) chooseValue(list, 0, -1, {});
    TypeText->setToolTip(QString());
    setSaveEnabled(false);
    SetEditingEnabled(false);
}

// --- showing --------------------------------------------------------------------------------

void SpellEditor::SpellList_Click(int index) {
    // SelectedSpell is set first, since ShowSpell and every binding read the record through
    // currentSpell.
    SelectedSpell = index;
    ShowSpell();
    UsedBy->showRecord(std::size_t(index));
    setSaveEnabled(true);
    SetEditingEnabled(true);
    RecordBytesView->refresh();
}

void SpellEditor::SetEditingEnabled(bool on) {
    setNumbersEnabled(this, on);
    ClassText->setEnabled(on);
    EffectText->setEnabled(on);
    // The type is shown, never changed here.
    TypeText->setEnabled(false);
}

void SpellEditor::ShowSpell() {
    const SpellRecord* r = currentSpell();
    // With no current spell, the boxes keep what they show.
    if (!r) return;
    NameText->setText(fields::fromGameText(r->Name));
    NumericField::showAll(this);
    showValue(ClassText, r->Class, kUnknownClass);
    if (r->SpellType == kNonCombatType) {
        // For a non-combat spell the effect list is set as clearFields sets it, not from the
        // record's Effect.
        chooseValue(TypeText, kNonCombat, kNonCombat, {});
        chooseValue(EffectText, 0, -1, {});
    } else {
        chooseValue(TypeText, kCombat, kCombat, {});
        showValue(EffectText, r->Effect, kUnknownEffect);
    }
    // A type kept as read says why (a Tavrel I name that reaches the next slot).
    TypeText->setToolTip(QString::fromStdString(spellTypeLockedReason(gameVersion().game, *r)));
    if (!isGameI()) DescriptionText->setPlainText(descriptionOf(*r));
}

QString SpellEditor::descriptionOf(const SpellRecord& r) const {
    const int d = r.DescriptionNumber;
    // -1 means no description. Another negative value fails the range test below and falls through
    // to the messages.
    if (d == -1) return QStringLiteral("No associated description!");
    const DescriptionTable& t = descriptions();
    if (d >= 0 && std::size_t(d) < t.entries.size()) {
        QString text = fields::fromGameText(t.entries[std::size_t(d)].Text);
        // The file keeps carriage return and line feed; the box shows one line break.
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // A read problem, when there is one, explains an out-of-range number. Otherwise, for example,
    // d = 40 with 35 entries says the spell names description 40 but the file holds only 35.
    if (!descriptionProblem_.isEmpty()) return descriptionProblem_;
    return QStringLiteral("This spell names description %1, but tdata31.tvl holds only %2.")
        .arg(d)
        .arg(t.entries.size());
}

// Adds the Spell Editor to the launches under the "SpellButton" name.
void registerSpellEditor(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<SpellEditor>(launches, QStringLiteral("SpellButton"));
}

}  // namespace tavrel::editors
