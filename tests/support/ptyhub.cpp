#include "support/ptyhub.h"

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
    line.setFd(masterFd);
}

PtyHub::~PtyHub()
{
    closeMaster();
    if (slaveFd >= 0)
        ::close(slaveFd);
}

void PtyHub::send(const QByteArray &bytes)
{
    line.write(bytes);
}

QByteArray PtyHub::takeWritten()
{
    return line.takeAll();
}

QByteArray PtyHub::waitForWritten(int n, int timeoutMs)
{
    return line.waitFor(n, timeoutMs);
}

bool PtyHub::staysSilent(int ms)
{
    return line.staysSilent(ms);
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
        line.setFd(-1);
    }
}
