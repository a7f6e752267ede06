// The character editor's guild pages: "Guild Lvls" (the level and quest of each
// guild) and "Experience" (the current guild and the experience in each guild).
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

// --- Guild Lvls -------------------------------------------------------------------------------

QWidget* CharacterEditor::buildGuildLevelsPage() {
    // Lays twelve guilds out in two blocks of six. The label, level box and quest label of guild i
    // sit in columns 0 to 2 for i < 6 and 4 to 6 for the rest; guild 7, for example, sits in row 2
    // at column 4.
    const QStringList guilds = values::guilds(isGameI());
    auto* levels = new QWidget;
    levels->setObjectName(QStringLiteral("GuildLevelsPage"));
    auto* lg = new QGridLayout(levels);
    lg->setVerticalSpacing(8);
    lg->setHorizontalSpacing(10);
    // The headers land in columns 2 and 6, above the two quest-label columns.
    for (int col = 0; col < 2; ++col) lg->addWidget(new QLabel(QStringLiteral("Quest?"), levels), 0, 3 * col + 2 + col);
    for (int i = 0; i < 12; ++i) {
        const int col = i < 6 ? 0 : 4;
        const int rr = 1 + i % 6;
        LevelText[i] = numberBox(indexedName("LevelText", i + 1), 3, levels);
        QuestLabel[i] = new QLabel(levels);
        QuestLabel[i]->setObjectName(indexedName("QuestLabel", i + 1));
        lg->addWidget(boxLabel(guilds[i] + QLatin1Char(':'), LevelText[i]), rr, col);
        lg->addWidget(LevelText[i], rr, col + 1);
        lg->addWidget(QuestLabel[i], rr, col + 2);
    }
    // Column 3 keeps a 30-pixel gap between the two blocks.
    lg->setColumnMinimumWidth(3, 30);
    QuestButton = new QPushButton(QStringLiteral("Remove All &Quests"), levels);
    QuestButton->setObjectName(QStringLiteral("QuestButton"));
    // The button sits in row 8, below the guild rows 1 to 6, and row 9 takes the leftover height.
    lg->addWidget(QuestButton, 8, 0, 1, 3, Qt::AlignLeft);
    lg->setRowStretch(9, 1);
    lg->setColumnStretch(7, 1);

    connect(QuestButton, &QPushButton::clicked, this, &CharacterEditor::QuestButton_Click);
    return levels;
}

void CharacterEditor::bindGuildLevelsPage() {
    const auto character = characterFields();
    // Box i edits GuildSlots[i].Level within the limits declared for Level in the GuildSlots
    // group.
    for (int i = 0; i < 12; ++i)
        bindNumeric(LevelText[i],
                    fields::declaredRule(character.at([i](CharacterRecord& c) -> auto& { return c.GuildSlots[i].Level; }),
                                         characterBox("Level", "GuildSlots")),
                    {}, FieldScope::GroupSlot);
}

void CharacterEditor::showGuildLevelsPage(const CharacterRecord& c) {
    for (int g = 0; g < 12; ++g) {
        const GuildSlot& s = c.GuildSlots[std::size_t(g)];
        // A quest shows "Yes" only when both QuestA and QuestB are nonzero.
        QuestLabel[g]->setText(s.QuestA != 0 && s.QuestB != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
}

void CharacterEditor::QuestButton_Click() {
    if (CharacterRecord* c = currentCharacter()) {
        action(QuestButton->text(), [&] {
            // Both quest fields of every guild slot are cleared in a single action.
            for (GuildSlot& g : c->GuildSlots) g.QuestA = g.QuestB = 0;
        });
        ShowCharacter();
    }
}

// --- Experience -------------------------------------------------------------------------------

QWidget* CharacterEditor::buildExperiencePage() {
    const QStringList guilds = values::guilds(isGameI());
    auto* experience = new QWidget;
    experience->setObjectName(QStringLiteral("ExperiencePage"));
    auto* eg = new QGridLayout(experience);
    eg->setVerticalSpacing(8);
    eg->setHorizontalSpacing(10);
    // Entry k of the list is guild code k, the same order as the guild boxes.
    CurGuild = new QComboBox(experience);
    CurGuild->setObjectName(QStringLiteral("CurGuild"));
    CurGuild->addItems(guilds);
    CurGuild->setCurrentIndex(-1);
    ExperienceText = numberBox(QStringLiteral("ExperienceText"), 15, experience);
    eg->addWidget(boxLabel(QStringLiteral("Current Guild:"), CurGuild), 0, 0);
    eg->addWidget(CurGuild, 0, 1, 1, 2, Qt::AlignLeft);
    eg->addWidget(boxLabel(QStringLiteral("Current Guild Experience:"), ExperienceText), 1, 0);
    eg->addWidget(ExperienceText, 1, 1, 1, 2, Qt::AlignLeft);
    eg->setRowMinimumHeight(2, 12);
    // The guild boxes fill rows 3 to 8 in two columns of six, at grid columns 0 and 3, with column
    // 2 as a gap.
    for (int i = 0; i < 12; ++i) {
        GuildEx[i] = numberBox(indexedName("GuildEx", i + 1), 15, experience);
        const int col = i < 6 ? 0 : 3;
        eg->addWidget(boxLabel(guilds[i] + QLatin1Char(':'), GuildEx[i]), 3 + i % 6, col);
        eg->addWidget(GuildEx[i], 3 + i % 6, col + 1);
    }
    eg->setColumnMinimumWidth(2, 20);
    eg->setRowStretch(9, 1);
    eg->setColumnStretch(5, 1);
    return experience;
}

void CharacterEditor::bindExperiencePage() {
    const auto character = characterFields();
    bindChoice(
        CurGuild, QStringLiteral("Current Guild"), characterCode(&CharacterRecord::CurrentGuild),
        [this](int guild) {
            CharacterRecord* c = currentCharacter();
            // Guild codes outside 0 to 11 are ignored.
            if (!c || guild < 0 || guild >= 12) return;
            // The guild left keeps its experience; the one chosen gives its own.
            if (c->CurrentGuild >= 0 && c->CurrentGuild < 12)
                c->GuildSlots[std::size_t(c->CurrentGuild)].GuildExperience = c->Experience;
            c->CurrentGuild = static_cast<std::int16_t>(guild);
            c->Experience = c->GuildSlots[std::size_t(guild)].GuildExperience;
        },
        [this] { ShowCharacter(); })
        ->address = memberAddress<CharacterRecord>([this] { return currentCharacter(); }, &CharacterRecord::CurrentGuild);
    // This box edits Experience alone; the current guild's slot takes the value only when the
    // guild is switched.
    bindNumeric(ExperienceText,
                fields::declaredRule(character(&CharacterRecord::Experience), characterBox("Experience")));
    for (int i = 0; i < 12; ++i)
        bindNumeric(GuildEx[i],
                    fields::declaredRule(character.at([i](CharacterRecord& c) -> auto& { return c.GuildSlots[i].GuildExperience; }),
                                         characterBox("GuildExperience", "GuildSlots"))
                        .afterStore([this, i] {
                            // The current guild's experience is the character's experience.
                            CharacterRecord* c = currentCharacter();
                            // Only the box of the current guild updates the character's
                            // experience.
                            if (!c || c->CurrentGuild != i) return;
                            c->Experience = c->GuildSlots[i].GuildExperience;
                            ShowCharacter();
                        }),
                    {}, FieldScope::GroupSlot);
}

// A guild code outside the list shows no entry.
void CharacterEditor::showExperiencePage(const CharacterRecord& c) { chooseCode(CurGuild, c.CurrentGuild); }

}  // namespace tavrel::editors
