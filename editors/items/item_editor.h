// The item editor: scores, cost, swings, hands, attack modifier, carried spell
// and its charges, the guilds that may use an item and its guild ratio, the
// specials and the stat requirements and modifiers of every item in tdata3.tvl,
// and in Tavrel II the item's description from tdata20.tvl (shown, never edited).
#pragma once

#include "editors/bytes_view.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "editors/record_table.h"
#include "editors/used_by_page.h"
#include "formats/items.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <array>

namespace tavrel::editors {

class ItemEditor : public EditorWindow {
    Q_OBJECT
public:
    ItemEditor();

    // The factor per guild (1 to 12) that turns the guild ratio into a level.
    static const std::array<double, 12> GuildLevelFactors;
    // The level shown for guild g (1 to 12) at a guild ratio: the whole part of
    // ratio times the guild's factor, and 1 where that is 0.
    static int guildLevel(int g, int ratio);

    // The text of description n of tdata20.tvl in the directory in use.
    static tavrel::Status ShowTheDescription(int n, QString& text);

    int SelectedItem = 0;  // index in ItemTable; 0 while none is chosen

    QLabel* Label1 = nullptr;
    RecordListBox* ListofItems = nullptr;
    QTabWidget* ItemTabs = nullptr;
    BytesView* RecordBytesView = nullptr;  // the "Bytes" page
    RecordTablePage* RecordTable = nullptr;  // the "Table" page
    QLabel* ItemNameText = nullptr;
    QLineEdit* AScore = nullptr;
    QLineEdit* DScore = nullptr;
    QLineEdit* CostText = nullptr;
    QLineEdit* SwingsText = nullptr;
    QLineEdit* HandsText = nullptr;
    QLineEdit* AttackModText = nullptr;
    QComboBox* SpellName = nullptr;
    QLineEdit* SpellQuantityText = nullptr;
    std::array<QCheckBox*, 12> AllowedGuild{};  // AllowedGuild(1) is [0]
    std::array<QLabel*, 12> GuildLevel{};
    QLineEdit* GuildRatio = nullptr;
    std::array<QLineEdit*, 13> SpecialText{};
    std::array<QLabel*, 13> SpecialLabel{};
    QLabel* Instructions = nullptr;
    std::array<QLineEdit*, 6> Requirements{};
    std::array<QLineEdit*, 6> Modifications{};
    QPlainTextEdit* DescriptionLabel = nullptr;
    UsedByPage* UsedBy = nullptr;  // the characters, monsters and store entries holding the item

    // --- the window's own actions ----------------------------------------------------
    void ListofItems_Click(int index);
    void ItemEditorEnableFields(bool on);
    void ItemEditorShow();
    void ItemEditorClear();
    // The user chose entry `entry` of SpellName.
    void SpellName_Click(int entry);
    // Leaving SpellName, or a key that moved its choice.
    void SpellName_LostFocus();

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tavrel::ItemRecord* currentItem();
    void buildPages();
    void bindBoxes();
    void fillSpellNames(const std::vector<std::string>& names);
    void showSpell();
    void showDescription();
    void clearSpell();
    ChoiceField* spellChoice_ = nullptr;  // the spell list as a value of the item
};

}  // namespace tavrel::editors
