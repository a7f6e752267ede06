// The character transfer: copies one whole character slot of a source character
// file over a slot of a destination character file (a Tavrel I character into a
// Tavrel II file, say). The slot is copied byte for byte; nothing outside the
// destination slot changes.
#pragma once

#include "editors/editor_window.h"
#include "editors/record_list_box.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace tavrel::editors {

class Converter : public EditorWindow {
    Q_OBJECT
public:
    Converter();

    // Shows a file chooser and gives the chosen file's path, or nothing when the
    // user cancels. Tests replace it so that no dialog waits for a user.
    static std::function<QString(QFileDialog& dialog)> runFileDialog;

    // The two files, as the file system names them.
    QString Tavrel1File;
    QString Tavrel2File;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* StatusLabel1 = nullptr;
    QLabel* StatusLabel2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    RecordListBox* TavrelICharacterList = nullptr;
    RecordListBox* TavrelIICharacterList = nullptr;
    QPushButton* SourceFileButton = nullptr;
    QPushButton* DestinationFileButton = nullptr;
    QLabel* WarningLabel = nullptr;
    QPushButton* ConvertButton = nullptr;

    void SourceFileButton_Click();
    void DestinationFileButton_Click();
    void TavrelICharacterList_Click();
    void TavrelIICharacterList_Click();
    void ConvertButton_Click();

protected:
    bool readFiles(bool opening) override;
    void clearFields() override {}

private:
    enum class Side { Source, Destination };
    // Reads one side's names into its table and list. False when the file cannot
    // be read; the list is then empty and the user has been told why.
    bool readNames(Side side);
    void showStatus();
    // Convert works while both lists have a chosen line and the destination's is
    // not a blank slot.
    void updateConvertEnabled();
    static int selectedRow(const RecordListBox* list);
    QString chooseFile(const QString& dialogName);
    // The copy itself; a failure leaves both files as they were.
    tavrel::Status transfer(std::size_t sourceSlot, std::size_t destinationSlot);
    static bool blank(const std::string& name);
};

}  // namespace tavrel::editors
