#include "editors/characters/character_editor.h"

#include "editors/value_names.h"
#include "editors/choice_list.h"

#include "app/auto_complete_combo.h"
#include "app/variables.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"
#include "formats/items.h"
#include "formats/monsters.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>

namespace tavrel::editors {
namespace {

using fields::atLeast;
using fields::atMost;
using fields::atMostValueOf;
using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using Fields = fields::RecordFields<CharacterRecord>;

CharacterFile& table() { return app::variables().tables.CharacterTable; }
ItemTable& items() { return app::variables().tables.ItemTable; }
MonsterTable& monsters() { return app::variables().tables.MonsterTable; }

constexpr int kCharacterFile = 4;
constexpr int kItemFile = 3;
constexpr int kMonsterFile = 5;
// The opening's progress counts the three files' lengths and this.
constexpr qint64 kProgressExtra = 860;
constexpr int kSlots = 39;
constexpr int kPictures = 24;
const fields::Decimal kMoneyMax("100000000000000");
// A possession's charges never go above this, whatever the item holds.
constexpr int kChargesMax = 1000;

const std::string kBlankName(kCharacterNameWidth, ' ');

const char* const kRaceNames[9] = {"Human", "Elf", "Giant", "Gnome", "Dwarf", "Ogre", "Yeti", "Saris", "Troll"};

QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// A box just wide enough for `characters` digits (and a little room).
QLineEdit* numberBox(const QString& name, int characters, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    const int digits = qMax(characters, 2) + 1;
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('8'))) + 14);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QLabel* label(const QString& text, QWidget* parent, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* h = new QHBoxLayout;
    h->setSpacing(6);
    for (QWidget* w : widgets) h->addWidget(w);
    h->addStretch();
    return h;
}

qint64 fileLength(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : static_cast<qint64>(size);
}

// Chooses entry `entry` (-1 or past the entries: none) without running the
// list's handlers.
void choose(QComboBox* list, int entry) { chooseEntry(list, entry < knownEntries(list) ? entry : -1); }

// Chooses a marked entry for a stored value that no entry stands for; the value
// stays in the record until the user chooses another entry.
void chooseUnknown(QComboBox* list, const QString& text) { chooseEntry(list, -1, 0, text); }

void chooseCode(QComboBox* list, int code) {
    choose(list, code >= 0 && code < list->count() ? code : -1);
}

QString nameText(const std::string& raw) {
    const auto end = raw.find_last_not_of(' ');
    return fields::fromGameText(end == std::string::npos ? std::string() : raw.substr(0, end + 1));
}

}  // namespace

CharacterEditor::CharacterEditor()
    : EditorWindow(QStringLiteral("CharacterEditor"), QStringLiteral("Character Editor")) {
    buildPages();
    bindBoxes();
    RecordBytesView = addBytesPage(this, CharacterTabs, [this] {
        if (!currentCharacter()) return RecordBytes::none(QStringLiteral("Pick a character to see the bytes of its slot."));
        const std::size_t position = kFirstCharacterPosition + kCharacterSlotSize * std::size_t(SelectedCharacter - 1);
        return readRecordBytes(dataFile(kCharacterFile), RecordKind::Characters, gameVersion(), position, 0,
                               [](Bytes& data) { return writeCharacters(data, table()); });
    });
    RecordTable = addTablePage(
        this, CharacterTabs, [] { return int(table().records.size()); },
        [] { return watches(watchRecords(table().records)); });
    // Levels are changed only by users who allowed it in the options.
    for (QLineEdit* box : LevelText) box->setReadOnly(!app::variables().LevelEdit);
    SetCharacterFieldsEnabled(false);
    makeDocumentView();
}

void CharacterEditor::makeDocumentView() {
    EditorDocument::View view;
    view.place = [this] { return EditPlace{SelectedCharacter, CurrentItemSlot}; };
    view.select = [this](const EditPlace& p) {
        SelectedCharacter = p.record;
        CurrentItemSlot = std::clamp(p.detail, 1, kSlots);
    };
    view.show = [this](const EditPlace& p) {
        if (p.record < 1) return;
        refreshRoster();
        ListofCharacters->showRecord(p.record);
        setSaveEnabled(true);
        SetCharacterFieldsEnabled(true);
        ShowCharacter();
        // The possession of the step, not the first.
        CurrentItemSlot = std::clamp(p.detail, 1, kSlots);
        NumberLabel->setText(QString::number(CurrentItemSlot));
        ItemMinus->setEnabled(CurrentItemSlot > 1);
        ItemPlus->setEnabled(CurrentItemSlot < kSlots);
        ShowItemSlot();
    };
    view.name = [](const EditPlace& p) {
        CharacterFile& t = table();
        if (p.record < 1 || std::size_t(p.record) > t.records.size()) return QString();
        return nameText(t.at(std::size_t(p.record)).Name);
    };
    view.current = [this] {
        CharacterRecord* c = currentCharacter();
        return c ? watches(watchValue(*c)) : Watches{};
    };
    document()->setView(std::move(view));
    // Ctrl+Z in the name box first puts back the name of the record.
    document()->trackBox(
        NameText,
        [this] {
            const CharacterRecord* c = currentCharacter();
            return c && !NameText->isReadOnly() && NameText->text() != nameText(c->Name);
        },
        [this] {
            if (const CharacterRecord* c = currentCharacter()) NameText->setText(nameText(c->Name));
        });
}

void CharacterEditor::refreshRoster() {
    CharacterFile& t = table();
    for (int row = 0; row < ListofCharacters->count(); ++row) {
        const int n = ListofCharacters->recordAt(row);
        if (n < 1 || std::size_t(n) > t.records.size()) continue;
        const QString text = fields::fromGameText(characterRosterText(t.at(std::size_t(n))));
        if (ListofCharacters->item(row)->text() != text) ListofCharacters->item(row)->setText(text);
    }
}

void CharacterEditor::buildPages() {
    const bool gameI = isGameI();
    const QStringList guilds = values::guilds(gameI);
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    QLabel* title = titleLabel(QStringLiteral("Character Editor"), content);
    QPalette red = title->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    title->setPalette(red);
    outer->addWidget(title);
    auto* root = new QHBoxLayout;
    outer->addLayout(root, 1);

    // The roster and the window's buttons.
    auto* side = new QVBoxLayout;
    ListofCharacters = makeRecordList(QStringLiteral("ListofCharacters"), QStringLiteral("Characters"), content);
    side->addWidget(ListofCharacters->addFilterBox());
    side->addWidget(ListofCharacters, 1);
    Undelete = new QPushButton(QStringLiteral("&Un-delete all characters"), content);
    Undelete->setObjectName(QStringLiteral("Undelete"));
    side->addWidget(Undelete);
    makeStandardButtons(content);
    side->addLayout(standardButtonRow());
    root->addLayout(side);

    CharacterTabs = new QTabWidget(content);
    CharacterTabs->setObjectName(QStringLiteral("CharacterTabs"));
    root->addWidget(CharacterTabs, 1);

    // General.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto* g = new QGridLayout(general);
    g->setVerticalSpacing(10);
    NameText = new QLineEdit(general);
    NameText->setObjectName(QStringLiteral("NameText"));
    NameText->setMaxLength(int(kCharacterNameWidth));
    NameText->setValidator(new fields::GameTextValidator(NameText));
    NameText->setMinimumWidth(NameText->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('M'))));
    fields::selectAllOnEntering(NameText);
    NameText->installEventFilter(this);
    auto combo = [](const char* name, QWidget* parent, std::initializer_list<QString> entries) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        for (const QString& e : entries) c->addItem(e);
        c->setCurrentIndex(-1);
        return c;
    };
    RaceText = new QComboBox(general);
    RaceText->setObjectName(QStringLiteral("RaceText"));
    for (int code = 0; code < 9; ++code)
        RaceText->addItem(gameI && code == 6   ? QStringLiteral("Morloch")
                          : gameI && code == 7 ? QStringLiteral("Osiri")
                                               : QString::fromLatin1(kRaceNames[code]));
    RaceText->setCurrentIndex(-1);
    AlignmentText = combo("AlignmentText", general, {"Good", "Neutral", "Evil"});
    SexText = combo("SexText", general, {"Male", "Female"});
    AgeText = numberBox(QStringLiteral("AgeText"), 4, general);
    for (int i = 0; i < 2; ++i) HitsText[i] = numberBox(indexed("HitsText", i), 3, general);
    HitsText[1]->setAccessibleName(QStringLiteral("Maximum hit points"));
    AText = numberBox(QStringLiteral("AText"), 6, general);
    DText = numberBox(QStringLiteral("DText"), 6, general);
    DText->setAccessibleName(QStringLiteral("D score"));
    StatusText = new QLabel(general);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setFrameShape(QFrame::StyledPanel);
    StatusText->setMinimumWidth(StatusText->fontMetrics().horizontalAdvance(QStringLiteral("Alive On level 99999")) + 16);
    PictureNumber = new QScrollBar(Qt::Horizontal, general);
    PictureNumber->setObjectName(QStringLiteral("PictureNumber"));
    PictureNumber->setRange(1, kPictures);
    PictureNumber->setPageStep(1);
    PictureNumber->setMinimumSize(200, 20);
    // A click on the bar commits the box being typed in first.
    PictureNumber->setFocusPolicy(Qt::StrongFocus);
    PicNum = new QLabel(general);
    PicNum->setObjectName(QStringLiteral("PicNum"));
    PicNum->setMinimumWidth(PicNum->fontMetrics().horizontalAdvance(QStringLiteral("888")) + 8);
    Notifier = new QLabel(QStringLiteral("The pictures themselves are not shown here, only their numbers."), general);
    Notifier->setObjectName(QStringLiteral("Notifier"));
    Notifier->setWordWrap(true);
    ResurrectButton = new QPushButton(QStringLiteral("Resurrec&t"), general);
    ResurrectButton->setObjectName(QStringLiteral("ResurrectButton"));
    ReturnButton = new QPushButton(QStringLiteral("S&end to City"), general);
    ReturnButton->setObjectName(QStringLiteral("ReturnButton"));

    int r = 0;
    g->addWidget(label(QStringLiteral("Name:"), general, NameText), r, 0);
    g->addWidget(NameText, r++, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Race:"), general, RaceText), r, 0);
    g->addWidget(RaceText, r, 1);
    g->addWidget(label(QStringLiteral("Align:"), general, AlignmentText), r, 2);
    g->addWidget(AlignmentText, r++, 3);
    g->addWidget(label(QStringLiteral("Age:"), general, AgeText), r, 0);
    g->addWidget(AgeText, r, 1, Qt::AlignLeft);
    g->addWidget(label(QStringLiteral("Sex:"), general, SexText), r, 2);
    g->addWidget(SexText, r++, 3);
    g->addWidget(label(QStringLiteral("Hits:"), general, HitsText[0]), r, 0);
    g->addLayout(row({HitsText[0], label(QStringLiteral("/"), general), HitsText[1]}), r, 1);
    g->addWidget(label(QStringLiteral("A/D:"), general, AText), r, 2);
    g->addLayout(row({AText, label(QStringLiteral("/"), general), DText}), r++, 3);
    g->addWidget(label(QStringLiteral("Status:"), general), r, 0);
    g->addWidget(StatusText, r++, 1, 1, 3);
    g->addWidget(label(QStringLiteral("Picture Number:"), general, PictureNumber), r, 0);
    g->addLayout(row({PictureNumber, PicNum}), r++, 1, 1, 3);
    g->addWidget(Notifier, r++, 0, 1, 4);
    g->addLayout(row({ResurrectButton, ReturnButton}), r++, 0, 1, 4);
    g->setRowStretch(r, 1);
    g->setColumnStretch(4, 1);

    // Guild levels.
    auto* levels = new QWidget;
    levels->setObjectName(QStringLiteral("GuildLevelsPage"));
    auto* lg = new QGridLayout(levels);
    lg->setVerticalSpacing(8);
    lg->setHorizontalSpacing(10);
    for (int col = 0; col < 2; ++col) lg->addWidget(label(QStringLiteral("Quest?"), levels), 0, 3 * col + 2 + col);
    for (int i = 0; i < 12; ++i) {
        const int col = i < 6 ? 0 : 4;
        const int rr = 1 + i % 6;
        LevelText[i] = numberBox(indexed("LevelText", i + 1), 3, levels);
        QuestLabel[i] = new QLabel(levels);
        QuestLabel[i]->setObjectName(indexed("QuestLabel", i + 1));
        lg->addWidget(label(guilds[i] + QLatin1Char(':'), levels, LevelText[i]), rr, col);
        lg->addWidget(LevelText[i], rr, col + 1);
        lg->addWidget(QuestLabel[i], rr, col + 2);
    }
    lg->setColumnMinimumWidth(3, 30);
    QuestButton = new QPushButton(QStringLiteral("Remove All &Quests"), levels);
    QuestButton->setObjectName(QStringLiteral("QuestButton"));
    lg->addWidget(QuestButton, 8, 0, 1, 3, Qt::AlignLeft);
    lg->setRowStretch(9, 1);
    lg->setColumnStretch(7, 1);

    // Possessions.
    auto* possessions = new QWidget;
    possessions->setObjectName(QStringLiteral("PossessionsPage"));
    auto* pg = new QGridLayout(possessions);
    pg->setVerticalSpacing(10);
    GoldText = numberBox(QStringLiteral("GoldText"), 15, possessions);
    BankGoldText = numberBox(QStringLiteral("BankGoldText"), 15, possessions);
    NumberLabel = new QLabel(QStringLiteral("1"), possessions);
    NumberLabel->setObjectName(QStringLiteral("NumberLabel"));
    QFont bold = NumberLabel->font();
    bold.setBold(true);
    NumberLabel->setFont(bold);
    NumberLabel->setMinimumWidth(NumberLabel->fontMetrics().horizontalAdvance(QStringLiteral("39")) + 8);
    NumberLabel->setAlignment(Qt::AlignCenter);
    ItemPlus = new QPushButton(QStringLiteral("&+"), possessions);
    ItemPlus->setObjectName(QStringLiteral("ItemPlus"));
    ItemPlus->setAccessibleName(QStringLiteral("Next item slot"));
    ItemMinus = new QPushButton(QStringLiteral("&-"), possessions);
    ItemMinus->setObjectName(QStringLiteral("ItemMinus"));
    ItemMinus->setAccessibleName(QStringLiteral("Previous item slot"));
    for (QPushButton* b : {ItemPlus, ItemMinus}) {
        b->setFont(bold);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("+")) + 30);
    }
    NameofItem = new QComboBox(possessions);
    NameofItem->setObjectName(QStringLiteral("NameofItem"));
    ItemAlignment = combo("ItemAlignment", possessions, {"None", "Good", "Neutral", "Evil"});
    ChargesText = numberBox(QStringLiteral("ChargesText"), 4, possessions);
    ItemEquipped = new QLabel(possessions);
    ItemEquipped->setObjectName(QStringLiteral("ItemEquipped"));
    r = 0;
    pg->addWidget(label(QStringLiteral("Gold (on your person):"), possessions, GoldText), r, 0);
    pg->addWidget(GoldText, r++, 1, Qt::AlignLeft);
    pg->addWidget(label(QStringLiteral("Gold (in the bank):"), possessions, BankGoldText), r, 0);
    pg->addWidget(BankGoldText, r++, 1, Qt::AlignLeft);
    auto* itemsLabel = label(QStringLiteral("Items:"), possessions);
    itemsLabel->setFont(bold);
    pg->addWidget(itemsLabel, r, 0);
    pg->addLayout(row({ItemMinus, NumberLabel, ItemPlus}), r++, 1);
    pg->addWidget(label(QStringLiteral("Name:"), possessions, NameofItem), r, 0);
    pg->addWidget(NameofItem, r++, 1);
    pg->addWidget(label(QStringLiteral("Alignment:"), possessions, ItemAlignment), r, 0);
    pg->addWidget(ItemAlignment, r++, 1, Qt::AlignLeft);
    pg->addWidget(label(QStringLiteral("Charges:"), possessions, ChargesText), r, 0);
    pg->addWidget(ChargesText, r++, 1, Qt::AlignLeft);
    pg->addWidget(label(QStringLiteral("Equipped?"), possessions), r, 0);
    pg->addWidget(ItemEquipped, r++, 1);
    pg->setRowStretch(r, 1);
    pg->setColumnStretch(2, 1);

    // Resistances.
    auto* resistances = new QWidget;
    resistances->setObjectName(QStringLiteral("ResistancesPage"));
    auto* rg = new QGridLayout(resistances);
    rg->setVerticalSpacing(8);
    rg->setHorizontalSpacing(10);
    for (int i = 0; i < 11; ++i) {
        ResText[i] = numberBox(indexed("ResText", i + 1), 3, resistances);
        const int col = i < 6 ? 0 : 3;
        rg->addWidget(label(values::caption(values::resistances()[i]), resistances, ResText[i]), i % 6, col);
        rg->addWidget(ResText[i], i % 6, col + 1);
    }
    rg->setColumnMinimumWidth(2, 30);
    SetAll = new QPushButton(QStringLiteral("Set &All to 100"), resistances);
    SetAll->setObjectName(QStringLiteral("SetAll"));
    rg->addWidget(SetAll, 7, 0, 1, 2, Qt::AlignLeft);
    rg->setRowStretch(8, 1);
    rg->setColumnStretch(5, 1);

    // Companions.
    auto* companions = new QWidget;
    companions->setObjectName(QStringLiteral("CompanionsPage"));
    auto* cg = new QGridLayout(companions);
    cg->setVerticalSpacing(6);
    cg->addWidget(label(QStringLiteral("Race:"), companions), 0, 1);
    cg->addWidget(label(QStringLiteral("Hit Points:"), companions), 0, 2);
    cg->addWidget(label(QStringLiteral("A/D Score:"), companions), 0, 3);
    for (int k = 1; k <= 4; ++k) {
        const int i = k - 1;
        CompRace[i] = new QComboBox(companions);
        CompRace[i]->setObjectName(indexed("CompRace", k));
        CompRace[i]->setAccessibleName(QStringLiteral("Race of companion %1").arg(k));
        CompHits[i] = numberBox(indexed("CompHits", k), 4, companions);
        CompHits[i]->setAccessibleName(QStringLiteral("Hit points of companion %1").arg(k));
        CompAScore[i] = numberBox(indexed("CompAScore", k), 4, companions);
        CompAScore[i]->setAccessibleName(QStringLiteral("A score of companion %1").arg(k));
        CompDScore[i] = numberBox(indexed("CompDScore", k), 4, companions);
        CompDScore[i]->setAccessibleName(QStringLiteral("D score of companion %1").arg(k));
        ResetComp[i] = new QPushButton(QStringLiteral("Reset Comp. %1").arg(k), companions);
        ResetComp[i]->setObjectName(indexed("ResetComp", k));
        const int rr = 1 + 2 * i;
        auto* number = label(QString::number(k), companions);
        number->setFont(bold);
        cg->addWidget(number, rr, 0);
        cg->addWidget(CompRace[i], rr, 1);
        cg->addWidget(CompHits[i], rr, 2, Qt::AlignLeft);
        cg->addLayout(row({CompAScore[i], label(QStringLiteral("/"), companions), CompDScore[i]}), rr, 3);
        cg->addWidget(ResetComp[i], rr + 1, 1, Qt::AlignLeft);
    }
    cg->setRowStretch(9, 1);
    cg->setColumnStretch(4, 1);

    // Statistics.
    auto* statistics = new QWidget;
    statistics->setObjectName(QStringLiteral("StatisticsPage"));
    auto* sg = new QGridLayout(statistics);
    sg->setVerticalSpacing(8);
    for (int i = 0; i < 6; ++i) {
        StatsText[i] = numberBox(indexed("StatsText", i + 1), 3, statistics);
        sg->addWidget(label(values::caption(values::statistics()[i]), statistics, StatsText[i]), i, 0);
        sg->addWidget(StatsText[i], i, 1);
    }
    sg->setRowStretch(6, 1);
    sg->setColumnStretch(2, 1);

    // Experience.
    auto* experience = new QWidget;
    experience->setObjectName(QStringLiteral("ExperiencePage"));
    auto* eg = new QGridLayout(experience);
    eg->setVerticalSpacing(8);
    eg->setHorizontalSpacing(10);
    CurGuild = new QComboBox(experience);
    CurGuild->setObjectName(QStringLiteral("CurGuild"));
    CurGuild->addItems(guilds);
    CurGuild->setCurrentIndex(-1);
    ExperienceText = numberBox(QStringLiteral("ExperienceText"), 15, experience);
    eg->addWidget(label(QStringLiteral("Current Guild:"), experience, CurGuild), 0, 0);
    eg->addWidget(CurGuild, 0, 1, 1, 2, Qt::AlignLeft);
    eg->addWidget(label(QStringLiteral("Current Guild Experience:"), experience, ExperienceText), 1, 0);
    eg->addWidget(ExperienceText, 1, 1, 1, 2, Qt::AlignLeft);
    eg->setRowMinimumHeight(2, 12);
    for (int i = 0; i < 12; ++i) {
        GuildEx[i] = numberBox(indexed("GuildEx", i + 1), 15, experience);
        const int col = i < 6 ? 0 : 3;
        eg->addWidget(label(guilds[i] + QLatin1Char(':'), experience, GuildEx[i]), 3 + i % 6, col);
        eg->addWidget(GuildEx[i], 3 + i % 6, col + 1);
    }
    eg->setColumnMinimumWidth(2, 20);
    eg->setRowStretch(9, 1);
    eg->setColumnStretch(5, 1);

    CharacterTabs->addTab(general, QStringLiteral("General"));
    CharacterTabs->addTab(levels, QStringLiteral("Guild Lvls"));
    CharacterTabs->addTab(possessions, QStringLiteral("Posessions"));
    CharacterTabs->addTab(resistances, QStringLiteral("Resistances"));
    CharacterTabs->addTab(companions, QStringLiteral("Companions"));
    CharacterTabs->addTab(statistics, QStringLiteral("Statistics"));
    CharacterTabs->addTab(experience, QStringLiteral("Experience"));
    CharacterTabs->setCurrentIndex(0);
    // Every page's tab is shown at once: the window is as wide as the seven tabs.
    CharacterTabs->tabBar()->setUsesScrollButtons(false);

    // The name lists take type-ahead; their keys, wheel and leaving are handled here.
    for (QComboBox* c : {NameofItem, CompRace[0], CompRace[1], CompRace[2], CompRace[3]}) {
        c->setEditable(true);
        c->setCompleter(nullptr);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(20);
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QString(22, QLatin1Char('M'))));
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }

    connect(ListofCharacters, &RecordListBox::picked, this, &CharacterEditor::ListofCharacters_Click);
    connect(Undelete, &QPushButton::clicked, this, &CharacterEditor::Undelete_Click);
    connect(ResurrectButton, &QPushButton::clicked, this, &CharacterEditor::ResurrectButton_Click);
    connect(ReturnButton, &QPushButton::clicked, this, &CharacterEditor::ReturnButton_Click);
    connect(QuestButton, &QPushButton::clicked, this, &CharacterEditor::QuestButton_Click);
    connect(SetAll, &QPushButton::clicked, this, &CharacterEditor::SetAll_Click);
    connect(ItemPlus, &QPushButton::clicked, this, &CharacterEditor::ItemPlus_Click);
    connect(ItemMinus, &QPushButton::clicked, this, &CharacterEditor::ItemMinus_Click);
    connect(ItemAlignment, &QComboBox::activated, this, &CharacterEditor::ItemAlignment_Click);
    connect(NameofItem, &QComboBox::activated, this, &CharacterEditor::NameofItem_Click);
    connect(PictureNumber, &QScrollBar::valueChanged, this, &CharacterEditor::PictureNumber_Change);
    connect(NameText, &QLineEdit::returnPressed, this, [this] { NameText_Commit(true); });
    for (int k = 1; k <= 4; ++k) {
        connect(CompRace[k - 1], &QComboBox::activated, this, [this, k](int e) { CompRace_Click(k, e); });
        connect(ResetComp[k - 1], &QPushButton::clicked, this, [this, k] { ResetComp_Click(k); });
    }

    setContent(content);
}

void CharacterEditor::bindBoxes() {
    const Fields character([this] { return currentCharacter(); });
    // A list whose entry k stands for code k of a field of the character.
    auto code = [this](std::int16_t CharacterRecord::*member) {
        return [this, member]() -> std::optional<int> {
            const CharacterRecord* c = currentCharacter();
            return c ? std::optional<int>(c->*member) : std::nullopt;
        };
    };
    auto storeCode = [this](std::int16_t CharacterRecord::*member) {
        return [this, member](int value) {
            if (CharacterRecord* c = currentCharacter()) c->*member = static_cast<std::int16_t>(value);
        };
    };
    bindChoice(RaceText, QStringLiteral("Race"), code(&CharacterRecord::Race), storeCode(&CharacterRecord::Race));
    bindChoice(AlignmentText, QStringLiteral("Alignment"), code(&CharacterRecord::Alignment),
               storeCode(&CharacterRecord::Alignment));
    bindNumeric(AgeText, NumericFieldRule(character(&CharacterRecord::AgeYears))
                             .onEnter({atMost(5000), atLeast(0)})
                             .onLeave({atMost(1000), atLeast(1)})
                             .maxLength(4));
    bindChoice(SexText, QStringLiteral("Sex"), code(&CharacterRecord::Sex), storeCode(&CharacterRecord::Sex));
    // One value in two boxes: every commit makes the hit points and their maximum equal.
    const fields::Target hits = character(&CharacterRecord::HitPoints);
    const fields::Target maxHits = character(&CharacterRecord::MaxHitPoints);
    const QString hitWords = QStringLiteral("Hit Points");
    bindNumeric(HitsText[0], NumericFieldRule(hits).mirrored(maxHits).bounds(1, 999).maxLength(3), hitWords)
        ->mirrorBox(HitsText[1]);
    bindNumeric(HitsText[1], NumericFieldRule(maxHits).mirrored(hits).bounds(1, 999).maxLength(3), hitWords)
        ->mirrorBox(HitsText[0]);
    bindNumeric(AText, NumericFieldRule(character(&CharacterRecord::AttackScore)).bounds(-30000, 30000).extras("-").maxLength(6));
    bindNumeric(DText, NumericFieldRule(character(&CharacterRecord::DefenceScore)).bounds(-30000, 30000).extras("-").maxLength(6));
    for (int i = 0; i < 6; ++i)
        bindNumeric(StatsText[i], NumericFieldRule(character(&CharacterRecord::Stats, i)).bounds(1, 100).maxLength(3));
    for (int i = 0; i < 11; ++i)
        bindNumeric(ResText[i], NumericFieldRule(character(&CharacterRecord::Resistances, i)).bounds(0, 100).maxLength(3));
    for (int i = 0; i < 12; ++i)
        bindNumeric(LevelText[i],
                    NumericFieldRule(character.at([i](CharacterRecord& c) -> auto& { return c.GuildSlots[i].Level; }))
                        .bounds(0, 998)
                        .maxLength(3),
                    {}, FieldScope::GroupSlot);
    bindNumeric(GoldText, NumericFieldRule(character(&CharacterRecord::Gold)).bounds(0, kMoneyMax).maxLength(15));
    bindNumeric(BankGoldText, NumericFieldRule(character(&CharacterRecord::BankGold)).bounds(0, kMoneyMax).maxLength(15));
    bindChoice(
        CurGuild, QStringLiteral("Current Guild"), code(&CharacterRecord::CurrentGuild),
        [this](int guild) {
            CharacterRecord* c = currentCharacter();
            if (!c || guild < 0 || guild >= 12) return;
            // The guild left keeps its experience; the one chosen gives its own.
            if (c->CurrentGuild >= 0 && c->CurrentGuild < 12)
                c->GuildSlots[std::size_t(c->CurrentGuild)].GuildExperience = c->Experience;
            c->CurrentGuild = static_cast<std::int16_t>(guild);
            c->Experience = c->GuildSlots[std::size_t(guild)].GuildExperience;
        },
        [this] { ShowCharacter(); });
    bindNumeric(ExperienceText,
                NumericFieldRule(character(&CharacterRecord::Experience)).bounds(0, kMoneyMax).maxLength(15));
    for (int i = 0; i < 12; ++i)
        bindNumeric(GuildEx[i],
                    NumericFieldRule(character.at([i](CharacterRecord& c) -> auto& { return c.GuildSlots[i].GuildExperience; }))
                        .bounds(0, kMoneyMax)
                        .afterStore([this, i] {
                            // The current guild's experience is the character's experience.
                            CharacterRecord* c = currentCharacter();
                            if (!c || c->CurrentGuild != i) return;
                            c->Experience = c->GuildSlots[i].GuildExperience;
                            ShowCharacter();
                        }),
                    {}, FieldScope::GroupSlot);

    // The charges go no higher than the chosen item holds; leaving the box tests
    // the item first, Enter last.
    auto slotCharges = character.at([this](CharacterRecord& c) -> auto& {
        return c.ItemSlots[std::size_t(std::clamp(CurrentItemSlot, 1, kSlots) - 1)].Charges;
    });
    auto itemQuantity = [this] { return fields::Decimal(chosenItemQuantity()); };
    bindNumeric(ChargesText, NumericFieldRule(slotCharges)
                                 .onLeave({atMostValueOf(itemQuantity), atMost(kChargesMax), atLeast(0)})
                                 .onEnter({atMost(kChargesMax), atLeast(0), atMostValueOf(itemQuantity)})
                                 .maxLength(4),
                {}, FieldScope::GroupSlot);

    // A companion's boxes hold values only while a monster is chosen for it.
    for (int i = 0; i < 4; ++i) {
        auto companion = [character, i](auto member) {
            return character.at([i, member](CharacterRecord& c) -> auto& { return c.CompanionSlots[i].*member; });
        };
        auto active = [this, i] { return companionActive(i + 1); };
        auto refresh = [this] { ShowCharacter(); };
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

CharacterRecord* CharacterEditor::currentCharacter() {
    CharacterFile& t = table();
    if (SelectedCharacter < 1 || std::size_t(SelectedCharacter) > t.records.size()) return nullptr;
    return &t.at(std::size_t(SelectedCharacter));
}

ItemSlot* CharacterEditor::currentSlot() {
    CharacterRecord* c = currentCharacter();
    if (!c || CurrentItemSlot < 1 || CurrentItemSlot > kSlots) return nullptr;
    return &c->ItemSlots[std::size_t(CurrentItemSlot - 1)];
}

// --- reading and writing ------------------------------------------------------------------

bool CharacterEditor::readFiles(bool) {
    const GameVersion v = gameVersion();
    const std::filesystem::path characterFile = dataFile(kCharacterFile);
    const std::filesystem::path itemFile = dataFile(kItemFile);
    const std::filesystem::path monsterFile = dataFile(kMonsterFile);
    const qint64 characterLength = fileLength(characterFile);
    const qint64 itemLength = fileLength(itemFile);
    ProgressScope progress(characterLength + itemLength + fileLength(monsterFile) + kProgressExtra);

    CharacterFile& t = table();
    t = CharacterFile{};
    // The reader counts slots; the window shows the position reached in the file.
    const Progress bySlot = [&](std::size_t done, std::size_t) {
        progress.show(std::min<qint64>(characterLength, qint64(kFirstCharacterPosition - 1 + kCharacterSlotSize * done)));
    };
    if (const Status s = loadCharacters(characterFile, t, bySlot); !s) {
        fileFailure(QStringLiteral("The characters could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    ListofCharacters->clear();
    for (std::size_t n = 1; n <= t.records.size(); ++n)
        ListofCharacters->addRecord(fields::fromGameText(characterRosterText(t.at(n))), int(n));
    progress.show(characterLength);

    // Without a name list the possessions and companions still show and keep their values.
    ItemTable& it = items();
    it = ItemTable{};
    if (const Status s = ReadCharacterItemNames(itemFile, v, it); !s)
        addWarnings({ReadWarning{itemFile.filename().string(), 1, s.message}});
    addWarnings(it.warnings);
    progress.show(characterLength + itemLength);

    MonsterTable& mt = monsters();
    mt = MonsterTable{};
    if (const Status s = ReadCharacterMonsterNames(monsterFile, v, mt); !s)
        addWarnings({ReadWarning{monsterFile.filename().string(), 1, s.message}});
    addWarnings(mt.warnings);
    fillNameLists();
    progress.show(characterLength + itemLength + fileLength(monsterFile) + kProgressExtra);
    return true;
}

void CharacterEditor::fillNameLists() {
    // Each list is filled in one insertion: a thousand single additions to a
    // combo box's model cost more than reading every file.
    {
        const ItemTable& it = items();
        QStringList names;
        names.reserve(static_cast<qsizetype>(it.records.size()));
        for (std::size_t r = 1; r <= it.records.size(); ++r)
            names.append(r == 1 ? QStringLiteral("<none>") : fields::fromGameText(it.records[r - 1].Name));
        const QSignalBlocker block(NameofItem);
        NameofItem->clear();
        NameofItem->addItems(names);
        NameofItem->setCurrentIndex(-1);
    }
    const MonsterTable& mt = monsters();
    QStringList names;
    names.reserve(static_cast<qsizetype>(mt.records.size()));
    for (std::size_t m = 1; m <= mt.records.size(); ++m)
        names.append(m == 1 ? QStringLiteral("<none>") : fields::fromGameText(mt.records[m - 1].Name));
    for (QComboBox* list : CompRace) {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(-1);
        list->setEditText(QStringLiteral("<None>"));
    }
}

tavrel::Status CharacterEditor::writeFiles(ProgressScope& progress) {
    return saveCharacters(dataFile(kCharacterFile), table(), progress.reporter());
}

QString CharacterEditor::savedMessage() const { return QStringLiteral("Characters have been saved!"); }

void CharacterEditor::commitFocusedBox() {
    if (NameText->hasFocus()) NameText_Commit(false);
}

void CharacterEditor::clearFields() {
    SelectedCharacter = 0;
    ListofCharacters->clear();
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box == NameText || NumericField::of(box)) box->clear();
    StatusText->clear();
    PicNum->clear();
    ItemEquipped->clear();
    for (QLabel* l : QuestLabel) l->clear();
    for (QComboBox* c : {RaceText, SexText, AlignmentText, CurGuild, ItemAlignment}) choose(c, -1);
    for (QComboBox* c : {NameofItem, CompRace[0], CompRace[1], CompRace[2], CompRace[3]}) {
        const QSignalBlocker block(c);
        c->clear();
    }
    CurrentItemSlot = 1;
    NumberLabel->setText(QStringLiteral("1"));
    setSaveEnabled(false);
    SetCharacterFieldsEnabled(false);
}

// --- showing --------------------------------------------------------------------------------

void CharacterEditor::ListofCharacters_Click(int index) {
    SelectedCharacter = index;
    setSaveEnabled(true);
    CurrentItemSlot = 1;
    NumberLabel->setText(QStringLiteral("1"));
    SetCharacterFieldsEnabled(true);
    ShowCharacter();
    RecordBytesView->refresh();
}

void CharacterEditor::SetCharacterFieldsEnabled(bool on) {
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box == NameText || NumericField::of(box)) box->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{
             RaceText, SexText, AlignmentText, ReturnButton, ResurrectButton, QuestButton, PictureNumber, CurGuild,
             ItemPlus, ItemEquipped, NameofItem, ItemAlignment, SetAll})
        w->setEnabled(on);
    for (int i = 0; i < 4; ++i) {
        ResetComp[i]->setEnabled(on);
        CompRace[i]->setEnabled(on);
    }
    // A pick leaves the step back disabled: slot 1 is shown.
    ItemMinus->setEnabled(false);
    // Tavrel I characters have no picture to choose.
    if (isGameI()) PictureNumber->setEnabled(false);
}

void CharacterEditor::ShowCharacter() {
    CharacterRecord* c = currentCharacter();
    if (!c) return;
    NameText->setText(nameText(c->Name));
    NumericField::showAll(this);
    chooseCode(RaceText, c->Race);
    chooseCode(AlignmentText, c->Alignment);
    chooseCode(SexText, c->Sex);
    StatusText->setText((c->Dead != 0 ? QStringLiteral("Dead ") : QStringLiteral("Alive ")) +
                        (c->DungeonLevel == 0 ? QStringLiteral("In the City")
                                              : QStringLiteral("On level ") + QString::number(c->DungeonLevel)));
    for (int g = 0; g < 12; ++g) {
        const GuildSlot& s = c->GuildSlots[std::size_t(g)];
        QuestLabel[g]->setText(s.QuestA != 0 && s.QuestB != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    chooseCode(CurGuild, c->CurrentGuild);
    for (int k = 1; k <= 4; ++k) showCompanion(k);

    CurrentItemSlot = 1;
    NumberLabel->setText(QStringLiteral("1"));
    ItemMinus->setEnabled(false);
    ItemPlus->setEnabled(true);
    ShowItemSlot();

    if (!isGameI()) {
        // Tavrel II shows pictures 1 to 24 only; any other number becomes 1.
        if (c->Picture > kPictures || c->Picture <= 0) c->Picture = 1;
        const QSignalBlocker block(PictureNumber);
        PictureNumber->setValue(c->Picture);
        PicNum->setText(QString::number(c->Picture));
    }
}

bool CharacterEditor::companionActive(int k) const {
    const QComboBox* list = CompRace[std::size_t(k - 1)];
    return list->currentIndex() >= 1;
}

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
    for (QLineEdit* box : {CompHits[i], CompAScore[i], CompDScore[i]}) NumericField::of(box)->show();
}

void CharacterEditor::ShowItemSlot() {
    const ItemSlot* s = currentSlot();
    if (!s) return;
    if (s->ItemIndex >= 0 && s->ItemIndex < knownEntries(NameofItem))
        choose(NameofItem, s->ItemIndex);
    else
        chooseUnknown(NameofItem, QStringLiteral("<unknown item: entry %1, number %2>").arg(s->ItemIndex).arg(s->ItemNumber));
    chooseCode(ItemAlignment, s->Alignment);
    NumericField::of(ChargesText)->show();
    ItemEquipped->setText(s->Equipped != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
    // An equipped item keeps its kind and alignment; its charges can change.
    const bool on = ChargesText->isEnabled();
    NameofItem->setEnabled(on && s->Equipped == 0);
    ItemAlignment->setEnabled(on && s->Equipped == 0);
}

// --- possessions ----------------------------------------------------------------------------

void CharacterEditor::ItemPlus_Click() {
    if (CurrentItemSlot >= kSlots) return;
    ++CurrentItemSlot;
    NumberLabel->setText(QString::number(CurrentItemSlot));
    ShowItemSlot();
    ItemMinus->setEnabled(true);
    if (CurrentItemSlot == kSlots) ItemPlus->setEnabled(false);
}

void CharacterEditor::ItemMinus_Click() {
    if (CurrentItemSlot <= 1) return;
    --CurrentItemSlot;
    NumberLabel->setText(QString::number(CurrentItemSlot));
    ShowItemSlot();
    ItemPlus->setEnabled(true);
    if (CurrentItemSlot == 1) ItemMinus->setEnabled(false);
}

int CharacterEditor::chosenItemQuantity() const {
    const int e = NameofItem->currentIndex();
    ItemTable& it = items();
    if (e < 0 || isUnknownEntry(NameofItem, e) || std::size_t(e) >= it.records.size()) return kChargesMax;
    return it.at(std::size_t(e) + 1).SpellQuantity;
}

void CharacterEditor::pickItem(int entry, bool scrolled) {
    CharacterRecord* c = currentCharacter();
    ItemSlot* s = currentSlot();
    ItemTable& it = items();
    if (!c || !s || entry < 0 || isUnknownEntry(NameofItem, entry) || std::size_t(entry) >= it.records.size()) return;
    edit(QStringLiteral("Possession %1").arg(CurrentItemSlot), NameofItem, [&] { storeItem(*c, *s, entry, scrolled); });
    ShowItemSlot();
}

void CharacterEditor::storeItem(const CharacterRecord& c, ItemSlot& s, int entry, bool scrolled) {
    ItemTable& it = items();
    if (entry == 0) {
        s.ItemIndex = 0;
        s.ItemNumber = -1;
        s.Charges = 0;
    } else {
        const ItemRecord& item = it.at(std::size_t(entry) + 1);
        s.ItemIndex = static_cast<std::int16_t>(entry);
        s.ItemNumber = item.ItemNumber;
        if (scrolled || s.Charges > item.SpellQuantity) s.Charges = item.SpellQuantity;
        s.Alignment = static_cast<std::int16_t>(c.Alignment + 1);
    }
}

void CharacterEditor::NameofItem_Click(int entry) { pickItem(entry, false); }

void CharacterEditor::NameofItem_Scroll() {
    if (NameofItem->currentText().isEmpty() || NameofItem->currentIndex() < 0) return;
    pickItem(NameofItem->currentIndex(), true);
}

void CharacterEditor::ItemAlignment_Click(int entry) {
    if (ItemSlot* s = currentSlot(); s && entry >= 0)
        edit(QStringLiteral("Possession %1 Alignment").arg(CurrentItemSlot), ItemAlignment,
             [&] { s->Alignment = static_cast<std::int16_t>(entry); });
}

// --- experience ----------------------------------------------------------------------------

// --- companions -----------------------------------------------------------------------------

void CharacterEditor::pickCompanion(int k, int entry) {
    CharacterRecord* c = currentCharacter();
    QComboBox* list = CompRace[std::size_t(k - 1)];
    MonsterTable& mt = monsters();
    if (!c || entry < 0 || isUnknownEntry(list, entry) || std::size_t(entry) >= mt.records.size()) return;
    CompanionSlot& s = c->CompanionSlots[std::size_t(k - 1)];
    edit(QStringLiteral("Companion %1").arg(k), list, [&] {
        if (entry >= 1) {
            s.MonsterIndex = static_cast<std::int16_t>(entry);
            s.MonsterNumber = mt.at(std::size_t(entry) + 1).MonsterNumber;
            s.CompanionValue = 100;
        } else {
            s.MonsterIndex = -1;
        }
    });
    ShowCharacter();
}

void CharacterEditor::CompRace_Click(int k, int entry) { pickCompanion(k, entry); }

void CharacterEditor::ResetComp_Click(int k) {
    CharacterRecord* c = currentCharacter();
    if (!c) return;
    QComboBox* list = CompRace[std::size_t(k - 1)];
    CompanionSlot& s = c->CompanionSlots[std::size_t(k - 1)];
    if (list->currentIndex() < 0 && s.MonsterIndex >= 0 && s.MonsterIndex < knownEntries(list))
        choose(list, s.MonsterIndex);
    const int e = list->currentIndex();
    MonsterTable& mt = monsters();
    action(ResetComp[std::size_t(k - 1)]->text(), [&] { resetCompanion(s, list, e, mt); });
    ShowCharacter();
}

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

// --- the name lists' keys and leaving ---------------------------------------------------------

bool CharacterEditor::comboKey(QComboBox* box, QKeyEvent* key) {
    if (!currentCharacter() || !box->isEnabled()) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    int code = app::keyAsciiOf(key);
    if (code == 0) return false;
    app::AutoCompleteCombo(box, code);
    if (code != 0) return false;  // not a typed character: the box handles it
    // The pick shows the record again; the completed tail stays selected for the next key.
    const QString text = box->lineEdit()->text();
    const int start = box->lineEdit()->selectionStart();
    if (box == NameofItem) {
        if (box->currentIndex() < 0) {
            const ItemSlot* s = currentSlot();
            if (s && s->ItemIndex >= 0 && s->ItemIndex < knownEntries(box)) choose(box, s->ItemIndex);
        }
        pickItem(box->currentIndex(), false);
    } else {
        const int k = int(std::find(CompRace.begin(), CompRace.end(), box) - CompRace.begin()) + 1;
        if (box->currentIndex() < 0) showCompanion(k);
        pickCompanion(k, box->currentIndex());
    }
    if (box->lineEdit()->text() == text && start >= 0) box->lineEdit()->setSelection(start, int(text.size()) - start);
    return true;
}

void CharacterEditor::comboLeft(QComboBox* box) {
    if (!currentCharacter() || !box->currentText().isEmpty()) return;
    // An emptied list shows its record's entry again; nothing is stored.
    if (box == NameofItem) {
        ShowItemSlot();
        return;
    }
    const int k = int(std::find(CompRace.begin(), CompRace.end(), box) - CompRace.begin()) + 1;
    QComboBox* list = CompRace[std::size_t(k - 1)];
    const CompanionSlot& s = currentCharacter()->CompanionSlots[std::size_t(k - 1)];
    if (s.MonsterIndex == -1)
        choose(list, 0);
    else if (s.MonsterIndex >= 0 && s.MonsterIndex < knownEntries(list))
        choose(list, s.MonsterIndex);
    else
        showCompanion(k);
}

bool CharacterEditor::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    auto leaving = [event] { return fields::focusReallyMoves(event); };
    if (watched == NameText && type == QEvent::FocusOut && leaving()) NameText_Commit(false);
    for (QComboBox* box : {NameofItem, CompRace[0], CompRace[1], CompRace[2], CompRace[3]}) {
        if (watched != box && watched != box->lineEdit()) continue;
        if (type == QEvent::KeyPress && comboKey(box, static_cast<QKeyEvent*>(event))) return true;
        if (type == QEvent::FocusOut && leaving()) comboLeft(box);
        if (type == QEvent::Wheel && box == NameofItem && watched == box && box->isEnabled() && currentCharacter()) {
            // Turning the wheel over the item list scrolls it: the slot gets the
            // item shown, with all its charges.
            const int step = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1;
            const int next = std::clamp(box->currentIndex() + step, 0, knownEntries(box) - 1);
            if (next >= 0 && next != box->currentIndex()) {
                choose(box, next);
                NameofItem_Scroll();
            }
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

// --- the general page -------------------------------------------------------------------------

void CharacterEditor::PictureNumber_Change(int value) {
    CharacterRecord* c = currentCharacter();
    if (!c || isGameI()) return;
    edit(QStringLiteral("Picture"), PictureNumber, [&] { c->Picture = static_cast<std::int16_t>(value); });
    ShowCharacter();
}

void CharacterEditor::NameText_Commit(bool enter) {
    CharacterRecord* c = currentCharacter();
    if (!c || asking_ || !NameText->isEnabled()) return;
    const QString text = NameText->text();
    const std::optional<std::string> bytes = fields::toGameText(text);
    if (!bytes) return;  // the box refuses such text as it is typed
    const bool deleted = c->Name == kBlankName;
    const bool question = deleted && (enter ? *bytes != kBlankName : !text.isEmpty());
    if (question) {
        asking_ = true;
        const bool yes = ask(QStringLiteral("Do NOT rename a deleted character.  Do you wish to continue?"));
        asking_ = false;
        if (!yes) {
            // The slot stays deleted, and the box says so.
            NameText->setText(nameText(c->Name));
            return;
        }
    }
    std::string name = bytes->substr(0, kCharacterNameWidth);
    name.resize(kCharacterNameWidth, ' ');
    edit(QStringLiteral("Name"), NameText, [&] { c->Name = name; });
}

// --- actions on whole characters ---------------------------------------------------------------

void CharacterEditor::Undelete_Click() {
    setSaveEnabled(true);
    CharacterFile& t = table();
    action(Undelete->text(), watches(watchValue(t.CharacterCount), watchRecords(t.records)), [&] {
        t.CharacterCount = static_cast<std::int16_t>(std::min<std::size_t>(t.SlotCount, INT16_MAX));
        int counter = 1;
        for (CharacterRecord& c : t.records) {
            if (c.Name != kBlankName) continue;
            std::string name = "Undeleted Character " + std::to_string(counter++);
            name.resize(kCharacterNameWidth, ' ');
            c.Name = name;
        }
    });
    ListofCharacters->clear();
    for (std::size_t n = 1; n <= t.records.size(); ++n)
        ListofCharacters->addRecord(fields::fromGameText(characterRosterText(t.at(n))), int(n));
    if (CharacterRecord* c = currentCharacter()) {
        // The character shown keeps its place in the roster and shows its new name,
        // so leaving the name box cannot blank it again.
        ListofCharacters->setCurrentRow(ListofCharacters->rowOf(SelectedCharacter));
        NameText->setText(nameText(c->Name));
    }
}

void CharacterEditor::ResurrectButton_Click() {
    if (CharacterRecord* c = currentCharacter()) {
        action(ResurrectButton->text(), [&] { c->Dead = 0; });
        ShowCharacter();
    }
}

void CharacterEditor::ReturnButton_Click() {
    if (CharacterRecord* c = currentCharacter()) {
        action(ReturnButton->text(), [&] { c->DungeonLevel = 0; });
        ShowCharacter();
    }
}

void CharacterEditor::QuestButton_Click() {
    if (CharacterRecord* c = currentCharacter()) {
        action(QuestButton->text(), [&] {
            for (GuildSlot& g : c->GuildSlots) g.QuestA = g.QuestB = 0;
        });
        ShowCharacter();
    }
}

void CharacterEditor::SetAll_Click() {
    CharacterRecord* c = currentCharacter();
    if (!c) return;
    action(SetAll->text(), [&] { c->Resistances.fill(100); });
    for (QLineEdit* box : ResText) box->setText(QStringLiteral("100"));
}

void registerCharacterEditor(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<CharacterEditor>(launches, QStringLiteral("CharacterEditorButton"));
}

}  // namespace tavrel::editors
