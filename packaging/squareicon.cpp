// Centres an image, unscaled, on a transparent square: the menu icon is the
// window icon with room around it, never stretched to fit.
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SIZE INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    const QImage in = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_ARGB32);
    if (in.isNull() || in.width() > size || in.height() > size) {
        std::fprintf(stderr, "%s: cannot read %s or it is larger than %d px\n", argv[0], argv[2], size);
        return 1;
    }

    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const int left = (size - in.width()) / 2;
    const int top = (size - in.height()) / 2;
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            out.setPixel(left + x, top + y, in.pixel(x, y));

    if (!out.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
