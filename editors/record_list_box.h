// The list of records at the side of an editor window.
//
// Each entry is tied to its record's index in the window's table. A record is
// picked only by the user: a click on an entry (also on the one already
// chosen), a key that moves the choice (arrows, Page Up/Down, Home, End, or the
// first letters of a name). A row that the list makes current by itself, as a
// Qt list does when it first takes the focus, picks nothing, so the window shows
// nothing until the user chooses.
//
// A filter box over the list (addFilterBox) hides the entries whose text does
// not contain the typed text (see record_filter.h). Hidden entries keep their
// rows, so rowOf and recordAt, the order and the current entry stay as they
// are: filtering picks nothing, and the keys and the type-ahead move only over
// the entries shown. A record the window shows again while the filter hides
// it (an undo going back to it, through showRecord) empties the filter first.
#pragma once

#include "editors/editor_document.h"
#include "editors/record_filter.h"
#include "fields/qt/text_boxes.h"

#include <QElapsedTimer>
#include <QList>
#include <QListWidget>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

namespace tavrel::editors {

class RecordListBox : public QListWidget {
    Q_OBJECT
public:
    explicit RecordListBox(QWidget* parent = nullptr);
    ~RecordListBox() override;

    // Adds an entry for record `index`.
    void addRecord(const QString& text, int index);
    // Replaces the entries with these (text, record index) pairs, in one
    // insertion; sorted alphabetically without regard to case when asked (equal
    // texts keep their order). A list of a thousand fills as fast as one of ten.
    void setRecords(QList<QPair<QString, int>> records, bool sortedWithoutCase = false);
    // The same for a table's records by their Name (raw 8-bit bytes): record
    // k (1-based) is records[k - 1].
    template <class Record>
    void setRecordNames(const std::vector<Record>& records, bool sortedWithoutCase = false) {
        QList<QPair<QString, int>> entries;
        entries.reserve(static_cast<qsizetype>(records.size()));
        for (const Record& r : records) entries.append({fields::fromGameText(r.Name), int(entries.size()) + 1});
        setRecords(std::move(entries), sortedWithoutCase);
    }
    // The record index of an entry, or -1.
    int recordAt(int row) const;
    // The row of the entry tied to record `index`, or -1.
    int rowOf(int index) const;
    // Makes the entry of record `index` current (picking nothing), emptying the
    // filter first when it hides that entry.
    void showRecord(int index);

    // Keeps the entries' texts as `text` gives them (a record's entry text, by
    // its index) after an undo or a redo: it renews the entries of the records
    // the step changed (every entry when it says everything). An edit renews
    // none (a list whose names change only with Re-load keeps them, and a
    // window's own action fills its list itself), nor does a read or a save
    // (the window fills the list as it reads).
    void followNames(EditorDocument* document, std::function<QString(int)> text);

    // The filter box over this list, named `name`, made once; the window places it.
    RecordFilter* addFilterBox(const QString& name = QStringLiteral("RecordFilter"));
    RecordFilter* filterBox() const { return filterBox_; }
    // The filter's typed text; setting it hides the entries that do not match.
    QString filterText() const { return filterText_; }
    void setFilterText(const QString& text);
    // A second rule an entry must pass to be shown, combined with the filter's
    // text (the records that differ from a reference, say); empty: none.
    // Call applyFilter() again when what it answers changes.
    void setRecordRule(std::function<bool(int index)> keeps);
    // Hides the entries that do not match the filter and its rule and shows the others.
    void applyFilter();

signals:
    // The user chose the entry of record `index`.
    void picked(int index);
    // The filter's text changed (to empty as well).
    void filterChanged(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;

private:
    void pickIfMoved(int before);
    // The next shown row from `row` (excluded) going by `step`, or -1.
    int shownRow(int row, int step) const;

    RecordFilter* filterBox_ = nullptr;
    QString filterText_;
    std::function<bool(int)> recordRule_;
    QString filterFolded_;          // filterText_ as the filter compares it
    std::vector<QString> folded_;   // each row's text as the filter compares it
    std::vector<char> hidden_;      // each row hidden by the filter
    bool foldedStale_ = true;       // the rows changed since folded_ was made
    QString typed_;                 // the type-ahead's letters while filtering
    QElapsedTimer typedAt_;
};

}  // namespace tavrel::editors
