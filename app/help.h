// The program's help. A help file T2editor.hlp of the user's own in the current
// directory is opened with the desktop's program for it, at its contents or at a
// topic number; without one, the program's own manual (compiled in, under
// :/manual) opens in a help window of its own.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace tavrel::app {

// A control's help topic is held in this property; 0 or none means the page of
// the window around it.
inline constexpr const char* kHelpTopicProperty = "helpTopic";

// The manual's pages, in the program's resources.
inline constexpr const char* kManualRoot = ":/manual/";
inline constexpr const char* kManualContents = "index.html";

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual void showContents(QWidget* parent) = 0;
    virtual void showTopic(int topic, QWidget* parent) = 0;
    // The help page of a window (a file name of the manual, see
    // ChildWindow::helpPage()). A viewer that cannot open one page shows its
    // contents.
    virtual void showPage(const QString& page, QWidget* parent) {
        (void)page;
        showContents(parent);
    }
};

// Opens the help file with the desktop's default handler. A handler cannot be
// told a topic, so a topic opens the file as a whole. A missing help file, or
// one that no program opens, is reported in a message box.
class DesktopHelpViewer : public HelpViewer {
public:
    void showContents(QWidget* parent) override;
    void showTopic(int topic, QWidget* parent) override;
};

// Shows the manual in the help window (one for the whole run, made when first
// asked for).
class ManualHelpViewer : public HelpViewer {
public:
    void showContents(QWidget* parent) override;
    void showTopic(int topic, QWidget* parent) override;
    void showPage(const QString& page, QWidget* parent) override;
};

// The manual's page for a help topic; the contents for a topic it has no page for.
QString manualPageForTopic(int topic);
// Whether the manual has a page of that file name ("monster-editor.html", with
// or without "#anchor").
bool manualHasPage(const QString& page);

// The help window: a free-standing window that does not belong to the main
// frame, so that opening and closing it neither disables nor activates any of
// the program's other windows. Back, Forward and Contents move through the
// manual's pages.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    // Shows `page` of the manual, brings the window up and returns it.
    static HelpWindow* showManualPage(const QString& page);
    // The open help window, or nullptr.
    static HelpWindow* instance();

    // The page shown, as a file name of the manual ("index.html").
    QString page() const;
    // The title of the page shown.
    QString pageTitle() const;

    QTextBrowser* Browser = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* ForwardButton = nullptr;
    QPushButton* ContentsButton = nullptr;

private:
    void setPage(const QString& page);
    void sourceChanged(const QUrl& url);
};

// The viewer in use: one set with setHelpViewer(), else the desktop viewer when
// T2editor.hlp is in the current directory, else the manual.
HelpViewer& helpViewer();
void setHelpViewer(HelpViewer* viewer);

// Context help for `control`, as F1 asks for it: the topic of the control or of
// the nearest widget around it that has one, else the help page of the window
// it is in, else the contents.
void requestContextHelp(QWidget* control);

}  // namespace tavrel::app
