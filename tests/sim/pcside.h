#ifndef PCSIDE_H
#define PCSIDE_H

#include "support/fdline.h"

#include <QByteArray>
#include <QString>

// The PC's end of the simulated hub's line: the slave side of its
// pseudo-terminal, opened as a plain raw descriptor. Every wait runs the
// event loop, since the hub is served from it.
class PcSide
{
public:
    explicit PcSide(const QString &path);
    ~PcSide();
    PcSide(const PcSide &) = delete;
    PcSide &operator=(const PcSide &) = delete;

    bool isOpen() const { return fd >= 0; }
    void close();

    void write(const QByteArray &bytes);

    // Runs the event loop until n bytes have come from the hub and takes
    // exactly those; fewer on timeout.
    QByteArray waitFor(int n, int timeoutMs = 5000);

    // True when the hub sends nothing within ms.
    bool staysSilent(int ms = 200);

private:
    int fd = -1;
    FdLine line;
};

#endif // PCSIDE_H
