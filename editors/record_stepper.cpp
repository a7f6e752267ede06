/*
 * Builds the stepper's row: two bold sign buttons of equal width around a caption that takes the
 * spare space, with no margins. The stepper keeps the current record and the count, and keeps the
 * buttons' enabled states in step with them. reset and setCurrent move the current record without
 * emitting, while the two click handlers move it one step and emit stepped. The constructor ends
 * with reset(0), so a new stepper has no record and both buttons disabled.
 */
#include "editors/record_stepper.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tavrel::editors {

RecordStepper::RecordStepper(const QString& caption, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RecordStepper"));
    MinusButton = new QPushButton(QStringLiteral("&-"), this);
    MinusButton->setObjectName(QStringLiteral("MinusButton"));
    MinusButton->setToolTip(QStringLiteral("The previous one"));
    PlusButton = new QPushButton(QStringLiteral("&+"), this);
    PlusButton->setObjectName(QStringLiteral("PlusButton"));
    PlusButton->setToolTip(QStringLiteral("The next one"));
    Caption = new QLabel(caption, this);
    Caption->setAlignment(Qt::AlignCenter);
    for (QPushButton* b : {MinusButton, PlusButton}) {
        // A larger, bold sign, so that the access key's underline does not make
        // "-" look like "_" or "+" like a plus-minus sign.
        QFont f = b->font();
        f.setPointSize(f.pointSize() + 4);
        f.setBold(true);
        b->setFont(f);
        // Three wide letters of the enlarged font plus 16 pixels, so both buttons get the same
        // width whatever their sign.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 16);
        b->setAutoDefault(false);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MinusButton);
    row->addWidget(Caption, 1);
    row->addWidget(PlusButton);
    connect(PlusButton, &QPushButton::clicked, this, &RecordStepper::PlusButton_Click);
    connect(MinusButton, &QPushButton::clicked, this, &RecordStepper::MinusButton_Click);
    reset(0);
}

void RecordStepper::reset(int count) {
    // A negative count counts as 0; reset(3) gives record 1 of 3, with "-" off and "+" on.
    count_ = count > 0 ? count : 0;
    current_ = count_ > 0 ? 1 : 0;
    MinusButton->setEnabled(false);
    PlusButton->setEnabled(count_ > 1);
}

void RecordStepper::setCurrent(int current) {
    // With no records there is no range to clamp to, and std::clamp with 1 above 0 is undefined.
    if (count_ == 0) return;
    // With 4 records, setCurrent(9) gives 4, which disables "+".
    current_ = std::clamp(current, 1, count_);
    MinusButton->setEnabled(current_ > 1);
    PlusButton->setEnabled(current_ < count_);
}

void RecordStepper::PlusButton_Click() {
    // The handler is public and can be called while "+" is disabled, so the bound is checked here
    // too.
    if (current_ >= count_) return;
    MinusButton->setEnabled(true);
    ++current_;
    if (current_ == count_) PlusButton->setEnabled(false);
    emit stepped(current_);
}

void RecordStepper::MinusButton_Click() {
    if (current_ <= 1) return;
    PlusButton->setEnabled(true);
    --current_;
    if (current_ == 1) MinusButton->setEnabled(false);
    emit stepped(current_);
}

}  // namespace tavrel::editors
