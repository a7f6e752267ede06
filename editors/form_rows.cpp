#include "editors/form_rows.h"

#include "fields/qt/numeric_field.h"

#include <QLabel>
#include <QLineEdit>

namespace tavrel::editors {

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
