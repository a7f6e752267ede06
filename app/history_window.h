// The History window: the steps of the active editor window by name, the first
// entry "As read", the current one highlighted and the state last read or saved
// marked. Clicking an entry undoes or redoes to it. It follows whichever editor
// window is active (the main window's undo group) and empties with the stack
// on Re-load.
#pragma once

#include <QWidget>

class QUndoGroup;
class QUndoView;

namespace tavrel::app {

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(QUndoGroup* group, QWidget* parent);
    QUndoView* view() const { return view_; }

private:
    QUndoView* view_;
};

}  // namespace tavrel::app
