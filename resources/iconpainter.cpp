// Draws the program's icons into resources/icons/. The PNGs are checked in; run this
// (target kdc-iconpainter) only when a drawing changes:
//   build/bin/kdc-iconpainter resources/icons
// With --app-icon it draws the program's own icon (the gear of the window) for the desktop
// menu instead, one PNG per size in a hicolor theme layout; the build does this:
//   build/bin/kdc-iconpainter --app-icon NAME DIR SIZE...   writes DIR/SIZExSIZE/apps/NAME.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace {

QImage canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void gear(QPainter &p, int size)
{
    const QPointF c(size / 2.0, size / 2.0);
    const double outer = size * 0.46, inner = size * 0.36, hole = size * 0.14;
    const int teeth = 8;
    QPainterPath path;
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = (i / double(teeth * 4)) * 2 * M_PI;
        const double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    path.addEllipse(c, hole, hole);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(QColor(40, 50, 60), size / 32.0));
    p.setBrush(QColor(120, 135, 150));
    p.drawPath(path);
}

// A mains plug seen from the side: body, two pins and a cable.
void plug(QPainter &p, int size, const QColor &body, bool pulledApart)
{
    const double s = size / 128.0;
    p.setPen(QPen(QColor(30, 30, 30), 3 * s));
    p.setBrush(body);
    const QRectF bodyRect(34 * s, 40 * s, 46 * s, 48 * s);
    p.drawRoundedRect(bodyRect, 8 * s, 8 * s);
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(80 * s, 50 * s, 26 * s, 8 * s));
    p.drawRect(QRectF(80 * s, 70 * s, 26 * s, 8 * s));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 30, 30), 7 * s, Qt::SolidLine, Qt::RoundCap));
    QPainterPath cable;
    cable.moveTo(34 * s, 64 * s);
    cable.cubicTo(10 * s, 64 * s, 24 * s, 108 * s, 6 * s, 118 * s);
    p.drawPath(cable);
    if (pulledApart) {
        // A socket outline with a gap in front of the pins.
        p.setPen(QPen(QColor(190, 30, 30), 8 * s, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(88 * s, 20 * s), QPointF(124 * s, 108 * s));
        p.drawLine(QPointF(124 * s, 20 * s), QPointF(88 * s, 108 * s));
    }
}

void searchGlass(QPainter &p, int size)
{
    const double s = size / 32.0;
    p.setPen(QPen(QColor(60, 60, 70), 3 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QPointF(13 * s, 13 * s), 8.5 * s, 8.5 * s);
    p.setPen(QPen(QColor(90, 60, 30), 5 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20 * s, 20 * s), QPointF(28 * s, 28 * s));
}

void hourglass(QPainter &p, int size)
{
    const double s = size / 128.0;
    p.setPen(QPen(QColor(90, 60, 30), 8 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(28 * s, 14 * s), QPointF(100 * s, 14 * s));
    p.drawLine(QPointF(28 * s, 114 * s), QPointF(100 * s, 114 * s));
    QPainterPath glass;
    glass.moveTo(36 * s, 18 * s);
    glass.lineTo(92 * s, 18 * s);
    glass.cubicTo(92 * s, 52 * s, 68 * s, 56 * s, 68 * s, 64 * s);
    glass.cubicTo(68 * s, 72 * s, 92 * s, 76 * s, 92 * s, 110 * s);
    glass.lineTo(36 * s, 110 * s);
    glass.cubicTo(36 * s, 76 * s, 60 * s, 72 * s, 60 * s, 64 * s);
    glass.cubicTo(60 * s, 56 * s, 36 * s, 52 * s, 36 * s, 18 * s);
    p.setPen(QPen(QColor(60, 80, 100), 4 * s));
    p.setBrush(QColor(220, 235, 250, 180));
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 180, 60));
    QPainterPath sandTop;
    sandTop.moveTo(46 * s, 38 * s);
    sandTop.lineTo(82 * s, 38 * s);
    sandTop.lineTo(64 * s, 60 * s);
    sandTop.closeSubpath();
    p.drawPath(sandTop);
    QPainterPath sandBottom;
    sandBottom.moveTo(40 * s, 106 * s);
    sandBottom.lineTo(88 * s, 106 * s);
    sandBottom.lineTo(64 * s, 84 * s);
    sandBottom.closeSubpath();
    p.drawPath(sandBottom);
    p.drawRect(QRectF(62.5 * s, 60 * s, 3 * s, 26 * s));
}

bool save(const QDir &dir, const QString &name, int size, const std::function<void(QPainter &, int)> &draw)
{
    QImage image = canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    p.end();
    return image.save(dir.filePath(name), "PNG");
}

bool saveAppIcons(const QString &name, const QDir &theme, const QStringList &sizes)
{
    bool ok = !sizes.isEmpty();
    for (const QString &text : sizes) {
        const int size = text.toInt();
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        ok = ok && size > 0 && theme.mkpath(folder) &&
             save(QDir(theme.filePath(folder)), name + QStringLiteral(".png"), size, gear);
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only images are drawn: no display needed, also on a build machine without one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--app-icon"))
        return args.size() > 4 && saveAppIcons(args.at(2), QDir(args.at(3)), args.mid(4)) ? 0 : 1;
    QDir dir(args.size() > 1 ? args.at(1) : QStringLiteral("."));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    bool ok = save(dir, QStringLiteral("kolo_zebate.PNG"), 64, gear);
    ok &= save(dir, QStringLiteral("connect_128.png"), 128,
               [](QPainter &p, int s) { plug(p, s, QColor(150, 150, 160), false); });
    ok &= save(dir, QStringLiteral("connect_green_128.png"), 128,
               [](QPainter &p, int s) { plug(p, s, QColor(60, 170, 70), false); });
    ok &= save(dir, QStringLiteral("disconnect_128.png"), 128,
               [](QPainter &p, int s) { plug(p, s, QColor(150, 150, 160), true); });
    ok &= save(dir, QStringLiteral("32x32-13.png"), 32, searchGlass);
    // Twice the pixels for a screen scaled by 2; Qt picks them up by the "@2x" in the name.
    ok &= save(dir, QStringLiteral("32x32-13@2x.png"), 64, searchGlass);
    ok &= save(dir, QStringLiteral("kolo_zebate@2x.PNG"), 128, gear);
    ok &= save(dir, QStringLiteral("waiting.png"), 128, hourglass);
    return ok ? 0 : 1;
}
