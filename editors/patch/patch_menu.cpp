/*
 * Adds the File menu's patch export and apply items and does their work. Export first saves the
 * modified editor windows whose Save button is enabled, then has makePatch compare the set
 * compared with against the data directory, and writes the result with writeOwnFile. Apply reads
 * and parses a patch file and plans it against the data directory, keeping what was read in a
 * FilesAsRead; it shows the plan in a PatchPreview and then calls applyPlanned. applyPlanned backs
 * up each data file before it is written and reloads every open window. Both file choosers start
 * in the folder stored under kPatchDirectoryKey, and they show their dialog through
 * runPatchFileDialog.
 */
#include "editors/patch/patch_menu.h"

#include "app/app_settings.h"
#include "app/backups.h"
#include "app/frame_menus.h"
#include "app/messages.h"
#include "app/variables.h"
#include "editors/compare/reference_set.h"
#include "editors/editor_window.h"
#include "editors/patch/patch_preview.h"
#include "formats/patch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tavrel::editors {

// The default chooser runs the dialog modally. It gives the first selected file, or an empty
// QString when the dialog is rejected or nothing is selected, because value(0) on an empty list is
// empty.
std::function<QString(QFileDialog& dialog)> runPatchFileDialog = [](QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
};

namespace {

// The first filter is the one the chooser shows at first, so patch files are listed unless the
// user picks "All files".
const QString kFilter = QStringLiteral("Patches (*.tvpatch);;All files (*)");
// The folder of the last patch exported or applied, where the choosers start.
const QString kPatchDirectoryKey = QStringLiteral("Patch Directory");

QString text(const std::string& s) { return QString::fromStdString(s); }

// A patch of every field of two large sets takes seconds to read, check or
// write: the mouse pointer says so meanwhile.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each guard pushes one cursor and pops it in its
    // destructor, even when a patch function throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted so that each constructor is matched by exactly one restore.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void say(QWidget* frame, const QString& message, QMessageBox::Icon icon = QMessageBox::Information) {
    app::showMessage(frame, message, icon);
}

// Only the first QMdiArea under the frame is searched. Sub-windows that qobject_cast does not turn
// into an EditorWindow are left out, and a frame without an area gives an empty list.
QList<EditorWindow*> editorWindows(QWidget* frame) {
    QList<EditorWindow*> out;
    if (auto* area = frame->findChild<QMdiArea*>())
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* e = qobject_cast<EditorWindow*>(w)) out << e;
    return out;
}

// Gives the titles of the windows whose modified flag is set. Apply uses them to refuse, and
// Export uses them to name what the patch leaves out.
QStringList unsavedWindows(QWidget* frame) {
    QStringList names;
    for (EditorWindow* w : editorWindows(frame))
        if (w->isWindowModified()) names << w->windowTitle();
    return names;
}

// Example: {"Race Editor", "Item Editor"} becomes "Race Editor", "Item Editor", each name in
// double quotes and separated by a comma and a space.
QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names) quoted << QStringLiteral("\"%1\"").arg(n);
    return quoted.join(QStringLiteral(", "));
}

QString chooseFile(QWidget* frame, const QString& title, const QString& name, bool saving) {
    const QString start = app::AppSettings::read(kPatchDirectoryKey, QString());
    QFileDialog dialog(frame, title, start, kFilter);
    dialog.setObjectName(name);
    // When saving, the chooser proposes changes.tvpatch and adds the tvpatch suffix when the typed
    // name has none. Opening accepts only a file that exists.
    if (saving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("tvpatch"));
        dialog.selectFile(QStringLiteral("changes.tvpatch"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QString chosen = runPatchFileDialog(dialog);
    // The folder is stored only when a file was chosen, so a cancel keeps the folder used last.
    if (!chosen.isEmpty())
        app::AppSettings::write({{kPatchDirectoryKey, QFileInfo(chosen).absolutePath()}});
    return chosen;
}

// The data file number of a file named tdataN.tvl (in any letter case).
std::optional<int> fileNumberOf(const fs::path& path) {
    const QString name = text(path.filename().string()).toLower();
    // The lowercased name is compared with the file name of each kind in dataKinds(). A name that
    // matches none gives nullopt.
    for (const DataKindInfo& k : dataKinds())
        if (name == text(dataFileName(k.fileNumber))) return k.fileNumber;
    return std::nullopt;
}

// Each note and each warning starts on a new line, so the result can be appended directly after a
// sentence. With nothing in either, it is empty.
QString linesOf(const std::vector<std::string>& lines, const ReadWarnings& warnings) {
    QString out;
    for (const std::string& l : lines) out += QStringLiteral("\n") + text(l);
    for (const ReadWarning& w : warnings) out += QStringLiteral("\nWarning: ") + text(w.text());
    return out;
}

// Writes the plan's files as the preview's Apply does. False when nothing was
// written; the user has been told why.
bool applyPlanned(QWidget* frame, const patch::Plan& plan, FilesAsRead& read, bool skipConflicts) {
    // The unsaved check is repeated just before writing, because the reload at the end would throw
    // away a window's unsaved edits.
    if (const QStringList unsaved = unsavedWindows(frame); !unsaved.isEmpty()) {
        say(frame,
            QStringLiteral("The patch was not applied: %1 %2 unsaved changes. Save or undo them first.")
                .arg(quotedList(unsaved), unsaved.size() == 1 ? QStringLiteral("has") : QStringLiteral("have")),
            QMessageBox::Warning);
        return false;
    }
    // The callback sets this, so the failure message can tell a failed backup apart from other
    // failures.
    std::string backupFailed;
    patch::Applied done;
    try {
        const WaitCursor wait;
        // The callback backs up each file about to be written and returns the first failed
        // backup's Status. The message at the backup branch then reports that no file was changed.
        done = patch::applyPlan(plan, read, skipConflicts, [&backupFailed](const std::vector<FileContent>& files) {
            // Each file written is backed up first, as opening its editor does.
            for (const FileContent& f : files) {
                const std::optional<int> n = fileNumberOf(f.path);
                // A file whose name is not a known data file gets no backup and does not stop the
                // others.
                if (!n) continue;
                if (Status s = app::makeDataFileBackup(*n); !s) {
                    backupFailed = dataFileName(*n);
                    return s;
                }
            }
            return Status::success();
        });
    } catch (const patch::PatchError& e) {
        say(frame, QStringLiteral("The patch was not applied: %1. No file was changed.").arg(text(e.what())),
            QMessageBox::Warning);
        return false;
    }
    if (!done.status) {
        QString message;
        // The failures are told in this order: a failed backup, then files that differ from what
        // the plan read (changedOnDisk), then any other status message.
        if (!backupFailed.empty()) {
            message = QStringLiteral("The backup of %1 could not be made, so the patch was not applied. No file "
                                     "was changed.\n\n%2")
                          .arg(text(backupFailed), QString::fromLocal8Bit(done.status.message));
        } else if (!done.changedOnDisk.empty()) {
            QStringList names;
            for (const fs::path& f : done.changedOnDisk) names << text(f.filename().string());
            // Example: changedOnDisk holds only tdata1.tvl, giving "tdata1.tvl changed on disk
            // after the patch was checked against it …".
            message = QStringLiteral("%1 changed on disk after the patch was checked against %2 (perhaps the game "
                                     "saved). Nothing was written; apply the patch again to check it against the "
                                     "files as they are now.")
                          .arg(names.join(QStringLiteral(", ")),
                               names.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        } else {
            message = QStringLiteral("The patch was not applied.\n\n%1").arg(QString::fromLocal8Bit(done.status.message));
        }
        say(frame, message, QMessageBox::Warning);
        return false;
    }
    // The counts come from the plan's states, not from the bytes written. AlreadyApplied changes
    // are counted in neither. Conflicts reach this point only with Skip checked, because the
    // preview's Apply is otherwise disabled whenever a conflict exists, so each one counts as
    // skipped.
    std::size_t applied = 0, skipped = 0;
    for (const patch::PlannedChange& pc : plan.changes) {
        if (pc.state == patch::State::Apply) ++applied;
        if (pc.state == patch::State::Conflict) ++skipped;
    }
    // An empty done.files means every change was already applied or skipped. The function returns
    // false and no window is reloaded.
    if (done.files.empty()) {
        say(frame, QStringLiteral("Nothing was written: no change of the patch is left to apply here."));
        return false;
    }
    // The open windows show the files as they are now.
    for (EditorWindow* w : editorWindows(frame)) w->RevertButton_Click();
    QStringList files;
    for (const FileContent& f : done.files) files << text(f.path.filename().string());
    // Example: 1 applied change written to tdata5.tvl gives "The patch was applied: 1 change
    // written to tdata5.tvl."
    QString message = QStringLiteral("The patch was applied: %1 %2 written to %3.")
                          .arg(QString::number(qulonglong(applied)),
                               applied == 1 ? QStringLiteral("change") : QStringLiteral("changes"),
                               files.join(QStringLiteral(", ")));
    if (skipped)
        message += QStringLiteral(" %1 conflicting %2 skipped.")
                       .arg(QString::number(qulonglong(skipped)),
                            skipped == 1 ? QStringLiteral("change was") : QStringLiteral("changes were"));
    say(frame, message);
    return true;
}

}  // namespace

bool exportChangesAsPatch(QWidget* frame) {
    // Without an active reference set there is nothing to compare with, so nothing is asked or
    // written.
    if (!ReferenceSet::instance().active()) {
        say(frame, QStringLiteral("Export Changes as Patch writes the changes since the set compared with: choose "
                                  "one in the Compare menu first."));
        return false;
    }
    // The patch is of the files as saved: a window's unsaved changes are saved
    // first, if its user says so.
    auto* area = frame->findChild<QMdiArea*>();
    // Each modified window is made active before its Save is clicked, as a user would see it. A
    // window whose Save is disabled or fails stays modified, and the next line collects it for the
    // final message.
    for (EditorWindow* w : editorWindows(frame)) {
        if (!w->isWindowModified()) continue;
        if (area) area->setActiveSubWindow(w);
        if (QAbstractButton* save = w->saveButton(); save && save->isEnabled()) save->click();
    }
    const QStringList unsaved = unsavedWindows(frame);

    // The file is chosen only after the saves, so a cancel here keeps those saves.
    const QString chosen = chooseFile(frame, QStringLiteral("Export Changes as Patch"), QStringLiteral("ExportPatchFile"), true);
    if (chosen.isEmpty()) return false;
    const ReferenceTables* reference = ReferenceSet::instance().tables();
    // If the set has no tables, the function returns without a message.
    if (!reference) return false;
    const QString referenceName = ReferenceSet::instance().name();
    app::setDataDirectoryForEditor();
    const fs::path dataDir = app::dataDirectoryPath();
    std::vector<std::string> notes;
    ReadWarnings warnings;
    patch::Patch made;
    try {
        const WaitCursor wait;
        // Compares the reference files with the saved files in dataDir and fills notes and
        // warnings. Any std::exception is caught here, which is broader than Apply's catch.
        made = patch::makePatch(reference->files, referenceName.toStdString(), dataDir, reference->version, {}, notes,
                                warnings);
    } catch (const std::exception& e) {
        say(frame, QStringLiteral("No patch was written: %1").arg(text(e.what())), QMessageBox::Warning);
        return false;
    }
    if (made.changes.empty()) {
        say(frame, QStringLiteral("No patch was written: the saved files hold no change of a field since %1.%2")
                       .arg(referenceName, linesOf(notes, warnings)));
        return false;
    }
    const std::string written = patch::writePatch(made);
    const fs::path path = app::toPath(chosen);
    // A bare file name has no parent path, so it is written into the current directory ".".
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (Status s = writeOwnFile(dir, path.filename().string(), Bytes(written.begin(), written.end())); !s) {
        say(frame, QStringLiteral("No patch was written.\n\n%1").arg(QString::fromLocal8Bit(s.message)),
            QMessageBox::Warning);
        return false;
    }
    // Example: 3 changes since a set named Base give "…changes.tvpatch holds the 3 changes of the
    // saved files since Base.", followed by the notes and warnings.
    QString message = QStringLiteral("%1 holds the %2 %3 of the saved files since %4.")
                          .arg(QDir::toNativeSeparators(chosen), QString::number(qulonglong(made.changes.size())),
                               made.changes.size() == 1 ? QStringLiteral("change") : QStringLiteral("changes"),
                               referenceName);
    if (!unsaved.isEmpty())
        message += QStringLiteral(" The unsaved changes of %1 are not in it.").arg(quotedList(unsaved));
    say(frame, message + linesOf(notes, warnings));
    return true;
}

bool applyPatch(QWidget* frame) {
    if (const QStringList unsaved = unsavedWindows(frame); !unsaved.isEmpty()) {
        say(frame,
            QStringLiteral("A patch cannot be applied while %1 %2 unsaved changes. Save or undo them first.")
                .arg(quotedList(unsaved), unsaved.size() == 1 ? QStringLiteral("has") : QStringLiteral("have")),
            QMessageBox::Warning);
        return false;
    }
    const GameVersion version = gameVersionInUse();
    // The version in use must be game 1 or 2, because it is compared with the patch's version
    // below.
    if (version.game != 1 && version.game != 2) {
        say(frame, QStringLiteral("Choose the game version in the options first."), QMessageBox::Warning);
        return false;
    }
    const QString chosen = chooseFile(frame, QStringLiteral("Apply Patch"), QStringLiteral("ApplyPatchFile"), false);
    if (chosen.isEmpty()) return false;
    const QString shownName = QDir::toNativeSeparators(chosen);
    // The whole file is read in binary. A file that cannot be opened leaves `in` failed, and that
    // is caught by the check below.
    std::ifstream in(app::toPath(chosen), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    if (!in) {
        say(frame, QStringLiteral("The patch %1 cannot be read.").arg(shownName), QMessageBox::Warning);
        return false;
    }
    patch::Patch read;
    try {
        const WaitCursor wait;
        read = patch::readPatch(content.str());
    } catch (const patch::PatchError& e) {
        say(frame, QStringLiteral("%1 cannot be applied: %2.").arg(shownName, text(e.what())), QMessageBox::Warning);
        return false;
    }
    if (read.version.game != version.game || (!version.isGameI() && read.version.gameIIVersion != version.gameIIVersion)) {
        say(frame, QStringLiteral("%1 is a patch for %2; the files in use are %3.")
                       .arg(shownName, versionName(read.version), versionName(version)),
            QMessageBox::Warning);
        return false;
    }
    app::setDataDirectoryForEditor();
    const fs::path dataDir = app::dataDirectoryPath();
    ReadWarnings warnings;
    FilesAsRead asRead;  // what the check read, so that Apply sees a file changed since
    patch::Plan plan;
    try {
        const WaitCursor wait;
        // The guard lasts only for this block, so it records the reads made while planning.
        // applyPlanned later compares those reads with the files on disk.
        RememberReads reads(asRead);
        plan = patch::planPatch(read, dataDir, warnings);
    } catch (const std::exception& e) {
        say(frame, QStringLiteral("%1 cannot be applied to %2: %3.")
                       .arg(shownName, app::fromPath(dataDir), text(e.what())),
            QMessageBox::Warning);
        return false;
    }
    // The preview keeps a reference to plan. plan is a local that outlives the dialog's exec.
    PatchPreview preview(plan, QFileInfo(chosen).fileName(), warnings, frame);
    if (preview.exec() != QDialog::Accepted) return false;
    // The user's Skip choice decides whether conflicting changes are left out.
    return applyPlanned(frame, plan, asRead, preview.skipConflicts());
}

void addPatchMenuItems(app::FrameMenus& menus) {
    QWidget* frame = menus.menuBar()->window();
    auto* exportItem = new QAction(QStringLiteral("&Export Changes as Patch…"), &menus);
    exportItem->setObjectName(QStringLiteral("ExportPatchAction"));
    auto* applyItem = new QAction(QStringLiteral("&Apply Patch…"), &menus);
    applyItem->setObjectName(QStringLiteral("ApplyPatchAction"));
    menus.addItem(menus.fileMenu(), exportItem);
    menus.addItem(menus.fileMenu(), applyItem);
    // Export is enabled only while a reference set is active. It follows each change of the set,
    // and the direct call sets its first state.
    auto follow = [exportItem] { exportItem->setEnabled(ReferenceSet::instance().active()); };
    // exportItem is the connection's context, so the connection ends when the action is destroyed.
    QObject::connect(&ReferenceSet::instance(), &ReferenceSet::changed, exportItem, follow);
    follow();
    // The lambdas capture frame, which is the menu bar's window, so both items work on that
    // frame's editor windows.
    QObject::connect(exportItem, &QAction::triggered, frame, [frame] { exportChangesAsPatch(frame); });
    QObject::connect(applyItem, &QAction::triggered, frame, [frame] { applyPatch(frame); });
}

}  // namespace tavrel::editors
