/*
 * Paints the shell's pixmaps with QPainter at run time: a repeating background tile, a shield
 * emblem bearing a "T", and gem-shaped corner pictures in four colours. Each call builds a new
 * pixmap at the requested size and returns it. shieldPath is the only helper, and the emblem uses
 * it.
 */
#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace tavrel::app {
namespace {

// The outline has a flat top and straight sides down to 45% of the height, then two quadratic
// curves meeting at the bottom centre. For a rect 100 high from y=0, the sides end at y=45 and the
// control points sit at y=85.
QPainterPath shieldPath(const QRectF& r) {
    QPainterPath p;
    p.moveTo(r.left(), r.top());
    p.lineTo(r.right(), r.top());
    p.lineTo(r.right(), r.top() + r.height() * 0.45);
    p.quadTo(r.right(), r.bottom() - r.height() * 0.15, r.center().x(), r.bottom());
    p.quadTo(r.left(), r.bottom() - r.height() * 0.15, r.left(), r.top() + r.height() * 0.45);
    p.closeSubpath();
    return p;
}

}  // namespace

QPixmap backgroundTile() {
    // Lines run between the edge midpoints and stars sit on the corners, so neighbouring tiles
    // continue the diamonds. Each corner star is cut into quarters that four tiles put back
    // together.
    const int n = 96;
    QPixmap tile(n, n);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, n, n);
    g.setColorAt(0, QColor(38, 44, 58));
    g.setColorAt(1, QColor(30, 35, 47));
    p.fillRect(tile.rect(), g);
    // A faint lattice of diamonds with a small star at each crossing.
    p.setPen(QPen(QColor(70, 78, 98), 1));
    p.drawLine(0, n / 2, n / 2, 0);
    p.drawLine(n / 2, 0, n, n / 2);
    p.drawLine(n, n / 2, n / 2, n);
    p.drawLine(n / 2, n, 0, n / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 104, 62));
    for (QPointF c : {QPointF(0, 0), QPointF(n, 0), QPointF(0, n), QPointF(n, n), QPointF(n / 2.0, n / 2.0)}) {
        QPolygonF star;
        // Eight points, 45 degrees apart, alternate between radius 4.5 and 1.5: i=0 is at 0°
        // outward, i=1 at 45° inward, i=2 at 90° outward. This makes a four-pointed star.
        for (int i = 0; i < 8; ++i) {
            const double r = (i % 2) ? 1.5 : 4.5;
            const double a = i * 3.14159265 / 4;
            star << c + QPointF(r * std::cos(a), r * std::sin(a));
        }
        p.drawPolygon(star);
    }
    return tile;
}

QPixmap programIcon(int size) {
    QPixmap pm(size, size);
    // A new QPixmap has undefined contents, so it is cleared to transparent and only the shield
    // shows.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shield leaves a 10% margin at the sides and 6% above and below; size 32 gives x 3.2, y
    // 1.92, 25.6 by 28.16.
    const QRectF r(size * 0.1, size * 0.06, size * 0.8, size * 0.88);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(170, 30, 30));
    g.setColorAt(1, QColor(90, 10, 10));
    p.setBrush(g);
    // The border scales at 1/16 of size with a floor of 1, so size 32 gets a width of 2.
    p.setPen(QPen(QColor(212, 175, 55), qMax(1.0, size / 16.0)));
    p.drawPath(shieldPath(r));
    QFont f(QStringLiteral("Serif"));
    f.setBold(true);
    // Integer 5/8 of size with a floor of 6: size 32 gives 20 pixels, and size 8 gives 5, raised
    // to 6.
    f.setPixelSize(qMax(6, size * 5 / 8));
    p.setFont(f);
    p.setPen(QColor(240, 220, 140));
    // The letter's box is lifted by 6% of size.
    p.drawText(r.adjusted(0, -size * 0.06, 0, 0), Qt::AlignCenter, QStringLiteral("T"));
    return pm;
}

QPixmap cornerPicture(int which, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A gem of four colours, one per corner.
    static const QColor colours[4] = {QColor(40, 90, 200), QColor(30, 150, 70), QColor(160, 40, 170), QColor(200, 140, 20)};
    // which & 3 keeps any int within the four colours; 5 picks colour 1.
    const QColor c = colours[which & 3];
    // The gradient's centre lies above and left of the middle, so the lighter shade sits toward
    // the top left.
    QRadialGradient g(size * 0.4, size * 0.35, size * 0.6);
    g.setColorAt(0, c.lighter(170));
    g.setColorAt(1, c.darker(140));
    QPolygonF gem;
    gem << QPointF(size * 0.5, size * 0.05) << QPointF(size * 0.95, size * 0.5) << QPointF(size * 0.5, size * 0.95)
        << QPointF(size * 0.05, size * 0.5);
    p.setBrush(g);
    p.setPen(QPen(QColor(212, 175, 55), qMax(1.0, size / 20.0)));
    p.drawPolygon(gem);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawLine(QPointF(size * 0.5, size * 0.05), QPointF(size * 0.5, size * 0.95));
    p.drawLine(QPointF(size * 0.05, size * 0.5), QPointF(size * 0.95, size * 0.5));
    return pm;
}

}  // namespace tavrel::app
