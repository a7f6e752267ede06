// The Bytes page: the picked record's bytes as the file holds them, with each
// field's bytes tinted and named from the record's map (formats/layout_map.h).
//
// A window hands the view only the record's bytes, as in the file and as its
// writer would write them now, and the map; readRecordBytes makes both from the
// data file and the window's writer. Windows with pages append the page with
// addBytesPage; windows without pages get a "&Bytes" button (BytesButton) that
// opens the same view in a window of its own.
//
// The view shows sixteen bytes a line: the offset from the record's first byte,
// the bytes in hex and as Windows-1252 text. Each field's bytes have a tint of
// their own and the field's name as tool tip; bytes no field covers are hatched
// grey; a field edited and not saved shows its new bytes in orange. A click on a
// byte (or the arrow keys) picks its field, whose name and value show beside.
#pragma once

#include "editors/editor_document.h"
#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/layout_map.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QScrollArea;
class QTabWidget;

namespace tavrel::editors {

class EditorWindow;

// One record's bytes for the view.
struct RecordBytes {
    tavrel::Bytes inFile;  // as the file holds them (may be cut short by the file's end)
    tavrel::Bytes now;     // as the window would write them now; the same length
    tavrel::LayoutMap map;
    QString caption;  // "tdata5.tvl, position 481: 160 bytes"
    QString problem;  // when not empty, shown instead of the bytes

    static RecordBytes none(const QString& why) {
        RecordBytes r;
        r.problem = why;
        return r;
    }
};

// The record of `map` whose first byte lies at `position` (1-based) in `file`,
// as the file holds it and as write(bytes of the whole file) leaves it. The
// bytes run to the record's end, or to the end of a field that reaches into the
// next record.
RecordBytes readRecordBytes(const std::filesystem::path& file, std::size_t position, tavrel::LayoutMap map,
                            const std::function<tavrel::Status(tavrel::Bytes&)>& write);

// The same for a record of `kind` whose NameLength (for kinds without names:
// whose first byte) lies at `position`, its map made for its name length.
RecordBytes readRecordBytes(const std::filesystem::path& file, tavrel::RecordKind kind, const tavrel::GameVersion& v,
                            std::size_t position, int nameLength,
                            const std::function<tavrel::Status(tavrel::Bytes&)>& write);

// The data files are read once after each read or save of the window (the
// bytes as the file holds them); an edit recomputes the record's new bytes from
// those. Drops what was read, so the next view reads the files again.
void forgetFileBytes();
// Drops what was read whenever `document` reads or saves.
void bytesFollow(EditorDocument* document);

class BytesGrid;

class BytesView : public QWidget {
    Q_OBJECT
public:
    using Source = std::function<RecordBytes()>;

    explicit BytesView(QWidget* parent = nullptr);

    // What refresh() shows.
    void setSource(Source source);
    // Shows the record again after each change of `document` that touches the
    // record shown, or shows another (and after each read and save).
    void follow(EditorDocument* document);
    void update(const DocumentChange& change);
    // Shows the source's record again, when the view is on screen.
    void refresh();
    void showRecord(RecordBytes record);

    // How a byte is shown.
    enum class Mark { None, Field, Edited, Uncovered };
    Mark markAt(std::size_t offset) const;
    QColor tintAt(std::size_t offset) const;
    QString toolTipAt(std::size_t offset) const;
    // The byte's hex cell, in the coordinates of grid().
    QRect byteRect(std::size_t offset) const;
    QWidget* grid() const;
    QScrollArea* scrollArea() const { return scroll_; }
    // What a click on the byte does: picks its field (or run of uncovered bytes).
    void pickByte(std::size_t offset);
    // The text beside the view: the picked field's name and value.
    QString pickedText() const;
    const RecordBytes& record() const { return record_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class BytesGrid;
    void fitScrollWidth();
    int windowRecord() const;
    void placeInfo();
    QString fieldValue(const tavrel::MapField& f, const tavrel::Bytes& bytes) const;
    Source source_;
    QPointer<EditorDocument> document_;
    int shownRecord_ = -1;  // the window's record when last shown
    RecordBytes record_;
    std::vector<int> fieldOfByte_;  // index into record_.map.fields, -1 for none
    BytesGrid* grid_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QBoxLayout* row_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* info_ = nullptr;
    std::optional<std::size_t> picked_;
};

// Appends the "Bytes" page to `tabs`, after every page it has; the page shows
// source()'s record when it is shown, after the window's Save and Re-load, and
// when the window calls refresh() on the view (after a record was picked).
BytesView* addBytesPage(EditorWindow* window, QTabWidget* tabs, BytesView::Source source);

// The "&Bytes" button of a window without pages: opens a window of its own
// (not modal) with the view of source()'s record. refresh() shows the record
// again there (after the window showed another record).
class BytesButton : public QPushButton {
    Q_OBJECT
public:
    BytesButton(EditorWindow* window, BytesView::Source source, QWidget* parent);
    void refresh();
    // The window with the view, once opened.
    QDialog* bytesWindow() const { return dialog_; }
    BytesView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    EditorWindow* window_;
    BytesView::Source source_;
    QPointer<QDialog> dialog_;
    QPointer<BytesView> view_;
};

}  // namespace tavrel::editors
