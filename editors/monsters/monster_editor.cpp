/*
 * Builds the monster editor window and keeps it in step with the shared monster table. The
 * constructor calls buildPages to create the General, Resistances, Special, Magic, Items and
 * Description pages, then bindBoxes to tie each numeric box to a field of whichever monster is
 * current, so that order must stay. readFiles loads the monsters, and on opening also the item
 * names, and writeFiles saves the monsters back. A list click sets SelectedMonster; currentMonster
 * and ShowMonster then read that record, and edits store into it. An item slot holds -1 for none,
 * a type code at 0 or above, or item number n stored as -n-2.
 */
#include "editors/monsters/monster_editor.h"

#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "editors/form_rows.h"
#include "editors/value_names.h"
#include "app/variables.h"
#include "editors/choice_list.h"
#include "fields/box_limits.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"
#include "formats/compare.h"
#include "formats/descriptions.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>

namespace tavrel::editors {
namespace {

using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using Fields = fields::RecordFields<MonsterRecord>;

// Every method and lambda here reads this one table in the application's variables, so a reload in
// readFiles changes what all of them see.
MonsterTable& table() { return app::variables().tables.MonsterTable; }

// The numeric boxes of the General page: the field each stores, by its dump
// name (its bounds, the characters it takes besides digits and how many
// characters it takes are declared in fields/box_limits.cpp).
struct NumberBox {
    // The editor member that receives the box: buildPages creates it and bindBoxes binds it.
    QLineEdit* MonsterEditor::*box;
    // The object name given to the box.
    const char* name;
    const char* words;  // the field's name in an undo step
    // Picks the field out of a record accessor, so the binding reaches whichever monster is
    // current when the box is shown or edited.
    fields::Target (*target)(const Fields&);
    // The name looked up among the "monsters" boxes of the box limits, which gives the box its
    // rule and length.
    const char* field;
};
const NumberBox kGeneralBoxes[] = {
    {&MonsterEditor::GroupsText, "GroupsText", "Groups",
     [](const Fields& m) { return m(&MonsterRecord::Groups); }, "Groups"},
    {&MonsterEditor::NumMonText, "NumMonText", "Group Size",
     [](const Fields& m) { return m(&MonsterRecord::GroupSize); }, "GroupSize"},
    {&MonsterEditor::LevelText, "LevelText", "First Level",
     [](const Fields& m) { return m(&MonsterRecord::FirstLevel); }, "FirstLevel"},
    {&MonsterEditor::HitsText, "HitsText", "Hit Points",
     [](const Fields& m) { return m(&MonsterRecord::HitPoints); }, "HitPoints"},
    {&MonsterEditor::AText, "AText", "Attack Score",
     [](const Fields& m) { return m(&MonsterRecord::AttackScore); }, "AttackScore"},
    {&MonsterEditor::DText, "DText", "Defence Score",
     [](const Fields& m) { return m(&MonsterRecord::DefenceScore); }, "DefenceScore"},
    {&MonsterEditor::StrengthText, "StrengthText", "Strength",
     [](const Fields& m) { return m(&MonsterRecord::Strength); }, "Strength"},
    {&MonsterEditor::ConstitutionText, "ConstitutionText", "Constitution",
     [](const Fields& m) { return m(&MonsterRecord::Constitution); }, "Constitution"},
    {&MonsterEditor::DexterityText, "DexterityText", "Dexterity",
     [](const Fields& m) { return m(&MonsterRecord::Dexterity); }, "Dexterity"},
};
// The declared limits of a box of this window, by field name.
const fields::BoxDeclaration& monsterBox(const char* field) { return fields::windowBox("monsters", field); }

// The names of the 21 specials, in the order of MonsterRecord::Specials, so the name at index i is
// special number i + 1; "Can Behead" is the 21st, the value of kBeheadSpecial.
QStringList specialNames() {
    return {"See Invisible", "Invisible",      "Resistant to Magic", "Charm Resistant", "Weapon Resistant",
            "Complete Weapon Resistance",       "Can Poison",         "Can Disease",     "Can Paralyse",
            "Can Breathe Fire", "Can Breathe Cold", "Can Spit Acid",  "Can Electrocute", "Can Drain",
            "Can Stone",     "Can Age",        "Can Critically Hit", "Can Backstab",    "Can Destroy Items",
            "Can Steal",     "Can Behead"};
}
// Tavrel I has no Morkal spell classes and no beheading.
constexpr int kBeheadSpecial = 21;

// Indexed by MonsterType code: 19 names, codes 0 to 18.
const char* const kMonsterTypeNames[19] = {"Humanoid", "Slime",   "Demon",       "Devil",    "Elemental",
                                           "Reptile",  "Dragon",  "Animal",      "Insect",   "Undead",
                                           "Water-Dweller", "Giant", "Mythical", "Lycanthrope", "Thief",
                                           "Mage",     "Warrior", "Indigini",    "DUNNO"};
const char* const kMonsterSizeNames[6] = {"V.Small", "Small", "Normal", "Big", "V.Big", "Huge"};

constexpr int kNoItem = -1;
// The number of item slots per monster: ItemSelect runs from 1 to this, and slot s is ItemSlots[s
// - 1].
constexpr int kSlots = 10;
constexpr int kMonsterProgressExtra = 360;  // the read's total is the file's length plus this
const char* const kDescriptionFile = "tdata19.tvl";
// The numbers handed to dataFile for the monster file and for the item file whose names fill the
// Item list.
constexpr int kMonsterFile = 5;
constexpr int kItemFile = 3;

}  // namespace

// For example, code 5 gives "Reptile"; -1 or 19 gives "<Unknown>".
QString MonsterEditor::monsterTypeName(int code) {
    if (code < 0 || code >= int(std::size(kMonsterTypeNames))) return QStringLiteral("<Unknown>");
    return QString::fromLatin1(kMonsterTypeNames[code]);
}

// For example, code 3 gives "Big"; any code outside 0 to 5 gives eight asterisks.
QString MonsterEditor::monsterSizeName(int code) {
    if (code < 0 || code >= int(std::size(kMonsterSizeNames))) return QStringLiteral("********");
    return QString::fromLatin1(kMonsterSizeNames[code]);
}

// Looks n up in tdata19.tvl in the data directory. text is set only when the lookup succeeds; on
// failure it keeps what it held and the status is returned.
tavrel::Status MonsterEditor::ShowTheDescription(int n, QString& text) {
    std::string raw;
    const Status s = DescriptionLookup(dataFile(kDescriptionFile), n, raw);
    if (s) text = fields::fromGameText(raw);
    return s;
}

MonsterEditor::MonsterEditor() : EditorWindow(QStringLiteral("MonsterEditor"), QStringLiteral("Monster Editor")) {
    buildPages();
    bindBoxes();
    // The Bytes page shows the current monster's span of the file, read from its RecordPosition
    // and NameLength. The lambda gives the bytes the writer produces for that record alone, by
    // writing a table holding only a copy of it.
    RecordBytesView = addBytesPage(this, MonsterTab, [this] {
        const MonsterRecord* m = currentMonster();
        if (!m) return RecordBytes::none(QStringLiteral("Pick a monster to see its bytes."));
        const GameVersion v = gameVersion();
        return readRecordBytes(dataFile(kMonsterFile), RecordKind::Monsters, v, std::size_t(m->RecordPosition),
                               m->NameLength, [v, m](Bytes& data) {
                                   // The record's own bytes: the writer on it alone.
                                   MonsterTable one;
                                   one.records.push_back(*m);
                                   return writeMonsters(data, v, one);
                               });
    });
    // The Table page counts rows with MonsterCount and watches every record for changes.
    RecordTable = addTablePage(
        this, MonsterTab, [] { return int(table().MonsterCount()); },
        [] { return watches(watchRecords(table().records)); });
    RecordTable->setRecordNumbers(
        [](int record) { return recordFields(table().records.at(std::size_t(record) - 1), gameVersion()); });
    // Compares the table in memory with the reference set's monster records read from the same
    // file, following SelectedMonster in the list.
    CompareView::Setup compare;
    compare.table = comparedTable<MonsterRecord>(
        kMonsterFile, [] { return &table().records; },
        referenceRecords(&ReferenceTables::monsters, &MonsterTable::records), [] { return dataFile(kMonsterFile); });
    compare.list = ListofMonsters;
    compare.shown = [this] { return SelectedMonster; };
    compare.tabs = MonsterTab;
    compare.tablePage = RecordTable;
    new CompareView(this, std::move(compare));

    // Tavrel I: no descriptions, and the specials are on/off flags.
    const bool gameI = isGameI();
    MonsterTab->setTabVisible(MonsterTab->indexOf(DescriptionLabel->parentWidget()), !gameI);
    InstructionsLabel->setVisible(gameI);

    const QStringList types = values::itemTypes();
    // Each type's code is its index in the list, which is the value a slot at 0 or above stores.
    for (int code = 0; code < types.size(); ++code) addChoice(TypeText, types[code], code);
    ItemText->addItem(QStringLiteral("<none>"), kNoItem);
    SetMonsterFieldsEnabled(false);

    // The place of an edit is the monster and the item slot. Undoing a slot edit therefore returns
    // to that slot: select sets both with ItemSelect's signals blocked, then show redraws
    // everything once.
    EditorDocument::View view;
    view.place = [this] { return EditPlace{SelectedMonster, ItemSelect->value()}; };
    view.select = [this](const EditPlace& p) {
        SelectedMonster = p.record;
        const QSignalBlocker block(ItemSelect);
        ItemSelect->setValue(p.detail);
    };
    view.show = [this](const EditPlace& p) {
        // Record 0 means no monster is chosen, so there is nothing to show.
        if (p.record < 1) return;
        ListofMonsters->showRecord(p.record);
        setSaveEnabled(true);
        SetMonsterFieldsEnabled(true);
        lblNum->setText(QString::number(ItemSelect->value()));
        ShowMonster();
    };
    view.name = [](const EditPlace& p) {
        const MonsterTable& t = table();
        // An out-of-range record gives an empty name; record r is records[r - 1].
        if (p.record < 1 || std::size_t(p.record) > t.records.size()) return QString();
        return fields::fromGameText(t.records[std::size_t(p.record) - 1].Name).trimmed();
    };
    // Watches the whole current record, or nothing while no monster is chosen.
    view.current = [this] {
        MonsterRecord* m = currentMonster();
        return m ? watches(watchValue(*m)) : Watches{};
    };
    document()->setView(std::move(view));
}

void MonsterEditor::buildPages() {
    auto* content = new QWidget;
    auto* root = new QHBoxLayout(content);

    // The monster list and the window's buttons.
    auto* side = new QVBoxLayout;
    side->addWidget(titleLabel(QStringLiteral("Monster Editor"), content));
    ListofMonsters = makeRecordList(QStringLiteral("ListofMonsters"), QStringLiteral("Monsters"), content);
    side->addWidget(ListofMonsters->addFilterBox());
    side->addWidget(ListofMonsters, 1);
    makeStandardButtons(content);
    side->addLayout(standardButtonRow());
    root->addLayout(side);

    MonsterTab = new QTabWidget(content);
    MonsterTab->setObjectName(QStringLiteral("MonsterTab"));
    root->addWidget(MonsterTab, 1);
    auto label = [](const QString& text, QWidget* parent, QWidget* buddy = nullptr) {
        auto* l = new QLabel(text, parent);
        if (buddy) l->setBuddy(buddy);
        return l;
    };

    // General.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto* g = new QGridLayout(general);
    g->setVerticalSpacing(10);
    NameText = new QLineEdit(general);
    NameText->setObjectName(QStringLiteral("NameText"));
    NameText->setReadOnly(true);
    NameText->setFocusPolicy(Qt::ClickFocus);
    TypeLabel = new QLabel(general);
    TypeLabel->setObjectName(QStringLiteral("TypeLabel"));
    SizeLabel = new QLabel(general);
    SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    // Wide enough for "Water-Dweller", the longest type name, plus 16 pixels, so the label keeps
    // its width from one monster to the next.
    for (QLabel* l : {TypeLabel, SizeLabel}) {
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("Water-Dweller")) + 16);
    }
    // Each General box takes the maximum length declared for it under Tavrel I.
    for (const NumberBox& b : kGeneralBoxes) this->*b.box = numberBox(QString::fromLatin1(b.name), monsterBox(b.field).game1.maxLength, general);
    // The first level is shown, not typed.
    LevelText->setReadOnly(true);

    // Lays the widgets left to right with a stretch after them, so a sentence such as "with [box]
    // in each group." stays together on the left.
    auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        for (QWidget* w : widgets) h->addWidget(w);
        h->addStretch();
        return h;
    };
    int r = 0;
    g->addWidget(label(QStringLiteral("Name:"), general, NameText), r, 0);
    g->addWidget(NameText, r++, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Type:"), general), r, 0);
    g->addWidget(TypeLabel, r, 1);
    g->addWidget(label(QStringLiteral("Size:"), general), r, 2, Qt::AlignRight);
    g->addWidget(SizeLabel, r++, 3, Qt::AlignLeft);
    g->addLayout(row({label(QStringLiteral("Usually seen as a part of"), general, GroupsText), GroupsText,
                      label(QStringLiteral("groups of monsters"), general)}),
                 r++, 0, 1, 4);
    g->addLayout(row({label(QStringLiteral("with"), general, NumMonText), NumMonText,
                      label(QStringLiteral("in each group."), general)}),
                 r++, 0, 1, 4);
    g->addLayout(row({label(QStringLiteral("First appears on level:"), general, LevelText), LevelText}), r++, 0, 1,
                 4);
    g->addWidget(label(QStringLiteral("Hits:"), general, HitsText), r, 0);
    g->addWidget(HitsText, r++, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("A/D:"), general, AText), r, 0);
    g->addLayout(row({AText, label(QStringLiteral("/"), general), DText}), r++, 1);
    DText->setAccessibleName(QStringLiteral("D (defence score)"));  // the label names only the A box
    g->addWidget(label(QStringLiteral("Strength:"), general, StrengthText), r, 0);
    g->addWidget(StrengthText, r++, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Constitution:"), general, ConstitutionText), r, 0);
    g->addWidget(ConstitutionText, r++, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Dexterity:"), general, DexterityText), r, 0);
    g->addWidget(DexterityText, r++, 1, Qt::AlignLeft);
    g->setRowStretch(r, 1);
    g->setColumnStretch(3, 1);
    MonsterTab->addTab(general, QStringLiteral("General"));

    // A page of labelled boxes in columns.
    auto boxPage = [&](const char* pageName, const char* boxName, const QStringList& names, int count, int perColumn,
                       int characters, auto& boxes, QLabel** labelsOut) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageName));
        auto* grid = new QGridLayout(page);
        grid->setHorizontalSpacing(8);
        for (int i = 1; i <= count; ++i) {
            QLineEdit* box = numberBox(indexedName(boxName, i), characters, page);
            QLabel* l = label(values::caption(names[i - 1]), page, box);
            // Turns a box name containing "Text(" into the label name, as SpecialText into
            // SpecialLabel. Names without "Text(" are left as the box's name.
            l->setObjectName(indexedName(boxName, i).replace(QStringLiteral("Text("), QStringLiteral("Label(")));
            const int column = (i - 1) / perColumn, line = (i - 1) % perColumn;
            grid->addWidget(l, line, column * 3, Qt::AlignRight);
            grid->addWidget(box, line, column * 3 + 1);
            if (column > 0) grid->setColumnMinimumWidth(column * 3 - 1, 18);
            boxes[i - 1] = box;
            if (labelsOut) labelsOut[i - 1] = l;
        }
        grid->setRowStretch(perColumn + 1, 1);
        return std::pair{page, grid};
    };

    // 11 resistances, 6 per column (two columns), 3 characters each.
    auto [resistances, resGrid] = boxPage("ResistancesPage", "MResistance", values::resistances(), 11, 6, 3,
                                          MResistance, nullptr);
    // The resistance boxes have no "Text(" in their names, so their labels still carry the box
    // name; this renames those labels.
    for (QLabel* l : resistances->findChildren<QLabel*>())
        l->setObjectName(l->objectName().replace(QStringLiteral("MResistance"), QStringLiteral("ResistanceLabel")));
    resGrid->setColumnStretch(6, 1);
    MonsterTab->addTab(resistances, QStringLiteral("Resistances"));

    // 21 specials, 7 per column (three columns). Their labels are kept in SpecialLabel so the
    // beheading row can be disabled in Tavrel I.
    auto [special, specialGrid] =
        boxPage("SpecialPage", "SpecialText", specialNames(), 21, 7, 3, SpecialText, SpecialLabel.data());
    InstructionsLabel = new QLabel(QStringLiteral("0 = Off  1 = On"), special);
    InstructionsLabel->setObjectName(QStringLiteral("InstructionsLabel"));
    QFont bold = InstructionsLabel->font();
    bold.setBold(true);
    InstructionsLabel->setFont(bold);
    // Placed below the seven lines, across the nine grid columns of the three box columns.
    specialGrid->addWidget(InstructionsLabel, 8, 0, 1, 9, Qt::AlignCenter);
    MonsterTab->addTab(special, QStringLiteral("Special"));

    // 23 spell classes, 8 per column (three columns), 2 characters each.
    auto [magic, magicGrid] =
        boxPage("MagicPage", "SpellText", values::spellClasses(), 23, 8, 2, SpellText, SpellLabel.data());
    magicGrid->setColumnStretch(9, 1);
    MonsterTab->addTab(magic, QStringLiteral("Magic"));

    // Items.
    auto* items = new QWidget;
    items->setObjectName(QStringLiteral("ItemsPage"));
    auto* ig = new QGridLayout(items);
    ig->setVerticalSpacing(12);
    lblNum = new QLabel(QStringLiteral("1"), items);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    lblNum->setAlignment(Qt::AlignCenter);
    lblNum->setFrameShape(QFrame::StyledPanel);
    lblNum->setMinimumWidth(lblNum->fontMetrics().horizontalAdvance(QStringLiteral("10")) + 16);
    ItemSelect = new QScrollBar(Qt::Horizontal, items);
    ItemSelect->setObjectName(QStringLiteral("ItemSelect"));
    // Slots 1 to 10; a page step of 1 makes a click on the track move one slot.
    ItemSelect->setRange(1, kSlots);
    ItemSelect->setPageStep(1);
    ItemSelect->setMinimumSize(220, 20);
    // A click on the bar commits the box being typed in first.
    ItemSelect->setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < 2; ++i) {
        ItemType[i] = new QRadioButton(items);
        ItemType[i]->setObjectName(indexedName("ItemType", i + 1));
        // The event filter sees presses on the two options before they become checked; see
        // eventFilter.
        ItemType[i]->installEventFilter(this);
        ItemType[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    ItemType[0]->setAccessibleName(QStringLiteral("A specific item"));
    ItemType[1]->setAccessibleName(QStringLiteral("An item type"));
    ItemText = new QComboBox(items);
    ItemText->setObjectName(QStringLiteral("ItemText"));
    TypeText = new QComboBox(items);
    TypeText->setObjectName(QStringLiteral("TypeText"));
    for (QComboBox* c : {ItemText, TypeText}) {
        c->setEditable(false);
        // At least as wide as 30 'M' characters.
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('M'))));
        c->setMaxVisibleItems(20);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    SetButton = new QPushButton(QStringLiteral("Set &All to Selected Item"), items);
    SetButton->setObjectName(QStringLiteral("SetButton"));
    ig->addWidget(label(QStringLiteral("Item slot:"), items, ItemSelect), 0, 0, 1, 2);
    ig->addLayout(row({lblNum, ItemSelect}), 0, 2);
    ig->addWidget(ItemType[0], 1, 0);
    ig->addWidget(label(QStringLiteral("Item:"), items, ItemText), 1, 1);
    ig->addWidget(ItemText, 1, 2);
    ig->addWidget(ItemType[1], 2, 0);
    ig->addWidget(label(QStringLiteral("Type:"), items, TypeText), 2, 1);
    ig->addWidget(TypeText, 2, 2);
    ig->addWidget(SetButton, 3, 2, Qt::AlignLeft);
    ig->setRowStretch(4, 1);
    ig->setColumnStretch(3, 1);
    MonsterTab->addTab(items, QStringLiteral("Items"));

    // Description.
    auto* description = new QWidget;
    description->setObjectName(QStringLiteral("DescriptionPage"));
    auto* dl = new QVBoxLayout(description);
    DescriptionLabel = new QPlainTextEdit(description);
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
    DescriptionLabel->setAccessibleName(QStringLiteral("Description"));
    DescriptionLabel->setReadOnly(true);
    DescriptionLabel->setPlainText(QStringLiteral("None selected!\n"));
    dl->addWidget(DescriptionLabel);
    MonsterTab->addTab(description, QStringLiteral("Description"));
    // The used-by page is placed right after the Description tab.
    UsedBy = UsedByPage::insertAfter(MonsterTab, description, ReferenceTarget::Monster);

    connect(ListofMonsters, &RecordListBox::picked, this, &MonsterEditor::ListofMonsters_Click);
    // Where the code sets ItemSelect itself, the signal is blocked, so this runs only for the
    // user's moves.
    connect(ItemSelect, &QScrollBar::valueChanged, this, &MonsterEditor::ItemSelect_Change);
    // activated is emitted only when the user chooses an entry, so chooseValue calls made while
    // showing a slot never store into it.
    connect(ItemText, &QComboBox::activated, this, &MonsterEditor::ItemText_Click);
    connect(TypeText, &QComboBox::activated, this, &MonsterEditor::TypeText_Click);
    connect(SetButton, &QPushButton::clicked, this, &MonsterEditor::SetButton_Click);

    setContent(content);
}

void MonsterEditor::bindBoxes() {
    // Each accessor calls currentMonster when used, so a binding follows the selection and writes
    // nothing while no monster is chosen.
    const Fields monster([this] { return currentMonster(); });
    for (const NumberBox& b : kGeneralBoxes) {
        bindNumeric(this->*b.box, fields::declaredRule(b.target(monster), monsterBox(b.field)),
                    QString::fromLatin1(b.words));
    }
    const QStringList resistances = values::resistances(), specials = specialNames(),
                      classes = values::spellClasses();
    // Resistance i is Resistances[i], and its undo step is named after it, for example with "
    // Resistance" added to the resistance name.
    for (int i = 0; i < 11; ++i)
        bindNumeric(MResistance[i],
                    fields::declaredRule(monster(&MonsterRecord::Resistances, i), monsterBox("Resistances")),
                    resistances[i] + QStringLiteral(" Resistance"));
    // Tavrel I has no Morkal spell classes and no beheading.
    const bool gameI = isGameI();
    // In Tavrel I, special 21 (index 20) is bound as Absent; every other special is bound to the
    // record.
    for (int i = 0; i < 21; ++i)
        bindNumeric(SpecialText[i],
                    fields::declaredRule(monster(&MonsterRecord::Specials, i), monsterBox("Specials"), gameVersionInForce),
                    specials[i], gameI && i + 1 == kBeheadSpecial ? FieldScope::Absent : FieldScope::Record);
    // In Tavrel I, classes from index kGameISpellClasses up to 22 are Absent, which is the 1-based
    // classes kGameISpellClasses + 1 to 23.
    for (int i = 0; i < 23; ++i)
        bindNumeric(SpellText[i],
                    fields::declaredRule(monster(&MonsterRecord::Spells, i), monsterBox("Spells"), gameVersionInForce),
                    classes[i] + QStringLiteral(" Spells"),
                    gameI && i >= values::kGameISpellClasses ? FieldScope::Absent : FieldScope::Record);
    // Only boxes with a numeric binding are right-aligned; NameText is left as it is.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (NumericField::of(box)) box->setAlignment(Qt::AlignRight);
}

// Gives null for 0 (none chosen) or a number past MonsterCount, so callers check before use. at is
// given the same 1-based number that was checked.
MonsterRecord* MonsterEditor::currentMonster() {
    MonsterTable& t = table();
    if (SelectedMonster < 1 || std::size_t(SelectedMonster) > t.MonsterCount()) return nullptr;
    return &t.at(std::size_t(SelectedMonster));
}

// --- reading and writing ------------------------------------------------------------------

bool MonsterEditor::readFiles(bool opening) {
    const GameVersion v = gameVersion();
    const std::filesystem::path monsterFile = dataFile(kMonsterFile);
    const std::filesystem::path itemFile = dataFile(kItemFile);
    // The total progress is the monster file's length plus kMonsterProgressExtra, plus the item
    // file's length when opening.
    const qint64 monsterLength = fileLength(monsterFile);
    // The opening's progress also counts the item names read after the monsters.
    ProgressScope progress(monsterLength + kMonsterProgressExtra + (opening ? fileLength(itemFile) : 0));

    MonsterTable& t = table();
    // The old table is emptied before loading, so a failed read leaves no stale records; the
    // failure is reported and false returned.
    t = MonsterTable{};
    if (const Status s = LoadMonsters(monsterFile, v, t, progress.reporter()); !s) {
        fileFailure(QStringLiteral("The monsters could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    ListofMonsters->setRecordNames(t.records, true);
    // The used-by page is loaded from the same directory and game version as the monsters.
    UsedBy->load(monsterFile.parent_path(), v, t);

    // The item names are read only when opening; a later reload keeps the list built then.
    if (opening) {
        ItemChoiceList = ItemChoices{};
        if (const Status s = ReadItemChoices(itemFile, v, ItemChoiceList); !s) {
            // The slots still show and keep their values; only the names are missing.
            itemFileProblem_ = QString::fromLocal8Bit(s.message);
            addWarnings({ReadWarning{itemFile.filename().string(), 1, s.message}});
        }
        addWarnings(ItemChoiceList.warnings);
        // The item names were read, so progress moves on past the item file's length.
        progress.show(monsterLength + fileLength(itemFile));
        fillItemChoices();
    }
    return true;
}

void MonsterEditor::fillItemChoices() {
    const QSignalBlocker block(ItemText);
    ItemText->clear();
    itemEntryOfNumber_.clear();
    QList<QPair<QString, int>> entries;
    entries.reserve(static_cast<qsizetype>(ItemChoiceList.entries.size()) + 1);
    entries.append({QStringLiteral("<none>"), kNoItem});
    int entry = 1;
    for (const ItemChoice& c : ItemChoiceList.entries) {
        entries.append({fields::fromGameText(c.Name), -int(c.ItemNumber) - 2});
        itemEntryOfNumber_[c.ItemNumber] = entry++;  // the last entry carrying a number wins
    }
    addChoices(ItemText, entries);
}

// Only the monster file is written; the item file is only read.
tavrel::Status MonsterEditor::writeFiles(ProgressScope& progress) {
    return SaveMonsters(dataFile(kMonsterFile), gameVersion(), table(), progress.reporter());
}

QString MonsterEditor::savedMessage() const { return QStringLiteral("Monsters have been saved!"); }

void MonsterEditor::clearFields() {
    ListofMonsters->clear();
    ClearMonsterFields();
    SelectedMonster = 0;
    UsedBy->showRecord(0);
    setSaveEnabled(false);
    SetMonsterFieldsEnabled(false);
}

void MonsterEditor::ClearMonsterFields() {
    NameText->clear();
    TypeLabel->clear();
    SizeLabel->clear();
    // Empties every box with a numeric binding, whichever page it is on.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (NumericField::of(box)) box->clear();
    DescriptionLabel->setPlainText(QStringLiteral("None selected!\n"));
    chooseValue(ItemText, kNoItem, 0, {});
    {
        const QSignalBlocker block(ItemSelect);
        ItemSelect->setValue(1);
    }
    lblNum->setText(QStringLiteral("1"));
    // Qt won't uncheck the checked button of an auto-exclusive set, so exclusivity is turned off,
    // both options are cleared, and it is turned back on.
    for (QRadioButton* option : ItemType) option->setAutoExclusive(false);
    for (QRadioButton* option : ItemType) option->setChecked(false);
    for (QRadioButton* option : ItemType) option->setAutoExclusive(true);
}

// --- showing --------------------------------------------------------------------------------

void MonsterEditor::ListofMonsters_Click(int index) {
    // The slot goes back to 1 with signals blocked, so ItemSelect_Change does not show a slot
    // before ShowMonster runs; ShowMonster then shows slot 1.
    SelectedMonster = index;
    setSaveEnabled(true);
    SetMonsterFieldsEnabled(true);
    {
        const QSignalBlocker block(ItemSelect);
        ItemSelect->setValue(1);
    }
    lblNum->setText(QStringLiteral("1"));
    ShowMonster();
    UsedBy->showRecord(std::size_t(index));
    RecordBytesView->refresh();
}

void MonsterEditor::SetMonsterFieldsEnabled(bool on) {
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (NumericField::of(box)) box->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{ItemText, ItemSelect, ItemType[0], ItemType[1], SetButton})
        w->setEnabled(on);
    // The type list stays usable at all times.
    TypeText->setEnabled(true);
    if (isGameI()) {
        // No Morkal spell classes and no beheading in Tavrel I.
        for (int i = values::kGameISpellClasses + 1; i <= 23; ++i) {
            SpellLabel[i - 1]->setEnabled(false);
            SpellText[i - 1]->setEnabled(false);
        }
        SpecialLabel[kBeheadSpecial - 1]->setEnabled(false);
        SpecialText[kBeheadSpecial - 1]->setEnabled(false);
        if (on) SpecialText[kBeheadSpecial - 1]->setText(QStringLiteral("0"));
    }
}

void MonsterEditor::ShowMonster() {
    MonsterRecord* m = currentMonster();
    if (!m) return;
    NameText->setText(fields::fromGameText(m->Name));
    // Fills every bound box from the current record, on all pages.
    NumericField::showAll(this);
    ShowItemSlot();
    TypeLabel->setText(monsterTypeName(m->MonsterType));
    SizeLabel->setText(monsterSizeName(m->MonsterSize));
    if (isGameI()) SpecialText[kBeheadSpecial - 1]->setText(QStringLiteral("0"));
    showDescription();
}

// The checks go in order: Tavrel I, then no description (-1), then a missing file, then a lookup
// failure with its message. Only a successful lookup shows the text itself.
void MonsterEditor::showDescription() {
    const MonsterRecord* m = currentMonster();
    if (!m) return;
    QString text;
    if (isGameI()) {
        text = QStringLiteral("Tavrel I doesn't support this!");
    } else if (m->DescriptionNumber == -1) {
        text = QStringLiteral("No associated description!");
    } else if (!std::filesystem::exists(dataFile(kDescriptionFile))) {
        text = QStringLiteral("Description file (tdata19.tvl) not found!");
    } else if (const Status s = ShowTheDescription(m->DescriptionNumber, text); !s) {
        text = QStringLiteral("This monster's description cannot be shown.\n\n") + QString::fromLocal8Bit(s.message);
    }
    // The file keeps carriage return and line feed; the box shows one line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    DescriptionLabel->setPlainText(text);
}

void MonsterEditor::ShowItemSlot() {
    const MonsterRecord* m = currentMonster();
    if (!m) return;
    const int v = m->ItemSlots[std::size_t(ItemSelect->value() - 1)];
    if (v == kNoItem) {
        ItemType[0]->setChecked(true);
        chooseValue(ItemText, v, 0, {});
        chooseValue(TypeText, 0, 0, {});
    } else if (v >= 0) {
        ItemType[1]->setChecked(true);
        chooseValue(ItemText, kNoItem, 0, {});
        if (v < knownEntries(TypeText))
            chooseValue(TypeText, v, v, {});
        else
            chooseValue(TypeText, v, -1, QStringLiteral("<unknown type %1>").arg(v));
    } else {
        ItemType[0]->setChecked(true);
        const int number = -v - 2;
        const auto it = itemEntryOfNumber_.find(number);
        if (it != itemEntryOfNumber_.end())
            chooseValue(ItemText, v, it->second, {});
        else
            chooseValue(ItemText, v, -1, QStringLiteral("<unknown item %1>").arg(number));
        chooseValue(TypeText, 0, 0, {});
    }
}

// --- the item slots ---------------------------------------------------------------------------

void MonsterEditor::storeSlot(int value) {
    MonsterRecord* m = currentMonster();
    // An item whose number is too large for a slot cannot be stored in one.
    if (!m || value < INT16_MIN || value > INT16_MAX) return;
    // Slot s on ItemSelect is ItemSlots[s - 1].
    m->ItemSlots[std::size_t(ItemSelect->value() - 1)] = static_cast<std::int16_t>(value);
}

void MonsterEditor::ItemSelect_Change(int slot) {
    lblNum->setText(QString::number(slot));
    ShowItemSlot();
}

// For example, "Item Slot 3" while slot 3 is chosen.
QString MonsterEditor::slotWords() const { return QStringLiteral("Item Slot %1").arg(ItemSelect->value()); }

// A chosen item is stored only while the specific-item option is checked; entry -1, no entry, is
// ignored.
void MonsterEditor::ItemText_Click(int entry) {
    if (ItemType[0]->isChecked() && entry >= 0)
        edit(slotWords(), ItemText, [&] { storeSlot(entryValue(ItemText, entry)); });
}

void MonsterEditor::TypeText_Click(int entry) {
    if (ItemType[1]->isChecked() && entry >= 0)
        edit(slotWords(), TypeText, [&] { storeSlot(entryValue(TypeText, entry)); });
}

// Option 1 goes with ItemText and option 2 with TypeText. The list's current entry is stored
// before the option becomes checked, and the undo step is recorded against the option.
void MonsterEditor::ItemType_MouseDown(int option) {
    QComboBox* list = option == 1 ? ItemText : TypeText;
    if (list->currentIndex() >= 0)
        edit(slotWords(), ItemType[std::size_t(option - 1)], [&] { storeSlot(entryValue(list, list->currentIndex())); });
}

// Writes the chosen value into all 10 slots as one undo step. Nothing happens with no monster, no
// checked option, no entry, or a value outside the 16-bit range.
void MonsterEditor::SetButton_Click() {
    MonsterRecord* m = currentMonster();
    if (!m) return;
    QComboBox* list = ItemType[0]->isChecked() ? ItemText : ItemType[1]->isChecked() ? TypeText : nullptr;
    if (!list || list->currentIndex() < 0) return;
    const int value = entryValue(list, list->currentIndex());
    if (value < INT16_MIN || value > INT16_MAX) return;
    action(SetButton->text(), [&] { m->ItemSlots.fill(static_cast<std::int16_t>(value)); });
}

bool MonsterEditor::eventFilter(QObject* watched, QEvent* event) {
    // Pressing an option stores the value of the list beside it at once, before
    // the option becomes chosen; choosing it by the keyboard does the same.
    for (int i = 0; i < 2; ++i) {
        if (watched != ItemType[i] || !ItemType[i]->isEnabled()) continue;
        const bool mouse = event->type() == QEvent::MouseButtonPress &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        // Space counts only while the option is unchecked, but a mouse press stores even on the
        // checked option.
        const bool key = event->type() == QEvent::KeyPress &&
                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && !ItemType[i]->isChecked();
        if (mouse || key) ItemType_MouseDown(i + 1);
    }
    // The event is always passed on, so the option still becomes checked after its value is
    // stored.
    return EditorWindow::eventFilter(watched, event);
}

// Adds this editor to the launch list under the object name of its button.
void registerMonsterEditor(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<MonsterEditor>(launches, QStringLiteral("MonsterEditorButton"));
}

}  // namespace tavrel::editors
