/*
 * Builds the History window around a QUndoView bound to the main window's undo group, so its list
 * follows whichever stack the group makes active, and the view itself undoes or redoes to an entry
 * that is clicked.
 */
#include "app/history_window.h"

#include <QPainter>
#include <QPixmap>
#include <QUndoGroup>
#include <QUndoView>
#include <QVBoxLayout>

namespace tavrel::app {
namespace {

// A small tick beside the state last read or saved.
QIcon savedIcon() {
    // The tick is drawn on a transparent 16x16 pixmap, so only its two strokes show beside the
    // clean entry.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 110, 0), 2.2));
    g.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
    g.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    return QIcon(p);
}

}  // namespace

// Qt::Window makes it a top-level window that still belongs to parent and is deleted with it.
HistoryWindow::HistoryWindow(QUndoGroup* group, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("History"));
    view_ = new QUndoView(group, this);
    view_->setObjectName(QStringLiteral("HistoryView"));
    // The label of the view's first entry, which stands for the state before any step.
    view_->setEmptyLabel(QStringLiteral("As read"));
    view_->setCleanIcon(savedIcon());
    view_->setToolTip(QStringLiteral("Click a step to undo or redo to it; the tick marks the state as read or "
                                     "last saved"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(view_);
    resize(320, 420);
}

}  // namespace tavrel::app
