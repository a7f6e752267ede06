// The list of records at the side of an editor window.
//
// Each entry is tied to its record's index in the window's table. A record is
// picked only by the user: a click on an entry (also on the one already
// chosen), a key that moves the choice (arrows, Page Up/Down, Home, End, or the
// first letters of a name). A row that the list makes current by itself, as a
// Qt list does when it first takes the focus, picks nothing, so the window shows
// nothing until the user chooses.
#pragma once

#include "fields/qt/text_boxes.h"

#include <QList>
#include <QListWidget>
#include <QPair>
#include <QString>

#include <vector>

namespace tavrel::editors {

class RecordListBox : public QListWidget {
    Q_OBJECT
public:
    explicit RecordListBox(QWidget* parent = nullptr);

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
