/*
 * Shows a planned patch before it is written and lets the user accept or cancel it. The
 * constructor counts the plan's states for the summary and builds a ChangeModel over
 * rowOrder(plan). That model makes each cell only when the view asks for it, and it keeps a
 * reference to the plan. Apply's enabled state depends on whether a conflict exists and on the
 * Skip box, and it is updated each time the box is toggled. Cancel is the default button.
 */
#include "editors/patch/patch_preview.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel::editors {
namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }
// Values are shown through shownValue, so every column formats values the same way.
QString value(const patch::Json& j) { return text(patch::shownValue(j)); }

// "3 Orc": the record's number and the name the patch gives it (else the
// one it has here).
QString recordText(const patch::Change& c, const patch::PlannedChange& pc) {
    // The patch's name for the record comes first, then the name the record has here. With both
    // missing or empty, only the number shows, e.g. "3".
    QString out = QString::number(qulonglong(c.record));
    const std::optional<std::string>& name = c.name ? c.name : pc.hereName;
    // The name is wrapped as Json so it is shown through shownValue like the other values.
    if (name && !name->empty()) out += QStringLiteral(" ") + value(patch::Json(*name));
    return out;
}

// Example: count(1, "change", "changes") gives "1 change", and count(0, …) gives "0 changes".
QString count(std::size_t n, const char* one, const char* many) {
    return QString::number(qulonglong(n)) + QStringLiteral(" ") + QString::fromLatin1(n == 1 ? one : many);
}

// The plan's changes in the preview's order, each cell made when shown.
class ChangeModel : public QAbstractTableModel {
public:
    // The row order is computed once. plan_ is a reference, so the plan must outlive the model,
    // which is owned by ChangeList.
    ChangeModel(const patch::Plan& plan, QObject* parent)
        : QAbstractTableModel(parent), plan_(plan), rows_(PatchPreview::rowOrder(plan)) {}

    // A valid parent has no rows, so the model is a flat table and the tree view shows no nesting.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : PatchPreview::ColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The names are in the order of the Column enum, and a section is used as an index only
        // after it is checked against ColumnCount.
        static const char* const names[] = {"File", "Record", "Field", "Here", "From", "To", "State"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= PatchPreview::ColumnCount)
            return {};
        return QString::fromLatin1(names[section]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows_.size())) return {};
        const patch::PlannedChange& pc = *rows_[std::size_t(index.row())];
        // pc.change is the index of the change in the patch that this planned change describes.
        const patch::Change& c = plan_.patch.changes[pc.change];
        const bool conflict = pc.state == patch::State::Conflict;
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case PatchPreview::FileColumn: return text(c.file);
            case PatchPreview::RecordColumn: return recordText(c, pc);
            case PatchPreview::FieldColumn: return text(c.field);
            // A null `here` means the field has no value here, so the cell stays empty.
            case PatchPreview::HereColumn: return pc.here.is_null() ? QString() : value(pc.here);
            case PatchPreview::FromColumn: return value(c.from);
            case PatchPreview::ToColumn: return value(c.to);
            case PatchPreview::StateColumn: return QString::fromLatin1(patch::stateText(pc.state));
            }
            return {};
        case Qt::ToolTipRole: return conflict ? text(pc.conflict) : QVariant();
        // Conflict rows get a light red background and the conflict text as a tooltip. They also
        // get black text, so the text stays readable on that background whatever the palette.
        case Qt::BackgroundRole: return conflict ? QVariant(QColor(255, 220, 220)) : QVariant();
        case Qt::ForegroundRole: return conflict ? QVariant(QColor(Qt::black)) : QVariant();
        }
        return {};
    }

private:
    const patch::Plan& plan_;
    std::vector<const patch::PlannedChange*> rows_;
};

}  // namespace

std::vector<const patch::PlannedChange*> PatchPreview::rowOrder(const patch::Plan& plan) {
    std::vector<const patch::PlannedChange*> rows;
    for (const patch::PlannedChange& pc : plan.changes) rows.push_back(&pc);
    // stable_partition moves the conflicts to the front and keeps the order within each group.
    // Example: [Apply A, Conflict B, Already C, Conflict D] becomes B, D, A, C. The pointers point
    // into plan.changes.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const patch::PlannedChange* pc) { return pc->state == patch::State::Conflict; });
    return rows;
}

PatchPreview::PatchPreview(const patch::Plan& plan, const QString& patchName, const ReadWarnings& warnings,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PatchPreview"));
    setWindowTitle(QStringLiteral("Apply Patch"));
    auto* layout = new QVBoxLayout(this);

    std::size_t apply = 0, already = 0, conflicts = 0;
    for (const patch::PlannedChange& pc : plan.changes) {
        switch (pc.state) {
        case patch::State::Apply: ++apply; break;
        case patch::State::AlreadyApplied: ++already; break;
        case patch::State::Conflict: ++conflicts; break;
        }
    }
    conflicts_ = conflicts > 0;
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setWordWrap(true);
    // Example: "x.tvpatch holds 5 changes: 3 to apply, 1 already applied, 1 conflict." A conflict
    // adds the explanation that follows.
    QString summary = QStringLiteral("%1 holds %2: %3 to apply, %4 already applied, %5.")
                          .arg(patchName, count(plan.changes.size(), "change", "changes"), QString::number(apply),
                               QString::number(already), count(conflicts, "conflict", "conflicts"));
    if (conflicts)
        summary += QStringLiteral(" A conflict is a field that holds neither the patch's \"from\" nor its \"to\" "
                                  "here, or a record that holds another name; the conflicts are listed first.");
    for (const ReadWarning& w : warnings) summary += QStringLiteral("\nWarning: ") + text(w.text());
    SummaryLabel->setText(summary);
    layout->addWidget(SummaryLabel);

    ChangeList = new QTreeView(this);
    ChangeList->setObjectName(QStringLiteral("PatchChanges"));
    ChangeList->setAccessibleName(QStringLiteral("Changes of the patch"));
    ChangeList->setRootIsDecorated(false);
    ChangeList->setUniformRowHeights(true);
    ChangeList->setAlternatingRowColors(true);
    ChangeList->setModel(new ChangeModel(plan, ChangeList));
    for (int col = 0; col < ColumnCount; ++col) ChangeList->resizeColumnToContents(col);
    layout->addWidget(ChangeList, 1);

    SkipConflicts = new QCheckBox(QStringLiteral("S&kip conflicting changes"), this);
    SkipConflicts->setObjectName(QStringLiteral("SkipConflicts"));
    // With no conflict the box can't be checked, and Apply is enabled anyway.
    SkipConflicts->setEnabled(conflicts_);
    layout->addWidget(SkipConflicts);

    auto* buttons = new QDialogButtonBox(this);
    ApplyPatchButton = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    ApplyPatchButton->setObjectName(QStringLiteral("ApplyPatchButton"));
    CancelPatchButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelPatchButton->setObjectName(QStringLiteral("CancelPatchButton"));
    // Cancel is the default, so pressing Enter does not write files.
    CancelPatchButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(SkipConflicts, &QCheckBox::toggled, this, &PatchPreview::updateApplyEnabled);
    layout->addWidget(buttons);
    // Sets Apply's first state, because the toggled signal fires only on a change.
    updateApplyEnabled();
    resize(900, 480);
}

bool PatchPreview::skipConflicts() const { return SkipConflicts->isChecked(); }

// Apply is enabled when no conflict exists or when conflicts are to be skipped.
void PatchPreview::updateApplyEnabled() { ApplyPatchButton->setEnabled(!conflicts_ || SkipConflicts->isChecked()); }

}  // namespace tavrel::editors
