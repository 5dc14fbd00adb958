/*
 * Opens a terminal device as a raw, non-blocking descriptor and leaves reading, writing and
 * waiting to an FdLine; after a failed open or a close, fd is -1, and closing again does no harm.
 */
#include "pcside.h"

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
    line.setFd(fd);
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
    line.setFd(-1);
}

void PcSide::write(const QByteArray &bytes)
{
    line.write(bytes);
}

QByteArray PcSide::waitFor(int n, int timeoutMs)
{
    return line.waitFor(n, timeoutMs);
}

bool PcSide::staysSilent(int ms)
{
    return line.staysSilent(ms);
}
