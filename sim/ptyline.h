#ifndef PTYLINE_H
#define PTYLINE_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QSocketNotifier;

// The hub's end of a pseudo-terminal, served from the event loop. Its
// slave side is what the PC opens as a serial port. Like a serial line, it
// loses what is sent while nobody holds the other end open.
class PtyLine : public QObject
{
    Q_OBJECT

public:
    explicit PtyLine(QObject *parent = nullptr);
    ~PtyLine() override;

    bool isOpen() const { return masterFd >= 0; }
    QString slavePath() const { return path; }
    QString errorString() const { return error; }

    // True while some process holds the slave side open.
    bool peerAttached() const;

    // Queues bytes for the PC; they go out delayMs after everything queued
    // before them has been written.
    void enqueue(const QByteArray &bytes, int delayMs = 0);

    // Bytes queued or half written.
    int pendingBytes() const;

    // Bytes the peer has not read yet: those pending and those written that
    // wait in its input. What was written a moment ago may not be counted
    // yet, and the count goes only as far as the terminal's input buffer
    // (about 4 KB); nothing of the peer's when it could not be asked.
    int unreadBytes() const;

    // Drops every byte the peer has not read yet, as when a serial port's
    // buffers are flushed.
    void discardUnread();

signals:
    void received(const QByteArray &bytes);
    void written(const QByteArray &bytes); // as they went to the PC, piece by piece

private:
    struct Piece
    {
        QByteArray bytes;
        int delayMs = 0;
    };

    void readAvailable();
    void waitForPeer();
    void pump();
    int openPeerSide() const;

    int masterFd = -1;
    QString path;
    QString error;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    QTimer delayTimer;
    QTimer peerTimer;
    std::deque<Piece> queue;
    QByteArray writing;
};

#endif // PTYLINE_H
