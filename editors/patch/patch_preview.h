// The preview of a patch before it is applied: one row per change with its
// file, record, field, the value here, the patch's from and to, and its state
// ("apply", "already applied", "conflict"), the conflicts first; "Skip
// conflicting changes"; Apply (only while no conflict remains or they are
// skipped) and Cancel.
#pragma once

#include "formats/patch.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace tavrel::editors {

class PatchPreview : public QDialog {
    Q_OBJECT
public:
    // The columns of ChangeList.
    enum Column { FileColumn, RecordColumn, FieldColumn, HereColumn, FromColumn, ToColumn, StateColumn, ColumnCount };

    // `patchName`: the patch file's name, shown in the summary; `warnings`: what
    // the files' readers said, shown below it. The rows show `plan`, which must
    // outlive the preview.
    PatchPreview(const patch::Plan& plan, const QString& patchName, const ReadWarnings& warnings,
                 QWidget* parent = nullptr);

    bool skipConflicts() const;

    QLabel* SummaryLabel = nullptr;
    // One row per change (a patch may hold hundreds of thousands: the rows are
    // made as they are shown).
    QTreeView* ChangeList = nullptr;
    QCheckBox* SkipConflicts = nullptr;
    QPushButton* ApplyPatchButton = nullptr;
    QPushButton* CancelPatchButton = nullptr;

    // The rows of the plan's changes in the preview's order: the conflicts
    // first, then the rest, each group in the patch's order.
    static std::vector<const patch::PlannedChange*> rowOrder(const patch::Plan& plan);

private:
    void updateApplyEnabled();
    bool conflicts_ = false;
};

}  // namespace tavrel::editors
