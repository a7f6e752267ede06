// The store editor: how many of each item the game's store holds, under the
// four headings Unaligned, Good, Neutral and Evil (tdata6.tvl, one entry per
// record of tdata3.tvl in the same order).
#pragma once

#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "formats/store.h"

#include <QLabel>
#include <QLineEdit>

#include <array>

namespace tavrel::editors {

class StoreEditor : public EditorWindow {
    Q_OBJECT
public:
    StoreEditor();

    int CurrentEntry = 0;  // k, the entry of item k; 0 while none is chosen

    RecordListBox* ItemNames = nullptr;
    QLineEdit* ItemName = nullptr;
    QLineEdit* UnalignedText = nullptr;
    QLineEdit* GoodText = nullptr;
    QLineEdit* NeutralText = nullptr;
    QLineEdit* EvilText = nullptr;
    QLabel* NoEntryLabel = nullptr;  // says why an item beyond the store file's end cannot be stocked

    void ItemNames_Click(int k);
    // Entry k names its item while it holds stock, and nothing otherwise.
    void StoreNormalise();

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;
    QString saveQuestion() const override;

private:
    tavrel::StoreEntry* currentEntry();
    std::array<QLineEdit*, 4> countBoxes() const { return {UnalignedText, GoodText, NeutralText, EvilText}; }
    void setBoxesEnabled(bool names, bool counts);
    // Shows the entry chosen (CurrentEntry), changing nothing.
    void showEntry();
};

}  // namespace tavrel::editors
