#include "editors/items/item_editor.h"

#include "editors/form_rows.h"

#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "editors/value_names.h"
#include "app/auto_complete_combo.h"
#include "app/variables.h"
#include "editors/choice_list.h"
#include "fields/box_limits.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"
#include "formats/compare.h"
#include "formats/descriptions.h"
#include "formats/spells.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

namespace tavrel::editors {
namespace {

using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using Fields = fields::RecordFields<ItemRecord>;

// The table lives in the application variables, so readFiles replaces it in place and every
// binding, page and writer here sees the same records.
ItemTable& table() { return app::variables().tables.ItemTable; }

// The numeric boxes of the General page, with the field each stores by its
// dump name (bounds, accepted characters and length are declared in
// fields/box_limits.cpp).
struct NumberBox {
    // A pointer to a member lets the same entry create the box in buildPages and bind it in
    // bindBoxes.
    QLineEdit* ItemEditor::*box;
    const char* name;
    // Builds the binding target for this box's field from the record fields that follow
    // currentItem().
    fields::Target (*target)(const Fields&);
    const char* field;
};
// Both buildPages and bindBoxes walk these seven entries, so a new General number box needs an
// entry here as well as a member of ItemEditor.
const NumberBox kGeneralBoxes[] = {
    {&ItemEditor::AScore, "AScore", [](const Fields& r) { return r(&ItemRecord::AttackScore); }, "AttackScore"},
    {&ItemEditor::DScore, "DScore", [](const Fields& r) { return r(&ItemRecord::DefenceScore); }, "DefenceScore"},
    {&ItemEditor::CostText, "CostText", [](const Fields& r) { return r(&ItemRecord::Cost); }, "Cost"},
    {&ItemEditor::SwingsText, "SwingsText", [](const Fields& r) { return r(&ItemRecord::Swings); }, "Swings"},
    {&ItemEditor::HandsText, "HandsText", [](const Fields& r) { return r(&ItemRecord::Hands); }, "Hands"},
    {&ItemEditor::AttackModText, "AttackModText", [](const Fields& r) { return r(&ItemRecord::AttackModifier); },
     "AttackModifier"},
    {&ItemEditor::GuildRatio, "GuildRatio", [](const Fields& r) { return r(&ItemRecord::GuildRatio); }, "GuildRatio"},
};
// The declared limits of a field as the "items" window uses them.
const fields::BoxDeclaration& itemBox(const char* field) { return fields::windowBox("items", field); }
// Special boxes from this index up to 12 are disabled, cleared and bound as absent under Tavrel I.
constexpr int kGameISpecials = 6;

// The Special page captions, in the order of SpecialText; the thirteen entries match the page's
// loop bound.
const char* const kSpecialCaptions[13] = {"Levitate:", "Invisible:", "Protect:", "See Invisible:", "Critical Hit:",
                                          "Backstab:", "Burn:",      "Freeze:",  "Poison:",        "Acid:",
                                          "Electrocute:", "Stone:",  "Behead:"};

const char* const kDescriptionFile = "tdata20.tvl";
// Indices passed to dataFile: the item file and the file the spell names are read from.
constexpr int kItemFile = 3;
constexpr int kSpellFile = 2;
constexpr int kItemProgressExtra = 500;  // the read's total is both files' lengths plus this
// Shown in the description box while no item is picked.
const QString kNoneSelected = QStringLiteral("None selected!\n");

// Giving a buddy makes the label's mnemonic move focus to that box.
QLabel* label(const QString& text, QWidget* parent, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

}  // namespace

// One factor per guild, in the order of AllowedGuild; guildLevel reads entry g - 1.
const std::array<double, 12> ItemEditor::GuildLevelFactors = {3.176, 4.367, 4.367, 5.566, 5.161, 5.161,
                                                               4.764, 5.161, 4.764, 5.566, 5.161, 5.955};

// Floors ratio times the guild's factor, and a result of 0 shows as 1. Example: ratio 10 for guild
// 1 gives 10 * 3.176 = 31.76, so 31; ratio 0 gives 0, so 1. at() throws when g is outside 1 to 12.
int ItemEditor::guildLevel(int g, int ratio) {
    const int level = static_cast<int>(std::floor(double(ratio) * GuildLevelFactors.at(std::size_t(g - 1))));
    return level == 0 ? 1 : level;
}

// text is set only when the lookup succeeds, so on failure it keeps what the caller passed in and
// the caller shows the status message instead.
tavrel::Status ItemEditor::ShowTheDescription(int n, QString& text) {
    std::string raw;
    const Status s = DescriptionLookup(dataFile(kDescriptionFile), n, raw);
    if (s) text = fields::fromGameText(raw);
    return s;
}

// buildPages must run before bindBoxes, which binds the widgets it creates.
ItemEditor::ItemEditor() : EditorWindow(QStringLiteral("ItemEditor"), QStringLiteral("Item Editor")) {
    buildPages();
    bindBoxes();
    RecordBytesView = addBytesPage(this, ItemTabs, [this] {
        const ItemRecord* r = currentItem();
        // With no item picked the bytes page shows a prompt instead of reading the file.
        if (!r) return RecordBytes::none(QStringLiteral("Pick an item to see its bytes."));
        const GameVersion v = gameVersion();
        return readRecordBytes(dataFile(kItemFile), RecordKind::Items, v, std::size_t(r->RecordPosition),
                               r->NameLength, [v, r](Bytes& data) {
                                   // The record's own bytes: the writer on it alone.
                                   ItemTable one;
                                   one.records.push_back(*r);
                                   return writeItems(data, v, one);
                               });
    });
    RecordTable = addTablePage(
        this, ItemTabs, [] { return int(table().ItemCount()); },
        [] { return watches(watchRecords(table().records)); });
    // Table rows are 1-based: row 1 shows records[0].
    RecordTable->setRecordNumbers(
        [](int record) { return recordFields(table().records.at(std::size_t(record) - 1), gameVersion()); });
    CompareView::Setup compare;
    compare.table = comparedTable<ItemRecord>(
        kItemFile, [] { return &table().records; },
        referenceRecords(&ReferenceTables::items, &ItemTable::records), [] { return dataFile(kItemFile); });
    compare.list = ListofItems;
    // The compare view learns the shown record from SelectedItem.
    compare.shown = [this] { return SelectedItem; };
    compare.tabs = ItemTabs;
    compare.tablePage = RecordTable;
    new CompareView(this, std::move(compare));

    // These callbacks let the document read, set and show an edit place; places carry only a
    // record number.
    EditorDocument::View view;
    view.place = [this] { return EditPlace{SelectedItem, 0}; };
    view.select = [this](const EditPlace& p) { SelectedItem = p.record; };
    view.show = [this](const EditPlace& p) {
        // A place before the first record leaves the window as it is.
        if (p.record < 1) return;
        ListofItems->showRecord(p.record);
        ItemEditorEnableFields(true);
        setSaveEnabled(true);
        ItemEditorShow();
    };
    view.name = [](const EditPlace& p) {
        const ItemTable& t = table();
        // A record number outside the table gives an empty name rather than throwing.
        if (p.record < 1 || std::size_t(p.record) > t.records.size()) return QString();
        return fields::fromGameText(t.records[std::size_t(p.record) - 1].Name).trimmed();
    };
    view.current = [this] {
        ItemRecord* item = currentItem();
        // Without a picked item there is nothing to watch.
        return item ? watches(watchValue(*item)) : Watches{};
    };
    document()->setView(std::move(view));

    // Tavrel I: no descriptions, two guilds of other names, and on/off specials.
    const bool gameI = isGameI();
    // The Description tab is found through the parent page of DescriptionLabel.
    ItemTabs->setTabVisible(ItemTabs->indexOf(DescriptionLabel->parentWidget()), !gameI);
    Instructions->setVisible(gameI);
    // Every field stays disabled until an item is picked.
    ItemEditorEnableFields(false);
}

void ItemEditor::buildPages() {
    auto* content = new QWidget;
    auto* root = new QHBoxLayout(content);

    auto* side = new QVBoxLayout;
    Label1 = titleLabel(QStringLiteral("Item Editor"), content);
    Label1->setObjectName(QStringLiteral("Label1"));
    side->addWidget(Label1);
    ListofItems = makeRecordList(QStringLiteral("ListofItems"), QStringLiteral("Items"), content);
    side->addWidget(ListofItems->addFilterBox());
    side->addWidget(ListofItems, 1);
    makeStandardButtons(content);
    side->addLayout(standardButtonRow());
    root->addLayout(side);

    ItemTabs = new QTabWidget(content);
    ItemTabs->setObjectName(QStringLiteral("ItemTabs"));
    root->addWidget(ItemTabs, 1);

    // General.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto* g = new QGridLayout(general);
    g->setVerticalSpacing(10);
    ItemNameText = new QLabel(general);
    ItemNameText->setObjectName(QStringLiteral("ItemNameText"));
    ItemNameText->setFrameShape(QFrame::StyledPanel);
    // Wide enough for thirty "n" characters.
    ItemNameText->setMinimumWidth(ItemNameText->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('n'))));
    ItemNameText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (const NumberBox& b : kGeneralBoxes) this->*b.box = numberBox(QString::fromLatin1(b.name), itemBox(b.field).game1.maxLength, nullptr);
    // A stored cost may have more digits than can be typed: room for ten.
    CostText->setFixedWidth(CostText->fontMetrics().horizontalAdvance(QString(11, QLatin1Char('8'))) + 14);
    // The label "A / D:" names the pair; each box is named on its own (in its
    // undo steps and as a column of the table).
    AScore->setAccessibleName(QStringLiteral("Attack Score"));
    DScore->setAccessibleName(QStringLiteral("Defence Score"));
    SpellName = new QComboBox(general);
    SpellName->setObjectName(QStringLiteral("SpellName"));
    SpellName->setEditable(true);
    // The typed text only looks an entry up (see eventFilter); it never adds one.
    SpellName->setCompleter(nullptr);
    SpellName->setInsertPolicy(QComboBox::NoInsert);
    SpellName->setMaxVisibleItems(20);
    SpellName->setMinimumWidth(SpellName->fontMetrics().horizontalAdvance(QString(28, QLatin1Char('n'))));
    SpellName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SpellName->addItem(QStringLiteral("<none>"), 0);
    // No entry is chosen and the edit text reads "<None>" until an item is shown.
    SpellName->setCurrentIndex(-1);
    SpellName->setEditText(QStringLiteral("<None>"));
    SpellName->installEventFilter(this);
    // Key presses reach the combo's line edit rather than the combo, so both are filtered.
    SpellName->lineEdit()->installEventFilter(this);
    SpellQuantityText = numberBox(QStringLiteral("SpellQuantityText"), 3, general);

    // Packs widgets into a left-aligned row, with the stretch taking the spare width.
    auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        for (QWidget* w : widgets) h->addWidget(w);
        h->addStretch();
        return h;
    };
    // r counts grid rows and advances after each field's row.
    int r = 0;
    g->addWidget(label(QStringLiteral("Name:"), general), r, 0);
    g->addWidget(ItemNameText, r++, 1);
    g->addWidget(label(QStringLiteral("A / D:"), general, AScore), r, 0);
    g->addLayout(row({AScore, label(QStringLiteral("/"), general), DScore}), r++, 1);
    const std::pair<const char*, QLineEdit*> plain[] = {{"Cost:", CostText},
                                                         {"Swings:", SwingsText},
                                                         {"Hands:", HandsText},
                                                         {"Attack Modifier:", AttackModText}};
    for (const auto& [caption, box] : plain) {
        box->setParent(general);
        g->addWidget(label(QString::fromLatin1(caption), general, box), r, 0);
        g->addWidget(box, r++, 1, Qt::AlignLeft);
    }
    g->addWidget(label(QStringLiteral("Spell Name (if any):"), general, SpellName), r, 0);
    g->addWidget(SpellName, r++, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Spell Quantity:"), general, SpellQuantityText), r, 0);
    g->addWidget(SpellQuantityText, r++, 1, Qt::AlignLeft);
    g->setRowStretch(r, 1);
    g->setColumnStretch(2, 1);
    ItemTabs->addTab(general, QStringLiteral("General"));

    // Guild Data: who may use the item, and the level the ratio gives each guild.
    auto* guilds = new QWidget;
    guilds->setObjectName(QStringLiteral("GuildPage"));
    auto* gg = new QGridLayout(guilds);
    gg->setVerticalSpacing(8);
    gg->setHorizontalSpacing(12);
    constexpr int kGuildRows = 6;
    for (int col = 0; col < 2; ++col) {
        auto* heading = new QLabel(QStringLiteral("Level"), guilds);
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // over the right-aligned levels
        // One heading per guild column pair, over columns 1 and 4.
        gg->addWidget(heading, 0, 3 * col + 1);
    }
    const QStringList guildNames = values::guilds(isGameI());
    for (int i = 0; i < 12; ++i) {
        // Six guilds per column: i / 6 picks grid column 0 or 3 and row 1 + i % 6. Example: i = 7
        // lands on row 2, with its check box in column 3 and its level in column 4.
        AllowedGuild[i] = new QCheckBox(values::caption(guildNames[i]), guilds);
        AllowedGuild[i]->setObjectName(indexedName("AllowedGuild", i + 1));
        // The accessible name drops the caption's last character.
        AllowedGuild[i]->setAccessibleName(AllowedGuild[i]->text().chopped(1));
        GuildLevel[i] = new QLabel(guilds);
        GuildLevel[i]->setObjectName(indexedName("GuildLevel", i + 1));
        GuildLevel[i]->setFrameShape(QFrame::StyledPanel);
        GuildLevel[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GuildLevel[i]->setMinimumWidth(GuildLevel[i]->fontMetrics().horizontalAdvance(QStringLiteral("88888")) + 10);
        const int col = 3 * (i / kGuildRows);
        gg->addWidget(AllowedGuild[i], 1 + i % kGuildRows, col);
        gg->addWidget(GuildLevel[i], 1 + i % kGuildRows, col + 1);
    }
    // Column 2 only keeps the two guild columns apart.
    gg->setColumnMinimumWidth(2, 30);
    GuildRatio->setParent(guilds);
    // The ratio row spans columns 0 to 4 below the six guild rows.
    gg->addLayout(row({label(QStringLiteral("Guild Ratio:"), guilds, GuildRatio), GuildRatio}), kGuildRows + 1, 0,
                  1, 5);
    gg->setRowStretch(kGuildRows + 2, 1);
    gg->setColumnStretch(5, 1);
    ItemTabs->addTab(guilds, QStringLiteral("Guild Data"));

    // Special.
    auto* special = new QWidget;
    special->setObjectName(QStringLiteral("SpecialPage"));
    auto* sg = new QGridLayout(special);
    sg->setVerticalSpacing(8);
    sg->setHorizontalSpacing(10);
    constexpr int kSpecialRows = 7;
    for (int i = 0; i < 13; ++i) {
        SpecialText[i] = numberBox(indexedName("SpecialText", i + 1), 3, special);
        SpecialLabel[i] = label(QString::fromLatin1(kSpecialCaptions[i]), special, SpecialText[i]);
        const int col = 3 * (i / kSpecialRows);
        // Seven specials per column: i = 9 goes to row 2 of grid column 3, with its box in column
        // 4.
        sg->addWidget(SpecialLabel[i], i % kSpecialRows, col);
        sg->addWidget(SpecialText[i], i % kSpecialRows, col + 1);
    }
    sg->setColumnMinimumWidth(2, 30);
    Instructions = new QLabel(QStringLiteral("0 = Off  1 = On"), special);
    Instructions->setObjectName(QStringLiteral("Instructions"));
    Instructions->setStyleSheet(QStringLiteral("color: red;"));
    sg->addWidget(Instructions, kSpecialRows, 0, 1, 5);
    sg->setRowStretch(kSpecialRows + 1, 1);
    sg->setColumnStretch(5, 1);
    ItemTabs->addTab(special, QStringLiteral("Special"));

    // Stats.
    auto* stats = new QWidget;
    stats->setObjectName(QStringLiteral("StatsPage"));
    auto* tg = new QGridLayout(stats);
    tg->setVerticalSpacing(8);
    tg->setHorizontalSpacing(12);
    tg->addWidget(new QLabel(QStringLiteral("Required"), stats), 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("Modified"), stats), 0, 2);
    for (int i = 0; i < 6; ++i) {
        Requirements[i] = numberBox(indexedName("Requirements", i + 1), 2, stats);
        Modifications[i] = numberBox(indexedName("Modifications", i + 1), 3, stats);
        const QString stat = values::statistics()[i];
        Modifications[i]->setAccessibleName(stat + QStringLiteral(" modified"));
        tg->addWidget(label(values::caption(stat), stats, Requirements[i]), i + 1, 0);
        tg->addWidget(Requirements[i], i + 1, 1);
        tg->addWidget(Modifications[i], i + 1, 2);
    }
    tg->setRowStretch(7, 1);
    tg->setColumnStretch(3, 1);
    ItemTabs->addTab(stats, QStringLiteral("Stats"));

    // Description.
    auto* description = new QWidget;
    description->setObjectName(QStringLiteral("DescriptionPage"));
    auto* dl = new QVBoxLayout(description);
    DescriptionLabel = new QPlainTextEdit(description);
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
    DescriptionLabel->setAccessibleName(QStringLiteral("Description"));
    DescriptionLabel->setReadOnly(true);
    DescriptionLabel->setPlainText(kNoneSelected);
    dl->addWidget(DescriptionLabel);
    ItemTabs->addTab(description, QStringLiteral("Description"));
    // The used-by page goes right after the Description tab.
    UsedBy = UsedByPage::insertAfter(ItemTabs, description, ReferenceTarget::Item);

    connect(ListofItems, &RecordListBox::picked, this, &ItemEditor::ListofItems_Click);
    connect(SpellName, &QComboBox::activated, this, &ItemEditor::SpellName_Click);

    setContent(content);
}

void ItemEditor::bindBoxes() {
    // Each target built from item reads currentItem() when used, so a binding follows whichever
    // record is picked.
    const Fields item([this] { return currentItem(); });
    for (std::size_t g = 0; g < AllowedGuild.size(); ++g)
        document()->bindCheck(
            AllowedGuild[g], EditorDocument::fieldName(AllowedGuild[g]) + QStringLiteral(" Allowed"),
            [this, g]() -> std::optional<bool> {
                // A stored value of 1 checks the box; any other value leaves it unchecked.
                if (const ItemRecord* r = currentItem()) return r->AllowedGuilds[g] == 1;
                return std::nullopt;
            },
            [this, g](bool on) { currentItem()->AllowedGuilds[g] = on ? 1 : 0; })
            ->address = [this, g]() -> const void* {
            const ItemRecord* r = currentItem();
            return r ? &r->AllowedGuilds[g] : nullptr;
        };
    for (const NumberBox& b : kGeneralBoxes) {
        QLineEdit* box = this->*b.box;
        NumericFieldRule rule = fields::declaredRule(b.target(item), itemBox(b.field));
        // The guild levels follow the ratio.
        if (box == GuildRatio) rule.afterStore([this] { ItemEditorShow(); });
        bindNumeric(box, rule);
    }
    // Choosing "<none>" clears the spell; the list's own handler runs the choice
    // (its typing and leaving choose too).
    spellChoice_ = bindChoice(
        SpellName, QStringLiteral("Spell"),
        [this]() -> std::optional<int> {
            const ItemRecord* item = currentItem();
            return item ? std::optional<int>(item->SpellNumber) : std::nullopt;
        },
        [this](int number) {
            ItemRecord* item = currentItem();
            // Nothing to store when no item is picked.
            if (!item) return;
            if (number == 0)
                clearSpell();
            else
                item->SpellNumber = static_cast<std::int16_t>(number);
        },
        {}, false);
    spellChoice_->address = [this]() -> const void* {
        const ItemRecord* r = currentItem();
        return r ? &r->SpellNumber : nullptr;
    };
    // The charges mean something only while a spell is chosen; committing the box
    // without one clears the spell as choosing "<none>" does.
    bindNumeric(SpellQuantityText, fields::declaredRule(item(&ItemRecord::SpellQuantity), itemBox("SpellQuantity"))
                                       .conditional([this] { return SpellName->currentIndex() != 0; }, "0",
                                                    [this] { clearSpell(); }));
    // Tavrel I items have only the first six specials.
    for (int i = 0; i < 13; ++i)
        bindNumeric(SpecialText[i],
                    fields::declaredRule(item(&ItemRecord::Specials, i), itemBox("Specials"), gameVersionInForce),
                    {}, isGameI() && i >= kGameISpecials ? FieldScope::Absent : FieldScope::Record);
    for (int i = 0; i < 6; ++i) {
        bindNumeric(Requirements[i], fields::declaredRule(item(&ItemRecord::RequiredStats, i), itemBox("RequiredStats")));
        bindNumeric(Modifications[i],
                    fields::declaredRule(item(&ItemRecord::StatModifiers, i), itemBox("StatModifiers")));
    }
    // Uses the same NumericField::of test as ItemEditorClear and ItemEditorEnableFields to pick
    // out the bound number boxes.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (NumericField::of(box)) box->setAlignment(Qt::AlignRight);
}

ItemRecord* ItemEditor::currentItem() {
    ItemTable& t = table();
    // SelectedItem is 1-based: with three items, 3 gives the last record, while 0 and 4 give null.
    if (SelectedItem < 1 || std::size_t(SelectedItem) > t.ItemCount()) return nullptr;
    return &t.at(std::size_t(SelectedItem));
}

// --- reading and writing ------------------------------------------------------------------

bool ItemEditor::readFiles(bool) {
    const GameVersion v = gameVersion();
    const std::filesystem::path itemFile = dataFile(kItemFile);
    const std::filesystem::path spellFile = dataFile(kSpellFile);
    const qint64 itemLength = fileLength(itemFile);
    // The progress total is both file lengths plus kItemProgressExtra.
    ProgressScope progress(itemLength + fileLength(spellFile) + kItemProgressExtra);

    ItemTable& t = table();
    // The table is emptied before the read, so a failed read leaves no records from the earlier
    // file.
    t = ItemTable{};
    if (const Status s = ItemFileReader(itemFile, v, t, progress.reporter()); !s) {
        fileFailure(QStringLiteral("The items could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    ListofItems->setRecordNames(t.records);
    // The used-by page loads from the folder holding the item file.
    UsedBy->load(itemFile.parent_path(), v, t);

    SpellNames spells;
    if (const Status s = SpellNameReader(spellFile, v.game, spells); !s) {
        // The items still show and keep their spell numbers; only the names are missing.
        addWarnings({ReadWarning{spellFile.filename().string(), 1, s.message}});
    }
    addWarnings(spells.warnings);
    fillSpellNames(spells.names);
    progress.show(itemLength + fileLength(spellFile));
    return true;
}

void ItemEditor::fillSpellNames(const std::vector<std::string>& names) {
    // Blocking signals keeps the rebuild from sending activated and choosing a spell.
    const QSignalBlocker block(SpellName);
    SpellName->clear();
    QList<QPair<QString, int>> entries;
    entries.reserve(static_cast<qsizetype>(names.size()) + 1);
    entries.append({QStringLiteral("<none>"), 0});
    int number = 1;
    for (const std::string& name : names) entries.append({fields::fromGameText(name), number++});
    addChoices(SpellName, entries);
    SpellName->setCurrentIndex(-1);
    SpellName->setEditText(QStringLiteral("<None>"));
}

tavrel::Status ItemEditor::writeFiles(ProgressScope& progress) {
    // Only the item file is written; spell names are never written back.
    return ItemFileWriter(dataFile(kItemFile), gameVersion(), table(), progress.reporter());
}

QString ItemEditor::savedMessage() const { return QStringLiteral("Items have been saved!"); }

void ItemEditor::clearFields() {
    ListofItems->clear();
    {
        // The blocker lasts only for the clear, so the later calls send their signals as usual.
        const QSignalBlocker block(SpellName);
        SpellName->clear();
    }
    ItemEditorClear();
    // Reset after ItemEditorClear, so currentItem() is null from here on.
    SelectedItem = 0;
    UsedBy->showRecord(0);
    setSaveEnabled(false);
    ItemEditorEnableFields(false);
}

void ItemEditor::ItemEditorClear() {
    ItemNameText->clear();
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (NumericField::of(box)) box->clear();
    for (QLabel* l : GuildLevel) l->clear();
    // Shows no spell entry chosen.
    chooseEntry(SpellName, -1);
    for (QCheckBox* c : AllowedGuild) c->setChecked(false);
    DescriptionLabel->setPlainText(kNoneSelected);
}

// --- showing --------------------------------------------------------------------------------

void ItemEditor::ListofItems_Click(int index) {
    ItemEditorEnableFields(true);
    setSaveEnabled(true);
    // Must be set before ItemEditorShow, which reads the record through currentItem().
    SelectedItem = index;
    ItemEditorShow();
    UsedBy->showRecord(std::size_t(index));
    // The bytes page reads the newly picked record.
    RecordBytesView->refresh();
}

void ItemEditor::ItemEditorEnableFields(bool on) {
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (NumericField::of(box)) box->setEnabled(on);
    SpellName->setEnabled(on);
    for (QLabel* l : GuildLevel) l->setEnabled(on);
    for (QCheckBox* c : AllowedGuild) c->setEnabled(on);
    for (QLabel* l : SpecialLabel) l->setEnabled(on);
    // Runs after the loop above, so it turns off the seven specials that loop enabled.
    if (isGameI()) {
        // Tavrel I items have only the first six specials.
        for (int i = kGameISpecials; i < 13; ++i) {
            SpecialText[i]->setEnabled(false);
            SpecialLabel[i]->setEnabled(false);
        }
    }
}

void ItemEditor::ItemEditorShow() {
    ItemRecord* item = currentItem();
    if (!item) return;
    ItemNameText->setText(fields::fromGameText(item->Name));
    // Fills every bound box from the current record.
    NumericField::showAll(this);
    if (isGameI())
        for (int i = kGameISpecials; i < 13; ++i) SpecialText[i]->clear();
    showDescription();
    for (int g = 1; g <= 12; ++g) {
        AllowedGuild[g - 1]->setChecked(item->AllowedGuilds[g - 1] == 1);
        // The level labels follow the stored ratio through guildLevel.
        GuildLevel[g - 1]->setText(QString::number(guildLevel(g, item->GuildRatio)));
    }
    showSpell();
}

void ItemEditor::showSpell() {
    const ItemRecord* item = currentItem();
    if (!item) return;
    const int number = item->SpellNumber;
    // Entry k is spell k; a number the spell file has no name for gets a marked entry.
    const int spells = SpellName->count() - (isUnknownEntry(SpellName, SpellName->count() - 1) ? 2 : 1);
    if (number >= 0 && number <= spells)
        chooseEntry(SpellName, number);
    else
        chooseEntry(SpellName, -1, number, QStringLiteral("<unknown spell %1>").arg(number));
}

void ItemEditor::showDescription() {
    const ItemRecord* item = currentItem();
    if (!item) return;
    QString text;
    // Checks run in order: Tavrel I, no description number (-1), missing file, then a failed
    // lookup.
    if (isGameI()) {
        text = QStringLiteral("Tavrel I doesn't support this!");
    } else if (item->DescriptionNumber == -1) {
        text = QStringLiteral("No associated Description!");
    } else if (!std::filesystem::exists(dataFile(kDescriptionFile))) {
        text = QStringLiteral("Description file (tdata20.tvl) not found!");
    } else if (const Status s = ShowTheDescription(item->DescriptionNumber, text); !s) {
        // The status message is turned to text in the local 8-bit encoding.
        text = QStringLiteral("This item's description cannot be shown.\n\n") + QString::fromLocal8Bit(s.message);
    }
    // The file keeps carriage return and line feed; the box shows one line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    DescriptionLabel->setPlainText(text);
}

// --- guilds and spells -------------------------------------------------------------------------

void ItemEditor::clearSpell() {
    ItemRecord* item = currentItem();
    if (!item) return;
    item->SpellExtra = 0;
    item->SpellNumber = 0;
    item->SpellQuantity = 0;
    // Reshows the item so the spell and quantity boxes show the cleared values.
    ItemEditorShow();
}

void ItemEditor::SpellName_Click(int entry) {
    // Ignored with no item picked, and when no entry is chosen.
    if (!currentItem() || entry < 0) return;
    // The marked entry of an unknown spell carries the number as read.
    document()->choose(*spellChoice_, SpellName->itemData(entry).toInt());
}

void ItemEditor::SpellName_LostFocus() {
    const ItemRecord* item = currentItem();
    if (!item) return;
    const int entry = SpellName->currentIndex();
    // A text that names no entry puts back the item's own spell.
    if (entry < 0 || SpellName->currentText() != SpellName->itemText(entry)) {
        showSpell();
        return;
    }
    // Only a choice of another spell changes the item.
    if (SpellName->itemData(entry).toInt() != item->SpellNumber) SpellName_Click(entry);
}

bool ItemEditor::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == SpellName || watched == SpellName->lineEdit()) && SpellName->isEnabled()) {
        if (event->type() == QEvent::KeyPress) {
            // Keys pressed with Control, Alt or Meta are not handled here.
            auto* key = static_cast<QKeyEvent*>(event);
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                int code = app::keyAsciiOf(key);
                if (code != 0) {
                    app::AutoCompleteCombo(SpellName, code);
                    // A code that is 0 after AutoCompleteCombo ends the entry as leaving the box
                    // does, and the key goes no further.
                    if (code == 0) {
                        SpellName_LostFocus();
                        return true;
                    }
                }
            }
        } else if (event->type() == QEvent::FocusOut && watched == SpellName) {
            // Only focus leaving the combo itself counts, and only when focusReallyMoves says
            // focus is moving elsewhere.
            if (fields::focusReallyMoves(event)) SpellName_LostFocus();
        }
    }
    // Every event, handled or not, still goes to the base filter.
    return EditorWindow::eventFilter(watched, event);
}

void registerItemEditor(std::vector<app::EditorLaunch>& launches) {
    // Adds the item editor to the launch list under the "ItemEditorButton" name.
    EditorWindow::registerFor<ItemEditor>(launches, QStringLiteral("ItemEditorButton"));
}

}  // namespace tavrel::editors
