// The main frame's menu bar: "File", "Edit", any menus the editors add, and
// "Help", in that order, and the window the items act on.
//
// How to add an item from code under editors/ (the shell names no editor):
//
//   1. In the directory's CMakeLists.txt:
//          tavrel_add_menu_items(addCompareMenus compare_menus.cpp)
//   2. Define, in namespace tavrel::editors,
//          void addCompareMenus(app::FrameMenus& menus) {
//              auto* next = new QAction(QStringLiteral("&Next Difference"), &menus);
//              next->setObjectName(QStringLiteral("NextDifferenceAction"));
//              menus.addItem(menus.editMenu(), next);
//              QMenu* compare = menus.addMenuBeforeHelp(QStringLiteral("Compare"), QStringLiteral("CompareMenu"));
//              ...
//          }
//      Every main frame runs each such function once, after its own menus
//      and items exist (see the generated editors/registry.cpp).
//   3. An item acts on activeWindow() (qobject_cast it to the window type it
//      serves) and keeps itself disabled while it cannot act: follow
//      activeWindowChanged() and the window's own signals.
//
// Menu titles carry no access key ("Compare", not "&Compare"): Alt and a letter
// belong to the windows' buttons. Items may carry one, distinct within their
// menu. An item's shortcut must not be a key a window uses itself.
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;

namespace tavrel::app {

class ChildWindow;

class FrameMenus : public QObject {
    Q_OBJECT
public:
    // Makes the File ("FileMenu"), Edit ("EditMenu") and Help ("HelpMenu")
    // menus on `bar`, and follows the active window of `area`.
    FrameMenus(QMenuBar* bar, QMdiArea* area, QObject* parent = nullptr);

    QMenuBar* menuBar() const { return bar_; }
    QMenu* fileMenu() const { return file_; }
    QMenu* editMenu() const { return edit_; }
    QMenu* helpMenu() const { return help_; }

    // A new menu `title` (no access key) named `objectName`, placed before Help
    // (after any menus added before it).
    QMenu* addMenuBeforeHelp(const QString& title, const QString& objectName);

    // Adds `action` to the items other code adds to `menu`: in File between
    // Save and Quit, in Edit after Undo and Redo, in Help after the Handbook,
    // elsewhere at the end; a separator sets the first of them apart from the
    // menu's own items. The menu does not take ownership of the action.
    void addItem(QMenu* menu, QAction* action);
    // Marks where addItem() puts the added items: they go before `before` (the
    // menu's own tail), or at the end when it is null. For the menu's own use.
    void setItemsPlace(QMenu* menu, QAction* before);

    // The window the items act on: the active child window of the frame's area
    // (while the frame itself is not active, the one that was). nullptr when
    // there is none.
    ChildWindow* activeWindow() const;

signals:
    void activeWindowChanged(tavrel::app::ChildWindow* window);

private:
    void subWindowActivated(QMdiSubWindow* window);

    QMenuBar* bar_;
    QMenu* file_ = nullptr;
    QMenu* edit_ = nullptr;
    QMenu* help_ = nullptr;
    QPointer<ChildWindow> active_;
    QMetaObject::Connection activeClosed_;
    struct Place {
        QMenu* menu;
        QAction* before;
        bool started = false;  // the separator before the added items is there
    };
    QList<Place> places_;
};

// Runs every function registered with tavrel_add_menu_items(), in the order of
// their directories. Defined by the editors' library; the shell names no editor.
void addEditorMenuItems(FrameMenus& menus);

}  // namespace tavrel::app
