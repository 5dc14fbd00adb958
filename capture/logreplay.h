#ifndef LOGREPLAY_H
#define LOGREPLAY_H

#include "logformats/logformat.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class HubSession;

struct ReplayOptions
{
    double speed = 1.0;    // the log's time runs this much faster; 0: as fast as the line takes
    bool loop = false;     // start again at the end, until stopped
    qint64 maxPauseUs = 0; // longer pauses of the log are cut to this; 0: kept
    // Which hub channels each log interface goes to (bit n: CANn; 0: the
    // UART channel). can0 to can4 go to CAN0 to CAN4 and uart to the UART
    // channel unless named here; "hub", the recorder's name for received
    // frames, goes to CAN0 unless named; other interfaces are not played.
    QHash<QByteArray, quint8> routes;
    // Which frames play; none: all.
    std::function<bool(const LogEntry &)> filter;
};

// Frames whose ID is in the ranges, as "100-1FF,321" (hex); nothing for a
// text that is no such list.
std::optional<std::function<bool(const LogEntry &)>> idFilter(const QString &ranges);

// A log of any format (formatForPath) played back to the hub, read as it plays (a log of any
// length takes the memory of a few lines). Frame k goes out at the start
// plus (t_k - t_0) / speed on the clock, never by added delays: frames that
// fall due while the line is busy go out at once and in order, none is
// skipped. The serial port's write queue is kept short, so that a stop
// takes effect at once and the line sets the pace.
class LogReplay : public QObject
{
    Q_OBJECT

public:
    LogReplay(HubSession &session, const ReplayOptions &options, QObject *parent = nullptr);

    // Reads the log through once: counts its frames and names each line it
    // cannot read (badLine). False, with *error set, for a file that is no
    // log of its format at all.
    bool open(const QString &path, QString *error);
    void start();
    void pause();
    void resume();
    void stop();

    bool isRunning() const { return running; }
    bool isPaused() const { return paused; }
    quint64 framesSent() const { return sent; }
    quint64 framesTotal() const { return total; } // of one pass
    // The format of the log opened, by its suffix; candump's before one is.
    const LogFormat &format() const { return *logFormat; }
    // The frames of each interface that no route sends anywhere, which do
    // not play (a log of vcan0 without --map vcan0=...).
    const QMap<QByteArray, quint64> &framesNotRouted() const { return notRouted; }
    // Microseconds of the log still to play in this pass, at the speed set.
    qint64 remainingUs() const;

    // The clock the schedule keeps, in microseconds; tests set one of their own.
    void setClock(std::function<qint64()> nowUs) { clock = std::move(nowUs); }
    // The port's write queue, in bytes; tests set one of their own.
    void setQueueProbe(std::function<qint64()> queuedBytes) { queued = std::move(queuedBytes); }

signals:
    void badLine(int lineNumber, const QByteArray &text);
    // The last frame has left the port's queue, or the replay was stopped.
    void finished();
    // Frames go out later than their time because the line cannot carry
    // them at the speed asked for; said once for each start.
    void lineOverloaded();

private:
    std::optional<LogEntry> nextPlayable();
    std::optional<quint8> targetsFor(const QByteArray &interface) const;
    bool plays(const LogEntry &entry) const;
    qint64 playedGapUs(qint64 fromUs, qint64 toUs) const;
    void rewind();
    void schedule();
    void sendDue();
    void endWhenWritten();
    qint64 dueUs(const LogEntry &entry);

    HubSession &session;
    ReplayOptions options;
    QFile file;
    std::unique_ptr<LogReader> reader;
    const LogFormat *logFormat = &formatForPath(QString());
    QTimer timer;
    std::function<qint64()> clock;
    std::function<qint64()> queued;

    quint64 total = 0;
    QMap<QByteArray, quint64> notRouted;
    quint64 sent = 0;
    qint64 passLengthUs = 0;      // of the log's time in one pass, pauses cut
    std::optional<LogEntry> next; // read, not yet sent
    qint64 previousLogUs = -1;    // the log time of the frame before `next`
    qint64 virtualUs = 0;         // the log's time played, pauses cut
    qint64 startUs = 0;           // when virtual time 0 was on the clock
    qint64 pausedAtUs = 0;
    bool running = false;
    bool paused = false;
    bool draining = false; // the last frame sent, the port's queue not yet empty
    bool waitingForLine = false;
    bool overloadSaid = false;
    bool lineWasBusy = false; // the frame due waited for the line
    QMetaObject::Connection lineFreed;
};

#endif // LOGREPLAY_H
