#ifndef SLCANBRIDGE_H
#define SLCANBRIDGE_H

#include "cli/slcanframe.h"
#include "protocol/canframe.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class Capture;
class HubSession;
class PtyLine;

// The hub as a serial-line CAN adapter of the Lawicel (slcan) kind, on a
// pseudo-terminal of its own: python-can's slcan interface, and every tool
// built on it, use the hub through it. Frames from the hub go out as
// t/T/r/R lines while the channel is open; frames written to it go to the
// hub's target channels as "发送数据" sends them.
//
// Either way it holds about a second of the hub's line and no more, as an
// adapter's buffers would: a frame from the client finds the hub's line
// full and is refused with a BEL, and frames the client does not read in
// time are dropped, the oldest first, so that what it reads is current.
class SlcanBridge : public QObject
{
    Q_OBJECT

public:
    // Frames from the capture's stream; frames to its session, whose line
    // runs at `baud` bits a second.
    SlcanBridge(Capture &capture, quint8 targets, int baud, QObject *parent = nullptr);
    ~SlcanBridge() override;

    // False, with *error saying why, when no pseudo-terminal could be had.
    bool start(QString *error);
    QString path() const;

    // Frames from the hub dropped before the client read them, and frames
    // from the client refused, since the start.
    quint64 framesDroppedToClient() const { return droppedToClient; }
    quint64 framesRefusedFromClient() const { return refusedFromClient; }

    // Frames from the hub on their way to the client, waiting here or
    // unread in the pseudo-terminal, and the most there may be: about a
    // second of the hub's line.
    int framesQueuedToClient() const { return framesWaiting + framesOnLine; }
    int framesQueueLimit() const { return frameLimit; }
    // Bytes the hub's port may hold unwritten before frames are refused.
    qint64 hubQueueLimit() const { return hubByteLimit; }

signals:
    // One of the counts above grew.
    void framesDropped(quint64 toClient, quint64 fromClient);

private:
    // A line for the client, not yet handed to the pseudo-terminal.
    struct Outgoing
    {
        QByteArray bytes;
        qint64 queuedMs;
        bool frame; // or an answer
    };
    // A line handed to the pseudo-terminal: bytes [begin, end) of all
    // handed so far, which the client may not have read yet.
    struct Handed
    {
        qint64 begin;
        qint64 end;
        qint64 queuedMs;
        qint64 handedMs;
        bool frame;
    };

    void take(const QByteArray &bytes);
    void command(const QByteArray &line);
    void frameFromHub(const CanFrame &frame);
    void answer(const QByteArray &bytes);
    void toClient(const QByteArray &bytes, bool frame);
    void dropOldestWaiting(bool frame);
    void scheduleFeed();
    void feed();
    void countDropped(quint64 toClientFrames, quint64 fromClientFrames);

    HubSession &session;
    quint8 targets;
    const qint64 hubByteLimit;
    const int frameLimit;
    const int frameOnLineLimit;
    PtyLine *line = nullptr;
    QByteArray input;
    bool channelOpen = false;
    bool timestamps = false;

    QElapsedTimer clock;
    QTimer feedTimer;
    std::deque<Outgoing> waiting;
    std::deque<Handed> onLine;
    int framesWaiting = 0;
    int answersWaiting = 0;
    int framesOnLine = 0;
    qint64 handedBytes = 0;
    quint64 droppedToClient = 0;
    quint64 refusedFromClient = 0;
};

#endif // SLCANBRIDGE_H
