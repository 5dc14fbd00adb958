#ifndef PTYHUB_H
#define PTYHUB_H

#include "support/fdline.h"

#include <QByteArray>
#include <QString>

#include <termios.h>

// The hub side of a pseudo-terminal pair. The window opens slavePath() like
// any serial port; the test writes and reads the master side and so sees
// exactly the bytes on the wire.
class PtyHub
{
public:
    PtyHub();
    ~PtyHub();
    PtyHub(const PtyHub &) = delete;
    PtyHub &operator=(const PtyHub &) = delete;

    bool isValid() const { return masterFd >= 0; }
    QString slavePath() const { return path; }

    // Sends bytes to the window, as the hub would.
    void send(const QByteArray &bytes);

    // Everything the window has written so far that was not taken yet.
    QByteArray takeWritten();

    // Waits, running the event loop, until at least n bytes were written by
    // the window, and takes exactly those n; returns fewer on timeout.
    QByteArray waitForWritten(int n, int timeoutMs = 5000);

    // True when the window writes nothing within the given time.
    bool staysSilent(int ms = 200);

    // The line settings the window applied to the port.
    termios slaveSettings() const;

    // Closes the master side, as a device that vanished.
    void closeMaster();

private:
    int masterFd = -1;
    int slaveFd = -1; // kept open so the line survives the window's close
    QString path;
    FdLine line;
};

#endif // PTYHUB_H
