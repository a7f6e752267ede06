/*
 * Works out what one formula does to a set of table cells, then stores the result as one undo
 * step. planCells compiles the formula once and feeds it each cell's shown value, its record's
 * index and that record's numbers. It sorts each cell into changes, stays, read-only or no-number
 * counts, and applyPlan stores the changes through the page's document. The dialog keeps its cells
 * sorted by record and re-plans on every keystroke of the formula box. It lists at most the first
 * twenty changes and re-plans once more before applying, so the stored values follow the records
 * as they are at that moment.
 */
#include "editors/edit_cells_dialog.h"

#include "editors/record_table.h"
#include "fields/box_limits.h"
#include "formats/compare.h"
#include "formats/formula.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavrel::editors {
namespace {

// The most preview rows listed; the summary line still counts every change beyond these.
constexpr int kRowsListed = 20;

// The text a box takes for a formula's result (as the data command's set makes it).
QString resultText(double value, const fields::NumericFieldRule& rule, bool& clamped) {
    // The rule's limits decide both the form of the text and whether clamped is set.
    return QString::fromStdString(fields::formulaResultText(value, rule.limits(), clamped));
}

}  // namespace

CellPlan planCells(const RecordTablePage& page, const std::vector<QModelIndex>& cells, const QString& text) {
    CellPlan plan;
    const RecordTableModel* model = page.model();
    Formula formula;
    // x and index are set per cell and per record below; defining them before compiling is what
    // lets the formula use them.
    const std::size_t x = formula.define("x");
    const std::size_t index = formula.define("index");
    // The record's numbers by their dump names; every record of a table has
    // the same fields in the same order.
    const int firstRecord = cells.empty() ? 1 : cells.front().row() + 1;
    std::vector<std::size_t> named;
    for (const Field& f : page.numbers(firstRecord))
        named.push_back(f.value.isNumeric() ? formula.define(f.name.variableName()) : std::size_t(-1));
    // Compiling happens once; on an error the plan carries only the message with every count at
    // zero, which preview shows and Apply refuses.
    if (const std::optional<FormulaError> error = formula.compile(text.toStdString())) {
        plan.error = QString::fromStdString(error->text());
        return plan;
    }

    // The row whose fields are loaded into the formula. Because the cells arrive sorted by row,
    // each record's fields are read once; -1 forces a load for the first cell.
    int fieldsOf = -1;
    for (const QModelIndex& cell : cells) {
        const int row = cell.row();
        const int column = cell.column();
        const fields::NumericFieldRule* rule = model->rule(column);
        if (!model->isEditable(column) || !rule) {
            ++plan.readOnly;
            continue;
        }
        if (row != fieldsOf) {
            fieldsOf = row;
            const std::vector<Field> fields = page.numbers(row + 1);
            for (std::size_t i = 0; i < fields.size() && i < named.size(); ++i)
                if (named[i] != std::size_t(-1)) formula.set(named[i], fields[i].value.number());
            // index is 1-based: model row 4 is record 5.
            formula.set(index, row + 1);
        }
        const QString now = model->index(row, column).data(Qt::DisplayRole).toString();
        bool isNumber = false;
        // x is the shown text, so a gold cell gives the shown amount; text that does not parse
        // sets x to 0, but the cell is then counted in noNumber.
        formula.set(x, now.toDouble(&isNumber));
        const double result = formula.evaluate();
        // A result such as x/0 is not finite and leaves the cell at its value.
        if (!isNumber || !std::isfinite(result)) {
            ++plan.noNumber;
            continue;
        }
        bool clamped = false;
        const QString next = resultText(result, *rule, clamped);
        // Old and new text are compared as read decimals rather than as strings; if either does
        // not read, the cell counts as a change.
        const std::optional<fields::Decimal> before = fields::Decimal::read(now.toStdString());
        const std::optional<fields::Decimal> after = fields::Decimal::read(next.toStdString());
        if (before && after && *before == *after) {
            ++plan.stay;
            continue;
        }
        plan.clamped += clamped ? 1 : 0;
        plan.changes.push_back({row, column, now, next, clamped});
    }
    return plan;
}

bool applyPlan(RecordTablePage& page, const CellPlan& plan) {
    // A plan with an error or no changes stores nothing and returns false.
    if (plan.changes.empty() || !plan.error.isEmpty()) return false;
    RecordTableModel* model = page.model();
    EditorDocument* document = page.document();
    const qsizetype n = qsizetype(plan.changes.size());
    const QString caption = n == 1 ? QStringLiteral("Edit 1 cell") : QStringLiteral("Edit %1 cells").arg(n);
    document->endMerge();
    // Every record is watched, so the step captures whatever bytes the puts change; action returns
    // false when no watched record ends up different.
    const bool stored = document->action(caption, page.allRecords(), [&] {
        for (const CellPlan::Cell& c : plan.changes) model->put(c.row, c.column, c.next);
    });
    document->endMerge();
    // Shows the page holding the last changed row, then redraws so the new values appear.
    model->showPage(plan.changes.back().row);
    model->refresh();
    return stored;
}

EditCellsDialog::EditCellsDialog(RecordTablePage* page, std::vector<QModelIndex> cells, QWidget* parent)
    : QDialog(parent),
      page_(page),
      cells_(std::move(cells)),
      formula_(new QLineEdit(this)),
      summary_(new QLabel(this)),
      rows_(new QTableWidget(0, 4, this)) {
    setObjectName(QStringLiteral("EditCellsDialog"));
    setWindowTitle(QStringLiteral("Edit Cells"));
    // By record, then in the order of the columns.
    std::sort(cells_.begin(), cells_.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Formula for each of the %1 selected cells (x: the cell's value, "
                                            "index: the record's, other fields by name, e.g. "
                                            "FirstLevel >= 10 ? x*1.5 : x):")
                                 .arg(cells_.size()),
                             this);
    label->setWordWrap(true);
    label->setBuddy(formula_);
    formula_->setObjectName(QStringLiteral("CellFormula"));
    formula_->setAccessibleName(QStringLiteral("Formula"));
    // Starting at x makes every cell stay, so Apply starts disabled until the formula changes
    // something.
    formula_->setText(QStringLiteral("x"));
    summary_->setObjectName(QStringLiteral("FormulaSummary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows_->setObjectName(QStringLiteral("FormulaPreview"));
    rows_->setHorizontalHeaderLabels({QStringLiteral("Record"), QStringLiteral("Field"), QStringLiteral("Now"),
                                      QStringLiteral("New")});
    rows_->verticalHeader()->hide();
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox(this);
    apply_ = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    apply_->setObjectName(QStringLiteral("ApplyFormulaButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelFormulaButton"));
    connect(apply_, &QPushButton::clicked, this, &EditCellsDialog::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every edit of the formula re-plans all the cells at once.
    connect(formula_, &QLineEdit::textChanged, this, &EditCellsDialog::preview);

    layout->addWidget(label);
    layout->addWidget(formula_);
    layout->addWidget(summary_);
    layout->addWidget(rows_, 1);
    layout->addWidget(buttons);
    resize(560, 440);
    // Fills the summary and list for the starting formula; selecting the text lets the first
    // keystroke replace it.
    preview();
    formula_->selectAll();
}

void EditCellsDialog::preview() {
    plan_ = planCells(*page_, cells_, formula_->text());
    rows_->setRowCount(0);
    if (!plan_.error.isEmpty()) {
        summary_->setText(QStringLiteral("The formula does not read: %1.").arg(plan_.error));
        apply_->setEnabled(false);
        return;
    }
    QStringList parts;
    parts += QStringLiteral("%1 change").arg(plan_.changes.size());
    if (plan_.clamped) parts.last() += QStringLiteral(" (%1 clamped to their bounds)").arg(plan_.clamped);
    parts += QStringLiteral("%1 stay").arg(plan_.stay);
    if (plan_.readOnly) parts += QStringLiteral("%1 left (not edited in the table)").arg(plan_.readOnly);
    if (plan_.noNumber) parts += QStringLiteral("%1 left (no number)").arg(plan_.noNumber);
    // For example: "Cells: 3 change (1 clamped to their bounds), 2 stay."
    summary_->setText(QStringLiteral("Cells: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.'));
    apply_->setEnabled(!plan_.changes.empty());

    const RecordTableModel* model = page_->model();
    const int listed = std::min<int>(kRowsListed, int(plan_.changes.size()));
    rows_->setRowCount(listed);
    for (int i = 0; i < listed; ++i) {
        const CellPlan::Cell& c = plan_.changes[std::size_t(i)];
        // Column 0 holds the record's name, so the Record column reads as the 1-based record
        // number followed by that name.
        const QString name = model->index(c.row, 0).data().toString();
        rows_->setItem(i, 0, new QTableWidgetItem(QStringLiteral("%1 %2").arg(c.row + 1).arg(name)));
        rows_->setItem(i, 1, new QTableWidgetItem(model->headerData(c.column, Qt::Horizontal, Qt::DisplayRole).toString()));
        rows_->setItem(i, 2, new QTableWidgetItem(c.now));
        rows_->setItem(i, 3, new QTableWidgetItem(c.clamped ? c.next + QStringLiteral(" (clamped)") : c.next));
    }
}

void EditCellsDialog::apply() {
    preview();  // the records as they are now
    // If the records changed since the last preview so that nothing now differs, the dialog stays
    // open with Apply disabled.
    if (plan_.changes.empty() || !plan_.error.isEmpty()) return;
    applyPlan(*page_, plan_);
    accept();
}

}  // namespace tavrel::editors
