// The list of records at the side of an editor window.
//
// Each entry is tied to its record's index in the window's table. A record is
// picked only by the user: a click on an entry (also on the one already
// chosen), a key that moves the choice (arrows, Page Up/Down, Home, End, or the
// first letters of a name). A row that the list makes current by itself, as a
// Qt list does when it first takes the focus, picks nothing, so the window shows
// nothing until the user chooses.
#pragma once

#include <QListWidget>

namespace tavrel::editors {

class RecordListBox : public QListWidget {
    Q_OBJECT
public:
    explicit RecordListBox(QWidget* parent = nullptr);

    // Adds an entry for record `index`.
    void addRecord(const QString& text, int index);
    // Sorts the entries alphabetically without regard to case; entries of equal
    // text keep their order.
    void sortWithoutCase();
    // The record index of an entry, or -1.
    int recordAt(int row) const;
    // The row of the entry tied to record `index`, or -1.
    int rowOf(int index) const;

signals:
    // The user chose the entry of record `index`.
    void picked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void pickIfMoved(int before);
};

}  // namespace tavrel::editors
