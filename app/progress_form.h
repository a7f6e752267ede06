// The small window that shows how much of a long read or write is done.
#pragma once

#include "app/child_window.h"

class QLineEdit;

namespace tavrel::app {

class ProgressForm : public ChildWindow {
    Q_OBJECT
public:
    // The text for `done` of `total`: the integer part of 100 / total × done,
    // then "%"; done is capped at the total (3000 and 1000 give "33%").
    static QString progressText(qint32 total, qint32 done);

    explicit ProgressForm(QWidget* parent = nullptr);
    ~ProgressForm() override;

    // Opens the window in `area` with the busy pointer. Close it (close()) when
    // the work is done.
    static ProgressForm* showIn(QMdiArea* area);

    // After each record: sets the done counter (never above ProgressTotal),
    // shows the text, keeps the window in front and repaints it at once.
    void showProgress(qint32 done);

    QLineEdit* ProgressBar1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The window cannot be moved.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setBusyPointer(bool busy);
    bool busy_ = false;
};

}  // namespace tavrel::app
