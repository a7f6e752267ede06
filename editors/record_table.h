// The "Table" page of a list-and-pages window: one row per record of the
// window's table, one column per numeric box and choice list of the record
// (the bindings the window's pages are built from, in the order bound), the
// name first and kept in view while the other columns scroll.
//
// The model is a view of the program-wide table, never a copy: a cell is read
// and written by making its row's record current for a moment and running the
// box's own rule (its filtering, bounds, conversion, after-store steps and
// mirrored partner) or the list's own store, so an edit in the table is the
// same step as the same edit on the page. Boxes of a slot of a group (a
// possession, a companion) and values the game version lacks are no columns; a
// mirrored pair of boxes is one column; a box that is read-only, or that holds
// a value only while another control says so, is shown but not edited here.
#pragma once

#include "editors/editor_document.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace tavrel {
struct Field;  // formats/compare.h
}

namespace tavrel::editors {

class EditorWindow;
class RecordTablePage;

class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The number a cell sorts by (a number for numeric columns, text otherwise).
    static constexpr int SortRole = Qt::UserRole;

    // `records`: how many records the window's table holds now.
    RecordTableModel(EditorDocument* document, std::function<int()> records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of one cell: one step. A numeric cell takes text (EditRole), a
    // choice cell the value of an entry.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Stores `value` into a cell through its rule, inside whatever step runs.
    bool put(int row, int column, const QVariant& value);
    // The page shows its record again after an edit made through the table.
    void showPage(int editedRow);

    bool isEditable(int column) const;
    // A choice column's entries (text, value); empty for a numeric column.
    QList<QPair<QString, int>> entries(int column) const;
    // A numeric column's rule, or nullptr.
    const fields::NumericFieldRule* rule(int column) const;
    // The column headed `heading` (-1: none) and the page's control of a column.
    int columnOf(const QString& heading) const;
    QWidget* control(int column) const;
    // The value of a choice cell, if any.
    std::optional<int> choiceValue(int row, int column) const;

    // Shows the table's values again (after a read, or when shown).
    void refresh();
    // Shows again the cells a change notice names.
    void update(const DocumentChange& change);

    // The bound control of a column (none for the names).
    const FieldBinding* binding(int column) const {
        return column >= 1 && column <= int(columns_.size()) ? &columns_[std::size_t(column) - 1].binding : nullptr;
    }
    // Where the value of a cell lies in memory (nullptr: not known), read as
    // the cell is read, with its row's record current.
    const void* address(int row, int column) const;
    // What a cell shows besides its text (its background, tool tip and font,
    // by role); empty: nothing. Emit marksChanged() when its answers change.
    void setMarks(std::function<QVariant(int row, int column, int role)> marks) { marks_ = std::move(marks); }
    void marksChanged();

private:
    struct Column {
        QString heading;
        FieldBinding binding;  // a copy: the window's list may grow
        bool editable;
    };
    // Runs `f` with record `row` + 1 current, then makes the place shown current again.
    template <class F>
    auto atRow(int row, F f) const;
    QString text(int row, int column) const;
    const QHash<int, QString>& choiceTexts(int column) const;

    EditorDocument* document_;
    std::function<int()> records_;
    std::vector<Column> columns_;
    QHash<const QWidget*, int> columnOfControl_;  // a bound control's column
    int rows_ = 0;
    mutable std::vector<QHash<int, QString>> choiceTexts_;  // per column: value -> entry text
    mutable std::vector<bool> choiceTextsKnown_;
    std::function<QVariant(int, int, int)> marks_;
};

// Sorting by numbers and filtering by name.
class RecordTableProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RecordTableProxy(QObject* parent = nullptr);
public slots:
    // Shows only the records whose name holds `text`, as the filter box over
    // the record list keeps them (without regard to case or accents).
    void setFilterText(const QString& text);

public:
    // A second rule a record (1-based index) must pass to be shown, combined
    // with the filter's text; empty: none. Call refilter() when its answers change.
    void setRecordRule(std::function<bool(int index)> keeps) {
        recordRule_ = std::move(keeps);
        invalidateRowsFilter();
    }
    void refilter() { invalidateRowsFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString folded_;  // the filter's text, folded
    std::function<bool(int)> recordRule_;
};

// The table view with its first column (the names) kept in view.
class RecordTableView : public QTableView {
    Q_OBJECT
public:
    explicit RecordTableView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    QTableView* nameColumn() const { return frozen_; }
    // Pastes the clipboard's numbers over the selected cells as one step.
    void paste();
    // The page the view belongs to, wherever it is shown.
    void setPage(RecordTablePage* page) { page_ = page; }
    // The selected cells as text: one line per row, cells separated by tabs, in
    // the order shown (the shape a paste takes back). The names are left out
    // when other columns are selected too, since a paste never writes a name.
    QString selectedText() const;
    // Puts selectedText() on the clipboard.
    void copy();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    void placeNameColumn();

    QTableView* frozen_;
    RecordTablePage* page_ = nullptr;
};

// The Table of an editor window in a resizable top-level window of its own
// ("Open in Window"): the page's own view, moved here with its model,
// selection, filter and sort, and moved back when this window closes. One per
// editor window, which owns it, so it goes with that window.
class TableWindow : public QWidget {
    Q_OBJECT
public:
    explicit TableWindow(QWidget* owner);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

class RecordTablePage : public QWidget {
    Q_OBJECT
public:
    RecordTablePage(EditorDocument* document, std::function<int()> records, std::function<Watches()> allRecords,
                    QWidget* parent = nullptr);

    RecordTableModel* model() const { return model_; }
    RecordTableProxy* proxy() const { return proxy_; }
    RecordTableView* view() const { return view_; }
    EditorDocument* document() const { return document_; }
    // What a paste may change: every record.
    Watches allRecords() const { return allRecords_(); }
    // The numbers of record `record` (from 1) by their dump names, for formulas.
    using RecordNumbers = std::function<std::vector<tavrel::Field>(int record)>;
    void setRecordNumbers(RecordNumbers numbers) { numbers_ = std::move(numbers); }
    std::vector<tavrel::Field> numbers(int record) const;
    // The selected cells but the names, as indexes of the model.
    std::vector<QModelIndex> selectedCells() const;

public slots:
    // "Edit Cells…": a formula over the selected cells (EditCellsDialog).
    void editCells();
    // "Open in Window": the table in its TableWindow until that closes.
    void openInWindow();
    // The record filter above the list filters the table too.
    void setFilterText(const QString& text) { proxy_->setFilterText(text); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    EditorDocument* document_;
    std::function<Watches()> allRecords_;
    RecordNumbers numbers_;
    RecordTableModel* model_;
    RecordTableProxy* proxy_;
    RecordTableView* view_;
    QWidget* body_;  // the buttons and the view: on the page or in the table's window
    QPushButton* editCells_;
    QPushButton* detach_;
    QLabel* shownElsewhere_;
    TableWindow* tableWindow_ = nullptr;

public:
    TableWindow* tableWindow() const { return tableWindow_; }
};

// Adds the "Table" page (RecordTable) as the last page of `tabs`, its columns the
// window's bindings so far. `records` counts the window's records, `allRecords`
// watches them all (for a paste).
RecordTablePage* addTablePage(EditorWindow* window, QTabWidget* tabs, std::function<int()> records,
                              std::function<Watches()> allRecords);

}  // namespace tavrel::editors
