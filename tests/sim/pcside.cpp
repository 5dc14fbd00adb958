#include "pcside.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PcSide::PcSide(const QString &path)
{
    fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
}

PcSide::~PcSide()
{
    close();
}

void PcSide::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void PcSide::write(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && fd >= 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return;
            QCoreApplication::processEvents();
            continue;
        }
        p += n;
        left -= n;
    }
}

void PcSide::drain()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf) : -1;
        if (n <= 0)
            return;
        pending.append(buf, int(n));
    }
}

QByteArray PcSide::waitFor(int n, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        drain();
        if (pending.size() >= n || clock.elapsed() > timeoutMs)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    const QByteArray out = pending.left(n);
    pending.remove(0, out.size());
    return out;
}

bool PcSide::staysSilent(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        drain();
        if (!pending.isEmpty())
            return false;
        QThread::usleep(200);
    }
    return true;
}
