// The character editor: every character of tdata4.tvl on seven pages (the
// general values, guild levels, possessions, resistances, companions,
// statistics and experience), with the item names of tdata3.tvl for the
// possessions and the monster names of tdata5.tvl for the companions.
#pragma once

#include "editors/bytes_view.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "editors/record_table.h"
#include "formats/characters.h"
#include "formats/monsters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <array>

namespace tavrel::editors {

class CharacterEditor : public EditorWindow {
    Q_OBJECT
public:
    CharacterEditor();

    int SelectedCharacter = 0;  // index in CharacterTable; 0 while none is chosen
    int CurrentItemSlot = 1;    // the possession slot shown, 1 to 39

    RecordListBox* ListofCharacters = nullptr;
    QPushButton* Undelete = nullptr;
    QTabWidget* CharacterTabs = nullptr;
    BytesView* RecordBytesView = nullptr;  // the "Bytes" page
    RecordTablePage* RecordTable = nullptr;  // the "Table" page

    // General.
    QLineEdit* NameText = nullptr;
    QComboBox* RaceText = nullptr;
    QComboBox* AlignmentText = nullptr;
    QLineEdit* AgeText = nullptr;
    QComboBox* SexText = nullptr;
    std::array<QLineEdit*, 2> HitsText{};  // HitsText(0), HitsText(1)
    QLineEdit* AText = nullptr;
    QLineEdit* DText = nullptr;
    QLabel* StatusText = nullptr;
    QScrollBar* PictureNumber = nullptr;
    QLabel* PicNum = nullptr;
    QLabel* Notifier = nullptr;
    QPushButton* ResurrectButton = nullptr;
    QPushButton* ReturnButton = nullptr;

    // Statistics, resistances, guild levels.
    std::array<QLineEdit*, 6> StatsText{};    // StatsText(1) is [0]
    std::array<QLineEdit*, 11> ResText{};     // ResText(1) is [0]
    QPushButton* SetAll = nullptr;
    std::array<QLineEdit*, 12> LevelText{};   // LevelText(1) is [0]
    std::array<QLabel*, 12> QuestLabel{};
    QPushButton* QuestButton = nullptr;

    // Possessions.
    QLineEdit* GoldText = nullptr;
    QLineEdit* BankGoldText = nullptr;
    QLabel* NumberLabel = nullptr;
    QPushButton* ItemPlus = nullptr;
    QPushButton* ItemMinus = nullptr;
    QComboBox* NameofItem = nullptr;
    QComboBox* ItemAlignment = nullptr;
    QLineEdit* ChargesText = nullptr;
    QLabel* ItemEquipped = nullptr;

    // Companions.
    std::array<QComboBox*, 4> CompRace{};  // CompRace(1) is [0]
    std::array<QLineEdit*, 4> CompHits{};
    std::array<QLineEdit*, 4> CompAScore{};
    std::array<QLineEdit*, 4> CompDScore{};
    std::array<QPushButton*, 4> ResetComp{};

    // Experience.
    QComboBox* CurGuild = nullptr;
    QLineEdit* ExperienceText = nullptr;
    std::array<QLineEdit*, 12> GuildEx{};  // GuildEx(1) is [0]

    // --- the window's own actions ----------------------------------------------------
    void ListofCharacters_Click(int index);
    void SetCharacterFieldsEnabled(bool on);
    void ShowCharacter();
    void ShowItemSlot();
    void ItemPlus_Click();
    void ItemMinus_Click();
    void NameofItem_Click(int entry);
    void NameofItem_Scroll();
    void ItemAlignment_Click(int entry);
    void CompRace_Click(int k, int entry);  // k = 1..4
    void ResetComp_Click(int k);
    void PictureNumber_Change(int value);
    // Enter (true) or leaving (false) in the name box.
    void NameText_Commit(bool enter);
    void Undelete_Click();
    void ResurrectButton_Click();
    void ReturnButton_Click();
    void QuestButton_Click();
    void SetAll_Click();

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;
    void commitFocusedBox() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tavrel::CharacterRecord* currentCharacter();
    tavrel::ItemSlot* currentSlot();
    void buildPages();
    void bindBoxes();
    void fillNameLists();
    // The item pick rule for entry e of NameofItem; `scrolled` gives the slot the
    // item's full charges.
    void pickItem(int entry, bool scrolled);
    void storeItem(const tavrel::CharacterRecord& c, tavrel::ItemSlot& s, int entry, bool scrolled);
    void resetCompanion(tavrel::CompanionSlot& s, const QComboBox* list, int entry, tavrel::MonsterTable& mt);
    void makeDocumentView();

    // The pages, each in a file of its own (stat_pages.cpp: Resistances and
    // Statistics; guild_pages.cpp: Guild Lvls and Experience). A page builds its
    // controls, binds them to the character's fields and shows what its number
    // boxes do not (those all show together, in ShowCharacter).
    QWidget* buildGeneralPage();
    void bindGeneralPage();
    void showGeneralPage(tavrel::CharacterRecord& c);
    QWidget* buildGuildLevelsPage();
    void bindGuildLevelsPage();
    void showGuildLevelsPage(const tavrel::CharacterRecord& c);
    QWidget* buildPossessionsPage();
    void bindPossessionsPage();
    void showPossessionsPage();
    QWidget* buildResistancesPage();
    void bindResistancesPage();
    QWidget* buildCompanionsPage();
    void bindCompanionsPage();
    void showCompanionsPage();
    QWidget* buildStatisticsPage();
    void bindStatisticsPage();
    QWidget* buildExperiencePage();
    void bindExperiencePage();
    void showExperiencePage(const tavrel::CharacterRecord& c);
    // The numbers of the character shown, for binding boxes.
    fields::RecordFields<tavrel::CharacterRecord> characterFields();
    // A list whose entry k stands for code k of a field of the character.
    std::function<std::optional<int>()> characterCode(std::int16_t tavrel::CharacterRecord::*member);
    std::function<void(int)> storeCharacterCode(std::int16_t tavrel::CharacterRecord::*member);
    void pickCompanion(int k, int entry);
    // The spell quantity of the item chosen in NameofItem (1000 when none is known).
    int chosenItemQuantity() const;
    bool companionActive(int k) const;
    void showCompanion(int k);
    bool comboKey(QComboBox* box, QKeyEvent* key);
    void comboLeft(QComboBox* box);

    bool asking_ = false;  // the rename question is open
};

}  // namespace tavrel::editors
