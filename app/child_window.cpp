#include "app/child_window.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QTimer>

namespace tavrel::app {

ChildWindow::ChildWindow(QWidget* parent) : QMdiSubWindow(parent) {
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildWindow::setContent(QWidget* content) {
    setWidget(content);
    if (content->layout()) content->layout()->setSizeConstraint(QLayout::SetFixedSize);
    content->adjustSize();
}

void ChildWindow::fixSize() {
    if (widget()) widget()->adjustSize();
    adjustSize();
    setFixedSize(sizeHint());
}

void ChildWindow::centre(int raise) {
    if (!mdiArea()) return;
    const QSize area = mdiArea()->viewport()->size();
    move(qMax(0, (area.width() - width()) / 2), qMax(0, (area.height() - height()) / 2 - raise));
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    // The area picks a window of its own (or none) once this one is gone; the
    // one that opened it is made active after that.
    if (QMdiArea* area = mdiArea(); area && opener_) {
        QPointer<QMdiSubWindow> opener = opener_;
        QTimer::singleShot(0, area, [area, opener] {
            if (opener && opener->isVisible()) area->setActiveSubWindow(opener);
        });
    }
    emit closed();
}

void showChildWindow(QMdiArea* area, ChildWindow* window, int raise) {
    window->setOpener(area->activeSubWindow());
    area->addSubWindow(window);
    window->fixSize();
    window->centre(raise);
    window->show();
    area->setActiveSubWindow(window);
}

}  // namespace tavrel::app
