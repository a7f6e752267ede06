// The confinement editor: how many good, neutral and evil monsters of every
// kind are held in confinement (tdata15.tvl), one entry per record of the
// monster file tdata5.tvl, whose names it lists.
#pragma once

#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "formats/confinement.h"

#include <QLineEdit>

namespace tavrel::editors {

class Confinement : public EditorWindow {
    Q_OBJECT
public:
    Confinement();

    // The monster record (and entry) of the chosen list line, 2 or more; 0 while
    // none is chosen.
    int SelectedEntry = 0;

    RecordListBox* MonsterNames = nullptr;
    QLineEdit* MonsterName = nullptr;
    QLineEdit* GoodText = nullptr;
    QLineEdit* NeutralText = nullptr;
    QLineEdit* EvilText = nullptr;

    void MonsterNames_Click(int index);
    // An entry that holds monsters names its monster; an emptied one is all 0.
    void UpdateEntryIdentity();

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString saveQuestion() const override;

private:
    tavrel::ConfinementEntry* currentEntry();
    void setBoxesEnabled(bool on);
    // Shows the entry chosen (SelectedEntry), changing nothing.
    void showEntry();
};

}  // namespace tavrel::editors
