// The filter over a list of records: a record stays when its shown name
// contains the typed text, without regard to case or to the accents of the
// game's letters (Windows-1252): "é" is "e", "Æ" is "ae", "ß" is "ss".
//
// The box is made by the list it filters (RecordListBox::addFilterBox), which
// keeps the filter's text; a table that shows the same records follows the
// list's filterChanged and folds each name with filterFolded.
#pragma once

#include <QLineEdit>
#include <QString>

namespace tavrel::editors {

// A text as the filter compares it: letters without accents, in one case.
QString filterFolded(const QString& text);

// The one-line box over a record list: placeholder "Filter"; Escape empties it;
// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo its own typing.
class RecordFilter : public QLineEdit {
    Q_OBJECT
public:
    explicit RecordFilter(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tavrel::editors
