// The File menu's "Export Changes as Patch…" and "Apply Patch…".
//
// Export writes the patch of every field that differs between the set compared
// with (editors/compare/reference_set.h, as read when it was chosen) and the
// files as saved in the directory in use; an editor window with unsaved
// changes is asked to save first, as its Save does. It is disabled while no
// set is compared with.
//
// Apply reads a patch, checks every change against the files as saved and
// shows them in a PatchPreview; its Apply backs each file it writes up as
// opening an editor does and writes the files together or none, as the data
// command's `patch apply` does (formats/patch.h's applyPlan). It is refused
// while an editor window has unsaved changes; the open windows read their
// files again afterwards.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>

class QFileDialog;
class QWidget;

namespace tavrel::app {
class FrameMenus;
}

namespace tavrel::editors {

void addPatchMenuItems(app::FrameMenus& menus);

// Shows a file chooser and gives the chosen file's path, or nothing when the
// user cancels. Tests replace it so that no dialog waits for a user.
extern std::function<QString(QFileDialog& dialog)> runPatchFileDialog;

// The two items' work once the frame is known: `frame` is the main window
// (its window area holds the editor windows). True when a patch was written
// or applied.
bool exportChangesAsPatch(QWidget* frame);
bool applyPatch(QWidget* frame);

}  // namespace tavrel::editors
