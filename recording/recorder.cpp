/*
 * Formats CAN frames as candump lines and writes them to a file in batches. A CanFrame becomes a
 * LoggedFrame, which is repeated for each interface it belongs to, and appendLogLine() adds each
 * copy to the pending buffer. flush() empties that buffer when the timer fires, when it reaches
 * RecordBufferMax, and on stop(). The open file itself is the recording state, so closing it, as
 * stop() and fail() do, makes later record() calls do nothing.
 */
#include "recording/recorder.h"

#include "protocol/payloads.h"

#include <QFileInfo>

#include <cstring>

namespace {

constexpr qint64 MicrosPerSecond = 1000000;

// Time, interface, the longest ID and the direction; the data comes on top.
constexpr int LineHeadroom = 64; // characters

// Digits come out lowest first, so they are collected and then copied backwards: 120 is stored as
// 0, 2, 1. Twenty places hold the largest quint64, and the do-while gives 0 its one digit.
char *putDecimal(char *p, quint64 value)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        *p++ = digits[--n];
    return p;
}

// Fills from the right, which supplies the leading zeros: 42 at width 6 becomes "000042".
char *putFixedDecimal(char *p, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

char *putHex(char *p, quint32 value, int width)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    for (int i = width - 1; i >= 0; --i) {
        p[i] = hexDigits[value & 0xF];
        value >>= 4;
    }
    return p + width;
}

} // namespace

void appendLogLine(QByteArray &out, const LoggedFrame &frame)
{
    const int interfaceLength = int(std::strlen(frame.interface));
    const int dataLength = frame.remote ? 0 : qMax(0, frame.dataLength);
    const int start = out.size();
    // Grown once to an upper bound, so the steps below can write through a bare pointer; the last
    // resize() cuts it to the length used. Apart from interface and data a line takes under 40
    // characters. Nothing may resize out in between, or p would dangle.
    out.resize(start + LineHeadroom + interfaceLength + 2 * dataLength);
    char *const begin = out.data() + start;
    char *p = begin;

    // A negative time would turn into a huge number in the unsigned conversions below.
    const qint64 time = qMax<qint64>(0, frame.timeUs);
    *p++ = '(';
    p = putDecimal(p, quint64(time / MicrosPerSecond));
    *p++ = '.';
    p = putFixedDecimal(p, quint32(time % MicrosPerSecond), 6);
    *p++ = ')';
    *p++ = ' ';
    std::memcpy(p, frame.interface, size_t(interfaceLength));
    p += interfaceLength;
    *p++ = ' ';
    p = frame.extended ? putHex(p, frame.id & ExtendedIdMask, 8) : putHex(p, frame.id & StandardIdMask, 3);
    *p++ = '#';
    if (frame.remote) {
        *p++ = 'R';
        if (frame.remoteLength >= 0)
            p = putDecimal(p, quint64(qMin(frame.remoteLength, MaxCanDataBytes)));
    } else {
        for (int i = 0; i < dataLength; ++i)
            p = putHex(p, frame.data[i], 2);
    }
    *p++ = ' ';
    *p++ = frame.received ? 'R' : 'T';
    *p++ = '\n';
    out.resize(start + int(p - begin));
}

QByteArray logLine(const LoggedFrame &frame)
{
    QByteArray line;
    appendLogLine(line, frame);
    return line;
}

LoggedFrame loggedFrame(const CanFrame &frame)
{
    LoggedFrame logged;
    logged.timeUs = frame.timeUs;
    logged.id = frame.id;
    logged.extended = frame.extended;
    logged.remote = frame.remote;
    // A remote frame of length 0 keeps NoRemoteLength and is written as plain "R", not "R0".
    if (frame.remote && frame.length() > 0)
        logged.remoteLength = frame.length();
    // The bytes are borrowed, not copied, so the result is good only while the source frame lives
    // and is unchanged.
    logged.data = frameData(frame.data);
    logged.dataLength = frame.length();
    logged.received = frame.isReceived();
    return logged;
}

quint8 frameInterfaceMask(const CanFrame &frame)
{
    if (frame.isReceived())
        return quint8(1u << ReceivedInterfaceBit);
    // Keeps bits 0 to 4, the CAN channels: 0x05 stands for can0 and can2.
    const quint8 targets = frame.channels & ((1u << UartInterface) - 1u);
    if (frame.carrier == CanFrame::Carrier::Transparent || targets == 0)
        return quint8(1u << UartInterface);
    return targets;
}

int frameInterfaces(const CanFrame &frame, const char *names[UartInterface])
{
    const quint8 mask = frameInterfaceMask(frame);
    if (mask & (1u << ReceivedInterfaceBit)) {
        names[0] = ReceivedInterface;
        return 1;
    }
    // Five names are enough although six bits are tested: the mask holds either CAN bits alone or
    // the UART bit alone.
    int n = 0;
    for (int k = 0; k <= UartInterface; ++k) {
        if (mask & (1u << k))
            names[n++] = ChannelInterfaces[k];
    }
    return n;
}

void appendFrameLines(QByteArray &out, const CanFrame &frame)
{
    LoggedFrame logged = loggedFrame(frame);
    const char *names[UartInterface];
    const int n = frameInterfaces(frame, names);
    for (int k = 0; k < n; ++k) {
        logged.interface = names[k];
        appendLogLine(out, logged);
    }
}

FrameRecorder::FrameRecorder(QObject *parent)
    : QObject(parent)
{
    flushTimer.setInterval(RecordFlushMs);
    connect(&flushTimer, &QTimer::timeout, this, &FrameRecorder::flush);
}

// The window stops its recording itself; this only keeps the lines of a
// recorder dropped while recording.
FrameRecorder::~FrameRecorder()
{
    // Written directly, as flush() could emit failed() from an object already being destroyed.
    if (isRecording() && !pending.isEmpty() && QFileInfo::exists(path))
        file.write(pending);
}

bool FrameRecorder::start(const QString &fileName, QString *reason)
{
    // Whether this stop() succeeds or fails, the old file is closed afterwards, so the new name
    // can be set.
    if (isRecording())
        stop();
    file.setFileName(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    // Made absolute so that a later change of working directory does not mislead the check in
    // flush().
    path = QFileInfo(fileName).absoluteFilePath();
    // The extra room lets the line that passes the bound fit without a new allocation. Capacity
    // set by reserve() survives the resize(0) after each batch.
    pending.reserve(RecordBufferMax + LineHeadroom * 4);
    pending.resize(0);
    pendingLines = 0;
    written = 0;
    writtenBytes = 0;
    lastTimeUs = 0;
    flushTimer.start();
    return true;
}

void FrameRecorder::record(LoggedFrame frame)
{
    if (!isRecording())
        return;
    // Keeps times in the file from running backwards: after 5.000002 a frame stamped 5.000001 is
    // logged as 5.000002.
    if (frame.timeUs < lastTimeUs)
        frame.timeUs = lastTimeUs;
    lastTimeUs = frame.timeUs;
    appendLogLine(pending, frame);
    ++pendingLines;
    if (pending.size() >= RecordBufferMax)
        flush();
}

void FrameRecorder::record(const CanFrame &frame)
{
    if (!isRecording())
        return;
    LoggedFrame logged = loggedFrame(frame);
    const char *names[UartInterface];
    const int n = frameInterfaces(frame, names);
    // If a flush fails part way through, the file is closed and the remaining calls return at
    // once.
    for (int k = 0; k < n; ++k) {
        logged.interface = names[k];
        record(logged);
    }
}

bool FrameRecorder::stop()
{
    if (!isRecording())
        return true;
    // On failure fail() has already stopped the timer and closed the file, so nothing is left to
    // do here.
    if (!flush())
        return false;
    flushTimer.stop();
    file.close();
    return true;
}

// Runs at least once a second, so a file removed while recording is noticed
// even when nothing is received.
bool FrameRecorder::flush()
{
    if (!isRecording())
        return false;
    if (!QFileInfo::exists(path)) {
        fail(tr("文件已被删除"));
        return false;
    }
    if (pending.isEmpty())
        return true;
    // A disk that fills up takes part of a write without an error; only the
    // write of the rest says why.
    qint64 done = 0;
    while (done < pending.size()) {
        const qint64 n = file.write(pending.constData() + done, pending.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done != pending.size()) {
        // Read before resize(), which can change the file's error state.
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : tr("写入不完整");
        // A line cut off by a full disk would make the whole file unreadable.
        file.resize(writtenBytes);
        fail(reason);
        return false;
    }
    // Moves on only after a complete batch, so it always marks the end of a line, the place a
    // failed write is cut back to.
    writtenBytes += pending.size();
    written += quint64(pendingLines);
    pending.resize(0);
    pendingLines = 0;
    return true;
}

// The file is closed before failed() goes out, so a directly connected slot already sees
// isRecording() as false.
void FrameRecorder::fail(const QString &reason)
{
    flushTimer.stop();
    file.close();
    pending.resize(0);
    pendingLines = 0;
    emit failed(reason);
}
