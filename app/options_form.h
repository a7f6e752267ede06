// Where the user chooses the game version, its directory, whether Tavrel II is
// 1.85 or later, and whether character levels may be edited.
#pragma once

#include "app/child_window.h"

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace tavrel::app {

class OptionsForm : public ChildWindow {
    Q_OBJECT
public:
    // Pixels above the middle of the frame where the window opens.
    static constexpr int kRaise = 13;

    explicit OptionsForm(QWidget* parent = nullptr);

    // The directory the picker has open.
    QString pickerDirectory() const { return pickerDirectory_; }
    // Opens `dir` in the picker, as the user would; false (and the picker keeps
    // what it showed) when there is no such directory.
    bool setPickerDirectory(const QString& dir);

    void MVersion_Click(int index);
    void DirList_Click(const QString& dir);
    void ApplyButton_Click();
    void OkayButton_Click();
    void CancelButton_Click();

    QRadioButton* MVersion[3] = {};
    QCheckBox* M2Check = nullptr;
    QCheckBox* LevelEditCheck = nullptr;
    QTreeView* DirList = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* OkayButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Scrolls the folder tree to the open folder once the tree has its size.
    void bringPickerIntoView();
    // Apply's four steps; false when the settings could not be written.
    bool apply();

    QFileSystemModel* model_ = nullptr;
    QLabel* dirLabel_ = nullptr;
    QString pickerDirectory_;
    bool settingPicker_ = false;
    bool followPicker_ = true;  // keep the open folder in view while the tree loads
};

}  // namespace tavrel::app
