#include "editors/form_rows.h"

#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace tavrel::editors {

namespace {

// Paints a kept label whose text does not fit: one line, elided at the right.
class OneLineLabel : public QObject {
public:
    explicit OneLineLabel(QLabel* label) : QObject(label) {
        setObjectName(QStringLiteral("OneLineLabel"));
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label || event->type() != QEvent::Paint || fields::textFits(label)) return false;
        QPainter p(label);
        QStyleOptionFrame frame;
        frame.initFrom(label);
        frame.frameShape = label->frameShape();
        frame.lineWidth = label->lineWidth();
        frame.midLineWidth = label->midLineWidth();
        if (label->frameShadow() == QFrame::Sunken) frame.state |= QStyle::State_Sunken;
        else if (label->frameShadow() == QFrame::Raised) frame.state |= QStyle::State_Raised;
        label->style()->drawControl(QStyle::CE_ShapedFrame, &frame, &p, label);
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        const QString shown =
            label->fontMetrics().elidedText(fields::oneLine(label->text()), Qt::ElideRight, room.width());
        const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
        label->style()->drawItemText(&p, room, Qt::AlignLeft | (vertical ? vertical : Qt::AlignVCenter),
                                     label->palette(), label->isEnabled(), shown, label->foregroundRole());
        return true;
    }
};

void keepWidth(QComboBox* list) {
    if (list->sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon) return;
    const QFontMetrics fm = list->fontMetrics();
    const int most = fm.horizontalAdvance(QString(kWidestChoice, QLatin1Char('n')));
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) widest = qMax(widest, qMin(most, fm.horizontalAdvance(list->itemText(i))));
    const int x = qMax(1, fm.horizontalAdvance(QLatin1Char('X')));
    list->setMinimumContentsLength(qMax(1, static_cast<int>(std::ceil(double(widest) / x))));
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void keepOneLine(QLabel* label) {
    // The height of one line of the label's font, frame and margins.
    QLabel probe(QStringLiteral("X"));
    probe.setFont(label->font());
    probe.setFrameStyle(label->frameStyle());
    probe.setLineWidth(label->lineWidth());
    probe.setMargin(label->margin());
    label->setFixedHeight(probe.sizeHint().height());
    // The width: at least what the label needs now (for the text it shows at
    // opening, capped), and no more than the layout gives it.
    const int most = label->fontMetrics().horizontalAdvance(QString(kWidestChoice, QLatin1Char('n')));
    label->setMinimumWidth(qMax(label->minimumWidth(), qMin(most, label->sizeHint().width())));
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    new OneLineLabel(label);
}

}  // namespace

void elideWhenCut(QLabel* label) { new OneLineLabel(label); }

void keepInReach(QWidget* window) {
    for (QComboBox* list : window->findChildren<QComboBox*>()) {
        keepWidth(list);
        fields::showWholeTextInToolTip(list);
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A record's text is shown in a framed label or one that is empty until a
        // record is shown; captions are left as they are.
        const bool showsRecord = label->text().isEmpty() || label->frameShape() != QFrame::NoFrame;
        if (!showsRecord || label->buddy() || label->wordWrap() || !label->pixmap().isNull() ||
            label->textFormat() == Qt::RichText || label->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (label->findChild<OneLineLabel*>(QString(), Qt::FindDirectChildrenOnly)) continue;
        keepOneLine(label);
        fields::showWholeTextInToolTip(label);
    }
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) fields::showWholeTextInToolTip(box);
    // The pages not shown keep the sizes their layouts and their page stack noted
    // before: they are noted again, so the window is made as large as its
    // largest page really is, not only as the page shown first.
    for (QWidget* w : window->findChildren<QWidget*>()) w->updateGeometry();
    for (QLayout* layout : window->findChildren<QLayout*>()) layout->invalidate();
}

QString indexedName(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

QLineEdit* numberBox(const QString& name, int characters, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    const int digits = qMax(characters, 2) + 1;
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('8'))) + 14);
    return box;
}

QLabel* boxLabel(const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

void alignNumbersRight(QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (fields::NumericField::of(box)) box->setAlignment(Qt::AlignRight);
}

void setNumbersEnabled(QWidget* window, bool on) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (fields::NumericField::of(box)) box->setEnabled(on);
}

}  // namespace tavrel::editors
