// The monster editor: combat values, group sizes, resistances, specials, spell
// classes and the ten item slots of every monster in tdata5.tvl, and in Tavrel
// II the monster's description from tdata19.tvl (shown, never edited).
#pragma once

#include "editors/bytes_view.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "editors/record_table.h"
#include "editors/used_by_page.h"
#include "formats/items.h"
#include "formats/monsters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <array>
#include <map>
#include <vector>

namespace tavrel::editors {

class MonsterEditor : public EditorWindow {
    Q_OBJECT
public:
    MonsterEditor();

    static QString monsterTypeName(int code);
    static QString monsterSizeName(int code);

    // The text of description n of tdata19.tvl in the directory in use.
    static tavrel::Status ShowTheDescription(int n, QString& text);

    int SelectedMonster = 0;  // index in MonsterTable; 0 while none is chosen

    RecordListBox* ListofMonsters = nullptr;
    QTabWidget* MonsterTab = nullptr;
    QLineEdit* NameText = nullptr;
    QLabel* TypeLabel = nullptr;
    QLabel* SizeLabel = nullptr;
    QLineEdit* GroupsText = nullptr;
    QLineEdit* NumMonText = nullptr;
    QLineEdit* LevelText = nullptr;
    QLineEdit* HitsText = nullptr;
    QLineEdit* AText = nullptr;
    QLineEdit* DText = nullptr;
    QLineEdit* StrengthText = nullptr;
    QLineEdit* ConstitutionText = nullptr;
    QLineEdit* DexterityText = nullptr;
    std::array<QLineEdit*, 11> MResistance{};  // MResistance(1) is [0]
    std::array<QLineEdit*, 21> SpecialText{};
    std::array<QLabel*, 21> SpecialLabel{};
    std::array<QLineEdit*, 23> SpellText{};
    std::array<QLabel*, 23> SpellLabel{};
    QLabel* InstructionsLabel = nullptr;
    QLabel* lblNum = nullptr;
    QScrollBar* ItemSelect = nullptr;
    std::array<QRadioButton*, 2> ItemType{};  // ItemType(1) beside ItemText, ItemType(2) beside TypeText
    QComboBox* ItemText = nullptr;
    QComboBox* TypeText = nullptr;
    QPushButton* SetButton = nullptr;
    QPlainTextEdit* DescriptionLabel = nullptr;
    UsedByPage* UsedBy = nullptr;  // the companions and confinement entry of the monster
    BytesView* RecordBytesView = nullptr;  // the "Bytes" page
    RecordTablePage* RecordTable = nullptr;  // the "Table" page

    // --- the window's own actions ----------------------------------------------------
    void ListofMonsters_Click(int index);
    void SetMonsterFieldsEnabled(bool on);
    void ShowMonster();
    void ShowItemSlot();
    void ClearMonsterFields();
    void ItemSelect_Change(int slot);
    void ItemText_Click(int entry);
    void TypeText_Click(int entry);
    void ItemType_MouseDown(int option);  // 1 or 2
    void SetButton_Click();

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tavrel::MonsterRecord* currentMonster();
    void buildPages();
    void bindBoxes();
    void fillItemChoices();
    void storeSlot(int value);
    QString slotWords() const;  // "Item Slot 3": the slot shown, in an undo step
    void showDescription();

    tavrel::ItemChoices ItemChoiceList;            // entries 1..n of ItemText
    std::map<int, int> itemEntryOfNumber_;         // item number -> ItemText entry (the last that carries it)
    QString itemFileProblem_;
};

}  // namespace tavrel::editors
