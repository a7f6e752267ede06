// The customiser: renames the monsters, items and spells of tdata5.tvl,
// tdata3.tvl and tdata2.tvl and, in Tavrel II, edits their descriptions in
// tdata19.tvl, tdata20.tvl and tdata31.tvl. It keeps each record's other bytes
// as read and saves all six files together. It takes no backup: its
// Instructions page tells the user to make one.
#pragma once

#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "formats/customiser.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <array>
#include <string>

namespace tavrel::editors {

class Customiser : public EditorWindow {
    Q_OBJECT
public:
    Customiser();

    // The four fixed texts of the Instructions page, in order.
    static const std::array<const char*, 4> InstructionTexts;
    static const QString NoneSelected;

    // One page of names: its list, name box and description box, and the entry
    // (1-based, in file order) the list has chosen; 0 while none is.
    struct Page {
        NameFileKind kind = NameFileKind::Monsters;
        RecordListBox* list = nullptr;
        QLineEdit* name = nullptr;
        QPlainTextEdit* description = nullptr;
        int selected = 0;
        // The name the box goes back to when it is left empty: the entry's name
        // when it was picked or when the box was last left.
        std::string lastName;
    };

    QTabWidget* CustomiserTab = nullptr;
    std::array<QLabel*, 4> InstructionText{};  // InstructionText(1) is [0]
    RecordListBox* MonstersList = nullptr;
    RecordListBox* SpellsList = nullptr;
    RecordListBox* ItemsList = nullptr;
    QLineEdit* MonsterName = nullptr;
    QLineEdit* SpellName = nullptr;
    QLineEdit* ItemName = nullptr;
    QPlainTextEdit* MonsterD = nullptr;
    QPlainTextEdit* SpellD = nullptr;
    QPlainTextEdit* ItemD = nullptr;

    Page& page(NameFileKind kind);

    // --- the window's own actions ----------------------------------------------------
    // The user chose entry k of a page's list.
    void List_Click(NameFileKind kind, int k);
    // The user changed the text of a page's name or description box.
    void Name_Change(NameFileKind kind);
    void D_Change(NameFileKind kind);
    // The user left a page's name box (or pressed Enter in it).
    void Name_LostFocus(NameFileKind kind);

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    // The tables as they are, without giving an emptied name box its name back.
    tavrel::Status writeForRecovery(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;
    // The customiser saves without asking.
    QString saveQuestion() const override { return {}; }
    QString saveFailedHeading() const override;

private:
    void buildPages();
    QWidget* buildNamePage(Page& p, const char* listName, const char* nameBox, const char* descriptionBox,
                           const QString& recordWord);
    void showDescription(Page& p);
    void setDescriptionText(Page& p, const QString& text, bool editable);
    void fillLists();

    std::array<Page, 3> pages_;  // by NameFileKind
    bool filling_ = false;       // the program, not the user, is changing a box
};

}  // namespace tavrel::editors
