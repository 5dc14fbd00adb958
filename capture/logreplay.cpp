#include "capture/logreplay.h"

#include "protocol/channelnames.h"
#include "session/hubsession.h"
#include "session/sendpacing.h"
#include "session/wallclock.h"

#include <QSerialPort>

namespace {

// Later than this past its time, a frame says that the line is the limit.
constexpr qint64 OverloadLateUs = 100000; // microseconds

const QHash<QByteArray, quint8> &defaultRoutes()
{
    static const QHash<QByteArray, quint8> routes = [] {
        QHash<QByteArray, quint8> r;
        for (int k = 0; k < CanChannelCount; ++k)
            r.insert(InterfaceNames[k], quint8(1u << k));
        r.insert(InterfaceNames[UartInterface], 0);
        r.insert(ReceivedInterface, 1u << 0); // CAN0
        return r;
    }();
    return routes;
}

} // namespace

std::optional<std::function<bool(const LogEntry &)>> idFilter(const QString &text)
{
    QList<QPair<quint32, quint32>> ranges;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        bool lowOk = false;
        bool highOk = true;
        const quint32 low = ends.value(0).toUInt(&lowOk, 16);
        const quint32 high = ends.size() == 2 ? ends.value(1).toUInt(&highOk, 16) : low;
        if (!lowOk || !highOk || ends.size() > 2 || high < low)
            return std::nullopt;
        ranges.append({low, high});
    }
    if (ranges.isEmpty())
        return std::nullopt;
    return [ranges](const LogEntry &entry) {
        for (const auto &range : ranges)
            if (entry.frame.id >= range.first && entry.frame.id <= range.second)
                return true;
        return false;
    };
}

LogReplay::LogReplay(HubSession &session, const ReplayOptions &options, QObject *parent)
    : QObject(parent)
    , session(session)
    , options(options)
    , clock(wallClockMicros)
{
    queued = [&session] { return session.unwrittenBytes(); };
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &LogReplay::sendDue);
}

std::optional<quint8> LogReplay::targetsFor(const QByteArray &interface) const
{
    if (options.routes.contains(interface))
        return options.routes.value(interface);
    const auto route = defaultRoutes().constFind(interface);
    if (route == defaultRoutes().constEnd())
        return std::nullopt;
    return *route;
}

bool LogReplay::plays(const LogEntry &entry) const
{
    return targetsFor(entry.interface) && (!options.filter || options.filter(entry));
}

// Time never runs back in a replay, and a long pause is cut when asked.
qint64 LogReplay::playedGapUs(qint64 fromUs, qint64 toUs) const
{
    const qint64 gap = qMax<qint64>(0, toUs - fromUs);
    return options.maxPauseUs > 0 ? qMin(gap, options.maxPauseUs) : gap;
}

bool LogReplay::open(const QString &path, QString *error)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    logFormat = &formatForPath(path);
    const LogFormat &format = *logFormat;
    reader = format.reader(file);
    total = 0;
    passLengthUs = 0;
    notRouted.clear();
    int badLines = 0;
    qint64 previous = -1;
    for (LogReader::Item item = reader->next(); item.kind != LogReader::Item::End; item = reader->next()) {
        if (item.kind == LogReader::Item::Unreadable) {
            ++badLines;
            emit badLine(item.lineNumber, item.text);
            continue;
        }
        const LogEntry &entry = item.entry;
        if (!targetsFor(entry.interface)) {
            ++notRouted[entry.interface];
            continue;
        }
        if (!plays(entry))
            continue;
        ++total;
        if (previous >= 0)
            passLengthUs += playedGapUs(previous, entry.frame.timeUs);
        previous = entry.frame.timeUs;
    }
    if (total == 0 && badLines > 0) {
        *error = QStringLiteral("no line of it is a %1 log line").arg(QLatin1String(format.name));
        file.close();
        return false;
    }
    rewind();
    return true;
}

void LogReplay::rewind()
{
    reader->rewind();
    previousLogUs = -1;
    next.reset();
}

// The next frame that plays; bad lines were named when the log was opened.
std::optional<LogEntry> LogReplay::nextPlayable()
{
    for (LogReader::Item item = reader->next(); item.kind != LogReader::Item::End; item = reader->next()) {
        if (item.kind == LogReader::Item::Frame && plays(item.entry))
            return std::move(item.entry);
    }
    return std::nullopt;
}

// The log's time runs on from the frame before, its pauses cut; at `speed`
// it is that much shorter on the clock.
qint64 LogReplay::dueUs(const LogEntry &entry)
{
    if (previousLogUs >= 0)
        virtualUs += playedGapUs(previousLogUs, entry.frame.timeUs);
    previousLogUs = entry.frame.timeUs;
    return options.speed > 0 ? startUs + qint64(double(virtualUs) / options.speed) : clock();
}

void LogReplay::start()
{
    if (!file.isOpen() || total == 0) {
        emit finished();
        return;
    }
    rewind();
    sent = 0;
    virtualUs = 0;
    startUs = clock();
    running = true;
    paused = false;
    overloadSaid = false;
    // A line that frees goes on at once, not at the next look.
    disconnect(lineFreed);
    if (QSerialPort *port = session.reader().port())
        lineFreed = connect(port, &QSerialPort::bytesWritten, this, [this] {
            if (draining) {
                endWhenWritten();
            } else if (waitingForLine && queued() <= SendQueueBytes) {
                waitingForLine = false;
                sendDue();
            }
        });
    schedule();
}

void LogReplay::schedule()
{
    if (!running || paused)
        return;
    if (!next) {
        next = nextPlayable();
        if (!next && options.loop && total > 0) {
            // The next pass follows the last frame at once.
            rewind();
            next = nextPlayable();
            previousLogUs = next ? next->frame.timeUs : -1;
        }
        if (!next) {
            endWhenWritten();
            return;
        }
        next->frame.timeUs = dueUs(*next);
    }
    const qint64 waitUs = next->frame.timeUs - clock();
    timer.start(waitUs > 0 ? int(qMin<qint64>((waitUs + 999) / 1000, LongestSleepMs)) : 0);
}

// Every frame whose time has come, in order; then a sleep until the next.
void LogReplay::sendDue()
{
    if (draining) {
        endWhenWritten();
        return;
    }
    while (running && !paused && next && next->frame.timeUs <= clock()) {
        if (queued() > SendQueueBytes) {
            waitingForLine = true;
            lineWasBusy = true;
            timer.start(BusyLineMs);
            return;
        }
        if (options.speed > 0 && !overloadSaid && lineWasBusy && clock() - next->frame.timeUs > OverloadLateUs) {
            overloadSaid = true;
            emit lineOverloaded();
        }
        lineWasBusy = false;
        session.sendCanFrameTo(next->frame, *targetsFor(next->interface));
        ++sent;
        next.reset();
        schedule();
    }
    if (running && !paused && next)
        schedule();
}

// The replay is over once its last frame has left the port's queue for the
// line, not when it joined the queue: a caller that closes the port then
// loses no frame, and one that waits for the end waits no longer.
void LogReplay::endWhenWritten()
{
    if (queued() > 0) {
        draining = true;
        timer.start(BusyLineMs);
        return;
    }
    draining = false;
    running = false;
    disconnect(lineFreed);
    emit finished();
}

void LogReplay::pause()
{
    if (!running || paused)
        return;
    paused = true;
    pausedAtUs = clock();
    timer.stop();
}

// The schedule moves by the pause, so the frames after it keep their spacing.
void LogReplay::resume()
{
    if (!running || !paused)
        return;
    const qint64 pausedUs = clock() - pausedAtUs;
    startUs += pausedUs;
    if (next)
        next->frame.timeUs += pausedUs;
    paused = false;
    schedule();
}

void LogReplay::stop()
{
    if (!running)
        return;
    running = false;
    paused = false;
    draining = false;
    timer.stop();
    disconnect(lineFreed);
    emit finished();
}

qint64 LogReplay::remainingUs() const
{
    if (!running || options.speed <= 0)
        return 0;
    const qint64 played = (paused ? pausedAtUs : clock()) - startUs;
    return qMax<qint64>(0, qint64(double(passLengthUs) / options.speed) - played);
}
