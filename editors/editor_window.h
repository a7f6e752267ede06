// The pattern every editor window follows, written once.
//
// An editor window derives from EditorWindow and gives only what is its own:
// its pages, the table of its numeric boxes, its show function and its actions,
// plus these hooks:
//
//     bool readFiles(bool opening);              // fill the tables and lists
//     Status writeFiles(ProgressScope& progress); // write the tables
//     void clearFields();                        // what Re-load empties first
//     QString savedMessage() const;              // "Monsters have been saved!" (empty: none)
//     QString saveQuestion() const;              // the Yes/No before a save ("Do you
//                                                // REALLY want to save your changes?"
//                                                // unless overridden; empty: none)
//     QString saveFailedHeading() const;         // optional: first line after a failed save
//
// A window without Save (one whose own actions write, like the character
// transfer) makes only the Close button with makeCloseButton() and overrides
// neither writeFiles nor savedMessage.
//
// The base gives the rest: the window's class name and caption, the directory
// in use and the data file paths (found without regard to letter case), the
// progress window around a read or a write, the Save question, writer and
// confirmation or failure message (a failure names the file and the reason and
// keeps every edit in memory), the check before the write that no file changed
// on disk since the window read it (formats/file_watch.h: the user then picks
// Re-load, Overwrite or Cancel), Re-load without a new backup, Close (the title
// screen enables itself again when the window closes), and one message box for
// the warnings of a damaged file after each read. The launcher makes the
// backup before the window is built; a window makes none of its own.
//
// A window registers itself in its directory's CMakeLists.txt with
// tavrel_add_editor(registerXEditor ...) and defines
//
//     void registerXEditor(std::vector<app::EditorLaunch>& launches) {
//         EditorWindow::registerFor<XEditor>(launches, "XEditorButton");
//     }
//
// Its constructor builds its controls, calls setContent() and
// makeStandardButtons(); EditorWindow::open<XEditor>() then runs the first read.
#pragma once

#include "app/child_window.h"
#include "app/launcher.h"
#include "editors/editor_document.h"
#include "editors/record_list_box.h"
#include "formats/file_watch.h"
#include "formats/files.h"
#include "formats/read_warning.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QMdiArea;
class QPushButton;
class QLabel;

namespace tavrel::app {
class ProgressForm;
}

namespace tavrel::editors {

// A file's length in bytes, the total of a progress window; 0 when it cannot
// be read (the read then says why).
qint64 fileLength(const std::filesystem::path& p);

// The progress window for one read or write. It opens when made (when the main
// frame is there) and closes when destroyed. The text is the whole percentage of
// done of the total; a reader's or writer's Progress is made with reporter().
class ProgressScope {
public:
    // total 0: the total is the one the reader or writer reports. A scope not
    // `shown` (a write for the recovery copy) shows and counts nothing.
    explicit ProgressScope(qint64 total = 0, bool shown = true);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void setTotal(qint64 total);
    // Shows `done` (capped at the total).
    void show(qint64 done);
    // A Progress for a reader or writer whose positions count from `offset` in
    // this scope's total.
    tavrel::Progress reporter(qint64 offset = 0);

private:
    QPointer<app::ProgressForm> form_;
    qint64 total_ = 0;
    QString shown_;
    QElapsedTimer lastShown_;  // when the window was last redrawn
    bool visible_ = true;
};

class RecoveryKeeper;

class EditorWindow : public app::ChildWindow {
    Q_OBJECT
public:
    // Builds a window of type W and runs its first read. nullptr when a file
    // could not be read at all; the window has said why.
    template <class W>
    static app::ChildWindow* open() {
        auto* window = new W;
        if (!window->load(true)) {
            delete window;
            return nullptr;
        }
        window->placeCompareLabel();
        window->keepTabsInSight();
        window->keepControlsInReach();
        return window;
    }
    // Gives the title screen's button `button` the window W.
    template <class W>
    static void registerFor(std::vector<app::EditorLaunch>& launches, const QString& button) {
        for (app::EditorLaunch& l : launches)
            if (l.button == button)
                l.open = [button] {
                    app::ChildWindow* window = open<W>();
                    if (window) static_cast<EditorWindow*>(window)->opener_ = button;
                    return window;
                };
    }

    // Keeps the controls where the window puts them whatever a record holds
    // (see keepInReach); open() runs it once the first read filled the lists.
    void keepControlsInReach();
    // Puts CompareLabel just before the "Unsaved changes" marker, in the row the
    // window put the marker in.
    void placeCompareLabel();
    // Every tab of the window's pages in sight at the window's size, with its
    // whole caption: the pages are as wide as their tabs, never scrolled by arrows.
    void keepTabsInSight();

    // Runs a read of the window's files: clears the warnings, reads, and shows
    // the warnings of a damaged file in one message box. False when a file could
    // not be read at all.
    bool load(bool opening);

    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QPushButton* RevertButton = nullptr;
    // "Unsaved changes", shown beside the buttons while the table differs from
    // what was read or last saved (the window is then modified).
    QLabel* ModifiedMarker = nullptr;
    // "Compared with: NAME" while the window is compared with a reference set,
    // in room kept beside the marker whether shown or not (editors/compare).
    QLabel* CompareLabel = nullptr;

    // The window's editing model: every change of its table is a step on its stack.
    EditorDocument* document() const { return document_; }
    QUndoStack* undoStack() const override;
    QAbstractButton* saveButton() const override;

    // The window's recovery copy of its unsaved changes (see editors/recovery_keeper.h).
    RecoveryKeeper* recovery() const { return recovery_; }
    // What opens the window (its title-screen button), named in its recovery copy.
    const QString& opener() const { return opener_; }
    bool applyRecovered(const tavrel::RecoveryCopy& copy) override;

    // The main frame's window area, where the progress window and messages go.
    static QMdiArea* frameArea();

public slots:
    void SaveButton_Click();
    void RevertButton_Click();
    void CloseButton_Click();

protected:
    EditorWindow(const QString& className, const QString& caption);
    ~EditorWindow() override;

    virtual bool readFiles(bool opening) = 0;
    // A window without Save writes nothing here.
    virtual tavrel::Status writeFiles(ProgressScope& progress);
    // The write whose bytes the recovery copy keeps (nothing is written: the
    // saves run inside a capture). writeFiles, unless that changes what the
    // window shows first.
    virtual tavrel::Status writeForRecovery(ProgressScope& progress) { return writeFiles(progress); }
    virtual void clearFields() = 0;
    // The confirmation after a save; none when empty.
    virtual QString savedMessage() const { return {}; }
    virtual QString saveQuestion() const { return QStringLiteral("Do you REALLY want to save your changes?"); }
    // Commits what is typed into a box of the window's own that has the focus (a
    // name box), as leaving it would, before a save: a Save started by its access
    // key does not take the focus from the box. Numeric boxes are committed by the
    // base.
    virtual void commitFocusedBox() {}
    // The first line of the message after a failed save; the writer's message,
    // which names the file and the reason, follows.
    virtual QString saveFailedHeading() const {
        return QStringLiteral("Nothing was saved; your changes are still here, so you can save again once this "
                              "is put right");
    }

    // The object names of the three standard buttons, and whether Save and
    // Re-load wait for a record to be picked.
    struct StandardButtons {
        const char* save = "SaveButton";
        const char* close = "CloseButton";
        const char* reload = "RevertButton";
        bool enabledAtStart = false;
    };
    // The three buttons "&Save", "&Close" and "&Re-load", made once and wired
    // to the pattern's handlers. Save and Re-load start disabled unless
    // `names.enabledAtStart`.
    void makeStandardButtons(QWidget* parent) { makeStandardButtons(parent, StandardButtons{}); }
    void makeStandardButtons(QWidget* parent, const StandardButtons& names);
    // Only "&Close", for a window without Save and Re-load.
    void makeCloseButton(QWidget* parent);
    // The three standard buttons side by side: Save, Re-load, Close.
    QHBoxLayout* standardButtonRow() const;
    // The list of records at the side of a list-and-pages window.
    static RecordListBox* makeRecordList(const QString& name, const QString& accessibleName, QWidget* parent);
    // The large title at the top of a window.
    static QLabel* titleLabel(const QString& text, QWidget* parent);

    // Save and Re-load together (enabled once a record is picked).
    void setSaveEnabled(bool enabled);

    // The write of a save, after its question: `write` runs with the window's
    // files checked against what was read. When one of them changed on disk,
    // nothing is written and the user is asked; "Re-load" reads the files again
    // as Re-load does, "Overwrite" runs `write` again unchecked, "Cancel" (the
    // default) keeps the edits. The write's status, or nothing when nothing was
    // written by the user's choice (no confirmation follows then). A window with
    // a save of its own writes through this too.
    std::optional<tavrel::Status> writeChecked(const std::function<tavrel::Status(ProgressScope&)>& write);
    // The numeric field rule on a box of the window, its commits made undo steps
    // named `field` (by default the box's label in words).
    fields::NumericField* bindNumeric(QLineEdit* box, fields::NumericFieldRule rule, const QString& field = {},
                                      FieldScope scope = FieldScope::Record) {
        return document_->bindNumeric(box, std::move(rule), field, scope);
    }
    // A choice list of the record shown (see EditorDocument::bindChoice).
    ChoiceField* bindChoice(QComboBox* box, const QString& words, std::function<std::optional<int>()> value,
                            std::function<void(int)> store, std::function<void()> after = {},
                            bool onActivated = true, FieldScope scope = FieldScope::Record) {
        return document_->bindChoice(box, words, std::move(value), std::move(store), std::move(after), onActivated,
                                     scope);
    }
    // Runs a change of the record shown, made by `control`, as one step named
    // after the field (see EditorDocument::edit).
    bool edit(const QString& field, const QObject* control, const std::function<void()>& change) {
        return document_->edit(field, control, change);
    }
    // Runs an action as one step named by its caption.
    bool action(const QString& caption, const std::function<void()>& change) {
        return document_->action(caption, change);
    }
    bool action(const QString& caption, Watches watched, const std::function<void()>& change) {
        return document_->action(caption, std::move(watched), change);
    }

    // --- files -----------------------------------------------------------------------
    static tavrel::GameVersion gameVersion();
    static bool isGameI();
    // The game version in force when a box's rule runs (for bounds by version).
    static int gameVersionInForce();
    // tdataN.tvl in the directory in use (found without regard to letter case).
    static std::filesystem::path dataFile(int number);
    static std::filesystem::path dataFile(const std::string& name);
    static QString fileText(const std::filesystem::path& path);

    // --- messages ----------------------------------------------------------------------
    QWidget* messageParent();
    // A message's text as the box shows it: each carriage return (or carriage
    // return and line feed) a line break.
    static QString shownText(QString text);
    // Modal messages; carriage returns in the text break the line.
    void message(const QString& text, QMessageBox::Icon icon = QMessageBox::Information);
    bool ask(const QString& question);
    // A reader's warnings, shown together after the read.
    void addWarnings(const tavrel::ReadWarnings& warnings);
    // Shows the warnings added since the last showing in one message box; a
    // window that reads files outside load() calls it after such a read.
    void showWarnings();
    // A file that could not be read or written: says so with the reason.
    void fileFailure(const QString& what, const tavrel::Status& status);

    // Closing keeps the recovery copy of unsaved changes (dropped: only offered
    // when asked) and removes the copy of a window without any.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class RecoveryKeeper;
    friend class RecoveredStep;
    // Shows the window's table as read from `files` (by FilesAsRead::key) in
    // place of the disk's bytes, as Re-load shows it; `unsaved`: they hold
    // changes not in the files, which Save and Re-load are enabled for.
    void showFilesAs(const std::map<std::string, tavrel::Bytes>& files, bool unsaved);

    enum class ChangedAnswer { Reload, Overwrite, Cancel };
    ChangedAnswer askAboutChangedFiles(const std::vector<std::filesystem::path>& files);

    std::vector<std::string> warnings_;
    void makeModifiedMarker(QWidget* parent);

    tavrel::FilesAsRead filesAsRead_;  // what the last read (or save) found in each file
    EditorDocument* document_ = nullptr;
    RecoveryKeeper* recovery_ = nullptr;
    QString opener_;
    bool busy_ = false;  // reading or saving: no recovery copy is taken meanwhile
    bool keysTaken_ = false;
};

}  // namespace tavrel::editors
