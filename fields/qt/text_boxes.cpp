#include "fields/qt/text_boxes.h"

#include "formats/text.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>

namespace tavrel::fields {
namespace {

class SelectAllOnEntering : public QObject {
public:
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
        if (!box_) return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            if (watched != box_.data()) return false;
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A context menu closing or the program's window coming back is not entering.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
            QMetaObject::invokeMethod(box_.data(), "selectAll", Qt::DirectConnection);
            // The click that gave the focus would put the cursor where it landed.
            swallowPress_ = reason == Qt::MouseFocusReason;
            return false;
        }
        case QEvent::FocusOut:
        case QEvent::KeyPress:
            swallowPress_ = false;
            return false;
        case QEvent::MouseButtonPress:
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
    bytes.reserve(text.size());
    for (uint cp : text.toUcs4()) {
        const auto b = unicodeToCp1252(cp);
        if (!b) return std::nullopt;
        bytes += static_cast<char>(*b);
    }
    return bytes;
}

QValidator::State GameTextValidator::validate(QString& input, int&) const {
    return toGameText(input) ? Acceptable : Invalid;
}

QString fromGameLines(std::string_view bytes) {
    QString text = fromGameText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<std::string> toGameLines(const QString& text) {
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return toGameText(lines);
}

namespace {

class GameLinesLimit : public QObject {
public:
    GameLinesLimit(QPlainTextEdit* box, std::size_t maxBytes) : QObject(box), box_(box), maxBytes_(maxBytes) {
        setObjectName(QStringLiteral("GameLinesLimit"));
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
        const int scroll = box_->verticalScrollBar()->value();
        {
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

void selectAllOnEntering(QWidget* box) {
    if (!box || box->findChild<SelectAllOnEntering*>(QStringLiteral("SelectAllOnEntering"), Qt::FindDirectChildrenOnly))
        return;
    new SelectAllOnEntering(box);
}

}  // namespace tavrel::fields
