/*
 * Opens a pseudo-terminal pair whose bytes pass unchanged, without echo or newline translation.
 */
#include "sim/rawpty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>

RawPty openRawPty()
{
    RawPty pty;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&pty.masterFd, &pty.slaveFd, name, &raw, nullptr) != 0) {
        pty.error = std::strerror(errno);
        pty.masterFd = pty.slaveFd = -1;
        return pty;
    }
    // O_NONBLOCK lets a reader drain the master until EAGAIN without stalling its event loop.
    fcntl(pty.masterFd, F_SETFL, fcntl(pty.masterFd, F_GETFL) | O_NONBLOCK);
    fcntl(pty.masterFd, F_SETFD, FD_CLOEXEC);
    pty.slavePath = name;
    return pty;
}
