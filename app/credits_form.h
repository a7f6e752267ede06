// The credits window: a window of its own, not inside the main frame. The main
// frame stays disabled while it is open.
#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace tavrel::app {

class CreditsForm : public QWidget {
    Q_OBJECT
public:
    // `frame` is the main frame, enabled again when the window closes.
    explicit CreditsForm(QWidget* frame);

    void BackButton_Click();

    QPushButton* BackButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> frame_;
};

}  // namespace tavrel::app
