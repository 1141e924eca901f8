// Saves a part of the X screen as PNG: screen_grab OUT.png [X Y W H]. Used by scripts/run.sh to take a
// screenshot of the program under Xvfb; the whole screen when no rectangle is given.
// screen_grab --sums WINDOW X Y W H...: prints a checksum of the pixels of each rectangle of a window
// (window coordinates), one a line, so that a script sees what a window shows change; fails when the window
// cannot be read (it is gone).
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int print_sums(QScreen* screen, int argc, char** argv)
{
    char* end = nullptr;
    const WId window = std::strtoul(argv[2], &end, 0);
    if (!window || *end) {
        std::fprintf(stderr, "screen_grab: bad window %s\n", argv[2]);
        return 2;
    }
    for (int i = 3; i + 3 < argc; i += 4) {
        const QImage image = screen->grabWindow(window, std::atoi(argv[i]), std::atoi(argv[i + 1]),
                                                std::atoi(argv[i + 2]), std::atoi(argv[i + 3]))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (image.isNull() || image.width() != std::atoi(argv[i + 2]) || image.height() != std::atoi(argv[i + 3])) {
            std::fprintf(stderr, "screen_grab: cannot read window %s\n", argv[2]);
            return 1;
        }
        QCryptographicHash hash(QCryptographicHash::Md5);
        for (int y = 0; y < image.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
        std::printf("%s\n", hash.result().toHex().constData());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool sums = argc >= 7 && (argc - 3) % 4 == 0 && std::strcmp(argv[1], "--sums") == 0;
    if (!sums && argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: screen_grab OUT.png [X Y W H]\n       screen_grab --sums WINDOW X Y W H...\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "screen_grab: no screen\n");
        return 1;
    }
    if (sums) return print_sums(screen, argc, argv);
    QPixmap shot = argc == 6 ? screen->grabWindow(0, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                                  std::atoi(argv[5]))
                             : screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screen_grab: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
