// Draws the about box logo (383 x 326, 24-bit) into forms/TForm4_logo.png.
// Run once when the artwork changes:
//   g++ -std=c++20 -fPIC tools/make_logo.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make_logo
//   QT_QPA_PLATFORM=offscreen /tmp/make_logo forms/TForm4_logo.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// A closed, gently wobbling ring: one contour line of a hill.
QPainterPath contour(QPointF centre, double rx, double ry, double wobble, double phase)
{
    QPainterPath path;
    const int steps = 180;
    for (int i = 0; i <= steps; ++i) {
        const double t = 2 * M_PI * i / steps;
        const double r = 1 + wobble * (0.6 * std::sin(3 * t + phase) + 0.4 * std::cos(5 * t - phase));
        const QPointF p(centre.x() + rx * r * std::cos(t), centre.y() + ry * r * std::sin(t));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("TForm4_logo.png");

    QImage image(383, 326, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Terrain: two hills of contour lines, darker towards the tops.
    const QPointF hills[2] = {{130, 120}, {275, 150}};
    const double sizes[2] = {105, 80};
    for (int h = 0; h < 2; ++h) {
        for (int k = 7; k >= 1; --k) {
            const double f = k / 7.0;
            QColor fill = QColor::fromHsvF(0.30 - 0.12 * (1 - f), 0.25 + 0.45 * (1 - f), 0.95 - 0.35 * (1 - f));
            p.setBrush(fill);
            p.setPen(QPen(QColor(120, 90, 50), k % 5 == 0 ? 1.8 : 0.9));
            p.drawPath(contour(hills[h], sizes[h] * f * 1.15, sizes[h] * f * 0.72, 0.09, h * 1.7 + k * 0.4));
        }
    }

    // Two survey marks on the hills with the displacement between them.
    p.setPen(QPen(QColor(200, 0, 0), 2.2));
    p.drawLine(QPointF(130, 113), QPointF(268, 143));
    for (const QPointF &c : {QPointF(130, 113), QPointF(268, 143)}) {
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(20, 40, 120), 2));
        QPolygonF tri;
        tri << QPointF(c.x(), c.y() - 11) << QPointF(c.x() - 10, c.y() + 7) << QPointF(c.x() + 10, c.y() + 7);
        p.drawPolygon(tri);
        p.setBrush(QColor(20, 40, 120));
        p.drawEllipse(c + QPointF(0, 1), 2.5, 2.5);
    }

    // A tripod with a total station looking at the marks.
    const QPointF head(60, 222);
    p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(head, QPointF(36, 275));
    p.drawLine(head, QPointF(60, 280));
    p.drawLine(head, QPointF(84, 275));
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(240, 200, 40));
    p.drawRoundedRect(QRectF(head.x() - 13, head.y() - 26, 26, 24), 4, 4);
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(head.x() - 4, head.y() - 36, 22, 9));
    p.setPen(QPen(QColor(200, 0, 0, 150), 1, Qt::DashLine));
    p.drawLine(QPointF(head.x() + 18, head.y() - 32), QPointF(130, 118));

    // The name.
    QFont name(QStringLiteral("Liberation Sans"));
    name.setPixelSize(46);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(name);
    p.setPen(QColor(20, 40, 120));
    p.drawText(QRectF(95, 232, 288, 52), Qt::AlignCenter, QStringLiteral("TARVELO"));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(95, 282, 288, 22), Qt::AlignCenter, QStringLiteral("Automação Topográfica"));
    p.setPen(QPen(QColor(20, 40, 120), 2));
    p.drawLine(QPointF(120, 284), QPointF(358, 284));
    p.end();

    return image.save(out, "PNG") ? 0 : 1;
}
