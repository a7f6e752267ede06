/*
 * Moves names and descriptions between the game's 8-bit bytes and QString, and attaches small
 * helper objects to text widgets that change how they behave. The conversions map each code point
 * on its own and reject the whole text when any code point has no byte. Each helper is a QObject
 * child of its widget, so it is deleted with the widget. The install functions find an existing
 * helper by its object name, which is why a second install does nothing. One helper selects the
 * text on entering, one undoes edits that break the byte limit, and one shows text that does not
 * fit as a tool tip, using textFits and textRoom.
 */
#include "fields/qt/text_boxes.h"

#include "formats/text.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolTip>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>

namespace tavrel::fields {

// The cast is unchecked, so the event must be a FocusIn or FocusOut event.
bool focusReallyMoves(const QEvent* focusEvent) {
    const auto reason = static_cast<const QFocusEvent*>(focusEvent)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

namespace {

class SelectAllOnEntering : public QObject {
public:
    // A scroll area's viewport receives its mouse presses, so the viewport is watched too; a
    // QLineEdit has none and only the box is watched.
    explicit SelectAllOnEntering(QWidget* box) : QObject(box), box_(box) {
        setObjectName(QStringLiteral("SelectAllOnEntering"));
        box->installEventFilter(this);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) {
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The QPointer becomes null once the box is destroyed, and nothing is done after that.
        if (!box_) return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            if (watched != box_.data()) return false;
            // A context menu closing or the program's window coming back is not entering.
            if (!focusReallyMoves(event)) return false;
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // The slot is called by name, so any widget with an invokable selectAll works; on a
            // widget without one the call fails and nothing is selected.
            QMetaObject::invokeMethod(box_.data(), "selectAll", Qt::DirectConnection);
            // The click that gave the focus would put the cursor where it landed.
            swallowPress_ = reason == Qt::MouseFocusReason;
            return false;
        }
        // Leaving the box or typing cancels a pending swallow, so a later click places the cursor
        // normally.
        case QEvent::FocusOut:
        case QEvent::KeyPress:
            swallowPress_ = false;
            return false;
        case QEvent::MouseButtonPress:
            // The focus-in caused by a click comes before that click's press reaches the box, so
            // exactly one press is eaten and the selection survives it.
            if (swallowPress_ && (watched == box_.data() || watched == viewport_.data())) {
                swallowPress_ = false;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> box_;
    QPointer<QWidget> viewport_;
    bool swallowPress_ = false;
};

}  // namespace

QString fromGameText(std::string_view bytes) { return QString::fromStdString(cp1252ToUtf8(bytes)); }

std::optional<std::string> toGameText(const QString& text) {
    // toUcs4 turns a broken surrogate into U+FFFD, which has no 8-bit form either.
    std::string bytes;
    // A QString has at least as many UTF-16 units as code points, and each code point gives one
    // byte, so this covers the whole result.
    bytes.reserve(text.size());
    for (uint cp : text.toUcs4()) {
        const auto b = unicodeToCp1252(cp);
        // One unmapped code point rejects the whole text rather than dropping or replacing it.
        if (!b) return std::nullopt;
        bytes += static_cast<char>(*b);
    }
    return bytes;
}

// Never answers Intermediate, so an edit that brings in such a character is refused outright,
// wherever the cursor is.
QValidator::State GameTextValidator::validate(QString& input, int&) const {
    return toGameText(input) ? Acceptable : Invalid;
}

QString fromGameLines(std::string_view bytes) {
    QString text = fromGameText(bytes);
    // Only the pair is replaced; a lone carriage return stays in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<std::string> toGameLines(const QString& text) {
    QString lines = text;
    // For example, "a\nb" becomes "a\r\nb", which is four bytes against the limit.
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return toGameText(lines);
}

namespace {

class GameLinesLimit : public QObject {
public:
    GameLinesLimit(QPlainTextEdit* box, std::size_t maxBytes) : QObject(box), box_(box), maxBytes_(maxBytes) {
        setObjectName(QStringLiteral("GameLinesLimit"));
        // kept_ always holds the last text that was accepted, and refused edits are rolled back to
        // it.
        kept_ = box->toPlainText();
        // Connected first, so the box's other receivers see the kept text.
        connect(box, &QPlainTextEdit::textChanged, this, &GameLinesLimit::changed);
    }

private:
    void changed() {
        const QString now = box_->toPlainText();
        const auto bytes = toGameLines(now);
        // The program's own texts (a description as read) are kept whatever they are.
        if (box_->isReadOnly() || (bytes && bytes->size() <= maxBytes_) || !box_->hasFocus()) {
            kept_ = now;
            return;
        }
        // Undo the edit: the cursor goes back to where the edit began.
        const int grown = int(now.size()) - int(kept_.size());
        const int at = std::clamp(box_->textCursor().position() - std::max(grown, 0), 0, int(kept_.size()));
        // setPlainText resets the scroll position, so it is saved here and put back after the
        // restore.
        const int scroll = box_->verticalScrollBar()->value();
        {
            // Blocking signals stops setPlainText from calling changed again and from sending a
            // second textChanged.
            const QSignalBlocker block(box_);
            box_->setPlainText(kept_);
            QTextCursor c = box_->textCursor();
            c.setPosition(at);
            box_->setTextCursor(c);
        }
        box_->verticalScrollBar()->setValue(scroll);
    }

    QPlainTextEdit* box_;
    std::size_t maxBytes_;
    QString kept_;
};

}  // namespace

void limitGameLines(QPlainTextEdit* box, std::size_t maxBytes) {
    if (!box || box->findChild<GameLinesLimit*>(QStringLiteral("GameLinesLimit"), Qt::FindDirectChildrenOnly)) return;
    new GameLinesLimit(box, maxBytes);
}

namespace {

// Rich-text labels give an empty text, so textFits counts them as fitting and they get no tip.
QString shownText(const QWidget* box) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(box)) return edit->text();
    if (const auto* list = qobject_cast<const QComboBox*>(box)) return list->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(box); label && label->textFormat() != Qt::RichText)
        return label->text();
    return {};
}

// The width a control has for its text.
int textRoom(const QWidget* box) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(box)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->rect();
        // The frame width changes the contents rectangle that the style returns.
        opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
        const QMargins m = edit->textMargins();
        return r.width() - m.left() - m.right() - 4;  // the line edit's own horizontal margin, 2 on each side
    }
    if (const auto* list = qobject_cast<const QComboBox*>(box)) {
        QStyleOptionComboBox opt;
        opt.initFrom(list);
        opt.editable = list->isEditable();
        return list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list).width() - 2;
    }
    if (const auto* label = qobject_cast<const QLabel*>(box)) {
        const int m = label->margin();
        // A negative indent is treated as no indent.
        const int indent = label->indent() > 0 ? label->indent() : 0;
        return label->contentsRect().width() - 2 * m - indent;
    }
    // Any other widget offers its full width.
    return box->width();
}

class WholeTextInToolTip : public QObject {
public:
    explicit WholeTextInToolTip(QWidget* box) : QObject(box) {
        setObjectName(QStringLiteral("WholeTextInToolTip"));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto* box = qobject_cast<QWidget*>(watched);
        // Returning false leaves the event to Qt, which shows the widget's own tip or none.
        if (!box || !box->toolTip().isEmpty() || textFits(box)) return false;
        // As plain text ("<unknown ...>" is no tag); a name of thousands of
        // characters is cut to what a tip can show.
        constexpr qsizetype kLongestTip = 1000;
        QString text = shownText(box);
        if (text.size() > kLongestTip)
            text = text.left(kLongestTip) + QStringLiteral("\u2026 (%1 characters in all)").arg(text.size());
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), box);
        // Returning true keeps Qt's default handling from hiding the tip, since the widget's own
        // tool tip is empty.
        return true;
    }
};

}  // namespace

QString oneLine(QString text) {
    // Line feeds, carriage returns and tabs all belong to this category.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return text;
}

bool textFits(const QWidget* box) {
    const QString text = shownText(box);
    if (text.isEmpty()) return true;
    const auto* label = qobject_cast<const QLabel*>(box);
    // Text with breaks never fits a control that does not wrap it.
    if (text != oneLine(text) && !(label && label->wordWrap())) return false;
    // A wrapping label fits when the height it needs at its current width is no more than the
    // height it has.
    if (label && label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
    return box->fontMetrics().horizontalAdvance(text) <= textRoom(box);
}

void showWholeTextInToolTip(QWidget* box) {
    // The object name set in the constructor is what this lookup finds.
    if (!box || box->findChild<WholeTextInToolTip*>(QStringLiteral("WholeTextInToolTip"), Qt::FindDirectChildrenOnly))
        return;
    new WholeTextInToolTip(box);
}

void selectAllOnEntering(QWidget* box) {
    if (!box || box->findChild<SelectAllOnEntering*>(QStringLiteral("SelectAllOnEntering"), Qt::FindDirectChildrenOnly))
        return;
    new SelectAllOnEntering(box);
}

}  // namespace tavrel::fields
