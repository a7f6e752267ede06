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

namespace tavrel::editors {

// Adds the Compare menu before `before` (the Help menu; nullptr: at the end)
// and the two Edit items to `edit`.
void addCompareMenus(QMainWindow* frame, QMenu* edit, QMenu* before);

// Compares with the set in `dir`, as Compare With Directory does once the
// directory is chosen: a refused set is said in a message box over `parent`.
bool compareWithDirectory(QWidget* parent, const std::filesystem::path& dir);
// The same for the kept backups of one time.
bool compareWithBackups(QWidget* parent, const QDateTime& time);
// Next (1) or previous (-1) difference in the active editor window.
bool goToDifference(int step);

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
