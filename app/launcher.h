// What each editor button of the title screen needs before its window opens.
#pragma once

#include "app/child_window.h"

#include <QString>

#include <functional>
#include <vector>

namespace tavrel::app {

struct EditorLaunch {
    QString button;                // objectName of the title screen's button
    std::vector<int> files;        // data files tdataN.tvl that must exist, tested in this order
    std::vector<int> gameIIFiles;  // tested next, only when Tavrel II is edited
    QString missingMessage;        // shown, for each group, when a file of it is missing
    int backupFile = 0;            // tdataN.tvl copied to tdataN.bak before the window opens; 0 none
    // Makes the editor window once its files exist and its backup is made; it
    // reads its files when it is made. nullptr: the window did not open. Empty
    // while the editor is not built.
    std::function<ChildWindow*()> open;
};

inline const QString kDataFileMissing = QStringLiteral(
    "A data file is missing - perhaps this is your backup directory?  Check the directory for your files.");
inline const QString kCharacterFileMissing =
    QStringLiteral("There is no character file here - Check the directory for your files.");

// One entry per editor button, in the title screen's order. Each editor's
// window is added here by giving its entry an `open`.
std::vector<EditorLaunch>& editorLaunches();

// Gives the entries of the editor windows that are built their `open`. Defined
// by the editors' library; the shell names no editor.
void registerEditorWindows(std::vector<EditorLaunch>& launches);

}  // namespace tavrel::app
