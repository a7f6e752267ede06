// A window's comparison with the reference set (reference_set.h), made once per
// record list of the window: it marks the list's entries whose record differs
// (bold, tinted; the text stays the record's), tints every box, choice list and
// check box of the record shown whose value differs (tool tip "Original:
// VALUE"), tints the differing cells of the Table page, keeps only the
// differing records when "Changed only" is checked (with the filter's text),
// goes to the next or previous differing record, and fills the Differences page
// or window (differences_view.h). The marks follow every step, undo, redo,
// Save and Re-load of the window; the reference is never read again.
#pragma once

#include "editors/compare/compared_table.h"
#include "editors/editor_document.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QTabWidget;
class QWidget;

namespace tavrel::editors {

class DifferencesView;
class EditorWindow;
class RecordListBox;
class RecordTablePage;
struct FieldBinding;

class CompareView : public QObject {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<ComparedTable> table;
        RecordListBox* list = nullptr;
        std::function<int()> shown;  // the record shown (1-based), 0: none
        // Shows record `index` as the user's choice would, in a window without a
        // list (a stepper's): Next Difference goes by the records' order.
        std::function<void(int)> pick;
        // The window's pages: a "Differences" page goes there before "Used by",
        // "Bytes" and "Table". Without, a "Differences" button beside `buttonAfter`
        // opens the Differences window.
        QTabWidget* tabs = nullptr;
        QWidget* buttonAfter = nullptr;
        RecordTablePage* tablePage = nullptr;
        QString changedOnlyName = QStringLiteral("ChangedOnly");
        // Takes the named fields of record `index` from the reference; empty:
        // the table's own takeOriginal. (The customiser renames.)
        std::function<bool(int index, const std::vector<std::string>& fields)> take;
        // Whether a field that no box shows may be taken (read-only fields never are).
        bool takesFieldsWithoutBox = true;
        // Boxes of the window's own that no binding ties to a field (the
        // customiser's name and description): each differing one with its
        // heading and the original as it shows it.
        struct OwnBox {
            QWidget* control;
            QString heading;
            QString original;
            std::string field;
        };
        std::function<std::vector<OwnBox>(int index, const RecordDifferences&)> ownBoxes;
        // Whether a change notice concerns this table (a window of several
        // tables, the customiser, names its records per page); empty: every one.
        std::function<bool(const DocumentChange&)> concerns;
    };

    CompareView(EditorWindow* window, Setup setup);
    ~CompareView() override;

    // The tint of a differing entry, box or cell.
    static QColor tint();

    // The comparisons of a window.
    static std::vector<CompareView*> of(const QWidget* window);

    bool comparing() const;
    ComparedTable& table() const { return *setup_.table; }
    RecordListBox* list() const { return setup_.list; }
    QCheckBox* changedOnly() const;
    DifferencesView* differences() const;
    EditorWindow* window() const { return window_; }
    // The record shown (1-based), 0: none.
    int shown() const { return setup_.shown ? setup_.shown() : 0; }
    // Whether a differing field may be taken back.
    bool takeable(const FieldDifference& field, bool shownInABox) const {
        return !field.readOnly && !field.missing && (shownInABox || setup_.takesFieldsWithoutBox);
    }
    // Whether record `index` differs from the reference (false while not comparing).
    bool differs(int index) const;
    // Whether record `index` has changed since the window read or last saved it
    // (the list shows it in italics, and the Table its name).
    bool unsaved(int index) const;
    // The differences of record `index` (cached until the next change).
    const RecordDifferences& differencesOf(int index) const;

    // The window's bound controls of the table's record shown that differ, in
    // the order bound, with the original's text as the control shows it.
    struct BoxMark {
        QWidget* control;
        QString heading;
        QString original;
        bool outsideBounds;
        std::vector<std::string> fields;  // the fields it shows
    };
    std::vector<BoxMark> boxMarks() const;
    // The heading of the box showing `field` of the record shown (empty: no box).
    QString headingOf(const FieldDifference& field) const;

    // Picks the next (step 1) or previous (-1) differing record in the list's
    // order, showing it, and puts the focus in its first differing box on its
    // page. False when none differs.
    bool goToDifference(int step);

    // Takes the original values of `fields` of the record shown as one step
    // named `caption`.
    bool takeOriginal(const std::vector<std::string>& fields, const QString& caption);
    // The shown record's name as the steps name it.
    QString recordName() const;

public slots:
    // The whole table compared again (a read, another reference).
    void refreshAll();
    // The marks after a change of the table.
    void refreshChanged();
    // The marks after a change of these records (1-based) only.
    void refreshRecords(const std::vector<int>& indexes);
    // The marks of the record shown (its boxes and the Differences page).
    void refreshShown();

private:
    void markEntry(int row, bool differs);
    void keepSaved();
    void refreshUnsaved(const DocumentChange& change);
    void markUnsavedEntry(int row, bool unsaved);
    void markBoxes();
    void clearBoxMarks();
    void updateLabel();
    void placeChangedOnly();
    void applyChangedOnly();
    std::vector<const FieldBinding*> recordBindings() const;
    static std::function<const void*()> addressOf(const FieldBinding& b);
    QString originalText(const FieldBinding& b, int index, bool& outside) const;

    EditorWindow* window_;
    Setup setup_;
    QPointer<QCheckBox> changedOnly_;
    QPointer<DifferencesView> differences_;
    std::vector<char> differs_;  // per record (index - 1)
    std::vector<char> unsaved_;  // per record (index - 1): changed since read or saved
    mutable std::vector<std::unique_ptr<RecordDifferences>> cache_;
    std::vector<QPointer<QWidget>> marked_;  // the controls tinted now
};

}  // namespace tavrel::editors
