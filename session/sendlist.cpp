/*
 * Sends the list's CAN frames through the session, each running row at its own period, with one
 * single-shot timer for all of them. schedule sets the timer for the earliest row due; sendDue
 * sends what is due and then calls schedule again. Starting, stopping or removing a row also ends
 * in schedule, or the timer would still follow the old rows.
 */
#include "session/sendlist.h"

#include "protocol/payloads.h"
#include "session/hubsession.h"
#include "session/sendpacing.h"
#include "session/wallclock.h"

#include <QSerialPort>

namespace {

constexpr int BitsPerByte = 10; // start bit, 8 data bits, stop bit
constexpr qint64 MicrosPerMs = 1000;

} // namespace

SendList::SendList(HubSession &session, QObject *parent)
    : QObject(parent)
    , session(session)
    , clock(wallClockMicros)
{
    queued = [&session] { return session.unwrittenBytes(); };
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &SendList::sendDue);
}

int SendList::addRow(const SendListRow &row)
{
    rows.append({row});
    return int(rows.size()) - 1;
}

void SendList::setRow(int k, const SendListRow &row)
{
    const bool wasRunning = rows[k].running;
    rows[k].row = row;
    // Disabling a running row stops it and so emits rowStopped; enabling a row does not start it.
    if (wasRunning && !row.enabled)
        stop(k);
}

void SendList::removeRow(int k)
{
    rows.removeAt(k);
    schedule();
}

void SendList::start(int k)
{
    Running &r = rows[k];
    if (!r.row.enabled || r.row.periodMs <= 0)
        return;
    r.running = true;
    r.sent = 0;
    r.startUs = clock();
    // The first frame is due at once, but goes out from the timer, not within this call.
    r.nextUs = r.startUs;
    checkLoad();
    schedule();
}

void SendList::stop(int k)
{
    if (!rows[k].running)
        return;
    rows[k].running = false;
    emit rowStopped(k);
    schedule();
}

void SendList::startAll()
{
    for (int k = 0; k < rows.size(); ++k)
        if (rows[k].row.enabled)
            start(k);
}

void SendList::stopAll()
{
    for (int k = 0; k < rows.size(); ++k)
        stop(k);
}

// Bits the running rows ask for each second, against the line's rate.
void SendList::checkLoad()
{
    const QSerialPort *port = session.reader().port();
    if (!port)
        return;
    double bitsPerSecond = 0;
    // A 16-byte link frame every 10 ms asks for 160 * 1000 / 10 = 16000 bits a second, too much
    // for 9600 baud.
    for (const Running &r : qAsConst(rows))
        if (r.running)
            bitsPerSecond += double(encodeLinkFrame(r.row.frame).size() * BitsPerByte) * 1000.0 / r.row.periodMs;
    if (bitsPerSecond > port->baudRate())
        emit lineOverloaded();
}

void SendList::schedule()
{
    qint64 earliest = -1;
    for (const Running &r : qAsConst(rows))
        if (r.running && (earliest < 0 || r.nextUs < earliest))
            earliest = r.nextUs;
    if (earliest < 0) {
        timer.stop();
        return;
    }
    const qint64 waitUs = earliest - clock();
    // Rounded up so that the timer does not aim before the row is due: 1200 microseconds become 2
    // ms. A wake-up at the cap finds nothing due and schedules again.
    timer.start(waitUs > 0 ? int(qMin<qint64>((waitUs + MicrosPerMs - 1) / MicrosPerMs, LongestSleepMs)) : 0);
}

// The rows due, the one due longest first, until none is or the line is busy.
void SendList::sendDue()
{
    for (;;) {
        const qint64 now = clock();
        int due = -1;
        for (int k = 0; k < rows.size(); ++k)
            if (rows[k].running && rows[k].nextUs <= now && (due < 0 || rows[k].nextUs < rows[due].nextUs))
                due = k;
        if (due < 0)
            break;
        // The row keeps its due time, so its frame goes out late rather than being skipped.
        if (queued() > SendQueueBytes) {
            timer.start(BusyLineMs);
            return;
        }
        Running &r = rows[due];
        session.sendCanFrameTo(r.row.frame, r.row.targets);
        ++r.sent;
        // Counted from the start, not from now, so delays do not add up: at 20 ms, the send after
        // the third is due 60 ms after the start.
        r.nextUs = r.startUs + qint64(r.sent) * r.row.periodMs * MicrosPerMs;
        if (r.row.count > 0 && r.sent >= r.row.count) {
            // Cleared before the signal, so a slot that calls stop for this row returns at once.
            r.running = false;
            emit rowStopped(due);
        }
    }
    schedule();
}
