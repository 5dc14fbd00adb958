#include "sim/ptyline.h"
#include "sim/rawpty.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int PeerPollMs = 20; // how often a line without a peer is looked at
constexpr int ReadChunk = 4096;
} // namespace

PtyLine::PtyLine(QObject *parent)
    : QObject(parent)
{
    const RawPty pty = openRawPty();
    if (pty.masterFd < 0) {
        error = QString::fromStdString(pty.error);
        return;
    }
    masterFd = pty.masterFd;
    // Not kept open: a slave side held here would take in what is sent
    // while the PC has the port closed and hand it over at the next open.
    ::close(pty.slaveFd);
    path = QString::fromLocal8Bit(pty.slavePath.c_str());

    readNotifier = new QSocketNotifier(masterFd, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &PtyLine::readAvailable);
    writeNotifier = new QSocketNotifier(masterFd, QSocketNotifier::Write, this);
    writeNotifier->setEnabled(false);
    connect(writeNotifier, &QSocketNotifier::activated, this, [this] {
        writeNotifier->setEnabled(false);
        pump();
    });

    // A delay is a promise to the tests: never shorter than asked.
    delayTimer.setTimerType(Qt::PreciseTimer);
    delayTimer.setSingleShot(true);
    connect(&delayTimer, &QTimer::timeout, this, [this] {
        if (!queue.empty())
            queue.front().delayMs = 0;
        pump();
    });
    peerTimer.setInterval(PeerPollMs);
    connect(&peerTimer, &QTimer::timeout, this, &PtyLine::waitForPeer);
}

PtyLine::~PtyLine()
{
    delete readNotifier;
    delete writeNotifier;
    if (masterFd >= 0)
        ::close(masterFd);
}

bool PtyLine::peerAttached() const
{
    if (masterFd < 0)
        return false;
    pollfd p{masterFd, POLLOUT, 0};
    ::poll(&p, 1, 0);
    return !(p.revents & POLLHUP);
}

void PtyLine::enqueue(const QByteArray &bytes, int delayMs)
{
    if (masterFd < 0 || bytes.isEmpty())
        return;
    queue.push_back({bytes, delayMs});
    pump();
}

int PtyLine::pendingBytes() const
{
    int n = writing.size();
    for (const Piece &p : queue)
        n += p.bytes.size();
    return n;
}

// The peer's side opened for a moment, to ask about or flush its input: it
// shares that input with the peer. Never while nobody holds it open, as
// that would take the place of a peer.
int PtyLine::openPeerSide() const
{
    if (!peerAttached())
        return -1;
    return ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

int PtyLine::unreadBytes() const
{
    int n = pendingBytes();
    const int fd = openPeerSide();
    if (fd < 0)
        return n;
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) == 0)
        n += waiting;
    ::close(fd);
    return n;
}

void PtyLine::discardUnread()
{
    queue.clear();
    writing.clear();
    delayTimer.stop();
    const int fd = openPeerSide();
    if (fd < 0)
        return;
    ::tcflush(fd, TCIFLUSH);
    ::close(fd);
}

void PtyLine::readAvailable()
{
    QByteArray got;
    char buf[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(masterFd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EIO: the last holder of the slave side closed it. The master
        // would stay readable, so watch it by timer until a peer is back.
        if (n < 0 && errno == EIO) {
            readNotifier->setEnabled(false);
            peerTimer.start();
        }
        break;
    }
    if (!got.isEmpty())
        emit received(got);
}

void PtyLine::waitForPeer()
{
    if (!peerAttached())
        return;
    peerTimer.stop();
    readNotifier->setEnabled(true);
}

void PtyLine::pump()
{
    for (;;) {
        if (!writing.isEmpty()) {
            if (!peerAttached()) {
                writing.clear();
                continue;
            }
            const ssize_t n = ::write(masterFd, writing.constData(), size_t(writing.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                writeNotifier->setEnabled(true);
                return;
            }
            if (n < 0) {
                writing.clear();
                continue;
            }
            const QByteArray out = writing.left(int(n));
            writing.remove(0, int(n));
            emit written(out);
            continue;
        }
        if (queue.empty())
            return;
        if (queue.front().delayMs > 0) {
            if (!delayTimer.isActive())
                delayTimer.start(queue.front().delayMs);
            return;
        }
        writing = queue.front().bytes;
        queue.pop_front();
    }
}
