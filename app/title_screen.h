// The program's hub: title, version, the ten editor buttons and the buttons for
// options, help, about, credits and exit.
#pragma once

#include "app/child_window.h"
#include "app/launcher.h"

#include <QHash>

class QLabel;
class QPushButton;

namespace tavrel::app {

class MainForm;

// The first record positions of the monster, item and spell files.
struct StartPositions {
    qint32 monster, item, spell;
};
inline constexpr StartPositions kGameIStartPositions{481, 376, 151};
inline constexpr StartPositions kGameIIStartPositions{14, 14, 12};

class TitleScreen : public ChildWindow {
    Q_OBJECT
public:
    explicit TitleScreen(MainForm* frame);

    // Every time the title screen becomes the active window: empties the tables,
    // sets the buttons by the game version, and the directory in use and the
    // start positions from it.
    void Form_Activate();

    QPushButton* button(const QString& name) const { return buttons_.value(name); }
    // The ten editor buttons, in the order of editorLaunches().
    QList<QPushButton*> editorButtons() const;

    void EditorButton_Click(const EditorLaunch& launch);
    // What an editor button does: tests the files, makes the backup and opens
    // the window. The window, or nullptr when it did not open (the user was told).
    ChildWindow* openEditor(const EditorLaunch& launch);
    void OptionsButton_Click();
    void AboutButton_Click();
    void CreditsButton_Click();
    void HelpButton_Click();
    void MapButton_Click();
    void ExitButton_Click();

    // Shows `window` with the title screen disabled until it closes; the title
    // screen is then activated again.
    void openChild(ChildWindow* window, int raise = 0);

    // F1 on the title screen opens the manual's contents.
    QString helpPage() const override { return {}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The hub stays for the whole run: the platform's close keys do not close it.
    void closeEvent(QCloseEvent* event) override;

private:
    void childClosed();
    // Tests each file of `files` in the directory in use; shows `message` at the
    // first one missing.
    bool filesPresent(const std::vector<int>& files, const QString& message);

    MainForm* frame_;
    QHash<QString, QPushButton*> buttons_;
    QLabel* versionLabel_ = nullptr;
    QLabel* warningLabel_ = nullptr;
};

}  // namespace tavrel::app
