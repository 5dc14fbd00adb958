#ifndef SOCKETCANDCLIENT_H
#define SOCKETCANDCLIENT_H

#include "protocol/canframe.h"
#include "server/socketcandline.h"
#include "session/sendlist.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>

class QTcpSocket;
class SocketcandServer;

// One client of the socketcand server on its connection: the messages it
// writes, read one at a time in the mode it is in, its cyclic sends on the
// send list's engine, and the frames and answers it is sent. What it has
// not read is counted in frames; once it holds the server's bound the
// client is cut off with a line saying so, and so is a client that writes
// nothing the protocol allows several times in a row.
class SocketcandClient : public QObject
{
    Q_OBJECT

public:
    enum class Mode { NoBus, Bcm, Raw, Control };

    SocketcandClient(QTcpSocket *socket, SocketcandServer &server, int queueLimit, QObject *parent = nullptr);
    ~SocketcandClient() override;

    Mode mode() const { return current; }
    // The hub channel of its bus, or -1 before it opened one.
    int bus() const { return busIndex; }
    // A frame for the client, when it is in raw mode and takes frames yet.
    void deliver(const QByteArray &frameLine);
    int framesQueued() const { return int(frameEnds.size()); }
    // The client's address and port, as it connected.
    QString peer() const { return peerName; }

signals:
    // The connection is over; the server drops the client.
    void finished(SocketcandClient *client);
    // The client was cut off: it did not read, or wrote errors.
    void cutOff(SocketcandClient *client, const QByteArray &reason);

private:
    void readInput();
    void handle(const QByteArray &message);
    QByteArray obey(const ClientLine &line);
    QByteArray open(const QByteArray &bus);
    QByteArray enterRawMode();
    QByteArray addJob(const ClientLine &line);
    QByteArray changeJob(const ClientLine &line);
    int jobIndex(const CanFrame &frame) const;
    void setStatistics(int intervalMs);
    void sendStatistics();
    void fail(const QByteArray &error);
    void write(const QByteArray &bytes);
    void bytesWritten(qint64 bytes);
    void releaseHeld();
    void cut(const QByteArray &reason);

    QTcpSocket *socket;
    const QString peerName;
    SocketcandServer &server;
    const int queueLimit;
    Mode current = Mode::NoBus;
    int busIndex = -1;
    ClientMessages input;
    int errorsInRow = 0;
    bool closing = false;

    // What the client has not been sent as far as the system is concerned:
    // the byte positions at which each queued frame line ends.
    qint64 bytesQueued = 0;
    qint64 bytesGone = 0;
    std::deque<qint64> frameEnds;
    // Frames after "< ok >" of rawmode wait a moment, so that the answer
    // reaches a client that reads it with one receive alone.
    bool holdingFrames = false;
    QList<QByteArray> held;
    QTimer holdTimer;

    SendList jobs;
    QList<CanFrame> jobFrames; // the frame of each send list row, by row
    QTimer statisticsTimer;
    QTimer abortTimer;
};

#endif // SOCKETCANDCLIENT_H
