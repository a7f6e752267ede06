// The "&-" and "&+" buttons with a caption between them ("Guild", "Race") that
// step a window through its records one at a time, for windows that always show
// one record. "-" is enabled only while the current record is not the first and
// "+" only while it is not the last, so the current record stays between 1 and
// the count. A click on either commits the box being typed in first (the button
// takes the focus), so the value goes to the record it was typed for.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavrel::editors {

class RecordStepper : public QWidget {
    Q_OBJECT
public:
    RecordStepper(const QString& caption, QWidget* parent = nullptr);

    // Starts again at record 1 of `count` (0: no record, both buttons disabled).
    void reset(int count);
    int current() const { return current_; }
    // Goes to record `current` (kept between 1 and the count) without a click:
    // nothing is emitted.
    void setCurrent(int current);
    int count() const { return count_; }

    QPushButton* MinusButton = nullptr;
    QPushButton* PlusButton = nullptr;
    QLabel* Caption = nullptr;

    void PlusButton_Click();
    void MinusButton_Click();

signals:
    // The current record changed by the user's click; show it.
    void stepped(int current);

private:
    int current_ = 0;
    int count_ = 0;
};

}  // namespace tavrel::editors
