#ifndef SESSIONFIXTURE_H
#define SESSIONFIXTURE_H

#include "protocol/canframe.h"
#include "session/hubsession.h"
#include "support/ptyhub.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One session, without a window, on one pseudo-terminal hub, and everything
// it reported. Create it in init(), drop it in cleanup().
class SessionFixture
{
public:
    SessionFixture();

    // The hub first, so that the session lets go of the line (and of the
    // port's lock file) before the pseudo-terminal's number is free again.
    PtyHub hub;
    HubSession session;
    HubState &state = session.state();

    // Opens the hub's port at 9600 baud; false when it did not open.
    bool openPort();
    // Everything the session wrote that is still on its way, taken from the line.
    QByteArray written();

    // What the session reported, in order.
    QStringList statusLines;
    QStringList echoes;
    QList<QByteArray> shownReads;
    QList<CanFrame> frames; // logged, sent and received
    QList<quint32> numbers; // their numbers
    QString firmwareVersion;
    int portClosings = 0;

    // The status lines and echoes as the receive window shows them, without
    // the lines of the reads: each status line a paragraph of its own (a CR
    // is not kept), each echo continuing the last line.
    QString statusText() const { return transcript; }

private:
    QString transcript;
};

// The bytes of a hex text such as "55 01 c2".
QByteArray hex(const char *text);

// How status lines show after earlier text: each one its own paragraph.
QString shown(const QStringList &lines);

// A frame buffer of the session's state, all of it.
template <std::size_t N> QByteArray bytesOf(const quint8 (&buffer)[N])
{
    return QByteArray(reinterpret_cast<const char *>(buffer), int(N));
}

#endif // SESSIONFIXTURE_H
