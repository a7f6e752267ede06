// The spell editor: class, base level, damage, combat effect and required
// statistics of the spells in tdata2.tvl, and in Tavrel II each spell's
// description from tdata31.tvl (shown, never edited). Names are not edited here.
#pragma once

#include "editors/bytes_view.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "editors/record_table.h"
#include "editors/used_by_page.h"
#include "formats/spells.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <array>

namespace tavrel::editors {

class SpellEditor : public EditorWindow {
    Q_OBJECT
public:
    SpellEditor();

    // The entries of ClassText and EffectText in code order, and of TypeText.
    static const std::array<const char*, 17> EffectNames;
    static const std::array<const char*, 2> TypeNames;

    int SelectedSpell = 0;  // index in SpellTable; 0 while none is chosen

    RecordListBox* SpellList = nullptr;
    QTabWidget* SpellTab = nullptr;
    BytesView* RecordBytesView = nullptr;  // the "Bytes" page
    RecordTablePage* RecordTable = nullptr;  // the "Table" page
    QLineEdit* NameText = nullptr;
    QLineEdit* BaseText = nullptr;
    std::array<QLineEdit*, 2> Damage{};  // Damage(1) is [0]
    QComboBox* ClassText = nullptr;
    QComboBox* TypeText = nullptr;
    QLineEdit* MonstersText = nullptr;
    QLineEdit* GroupsText = nullptr;
    QComboBox* EffectText = nullptr;
    std::array<QLineEdit*, 6> StatsText{};  // StatsText(1) is [0]
    QPlainTextEdit* DescriptionText = nullptr;
    UsedByPage* UsedBy = nullptr;  // the items that carry the spell

    void SpellList_Click(int index);
    void ShowSpell();
    void SetEditingEnabled(bool on);

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;

private:
    tavrel::SpellRecord* currentSpell();
    bool isNonCombat();
    void buildPages();
    void bindBoxes();
    void readDescriptions();
    QString descriptionOf(const tavrel::SpellRecord& r) const;

    // Why the descriptions could not be read whole; empty when they could.
    QString descriptionProblem_;
};

}  // namespace tavrel::editors
