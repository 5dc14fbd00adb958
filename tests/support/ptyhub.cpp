#include "support/ptyhub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

PtyHub::PtyHub()
{
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&masterFd, &slaveFd, name, &raw, nullptr) != 0) {
        masterFd = slaveFd = -1;
        return;
    }
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    path = QString::fromLocal8Bit(name);
}

PtyHub::~PtyHub()
{
    closeMaster();
    if (slaveFd >= 0)
        ::close(slaveFd);
}

void PtyHub::send(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && masterFd >= 0) {
        const ssize_t n = ::write(masterFd, p, size_t(left));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                QThread::usleep(100);
                continue;
            }
            return;
        }
        p += n;
        left -= n;
    }
}

void PtyHub::drain()
{
    if (masterFd < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, buf, sizeof buf);
        if (n <= 0)
            return;
        pending.append(buf, int(n));
    }
}

QByteArray PtyHub::takeWritten()
{
    QCoreApplication::processEvents();
    drain();
    QByteArray out;
    out.swap(pending);
    return out;
}

QByteArray PtyHub::waitForWritten(int n, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        drain();
        if (pending.size() >= n || clock.elapsed() > timeoutMs)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    const QByteArray out = pending.left(n);
    pending.remove(0, out.size());
    return out;
}

bool PtyHub::staysSilent(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        drain();
        if (!pending.isEmpty())
            return false;
        QThread::usleep(500);
    }
    return true;
}

termios PtyHub::slaveSettings() const
{
    termios t{};
    tcgetattr(slaveFd, &t);
    return t;
}

void PtyHub::closeMaster()
{
    if (masterFd >= 0) {
        ::close(masterFd);
        masterFd = -1;
    }
}
