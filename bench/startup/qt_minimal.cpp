// The yardsticks for Tarvik's start-up: a minimal Qt 6 Widgets program that shows one frameless window with
// the main picture, decoded from a PNG and scaled smoothly by the given factor, centred on the screen;
// with a texts file, also what else the program's first paint shows: the same captions in the same faces
// and sizes, the info text in a read-only text edit, and the window shaped to the pixels that are not the
// colour key.
//
//     qt_minimal PICTURE.png SCALE [TEXTS]
//
// TEXTS holds one item a line, fields separated by tabs (positions and sizes in window pixels, colours
// RRGGBB hexadecimal, "\n" in a text for a line break):
//     key     RRGGBB                                  the colour key
//     text    X Y W H PIXELS RRGGBB CENTRED TEXT      a caption (CENTRED 1 or 0, centred vertically either way)
//     edit    X Y W H PIXELS RRGGBB TEXT              the info text
// Faces as the program chooses them per text: Hangul in NanumBarunGothic, other CJK text in WenQuanYi Micro
// Hei, the rest in Liberation Sans.
//
// With READY_FD=N in the environment it writes one byte to fd N the first time the GUI thread is about to
// sleep after the window painted (as Tarvik does with WINPORT_READY_FD).
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBitmap>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

bool g_painted = false;

struct Caption {
    QRect rect;
    QFont font;
    QColor color;
    int align;
    QString text;
};

QString face_for(const QString& text)
{
    bool cjk = false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F) || (u >= 0xA960 && u <= 0xA97F) ||
            (u >= 0xAC00 && u <= 0xD7FF))
            return QStringLiteral("NanumBarunGothic");
        if (u >= 0x2E80) cjk = true;
    }
    return cjk ? QStringLiteral("WenQuanYi Micro Hei") : QStringLiteral("Liberation Sans");
}

QFont font_for(const QString& text, int pixels)
{
    QFont f(face_for(text));
    f.setPixelSize(pixels);
    f.setKerning(false);
    return f;
}

class PictureWindow : public QWidget {
public:
    PictureWindow(QImage picture, std::vector<Caption> captions)
        : QWidget(nullptr, Qt::FramelessWindowHint), picture_(std::move(picture)), captions_(std::move(captions))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(picture_.size());
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        for (const QRect& r : e->region()) p.drawImage(r, picture_, r);
        for (const Caption& c : captions_) {
            if (!e->region().intersects(c.rect)) continue;
            p.setFont(c.font);
            p.setPen(c.color);
            p.drawText(c.rect, c.align, c.text);
        }
        g_painted = true;
    }

private:
    QImage picture_;
    std::vector<Caption> captions_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: qt_minimal PICTURE.png SCALE [TEXTS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const double scale = std::atof(argv[2]);
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) return 1;
    const QSize size(int(picture.width() * scale), int(picture.height() * scale));
    const QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    std::vector<Caption> captions;
    struct Edit {
        QRect rect;
        QFont font;
        QColor color;
        QString text;
    };
    std::vector<Edit> edits;
    std::optional<QColor> key;
    if (argc == 4) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        if (!file.open(QIODevice::ReadOnly)) return 1;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split(QLatin1Char('\t'));
            auto rect = [&f] { return QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()); };
            auto color = [](const QString& hex) { return QColor(QRgb(hex.toUInt(nullptr, 16))); };
            if (f.size() == 2 && f[0] == QLatin1String("key")) {
                key = color(f[1]);
            } else if (f.size() == 9 && f[0] == QLatin1String("text")) {
                const QString text = QString(f[8]).replace(QLatin1String("\\n"), QLatin1String("\n"));
                const int align = Qt::AlignVCenter | (f[7].toInt() ? Qt::AlignHCenter : Qt::AlignLeft);
                captions.push_back({rect(), font_for(text, f[5].toInt()), color(f[6]), align, text});
            } else if (f.size() == 8 && f[0] == QLatin1String("edit")) {
                const QString text = QString(f[7]).replace(QLatin1String("\\n"), QLatin1String("\n"));
                edits.push_back({rect(), font_for(text, f[5].toInt()), color(f[6]), text});
            }
        }
    }

    PictureWindow window(scaled, std::move(captions));
    for (const Edit& e : edits) {
        auto* edit = new QPlainTextEdit(&window);
        edit->setReadOnly(true);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setFont(e.font);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, QColor(20, 20, 20));
        palette.setColor(QPalette::Text, e.color);
        edit->setPalette(palette);
        edit->setPlainText(e.text);
        edit->setGeometry(e.rect);
    }
    // The window shape: the pixels that are not the colour key, as the program's layered window has it (from
    // the picture scaled nearest, so that no smoothed edge pixel takes the key's place).
    if (key) {
        const QImage nearest = picture.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio);
        window.setMask(QBitmap::fromImage(nearest.createMaskFromColor(key->rgb(), Qt::MaskOutColor)));
    }

    const QRect screen = app.primaryScreen()->geometry();
    window.move(screen.center() - QPoint(size.width() / 2, size.height() / 2));
    window.show();
    if (const char* fd = std::getenv("READY_FD")) {
        const int ready_fd = std::atoi(fd);
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [ready_fd] {
            static bool sent = false;
            if (sent || !g_painted) return;
            sent = true;
            const char ready = 1;
            if (::write(ready_fd, &ready, 1) != 1) std::perror("READY_FD");
            ::close(ready_fd);
        });
    }
    return app.exec();
}
