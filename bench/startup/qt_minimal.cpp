// The yardstick for Tarvik's start-up: a minimal Qt 6 Widgets program that shows one frameless window with
// the main picture, decoded from a PNG and scaled smoothly by the given factor, centred on the screen.
//
//     qt_minimal PICTURE.png SCALE
//
// With READY_FD=N in the environment it writes one byte to fd N the first time the GUI thread is about to
// sleep after the window painted (as Tarvik does with WINPORT_READY_FD).
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

bool g_painted = false;

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(QImage picture) : QWidget(nullptr, Qt::FramelessWindowHint), picture_(std::move(picture))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(picture_.size());
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        for (const QRect& r : e->region()) p.drawImage(r, picture_, r);
        g_painted = true;
    }

private:
    QImage picture_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qt_minimal PICTURE.png SCALE\n");
        return 2;
    }
    QApplication app(argc, argv);
    const double scale = std::atof(argv[2]);
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) return 1;
    const QSize size(int(picture.width() * scale), int(picture.height() * scale));
    PictureWindow window(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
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
