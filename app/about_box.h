// The about window: version, notices and the versions of the game supported.
#pragma once

#include "app/child_window.h"

class QPushButton;

namespace tavrel::app {

class AboutBox : public ChildWindow {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    void Back_Click();

    QPushButton* Back = nullptr;
};

}  // namespace tavrel::app
