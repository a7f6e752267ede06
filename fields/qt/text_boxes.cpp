#include "fields/qt/text_boxes.h"

#include "formats/text.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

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

void selectAllOnEntering(QWidget* box) {
    if (!box || box->findChild<SelectAllOnEntering*>(QStringLiteral("SelectAllOnEntering"), Qt::FindDirectChildrenOnly))
        return;
    new SelectAllOnEntering(box);
}

}  // namespace tavrel::fields
