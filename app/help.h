// The program's help: the help file T2editor.hlp in the current directory,
// opened at its contents or at a topic number.
#pragma once

class QWidget;

namespace tavrel::app {

// A control's help topic is held in this property; 0 or none means the contents.
inline constexpr const char* kHelpTopicProperty = "helpTopic";

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContents(QWidget* parent) = 0;
    virtual void showTopic(int topic, QWidget* parent) = 0;
};

// Opens the help file with the desktop's default handler. A handler cannot be
// told a topic, so a topic opens the file as a whole. A missing help file, or
// one that no program opens, is reported in a message box.
class DesktopHelpViewer : public HelpViewer {
public:
    void showContents(QWidget* parent) override;
    void showTopic(int topic, QWidget* parent) override;
};

// The viewer in use; setHelpViewer(nullptr) returns to the desktop viewer.
HelpViewer& helpViewer();
void setHelpViewer(HelpViewer* viewer);

// Context help for `control`, as F1 asks for it: the topic of the control or of
// the nearest window around it that has one, else the contents.
void requestContextHelp(QWidget* control);

}  // namespace tavrel::app
