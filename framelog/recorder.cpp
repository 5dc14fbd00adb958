/*
 * Turns CAN frames into text lines and writes them to a file in batches. loggedLinkFrame and
 * loggedChunk decode raw bytes into a LoggedFrame, which record() appends as a line to the pending
 * buffer. flush() empties that buffer on a timer, when it grows past its limit, and on stop(). A
 * failed flush goes through fail(), which closes the file before it emits failed().
 */
#include "framelog/recorder.h"

#include "protocol/payloads.h"

#include <QFileInfo>

#include <chrono>
#include <cstring>

namespace {

constexpr qint64 MicrosPerSecond = 1000000;

// Time, interface, the longest ID and the direction; the data comes on top.
constexpr int LineHeadroom = 64; // characters

// Digits come out lowest first and are copied back reversed; the do-while makes 0 print as "0".
// Twenty digits hold the largest quint64.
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

// Pads with zeros and drops digits beyond the width: 1234 at width 6 gives 001234.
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

quint32 bigEndian(const quint8 *bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

// A received standard frame at 1500000 us on "can0" with ID 0x123 and data 11 22 gives "(1.500000)
// can0 123#1122 R".
void appendLogLine(QByteArray &out, const LoggedFrame &frame)
{
    const int interfaceLength = int(std::strlen(frame.interface));
    const int dataLength = frame.remote ? 0 : qMax(0, frame.dataLength);
    const int start = out.size();
    // Grows to an upper bound first, because the writes through p are unchecked; the last resize
    // cuts off the unused rest.
    out.resize(start + LineHeadroom + interfaceLength + 2 * dataLength);
    char *const begin = out.data() + start;
    char *p = begin;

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
        // A negative remoteLength means the length is unknown, and the line then has a bare R.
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

// The result's data points into the caller's frame, so that buffer must live until the line is
// written.
LoggedFrame loggedLinkFrame(const quint8 *frame, int length)
{
    LoggedFrame logged;
    if (length <= FrameInfoPos)
        return logged;
    const quint8 info = frame[FrameInfoPos];
    logged.extended = info & ExtendedIdBit;
    logged.remote = info & RemoteFrameBit;
    // The payload ends before the check byte; a short one holds part of the ID.
    const int payloadEnd = length - 2;
    const int idCount = qBound(0, payloadEnd - CanIdPos, idByteCount(logged.extended));
    logged.id = bigEndian(frame + CanIdPos, idCount);
    logged.data = frame + CanIdPos + idCount;
    logged.dataLength = qMax(0, payloadEnd - CanIdPos - idCount);
    if (logged.remote && logged.dataLength > 0)
        logged.remoteLength = logged.dataLength;
    return logged;
}

LoggedFrame loggedChunk(const quint8 *chunk, int length, int offset, bool lowByteFirst)
{
    LoggedFrame logged;
    logged.extended = length == ExtendedChunkSize;
    const int idCount = idByteCount(logged.extended);
    if (length < idCount)
        return logged;
    // Byte order matters for standard IDs only: 23 01 is 0x0123 with the low byte first, 0x2301
    // otherwise.
    const quint32 field = (lowByteFirst && !logged.extended) ? quint32(chunk[0]) | quint32(chunk[1]) << 8
                                                             : bigEndian(chunk, idCount);
    // The mask keeps the shift within 0 to 31; shifting 32 bits by more is undefined.
    logged.id = field >> (quint32(offset) & 31u);
    logged.data = chunk + idCount;
    logged.dataLength = length - idCount;
    return logged;
}

qint64 wallClockMicros()
{
    using namespace std::chrono;
    // The wall clock is read once, on the first call; steady time is added from then on, so later
    // changes of the system clock cause no jump.
    static const qint64 wallStart = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    static const steady_clock::time_point steadyStart = steady_clock::now();
    return wallStart + duration_cast<microseconds>(steady_clock::now() - steadyStart).count();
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
    if (isRecording() && !pending.isEmpty() && QFileInfo::exists(path))
        file.write(pending);
}

bool FrameRecorder::start(const QString &fileName, QString *reason)
{
    // Whether stop() succeeds or fails, the old file is closed before it is renamed below.
    if (isRecording())
        stop();
    file.setFileName(fileName);
    // Unbuffered, so that the result of write() in flush() reflects the disk and not a buffer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    // An absolute path keeps the existence checks valid if the working directory changes.
    path = QFileInfo(fileName).absoluteFilePath();
    pending.reserve(RecordBufferMax + LineHeadroom * 4);
    // resize(0) keeps the reserved storage, which clear() would release.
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
    // Times never run backwards in the file: a received frame carries its arrival time, which can
    // lie before a sent frame already recorded.
    if (frame.timeUs < lastTimeUs)
        frame.timeUs = lastTimeUs;
    lastTimeUs = frame.timeUs;
    appendLogLine(pending, frame);
    ++pendingLines;
    if (pending.size() >= RecordBufferMax)
        flush();
}

bool FrameRecorder::stop()
{
    if (!isRecording())
        return true;
    // On failure fail() has already closed the file and reported it, so the caller only has to
    // skip its own closing message.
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
    // Checked before the empty case, and not left to write(): on Unix, writing to a deleted file
    // that is still open succeeds.
    if (!QFileInfo::exists(path)) {
        fail(QStringLiteral("文件已被删除"));
        return false;
    }
    if (pending.isEmpty())
        return true;
    if (file.write(pending) != pending.size()) {
        // Copied before resize(), which can change the file's error string.
        const QString reason = file.errorString();
        // A line cut off by a full disk would make the whole file unreadable.
        file.resize(writtenBytes);
        fail(reason);
        return false;
    }
    // Advanced only after a complete write, so writtenBytes marks the end of the last whole batch,
    // where a failed one is cut back.
    writtenBytes += pending.size();
    written += quint64(pendingLines);
    pending.resize(0);
    pendingLines = 0;
    return true;
}

// The unwritten lines are dropped, and the signal comes last so that its slots find the recording
// already ended.
void FrameRecorder::fail(const QString &reason)
{
    flushTimer.stop();
    file.close();
    pending.resize(0);
    pendingLines = 0;
    emit failed(reason);
}
