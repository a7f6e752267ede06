// The character editor's "General" page: name, race, alignment, age, sex, hit
// points, A/D scores, status and picture.
#include "editors/characters/character_editor.h"
#include "editors/characters/character_parts.h"

#include "editors/form_rows.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"

#include <QGridLayout>
#include <QSignalBlocker>

#include <optional>

namespace tavrel::editors {
namespace {

using namespace character_parts;
using fields::atLeast;
using fields::atMost;
using fields::NumericFieldRule;

// The picture bar's range. Tavrel II keeps a character's picture within 1 to 24.
constexpr int kPictures = 24;

const char* const kRaceNames[9] = {"Human", "Elf", "Giant", "Gnome", "Dwarf", "Ogre", "Yeti", "Saris", "Troll"};

}  // namespace

// Builds the page's controls and lays them in a four-column grid. r counts the rows and is
// advanced on each row's last widget; column 4 takes the leftover width.
QWidget* CharacterEditor::buildGeneralPage() {
    const bool gameI = isGameI();
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto* g = new QGridLayout(general);
    g->setVerticalSpacing(10);
    NameText = new QLineEdit(general);
    NameText->setObjectName(QStringLiteral("NameText"));
    NameText->setMaxLength(int(kCharacterNameWidth));
    NameText->setValidator(new fields::GameTextValidator(NameText));
    // The box is made at least as wide as 24 'M' characters.
    NameText->setMinimumWidth(NameText->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('M'))));
    fields::selectAllOnEntering(NameText);
    // Events of the name box go through this editor's eventFilter. Enter is connected to
    // NameText_Commit at the end of this method.
    NameText->installEventFilter(this);
    RaceText = new QComboBox(general);
    RaceText->setObjectName(QStringLiteral("RaceText"));
    // Entry k stands for race code k, the pairing that chooseCode and storeCharacterCode rely on.
    for (int code = 0; code < 9; ++code)
        RaceText->addItem(gameI && code == 6   ? QStringLiteral("Morloch")
                          : gameI && code == 7 ? QStringLiteral("Osiri")
                                               : QString::fromLatin1(kRaceNames[code]));
    // No race is shown until a character is chosen.
    RaceText->setCurrentIndex(-1);
    AlignmentText = choiceBox("AlignmentText", general, {"Good", "Neutral", "Evil"});
    SexText = choiceBox("SexText", general, {"Male", "Female"});
    AgeText = numberBox(QStringLiteral("AgeText"), 4, general);
    // HitsText[0] holds the current hit points and HitsText[1] holds the maximum.
    for (int i = 0; i < 2; ++i) HitsText[i] = numberBox(indexedName("HitsText", i), 3, general);
    HitsText[1]->setAccessibleName(QStringLiteral("Maximum hit points"));
    AText = numberBox(QStringLiteral("AText"), 6, general);
    DText = numberBox(QStringLiteral("DText"), 6, general);
    // The label "A/D:" names the pair; each box is named on its own (in its undo
    // steps and as a column of the table).
    AText->setAccessibleName(QStringLiteral("Attack Score"));
    DText->setAccessibleName(QStringLiteral("Defence Score"));
    StatusText = new QLabel(general);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setFrameShape(QFrame::StyledPanel);
    // The label is made wide enough for the longest status text, a living character on level
    // 99999, plus a margin.
    StatusText->setMinimumWidth(StatusText->fontMetrics().horizontalAdvance(QStringLiteral("Alive On level 99999")) + 16);
    PictureNumber = new QScrollBar(Qt::Horizontal, general);
    PictureNumber->setObjectName(QStringLiteral("PictureNumber"));
    PictureNumber->setRange(1, kPictures);
    // A page step of 1 makes a click in the bar's trough move one picture, like the arrows.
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
    g->addWidget(boxLabel(QStringLiteral("Name:"), NameText), r, 0);
    // The name box spans columns 1 to 3.
    g->addWidget(NameText, r++, 1, 1, 3);
    g->addWidget(boxLabel(QStringLiteral("Race:"), RaceText), r, 0);
    g->addWidget(RaceText, r, 1);
    g->addWidget(boxLabel(QStringLiteral("Align:"), AlignmentText), r, 2);
    g->addWidget(AlignmentText, r++, 3);
    g->addWidget(boxLabel(QStringLiteral("Age:"), AgeText), r, 0);
    g->addWidget(AgeText, r, 1, Qt::AlignLeft);
    g->addWidget(boxLabel(QStringLiteral("Sex:"), SexText), r, 2);
    g->addWidget(SexText, r++, 3);
    g->addWidget(boxLabel(QStringLiteral("Hits:"), HitsText[0]), r, 0);
    g->addLayout(row({HitsText[0], new QLabel(QStringLiteral("/"), general), HitsText[1]}), r, 1);
    g->addWidget(boxLabel(QStringLiteral("A/D:"), AText), r, 2);
    g->addLayout(row({AText, new QLabel(QStringLiteral("/"), general), DText}), r++, 3);
    g->addWidget(new QLabel(QStringLiteral("Status:"), general), r, 0);
    g->addWidget(StatusText, r++, 1, 1, 3);
    g->addWidget(boxLabel(QStringLiteral("Picture Number:"), PictureNumber), r, 0);
    g->addLayout(row({PictureNumber, PicNum}), r++, 1, 1, 3);
    g->addWidget(Notifier, r++, 0, 1, 4);
    g->addLayout(row({ResurrectButton, ReturnButton}), r++, 0, 1, 4);
    // The stretch below the last row keeps the rows packed at the top.
    g->setRowStretch(r, 1);
    g->setColumnStretch(4, 1);

    connect(ResurrectButton, &QPushButton::clicked, this, &CharacterEditor::ResurrectButton_Click);
    connect(ReturnButton, &QPushButton::clicked, this, &CharacterEditor::ReturnButton_Click);
    connect(PictureNumber, &QScrollBar::valueChanged, this, &CharacterEditor::PictureNumber_Change);
    connect(NameText, &QLineEdit::returnPressed, this, [this] { NameText_Commit(true); });
    return general;
}

void CharacterEditor::bindGeneralPage() {
    const auto character = characterFields();
    // A list entry's index is the stored code, for race, alignment and sex alike. The address is
    // taken from the character shown at the time of use, not at binding.
    bindChoice(RaceText, QStringLiteral("Race"), characterCode(&CharacterRecord::Race),
               storeCharacterCode(&CharacterRecord::Race))
        ->address = memberAddress<CharacterRecord>([this] { return currentCharacter(); }, &CharacterRecord::Race);
    bindChoice(AlignmentText, QStringLiteral("Alignment"), characterCode(&CharacterRecord::Alignment),
               storeCharacterCode(&CharacterRecord::Alignment))
        ->address = memberAddress<CharacterRecord>([this] { return currentCharacter(); }, &CharacterRecord::Alignment);
    // Age has two limit sets: 0 to 5000 on Enter and 1 to 1000 on leaving the box. For example,
    // 3000 passes the Enter limits but not the limits on leaving.
    bindNumeric(AgeText, NumericFieldRule(character(&CharacterRecord::AgeYears))
                             .onEnter({atMost(5000), atLeast(0)})
                             .onLeave({atMost(1000), atLeast(1)})
                             .maxLength(4));
    bindChoice(SexText, QStringLiteral("Sex"), characterCode(&CharacterRecord::Sex),
               storeCharacterCode(&CharacterRecord::Sex))
        ->address = memberAddress<CharacterRecord>([this] { return currentCharacter(); }, &CharacterRecord::Sex);
    // One value in two boxes: every commit makes the hit points and their maximum equal.
    const fields::Target hits = character(&CharacterRecord::HitPoints);
    const fields::Target maxHits = character(&CharacterRecord::MaxHitPoints);
    const QString hitWords = QStringLiteral("Hit Points");
    // The hit point limits come from the declared boxes HitPoints and MaxHitPoints. Each box names
    // the other as its mirror, so both boxes show the shared value after a commit.
    bindNumeric(HitsText[0], fields::declaredRule(hits, characterBox("HitPoints")).mirrored(maxHits), hitWords)
        ->mirrorBox(HitsText[1]);
    bindNumeric(HitsText[1], fields::declaredRule(maxHits, characterBox("MaxHitPoints")).mirrored(hits), hitWords)
        ->mirrorBox(HitsText[0]);
    // Attack and defence limits come from the box declarations of the characters window.
    bindNumeric(AText, fields::declaredRule(character(&CharacterRecord::AttackScore), characterBox("AttackScore")));
    bindNumeric(DText, fields::declaredRule(character(&CharacterRecord::DefenceScore), characterBox("DefenceScore")));
}

// The name is shown without trailing blanks, and codes outside a list show no entry. For example,
// Dead 0 and DungeonLevel 3 give "Alive On level 3", and DungeonLevel 0 gives "In the City".
void CharacterEditor::showGeneralPage(CharacterRecord& c) {
    NameText->setText(nameText(c.Name));
    chooseCode(RaceText, c.Race);
    chooseCode(AlignmentText, c.Alignment);
    chooseCode(SexText, c.Sex);
    StatusText->setText((c.Dead != 0 ? QStringLiteral("Dead ") : QStringLiteral("Alive ")) +
                        (c.DungeonLevel == 0 ? QStringLiteral("In the City")
                                             : QStringLiteral("On level ") + QString::number(c.DungeonLevel)));
    if (!isGameI()) {
        // Tavrel II shows pictures 1 to 24 only; any other number becomes 1.
        if (c.Picture > kPictures || c.Picture <= 0) c.Picture = 1;
        // Blocking valueChanged keeps this display from running PictureNumber_Change, which would
        // record an edit.
        const QSignalBlocker block(PictureNumber);
        PictureNumber->setValue(c.Picture);
        PicNum->setText(QString::number(c.Picture));
    }
}

void CharacterEditor::PictureNumber_Change(int value) {
    CharacterRecord* c = currentCharacter();
    if (!c || isGameI()) return;
    edit(QStringLiteral("Picture"), PictureNumber, [&] { c->Picture = static_cast<std::int16_t>(value); });
    // The redraw brings PicNum up to the new number.
    ShowCharacter();
}

void CharacterEditor::NameText_Commit(bool enter) {
    CharacterRecord* c = currentCharacter();
    // asking_ keeps a commit that arrives while the rename question is open from asking again.
    if (!c || asking_ || !NameText->isEnabled()) return;
    const QString text = NameText->text();
    const std::optional<std::string> bytes = fields::toGameText(text);
    if (!bytes) return;  // the box refuses such text as it is typed
    // A deleted character is one whose name is all blanks.
    const bool deleted = c->Name == kBlankName;
    // With Enter, the question comes for any bytes other than the full blank name. On leaving, it
    // comes only for non-empty text, so leaving an empty box keeps the slot deleted without
    // asking.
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
    // The name is cut to kCharacterNameWidth and padded with blanks to exactly that width. For
    // example, "Bob" is stored as "Bob" followed by blanks, and empty text becomes the blank name
    // of a deleted slot.
    std::string name = bytes->substr(0, kCharacterNameWidth);
    name.resize(kCharacterNameWidth, ' ');
    edit(QStringLiteral("Name"), NameText, [&] { c->Name = name; });
}

void CharacterEditor::ResurrectButton_Click() {
    if (CharacterRecord* c = currentCharacter()) {
        // Only the Dead flag is cleared; hit points are left as they are.
        action(ResurrectButton->text(), [&] { c->Dead = 0; });
        ShowCharacter();
    }
}

void CharacterEditor::ReturnButton_Click() {
    if (CharacterRecord* c = currentCharacter()) {
        // Dungeon level 0 is the city, which the status then shows as "In the City".
        action(ReturnButton->text(), [&] { c->DungeonLevel = 0; });
        ShowCharacter();
    }
}

}  // namespace tavrel::editors
