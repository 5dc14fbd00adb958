#ifndef FDLINE_H
#define FDLINE_H

#include <QByteArray>

// One end of a byte line (a pseudo-terminal side) as a test drives it: the
// peer is served from the event loop, so every wait keeps the loop running.
// The descriptor is not owned.
class FdLine
{
public:
    void setFd(int descriptor) { fd = descriptor; }

    // Writes everything, running the event loop while the line is full.
    void write(const QByteArray &bytes);

    // Everything that has arrived and was not taken yet.
    QByteArray takeAll();

    // Runs the event loop until n bytes have arrived and takes exactly
    // those; fewer on timeout.
    QByteArray waitFor(int n, int timeoutMs);

    // True when nothing arrives within ms.
    bool staysSilent(int ms);

private:
    void drain();

    int fd = -1;
    QByteArray pending;
};

#endif // FDLINE_H
