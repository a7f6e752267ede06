// "Edit Cells…" of the Table page: one formula for every selected cell, its
// outcome shown before anything changes, then stored as one step.
//
// The formula (formats/formula.h) sees `x`, the cell's value as its box shows
// it (gold as shown, not in the stored unit), `index`, the record's index, and
// every number of the same record by its dump name (`Resistances_3`). A result
// is made the text its box takes (whole numbers where the box takes no point)
// and stored through the box's own rule, as typing it into the cell would.
#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavrel::editors {

class RecordTablePage;

// What a formula does to the cells, before anything is stored.
struct CellPlan {
    struct Cell {
        int row = 0;     // the model's row (record - 1)
        int column = 0;  // the model's column
        QString now, next;
        bool clamped = false;
    };
    std::vector<Cell> changes;  // the cells whose value changes
    int clamped = 0;            // of those, put back within their box's bounds
    int stay = 0;               // the cells the formula leaves at their value
    int readOnly = 0;           // cells of columns the table does not edit (lists and shown-only boxes)
    int noNumber = 0;           // cells where the formula gives no number (a division by zero)
    QString error;              // the formula does not read: what and where
};

// The plan of `formula` over `cells` (indexes of the page's model).
CellPlan planCells(const RecordTablePage& page, const std::vector<QModelIndex>& cells, const QString& formula);
// Stores a plan's changes as one step "Edit N cells"; false when nothing was stored.
bool applyPlan(RecordTablePage& page, const CellPlan& plan);

class EditCellsDialog : public QDialog {
    Q_OBJECT
public:
    // `cells`: the selected cells, as indexes of the page's model (not the proxy).
    EditCellsDialog(RecordTablePage* page, std::vector<QModelIndex> cells, QWidget* parent = nullptr);

    QLineEdit* formula() const { return formula_; }
    const CellPlan& plan() const { return plan_; }

public slots:
    // Stores the plan and closes.
    void apply();

private:
    void preview();

    RecordTablePage* page_;
    std::vector<QModelIndex> cells_;
    CellPlan plan_;
    QLineEdit* formula_;
    QLabel* summary_;
    QTableWidget* rows_;
    QPushButton* apply_;
};

}  // namespace tavrel::editors
