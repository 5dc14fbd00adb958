#include "support/fdline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr int PollMs = 5;
constexpr unsigned long PauseUs = 200; // between polls, so a wait does not spin

} // namespace

void FdLine::write(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && fd >= 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return;
            QCoreApplication::processEvents(QEventLoop::AllEvents, PollMs);
            continue;
        }
        p += n;
        left -= n;
    }
}

void FdLine::drain()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf) : -1;
        if (n <= 0)
            return;
        pending.append(buf, int(n));
    }
}

QByteArray FdLine::takeAll()
{
    QCoreApplication::processEvents();
    drain();
    QByteArray out;
    out.swap(pending);
    return out;
}

QByteArray FdLine::waitFor(int n, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        drain();
        if (pending.size() >= n || clock.elapsed() > timeoutMs)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, PollMs);
        QThread::usleep(PauseUs);
    }
    const QByteArray out = pending.left(n);
    pending.remove(0, out.size());
    return out;
}

bool FdLine::staysSilent(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, PollMs);
        drain();
        if (!pending.isEmpty())
            return false;
        QThread::usleep(PauseUs);
    }
    return true;
}
