// icongen OUT_DIR: draws the program's icon (a key cap in the program's orange on a dark keyboard plate) at
// the hicolor theme's sizes, as OUT_DIR/hicolor/NxN/apps/tarvik.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage drawIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    // The plate.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 32, 32));
    p.drawRoundedRect(QRectF(2, 8, 60, 48), 8, 8);
    // A row of small caps, then the large orange one.
    p.setBrush(QColor(90, 90, 90));
    for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(8 + i * 12.5, 14, 10, 9), 2, 2);
    p.setBrush(QColor(200, 80, 0));
    p.drawRoundedRect(QRectF(12, 27, 40, 24), 5, 5);
    p.setBrush(QColor(255, 111, 0));
    p.drawRoundedRect(QRectF(15, 28, 34, 18), 4, 4);
    // A "T" on the cap, drawn as two bars so the picture needs no font.
    p.setBrush(QColor(32, 32, 32));
    p.drawRect(QRectF(24, 31, 16, 3.5));
    p.drawRect(QRectF(30.25, 31, 3.5, 12));
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: icongen OUT_DIR\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(out).arg(size);
        if (!QDir().mkpath(dir) || !drawIcon(size).save(dir + QStringLiteral("/tarvik.png"))) {
            std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
