/*
 * Opens the terminal pair once and hands the master descriptor to `line`, which does the reading,
 * writing and waiting for the other methods.
 */
#include "support/ptyhub.h"

#include "sim/rawpty.h"

#include <unistd.h>

PtyHub::PtyHub()
{
    const RawPty pty = openRawPty();
    // Both descriptors stay -1 on failure, and isValid() tells the caller.
    if (pty.masterFd < 0)
        return;
    masterFd = pty.masterFd;
    slaveFd = pty.slaveFd;
    path = QString::fromLocal8Bit(pty.slavePath.c_str());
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
        // A second call, such as the destructor's, finds -1 and closes nothing.
        masterFd = -1;
        line.setFd(-1);
    }
}
