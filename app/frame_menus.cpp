#include "app/frame_menus.h"

#include "app/child_window.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

namespace tavrel::app {

namespace {

QMenu* makeMenu(QMenuBar* bar, const QString& title, const QString& name) {
    auto* menu = new QMenu(title, bar);
    menu->setObjectName(name);
    return menu;
}

}  // namespace

FrameMenus::FrameMenus(QMenuBar* bar, QMdiArea* area, QObject* parent) : QObject(parent), bar_(bar) {
    // The titles have no access key: the windows' own controls keep theirs.
    file_ = makeMenu(bar, QStringLiteral("File"), QStringLiteral("FileMenu"));
    edit_ = makeMenu(bar, QStringLiteral("Edit"), QStringLiteral("EditMenu"));
    help_ = makeMenu(bar, QStringLiteral("Help"), QStringLiteral("HelpMenu"));
    bar->addMenu(file_);
    bar->addMenu(edit_);
    bar->addMenu(help_);
    connect(area, &QMdiArea::subWindowActivated, this, &FrameMenus::subWindowActivated);
}

QMenu* FrameMenus::addMenuBeforeHelp(const QString& title, const QString& objectName) {
    QMenu* menu = makeMenu(bar_, title, objectName);
    bar_->insertMenu(help_->menuAction(), menu);
    return menu;
}

void FrameMenus::setItemsPlace(QMenu* menu, QAction* before) {
    for (Place& p : places_)
        if (p.menu == menu) {
            p.before = before;
            return;
        }
    places_.append({menu, before});
}

void FrameMenus::addItem(QMenu* menu, QAction* action) {
    Place* place = nullptr;
    for (Place& p : places_)
        if (p.menu == menu) place = &p;
    if (!place) {
        places_.append({menu, nullptr});
        place = &places_.last();
    }
    if (!place->started) {
        place->started = true;
        // A separator between the menu's own items and the added ones; none
        // above the first item of an empty menu.
        bool ownItemsAbove = false;
        for (QAction* a : menu->actions()) {
            if (a == place->before) break;
            ownItemsAbove = true;
        }
        if (ownItemsAbove) menu->insertSeparator(place->before);
    }
    menu->insertAction(place->before, action);
}

ChildWindow* FrameMenus::activeWindow() const { return active_; }

void FrameMenus::subWindowActivated(QMdiSubWindow* window) {
    // No window is active while the frame itself is not; the last one stays.
    if (!window) return;
    auto* child = qobject_cast<ChildWindow*>(window);
    if (child == active_) return;
    active_ = child;
    disconnect(activeClosed_);
    // A window that closes is no longer the one the items act on, whether or
    // not the area activates another.
    if (child)
        activeClosed_ = connect(child, &ChildWindow::closed, this, [this] {
            active_ = nullptr;
            emit activeWindowChanged(nullptr);
        });
    emit activeWindowChanged(child);
}

}  // namespace tavrel::app
