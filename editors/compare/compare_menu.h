// The main window's "Compare" menu (Compare With Directory…, Compare With
// Backup…, Stop Comparing) and the Edit menu's Next Difference (F8) and
// Previous Difference (Shift+F8), which work on the active editor window.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <filesystem>

class QListWidget;
class QMainWindow;
class QMenu;
class QWidget;

namespace tavrel::app {
class FrameMenus;
}

namespace tavrel::editors {

// Adds the Compare menu before Help and the two items of the Edit menu.
void addCompareMenus(app::FrameMenus& menus);

// Compares with the set in `dir`, as Compare With Directory does once the
// directory is chosen: a refused set is said in a message box over `parent`.
bool compareWithDirectory(QWidget* parent, const std::filesystem::path& dir);
// The same for the kept backups of one time.
bool compareWithBackups(QWidget* parent, const QDateTime& time);
class EditorWindow;
// Next (1) or previous (-1) difference in an editor window.
bool goToDifference(EditorWindow* window, int step);

// The setting that keeps the directory compared with for the next start.
inline const QString kCompareDirectoryKey = QStringLiteral("Compare Directory");

// The kept backup generations by time, newest first; OK takes the one chosen.
class BackupChooser : public QDialog {
    Q_OBJECT
public:
    BackupChooser(const std::filesystem::path& installDir, QWidget* parent = nullptr);
    QDateTime chosen() const;
    QListWidget* BackupList = nullptr;
};

}  // namespace tavrel::editors
