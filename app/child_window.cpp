#include "app/child_window.h"

#include "app/help.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QShortcut>
#include <QTimer>

namespace tavrel::app {

ChildWindow::ChildWindow(QWidget* parent) : QMdiSubWindow(parent) {
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // F1 asks for the help of the focused control, which is that of this window
    // unless the control has a topic of its own.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, [this] {
        QWidget* focus = focusWidget();
        requestContextHelp(focus && isAncestorOf(focus) ? focus : this);
    });
}

QString ChildWindow::helpPage() const { return helpPageFor(objectName()); }

QString ChildWindow::helpPageFor(const QString& className) {
    QString page;
    for (qsizetype i = 0; i < className.size(); ++i) {
        const QChar c = className.at(i);
        if (c.isUpper() && i > 0) page += QLatin1Char('-');
        page += c.toLower();
    }
    return page.isEmpty() ? page : page + QStringLiteral(".html");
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
