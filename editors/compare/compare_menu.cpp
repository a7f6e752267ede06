/*
 * Ties the main window's comparison commands to the single ReferenceSet. Compare With Directory
 * and Compare With Backup both load through compareWithDirectory or compareWithBackups, which show
 * a refusal as a warning box. A directory taken is written to the settings and compared with again
 * at the next start, and Stop Comparing clears that setting. Next and Previous Difference pass a
 * step of 1 or -1 to the CompareView of the active EditorWindow. They stay enabled only while one
 * of that window's views compares, following both the active window and ReferenceSet::changed.
 */
#include "editors/compare/compare_menu.h"

#include "app/app_settings.h"
#include "app/frame_menus.h"
#include "app/messages.h"
#include "app/variables.h"
#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "formats/backup_history.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace fs = std::filesystem;

namespace tavrel::editors {
namespace {

// Each load is given the version pair currently chosen in the application variables.
GameVersion versionInUse() {
    const app::Variables& v = app::variables();
    return GameVersion{v.GameVersion, v.GameIIVersion};
}

fs::path installDirectory() { return fs::path(app::variables().InstallDirectory.toStdString()); }

// The loads return a message only when they refuse a set; no message means the set was taken, and
// true is returned.
bool refusedOrTaken(QWidget* parent, const std::optional<QString>& refused) {
    if (!refused) return true;
    app::showMessage(parent, *refused, QMessageBox::Warning);
    return false;
}

}  // namespace

bool compareWithDirectory(QWidget* parent, const fs::path& dir) {
    // The directory is written to the settings only after the set has been taken.
    if (!refusedOrTaken(parent, ReferenceSet::instance().loadDirectory(dir, versionInUse()))) return false;
    app::AppSettings::write({{kCompareDirectoryKey, QString::fromStdString(dir.string())}});
    return true;
}

bool compareWithBackups(QWidget* parent, const QDateTime& time) {
    return refusedOrTaken(parent, ReferenceSet::instance().loadBackups(installDirectory(), time, versionInUse()));
}

// Returns false for no window. A view whose list is visible wins; otherwise the first view is
// used, and false is returned when the window has no views.
bool goToDifference(EditorWindow* window, int step) {
    if (!window) return false;
    const std::vector<CompareView*> views = CompareView::of(window);
    // The list in sight (the customiser shows one list per page).
    for (CompareView* v : views)
        if (v->list() && v->list()->isVisible()) return v->goToDifference(step);
    return !views.empty() && views.front()->goToDifference(step);
}

// Collects every valid backup time of each reference file into a std::set, which drops duplicates
// and sorts them in ascending order, then walks it in reverse so the newest time comes first. Each
// row names the files that backupsAt would take for that time, and keeps the time in Qt::UserRole
// for chosen().
BackupChooser::BackupChooser(const fs::path& installDir, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BackupChooser"));
    setWindowTitle(QStringLiteral("Compare With Backup"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Compare with the backups kept at this time (for each file the newest "
                                            "kept at or before it):"),
                             this);
    label->setWordWrap(true);
    BackupList = new QListWidget(this);
    BackupList->setObjectName(QStringLiteral("BackupList"));
    label->setBuddy(BackupList);
    std::set<QDateTime> times;
    for (int n : kReferenceFiles)
        for (const fs::path& p : keptBackups(installDir, n))
            if (const QDateTime t = ReferenceSet::backupTime(p); t.isValid()) times.insert(t);
    for (auto it = times.rbegin(); it != times.rend(); ++it) {
        const std::map<int, fs::path> set = ReferenceSet::backupsAt(installDir, *it);
        QStringList files;
        for (const auto& [n, path] : set) files << QString::fromStdString(dataFileName(n));
        auto* item = new QListWidgetItem(it->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("   (") +
                                         files.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                         BackupList);
        item->setData(Qt::UserRole, *it);
    }
    // The newest time is preselected; with no rows OK stays disabled and a line names the backup
    // folder that was searched.
    if (BackupList->count()) BackupList->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(BackupList->count() > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BackupList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(label);
    if (!BackupList->count())
        layout->addWidget(new QLabel(QStringLiteral("No backup is kept yet under ") +
                                     QDir::toNativeSeparators(QString::fromStdString((installDir / kBackupHistoryFolder).string())),
                                     this));
    layout->addWidget(BackupList, 1);
    layout->addWidget(buttons);
    resize(460, 320);
}

// Gives an invalid QDateTime when no row is current, which the caller tests before comparing.
QDateTime BackupChooser::chosen() const {
    const QListWidgetItem* item = BackupList->currentItem();
    return item ? item->data(Qt::UserRole).toDateTime() : QDateTime();
}

void addCompareMenus(app::FrameMenus& menus) {
    // No access key on the title: the windows' own Alt+letter keys stay theirs.
    QMenu* menu = menus.addMenuBeforeHelp(QStringLiteral("Compare"), QStringLiteral("CompareMenu"));
    // The menu bar's window parents the dialogs and message boxes and owns the connections made
    // below.
    QWidget* frame = menus.menuBar()->window();
    QAction* directory = menu->addAction(QStringLiteral("Compare With Directory…"));
    directory->setObjectName(QStringLiteral("CompareDirectoryAction"));
    QAction* backup = menu->addAction(QStringLiteral("Compare With Backup…"));
    backup->setObjectName(QStringLiteral("CompareBackupAction"));
    QAction* stop = menu->addAction(QStringLiteral("Stop Comparing"));
    stop->setObjectName(QStringLiteral("StopComparingAction"));
    stop->setEnabled(false);
    // Stop Comparing is enabled again after each change of the set, and only while a set is
    // active.
    QObject::connect(&ReferenceSet::instance(), &ReferenceSet::changed, stop,
                     [stop] { stop->setEnabled(ReferenceSet::instance().active()); });

    // The directory dialog opens at the directory kept in the settings; a cancelled dialog returns
    // an empty string and nothing is loaded.
    QObject::connect(directory, &QAction::triggered, frame, [frame] {
        const QString kept = app::AppSettings::read(kCompareDirectoryKey, QString());
        const QString dir = QFileDialog::getExistingDirectory(frame, QStringLiteral("Compare With Directory"), kept);
        if (!dir.isEmpty()) compareWithDirectory(frame, fs::path(dir.toStdString()));
    });
    QObject::connect(backup, &QAction::triggered, frame, [frame] {
        BackupChooser chooser(installDirectory(), frame);
        if (chooser.exec() == QDialog::Accepted && chooser.chosen().isValid()) compareWithBackups(frame, chooser.chosen());
    });
    // The kept directory is cleared as well, so the next start does not compare again.
    QObject::connect(stop, &QAction::triggered, frame, [] {
        ReferenceSet::instance().stop();
        app::AppSettings::write({{kCompareDirectoryKey, QString()}});
    });

    // Both actions belong to the menus object and sit in the Edit menu with F8 and Shift+F8 as
    // their shortcuts.
    auto* next = new QAction(QStringLiteral("Next Difference"), &menus);
    next->setObjectName(QStringLiteral("NextDifferenceAction"));
    next->setShortcut(QKeySequence(Qt::Key_F8));
    auto* previous = new QAction(QStringLiteral("Previous Difference"), &menus);
    previous->setObjectName(QStringLiteral("PreviousDifferenceAction"));
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    menus.addItem(menus.editMenu(), next);
    menus.addItem(menus.editMenu(), previous);
    // When the active window is not an EditorWindow the cast gives null, and goToDifference then
    // does nothing.
    QObject::connect(next, &QAction::triggered, frame,
                     [&menus] { goToDifference(qobject_cast<EditorWindow*>(menus.activeWindow()), 1); });
    QObject::connect(previous, &QAction::triggered, frame,
                     [&menus] { goToDifference(qobject_cast<EditorWindow*>(menus.activeWindow()), -1); });
    // They work while an editor window that compares is active.
    auto follow = [next, previous, &menus] {
        // The items are enabled when any view of the active window compares. The function runs
        // once at once to set the first state, then on each change of active window or of the set.
        const auto* window = qobject_cast<EditorWindow*>(menus.activeWindow());
        bool can = false;
        if (window)
            for (CompareView* v : CompareView::of(window)) can = can || v->comparing();
        next->setEnabled(can);
        previous->setEnabled(can);
    };
    QObject::connect(&menus, &app::FrameMenus::activeWindowChanged, next, follow);
    QObject::connect(&ReferenceSet::instance(), &ReferenceSet::changed, next, follow);
    follow();

    // The directory compared with at the last start is compared with again,
    // once the start-up has chosen the version in use; a set that no longer
    // reads as that version is said as when it is chosen.
    const QString kept = app::AppSettings::read(kCompareDirectoryKey, QString());
    // The directory is loaded again only when it still exists and a game version has been chosen.
    // singleShot(0) defers the load until the event loop runs, and it is skipped if a set has
    // become active by then.
    if (!kept.isEmpty() && QFileInfo(kept).isDir() && app::variables().GameVersion != 0)
        QTimer::singleShot(0, frame, [frame, kept] {
            if (!ReferenceSet::instance().active()) compareWithDirectory(frame, fs::path(kept.toStdString()));
        });
}

}  // namespace tavrel::editors
