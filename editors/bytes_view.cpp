/*
 * Shows one record's bytes as a hex and text grid, tinted by the fields of a layout map, and
 * describes the picked byte's field beside or below it. readRecordBytes reads a data file once
 * into a cache, takes the record as the file holds it, and runs the save callback on a copy of the
 * file for what a save would write; showRecord compares both to mark edited fields. A BytesView
 * pulls its RecordBytes from a Source and re-reads on the document's change notices, after
 * bytesFollow has emptied the cache on reads and saves. BytesGrid paints this and reports picks
 * through pickByte.
 */
#include "editors/bytes_view.h"

#include "editors/editor_window.h"
#include "fields/qt/text_boxes.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QUndoStack>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace tavrel::editors {
namespace {

constexpr int kPerLine = 16;
// The largest record, a Tavrel II monster with a name of 32767 bytes, has
// five-digit offsets.
constexpr int kOffsetColumns = 5;
constexpr int kHexStart = kOffsetColumns + 1;                 // a blank after the offset
// Each byte takes three hex columns (two digits and a blank), with one extra blank between the
// eighth and ninth; after the offset and its blank this puts the text part at column 56 and a
// whole line at 72 columns.
constexpr int kTextStart = kHexStart + 3 * kPerLine + 1 + 1;  // a blank in the middle, one after
constexpr int kColumns = kTextStart + kPerLine;
// Pixels left before the first column and above the first line, and counted twice in the content
// width and height.
constexpr int kMargin = 4;

// Neighbouring fields take neighbouring tints, so a field's end shows.
const std::array<QColor, 6> kFieldTints{QColor(0xcf, 0xe8, 0xff), QColor(0xd8, 0xf5, 0xd0), QColor(0xf6, 0xe0, 0xf7),
                                        QColor(0xff, 0xf3, 0xc4), QColor(0xd4, 0xf1, 0xef), QColor(0xe9, 0xe1, 0xff)};
// Orange covers every byte of a field that differs anywhere from the file; grey covers bytes no
// field claims.
const QColor kEditedTint(0xff, 0xa5, 0x3c);
const QColor kUncoveredTint(0xe4, 0xe4, 0xe4);

// Two upper-case hex digits, zero-padded: 10 gives "0A".
QString hexByte(std::uint8_t b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }

// A byte as one character of Windows-1252 text; a control character or a byte
// the code page leaves undefined as a dot.
QString textChar(std::uint8_t b) {
    if (b < 0x20 || b == 0x7F) return QStringLiteral(".");
    const char c = static_cast<char>(b);
    const QString s = fields::fromGameText(std::string_view(&c, 1));
    // A byte that decodes to more or other than one printable character, or to the replacement
    // character, also shows as a dot.
    if (s.size() != 1 || s[0] == QChar(0xFFFD) || !s[0].isPrint()) return QStringLiteral(".");
    return s;
}

// The caller must hold at least sizeof(T) bytes from offset; fieldValue checks the field's end
// against the buffer before any call.
template <class T>
T decodeAt(const Bytes& bytes, std::size_t offset) {
    return decodeLE<T>(bytes.data() + offset);
}

// Four implied decimals with trailing zeros dropped: -123450 has magnitude 123450, whole part 12
// and fraction 3450, written "345", giving "-12.345"; 50000 gives "5".
QString money(std::int64_t raw) {
    const bool negative = raw < 0;
    // Negating in unsigned arithmetic yields the magnitude even for the most negative int64, whose
    // signed negation would overflow.
    const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    QString s = QString::number(a / 10000);
    if (const std::uint64_t frac = a % 10000) {
        // Padding to four digits comes before the zeros are chopped, so a raw 50 becomes "0050",
        // then "005", and prints as "0.005".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + s : s;
}

}  // namespace

// The painted lines of the view.
class BytesGrid : public QWidget {
public:
    explicit BytesGrid(BytesView* view) : QWidget(view), view_(view) {
        setObjectName(QStringLiteral("BytesGrid"));
        setAccessibleName(QStringLiteral("Record bytes"));
        // A fixed-pitch font makes every column one '0' wide, so the hex and text parts line up on
        // every line.
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(false);
        // With a fixed policy and a scroll area that does not resize it, the grid keeps the size
        // showRecord gives it from sizeHint.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    int charWidth() const { return fontMetrics().horizontalAdvance(QLatin1Char('0')); }
    int lineHeight() const { return fontMetrics().height() + 2; }
    // Rounds up: 33 bytes take three lines, the last holding one byte.
    int lineCount() const { return int((view_->record_.now.size() + kPerLine - 1) / kPerLine); }
    int contentWidth() const { return 2 * kMargin + kColumns * charWidth(); }
    QSize sizeHint() const override {
        // At least one line tall, so an empty record or one with a problem still leaves the grid a
        // height.
        return {contentWidth(), 2 * kMargin + std::max(lineCount(), 1) * lineHeight()};
    }

    QRect hexRect(std::size_t offset) const {
        const int i = int(offset % kPerLine), line = int(offset / kPerLine);
        // The cell includes the blank after its digits, and bytes from the ninth on shift one
        // column: byte 9 starts at column 6 + 27 + 1 = 34.
        const int col = kHexStart + 3 * i + (i >= 8 ? 1 : 0);
        return {kMargin + col * charWidth(), kMargin + line * lineHeight(), 3 * charWidth(), lineHeight()};
    }
    QRect textRect(std::size_t offset) const {
        const int i = int(offset % kPerLine), line = int(offset / kPerLine);
        return {kMargin + (kTextStart + i) * charWidth(), kMargin + line * lineHeight(), charWidth(), lineHeight()};
    }
    // Only the bytes on the line under the point are tested; a point in the offset column, in a
    // gap or past the last byte gives nothing.
    std::optional<std::size_t> byteAt(QPoint p) const {
        const std::size_t n = view_->record_.now.size();
        if (p.y() < kMargin) return std::nullopt;
        const std::size_t line = std::size_t((p.y() - kMargin) / lineHeight());
        for (std::size_t o = line * kPerLine; o < std::min(n, (line + 1) * kPerLine); ++o)
            if (hexRect(o).contains(p) || textRect(o).contains(p)) return o;
        return std::nullopt;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), palette().base());
        const Bytes& now = view_->record_.now;
        const QColor text = palette().text().color();
        const std::optional<std::size_t> picked = view_->picked_;
        // The picked byte's field index, or -1 when no field covers it.
        const int pickedField = picked ? view_->fieldOfByte_[*picked] : -1;
        // Only the lines the scroll area exposes: a record may have 33,000 bytes.
        const int first = std::max(0, (event->rect().top() - kMargin) / lineHeight());
        // last is -1 for an empty record, which skips both drawing loops.
        const int last = std::min(lineCount() - 1, (event->rect().bottom() - kMargin) / lineHeight());
        for (int line = first; line <= last; ++line) {
            p.setPen(palette().placeholderText().color());
            const QRect offsetRect(kMargin, kMargin + line * lineHeight(), kOffsetColumns * charWidth(), lineHeight());
            // Offsets are decimal, each naming the first byte of its line: 0, 16, 32.
            p.drawText(offsetRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(line * kPerLine));
        }
        const std::size_t from = std::size_t(first) * kPerLine;
        // The bytes of the exposed lines, stopped at the record's end; the max keeps the range
        // empty when there are no lines.
        const std::size_t to = std::min(now.size(), std::size_t(std::max(last + 1, 0)) * kPerLine);
        for (std::size_t o = from; o < to; ++o) {
            const BytesView::Mark mark = view_->markAt(o);
            const QColor tint = view_->tintAt(o);
            for (const QRect& r : {hexRect(o), textRect(o)}) {
                p.fillRect(r, tint);
                // Hatching over the grey tint marks bytes no field covers.
                if (mark == BytesView::Mark::Uncovered) p.fillRect(r, QBrush(QColor(0xa8, 0xa8, 0xa8), Qt::BDiagPattern));
            }
            // A picked uncovered byte is outlined alone; picking a byte of a field outlines every
            // byte of that field.
            const bool inPicked = picked && (pickedField >= 0 ? view_->fieldOfByte_[o] == pickedField : o == *picked);
            if (inPicked) {
                p.setPen(QPen(palette().highlight().color(), 2));
                p.drawRect(hexRect(o).adjusted(1, 1, -1, -1));
            }
            p.setPen(mark == BytesView::Mark::Uncovered ? QColor(0x70, 0x70, 0x70) : text);
            // The hex cell without its trailing blank, so the two digits centre in their own
            // columns.
            p.drawText(hexRect(o).adjusted(0, 0, -charWidth(), 0), Qt::AlignCenter, hexByte(now[o]));
            p.drawText(textRect(o), Qt::AlignCenter, textChar(now[o]));
        }
        // The keyboard cursor: a dotted box on the picked byte's text cell, drawn only while the
        // grid has focus.
        if (hasFocus() && picked) {
            p.setPen(QPen(text, 1, Qt::DotLine));
            p.drawRect(textRect(*picked).adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            if (const auto o = byteAt(e->position().toPoint())) view_->pickByte(*o);
        QWidget::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const std::size_t n = view_->record_.now.size();
        // An empty record has nothing to pick, so every key goes to the default handling.
        if (n == 0) return QWidget::keyPressEvent(e);
        // With nothing picked, -1 makes Right pick byte 0 and Down byte 15.
        const long long at = view_->picked_ ? static_cast<long long>(*view_->picked_) : -1;
        long long to = at;
        switch (e->key()) {
        case Qt::Key_Right: to = at + 1; break;
        case Qt::Key_Left: to = at - 1; break;
        case Qt::Key_Down: to = at + kPerLine; break;
        case Qt::Key_Up: to = at - kPerLine; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = static_cast<long long>(n) - 1; break;
        default: return QWidget::keyPressEvent(e);
        }
        // Moves past either end stop at the first or last byte: Down from 20 in a 30-byte record
        // picks 29.
        to = std::clamp<long long>(to, 0, static_cast<long long>(n) - 1);
        view_->pickByte(static_cast<std::size_t>(to));
        // Scrolls only as far as needed to show the new byte, with a line's height of room above
        // and below it.
        if (auto* area = view_->scrollArea()) area->ensureVisible(hexRect(std::size_t(to)).center().x(),
                                                                  hexRect(std::size_t(to)).center().y(), 0, lineHeight());
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            // The text is asked for the byte under the pointer at each tool tip event; off the
            // bytes any shown tip is hidden, and the event counts as handled either way.
            if (const auto o = byteAt(help->pos())) QToolTip::showText(help->globalPos(), view_->toolTipAt(*o), this);
            else QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }

private:
    BytesView* view_;
};

namespace {

// The data files as the windows last read or saved them.
std::map<std::filesystem::path, Bytes>& filesRead() {
    // Keyed by path and kept for the run: every view of a file shares one copy until
    // forgetFileBytes empties the map.
    static std::map<std::filesystem::path, Bytes> files;
    return files;
}

}  // namespace

void forgetFileBytes() { filesRead().clear(); }

RecordBytes readRecordBytes(const std::filesystem::path& file, std::size_t position, LayoutMap map,
                            const std::function<Status(Bytes&)>& write) {
    const QString name = QString::fromStdString(file.filename().string());
    auto kept = filesRead().find(file);
    // A file is read whole on its first use and served from the map after that; a failed read
    // stores nothing and returns the problem.
    if (kept == filesRead().end()) {
        Bytes read;
        if (const Status s = readWholeFile(file, read); !s)
            return RecordBytes::none(QStringLiteral("%1 cannot be read: %2").arg(name, QString::fromStdString(s.message)));
        kept = filesRead().emplace(file, std::move(read)).first;
    }
    const Bytes& data = kept->second;
    std::size_t span = map.recordSize;
    // The span reaches past the record size when a field of the map ends beyond it, so such fields
    // show their bytes too.
    for (const MapField& f : map.fields) span = std::max(span, f.end());
    // position is 1-based: 1 names the file's first byte.
    if (position < 1 || position > data.size())
        return RecordBytes::none(QStringLiteral("The record's position %1 lies beyond the end of %2.").arg(position).arg(name));
    // Cut to what the file holds: a 100-byte span at position 481 of a 550-byte file keeps 550 -
    // 480 = 70 bytes.
    span = std::min(span, data.size() - (position - 1));
    RecordBytes r;
    r.inFile.assign(data.begin() + std::ptrdiff_t(position - 1), data.begin() + std::ptrdiff_t(position - 1 + span));
    // The save callback writes into a copy of the whole file, leaving the cached bytes as read;
    // the same span of the copy becomes what a save would write.
    Bytes written = data;
    const Status s = write(written);
    r.now.assign(written.begin() + std::ptrdiff_t(position - 1), written.begin() + std::ptrdiff_t(position - 1 + span));
    r.caption = QStringLiteral("%1, position %2: %3 bytes a record").arg(name).arg(position).arg(map.recordSize);
    if (span < map.recordSize) r.caption += QStringLiteral(" (the file ends after %1)").arg(span);
    // A failing callback still yields the record; only the caption tells that saving would fail.
    if (!s) r.caption += QStringLiteral("\nSaving now would fail: %1").arg(QString::fromStdString(s.message));
    r.map = std::move(map);
    return r;
}

RecordBytes readRecordBytes(const std::filesystem::path& file, RecordKind kind, const GameVersion& v,
                            std::size_t position, int nameLength, const std::function<Status(Bytes&)>& write) {
    // A negative name length counts as 0.
    LayoutMap map = recordMap(kind, v, static_cast<std::size_t>(std::max(nameLength, 0)));
    // The bytes start map.base bytes before position: position 481 with base 4 reads from 477; a
    // position of base or less would leave no first byte.
    if (position <= map.base) return RecordBytes::none(QStringLiteral("The record has no place in the file."));
    const std::size_t start = position - map.base;
    return readRecordBytes(file, start, std::move(map), write);
}

BytesView::BytesView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BytesView"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("BytesCaption"));
    caption_->setWordWrap(true);
    // Wrapping texts follow the view's width and never widen the window.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    root->addWidget(caption_);

    // The picked field shows below the bytes until the view is known to have
    // room beside them (placeInfo): the page never widens its window.
    row_ = new QBoxLayout(QBoxLayout::TopToBottom);
    auto* row = row_;
    grid_ = new BytesGrid(this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("BytesScroll"));
    scroll_->setWidget(grid_);
    // The grid keeps its own size and the scroll area only scrolls it.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar always shows, so the width fitScrollWidth reserves for it holds for records
    // of any length.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fitScrollWidth();
    row->addWidget(scroll_);

    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("BytesFieldInfo"));
    info_->setWordWrap(true);
    info_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    info_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Five lines high while below the bytes; placeInfo lifts the limit when it moves the text
    // beside them.
    info_->setFixedHeight(5 * info_->fontMetrics().height());
    info_->setFrameShape(QFrame::StyledPanel);
    info_->setText(QStringLiteral("Click a byte to see its field."));
    row->addWidget(info_);
    // The row of bytes and field text takes the view's spare height.
    root->addLayout(row, 1);

    auto* legend = new QLabel(this);
    legend->setObjectName(QStringLiteral("BytesLegend"));
    legend->setWordWrap(true);
    legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    legend->setText(QStringLiteral("Tinted: a field (its name is the tool tip). Grey, hatched: no field; kept as "
                                   "read. Orange: edited, not saved."));
    root->addWidget(legend);
}

void BytesView::setSource(Source source) { source_ = std::move(source); }

void BytesView::follow(EditorDocument* document) {
    document_ = document;
    // This connection comes before the view's own, so on a read or save the cache is already empty
    // when update reads the record again.
    bytesFollow(document);
    connect(document, &EditorDocument::changed, this, &BytesView::update);
}

void BytesView::update(const DocumentChange& change) {
    const int record = windowRecord();
    // Another record shown, or the one shown changed: what a save would write differs.
    if (change.touches(record) || record != shownRecord_) refresh();
}

void BytesView::refresh() {
    // A hidden view skips the read; showEvent reads the record when the view appears.
    if (!source_ || !isVisible()) return;
    shownRecord_ = windowRecord();
    showRecord(source_());
}

int BytesView::windowRecord() const {
    // Record 0 when no document is followed or its view gives no place.
    if (!document_ || !document_->view().place) return 0;
    return document_->view().place().record;
}

void bytesFollow(EditorDocument* document) {
    // After a read or a save the files hold what the window has: they are read
    // again when next needed. Connected before the views hear the notice.
    QObject::connect(document, &EditorDocument::changed, document, [](const DocumentChange& change) {
        if (change.cause == DocumentChange::Cause::Read || change.cause == DocumentChange::Cause::Save)
            forgetFileBytes();
    });
}

void BytesView::fitScrollWidth() {
    // Wide enough for a whole line, with the frame and the scroll bar the style
    // draws: the view never scrolls sideways. Measured once, polished, before
    // the window takes its size from its content.
    scroll_->ensurePolished();
    scroll_->verticalScrollBar()->ensurePolished();
    grid_->ensurePolished();
    // The wider of the bar's hint and the style's extent, and a frame of at least two pixels a
    // side, so the bar never covers the last text column.
    const int width = grid_->contentWidth() +
                      std::max(scroll_->verticalScrollBar()->sizeHint().width(),
                               scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_)) +
                      2 * std::max(scroll_->frameWidth(), 2);
    scroll_->setMinimumWidth(width);
    // Equal minimum and maximum pin the width; placeInfo reads it back as the width the bytes
    // need.
    scroll_->setMaximumWidth(width);
}

void BytesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeInfo();
    if (source_) showRecord(source_());
}

void BytesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeInfo();
}

void BytesView::placeInfo() {
    // Beside the bytes where the window leaves room for it, else below them.
    const int beside = scroll_->minimumWidth() + row_->spacing() + info_->fontMetrics().horizontalAdvance(QString(11, QLatin1Char('M')));
    const auto direction = width() >= beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Nothing is laid out again while the text stays on the same side.
    if (row_->direction() == direction) return;
    row_->setDirection(direction);
    const bool below = direction == QBoxLayout::TopToBottom;
    row_->setStretchFactor(scroll_, below ? 1 : 0);
    row_->setStretchFactor(info_, below ? 0 : 1);
    if (below) info_->setFixedHeight(5 * info_->fontMetrics().height());
    else {
        // Beside the bytes the text may take their full height.
        info_->setMinimumHeight(0);
        info_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void BytesView::showRecord(RecordBytes record) {
    // The picked offset is kept across the new record and picked again when the record is still
    // long enough to hold it.
    const std::optional<std::size_t> keep = picked_;
    record_ = std::move(record);
    // A record with a problem shows no bytes, and the problem takes the caption's place.
    if (!record_.problem.isEmpty()) {
        record_.inFile.clear();
        record_.now.clear();
    }
    // markAt compares now with inFile byte by byte, so both must be the same length; a mismatch
    // falls back to the file's bytes.
    if (record_.now.size() != record_.inFile.size()) record_.now = record_.inFile;
    fieldOfByte_.assign(record_.now.size(), -1);
    for (std::size_t i = 0; i < record_.map.fields.size(); ++i) {
        const MapField& f = record_.map.fields[i];
        // Each byte takes the index of the last field covering it, -1 when none does; fields are
        // cut at the record's end.
        for (std::size_t o = f.offset; o < std::min(f.end(), fieldOfByte_.size()); ++o) fieldOfByte_[o] = int(i);
    }
    caption_->setText(record_.problem.isEmpty() ? record_.caption : record_.problem);
    picked_.reset();
    // Sized here because the scroll area does not resize the grid.
    grid_->resize(grid_->sizeHint());
    if (keep && *keep < record_.now.size()) pickByte(*keep);
    else info_->setText(record_.now.empty() ? QString() : QStringLiteral("Click a byte to see its field."));
    grid_->update();
}

BytesView::Mark BytesView::markAt(std::size_t offset) const {
    if (offset >= fieldOfByte_.size()) return Mark::None;
    const int i = fieldOfByte_[offset];
    if (i < 0) return Mark::Uncovered;
    const MapField& f = record_.map.fields[std::size_t(i)];
    // One differing byte marks the whole field: an int32 whose low byte changed shows all four
    // bytes orange.
    for (std::size_t o = f.offset; o < std::min(f.end(), record_.now.size()); ++o)
        if (record_.now[o] != record_.inFile[o]) return Mark::Edited;
    return Mark::Field;
}

QColor BytesView::tintAt(std::size_t offset) const {
    switch (markAt(offset)) {
    case Mark::None: return palette().base().color();
    case Mark::Uncovered: return kUncoveredTint;
    case Mark::Edited: return kEditedTint;
    // Tints cycle by field index: field 7 takes the same tint as field 1.
    case Mark::Field: return kFieldTints[std::size_t(fieldOfByte_[offset]) % kFieldTints.size()];
    }
    return {};
}

QString BytesView::toolTipAt(std::size_t offset) const {
    if (offset >= fieldOfByte_.size()) return {};
    const int i = fieldOfByte_[offset];
    if (i < 0) return QStringLiteral("No field: kept as the file holds it");
    const MapField& f = record_.map.fields[std::size_t(i)];
    QString tip = QString::fromStdString(f.label());
    if (markAt(offset) == Mark::Edited) tip += QStringLiteral(" (edited, not saved)");
    if (record_.map.beyondRecord(f)) tip += QStringLiteral(" (in the next record's bytes)");
    return tip;
}

// In the grid's own coordinates.
QRect BytesView::byteRect(std::size_t offset) const { return grid_->hexRect(offset); }

QWidget* BytesView::grid() const { return grid_; }

QString BytesView::fieldValue(const MapField& f, const Bytes& bytes) const {
    // A field cut short by the file's end shows this note instead of being read.
    if (f.end() > bytes.size()) return QStringLiteral("(cut short by the end of the file)");
    const std::string type = f.type;
    // Text reads width bytes as one string; the numeric types read count values, each width bytes
    // after the one before.
    if (type == "text")
        return QLatin1Char('"') +
               fields::fromGameText(std::string_view(reinterpret_cast<const char*>(bytes.data() + f.offset), f.width)) +
               QLatin1Char('"');
    QStringList values;
    for (std::size_t k = 0; k < f.count; ++k) {
        const std::size_t o = f.offset + k * f.width;
        // A type not named in this chain adds no value, leaving the text empty.
        if (type == "byte") values << QString::number(bytes[o]);
        else if (type == "int16") values << QString::number(decodeAt<std::int16_t>(bytes, o));
        else if (type == "int32") values << QString::number(decodeAt<std::int32_t>(bytes, o));
        else if (type == "float32") values << QString::number(double(decodeAt<float>(bytes, o)), 'g', 9);
        else if (type == "money64") values << money(decodeAt<Money64>(bytes, o).raw);
    }
    return values.join(QStringLiteral(", "));
}

void BytesView::pickByte(std::size_t offset) {
    if (offset >= record_.now.size()) return;
    picked_ = offset;
    const int i = fieldOfByte_[offset];
    QString text;
    if (i < 0) {
        // An uncovered byte reports its whole run of uncovered neighbours: byte 45 inside
        // uncovered 40 to 59 reports offsets 40 to 59, 20 bytes, the first 16 in hex and then "
        // ...".
        std::size_t from = offset, to = offset;
        while (from > 0 && fieldOfByte_[from - 1] < 0) --from;
        while (to + 1 < fieldOfByte_.size() && fieldOfByte_[to + 1] < 0) ++to;
        QStringList hex;
        for (std::size_t o = from; o <= to && hex.size() < 16; ++o) hex << hexByte(record_.now[o]);
        text = QStringLiteral("<b>No field</b><br>Offsets %1 to %2 (%3 bytes): no field covers them; they are kept "
                              "as the file holds them.<br>%4%5")
                   .arg(from)
                   .arg(to)
                   .arg(to - from + 1)
                   .arg(hex.join(QLatin1Char(' ')), to - from + 1 > 16 ? QStringLiteral(" ...") : QString());
    } else {
        const MapField& f = record_.map.fields[std::size_t(i)];
        QString type = QString::fromLatin1(f.type);
        // An array field reads as, say, "4 x int16".
        if (f.count > 1) type = QStringLiteral("%1 x %2").arg(f.count).arg(type);
        QStringList flags;
        if (f.flags & FieldReadOnly) flags << QStringLiteral("read only");
        if (f.flags & FieldHidden) flags << QStringLiteral("raw bits shown elsewhere");
        if (record_.map.beyondRecord(f)) flags << QStringLiteral("lies in the next record's bytes");
        // The label and values are escaped because the <b> and <br> tags make the label show this
        // text as rich text.
        text = QStringLiteral("<b>%1</b><br>Offset %2, %3 bytes, %4%5<br>Value: %6")
                   .arg(QString::fromStdString(f.label()).toHtmlEscaped())
                   .arg(f.offset)
                   .arg(f.size())
                   .arg(type, flags.isEmpty() ? QString() : QStringLiteral("; ") + flags.join(QStringLiteral(", ")),
                        fieldValue(f, record_.now).toHtmlEscaped());
        // For an edited field the file's value follows the current one, so both can be compared.
        if (markAt(offset) == Mark::Edited)
            text += QStringLiteral("<br>In the file: %1<br><i>Edited, not saved.</i>")
                        .arg(fieldValue(f, record_.inFile).toHtmlEscaped());
    }
    info_->setText(text);
    // Repaints so the pick outline follows the new byte.
    grid_->update();
}

// The field text as set, markup included.
QString BytesView::pickedText() const { return info_->text(); }

// Builds a "Bytes" tab holding a view of source, widens the tab widget's minimum so a whole line
// of bytes fits, and makes the view follow the window's document.
BytesView* addBytesPage(EditorWindow* window, QTabWidget* tabs, BytesView::Source source) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("BytesPage"));
    auto* layout = new QVBoxLayout(page);
    auto* view = new BytesView(page);
    view->setSource(std::move(source));
    layout->addWidget(view);
    tabs->addTab(page, QStringLiteral("Bytes"));
    // A row of tabs longer than the window scrolls rather than widening it.
    tabs->setUsesScrollButtons(true);
    // The window takes its size from its content: it must hold a whole line of
    // bytes, so the view never scrolls sideways.
    const QMargins m = layout->contentsMargins();
    // Twice the style's frame width plus four pixels allows for the tab page's frame around the
    // view.
    const int frame = 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs) + 4;
    // A larger minimum the tab widget already has is kept.
    tabs->setMinimumWidth(std::max(tabs->minimumWidth(), view->minimumSizeHint().width() + m.left() + m.right() + frame));
    view->follow(window->document());
    return view;
}

BytesButton::BytesButton(EditorWindow* window, BytesView::Source source, QWidget* parent)
    : QPushButton(QStringLiteral("&Bytes"), parent), window_(window), source_(std::move(source)) {
    setObjectName(QStringLiteral("BytesButton"));
    setToolTip(QStringLiteral("The bytes of the record shown, as the file holds them"));
    connect(this, &QPushButton::clicked, this, &BytesButton::open);
    // Connected here so reads and saves empty the cache even while the bytes window has never been
    // opened.
    bytesFollow(window->document());
}

void BytesButton::open() {
    // The window is made on the first click, modeless, and deleted when it closes.
    if (!dialog_) {
        dialog_ = new QDialog(window_);
        dialog_->setObjectName(QStringLiteral("BytesWindow"));
        dialog_->setModal(false);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
        dialog_->setWindowTitle(window_->windowTitle() + QStringLiteral(": Bytes"));
        auto* layout = new QVBoxLayout(dialog_);
        view_ = new BytesView(dialog_);
        view_->setSource(source_);
        view_->follow(window_->document());
        layout->addWidget(view_);
        // Edits made in the window while this one stood aside show when it is
        // looked at again.
        dialog_->installEventFilter(this);
        // As wide as the view needs, and 480 pixels tall to start.
        dialog_->resize(dialog_->sizeHint().width(), 480);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    // Refreshing on each click shows edits made since the window was last shown.
    view_->refresh();
}

void BytesButton::refresh() {
    if (view_) view_->refresh();
}

bool BytesButton::eventFilter(QObject* watched, QEvent* event) {
    // Re-reads the record whenever the bytes window is activated; the event still passes on to the
    // default filter.
    if (watched == dialog_ && event->type() == QEvent::WindowActivate) refresh();
    return QPushButton::eventFilter(watched, event);
}

}  // namespace tavrel::editors
