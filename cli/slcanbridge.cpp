#include "cli/slcanbridge.h"

#include "capture/capture.h"
#include "session/hubsession.h"
#include "sim/ptyline.h"

#include <algorithm>

namespace {

constexpr char Ok = '\r';
constexpr char Error = '\a';
constexpr char LineFeed = '\n';
constexpr int LongestCommand = 64; // bytes; the longest slcan line is 27

// What the adapter says of itself: a hardware and software version, a serial
// number, and no error flags.
const QByteArray VersionAnswer = "V1013\r";
const QByteArray SerialAnswer = "NC0DE\r";
const QByteArray StatusAnswer = "F00\r";

// Timestamps in milliseconds, wrapping at a minute, as the adapters count.
constexpr qint64 TimestampWrapMs = 60000;

// How much of the hub's line either direction holds: a frame waits no
// longer than this for the line, and none older reaches the client.
constexpr qint64 HeldLineMs = 1000; // milliseconds
constexpr qint64 MsPerSecond = 1000;
constexpr int BitsPerByte = 10; // start bit, 8 data bits, stop bit
// A link frame of a few data bytes: the hub passes on about this many
// frames in the time its line takes for their bytes.
constexpr int TypicalLinkFrameBytes = 16; // bytes

// Bytes handed to the pseudo-terminal that the client may not have read:
// less than its input buffer of about 4 KB, so that all of them are
// counted and can be told apart by age.
constexpr qint64 UnreadBytesLimit = 3072; // bytes
// The system counts what was written a moment late; until then it counts
// as unread whatever the system says.
constexpr qint64 CountingLagMs = 30; // milliseconds
// At least this many frames are held however slow the line, half of them
// in the terminal: there the oldest cannot be dropped on their own.
constexpr qint64 FewestFramesHeld = 2;
// Answers to the commands of a client that writes and does not read: it
// loses those beyond.
constexpr int AnswerLimit = 1024;
// How often the client's side is looked at while lines are on their way.
constexpr int FeedPollMs = 10; // milliseconds

qint64 lineBytesHeld(int baud)
{
    return qMax(1, baud) / BitsPerByte * HeldLineMs / MsPerSecond;
}

} // namespace

SlcanBridge::SlcanBridge(Capture &capture, quint8 targets, int baud, QObject *parent)
    : QObject(parent)
    , session(capture.session())
    , targets(targets)
    , hubByteLimit(lineBytesHeld(baud))
    , frameLimit(int(qMax<qint64>(FewestFramesHeld, lineBytesHeld(baud) / TypicalLinkFrameBytes)))
    , frameOnLineLimit(frameLimit / 2)
{
    connect(&capture, &Capture::frameOnLine, this, &SlcanBridge::frameFromHub);
    clock.start();
    feedTimer.setSingleShot(true);
    connect(&feedTimer, &QTimer::timeout, this, &SlcanBridge::feed);
}

SlcanBridge::~SlcanBridge() = default;

bool SlcanBridge::start(QString *error)
{
    line = new PtyLine(this);
    if (!line->isOpen()) {
        *error = line->errorString();
        return false;
    }
    connect(line, &PtyLine::received, this, &SlcanBridge::take);
    session.saveForwardTargets(targets);
    return true;
}

QString SlcanBridge::path() const
{
    return line ? line->slavePath() : QString();
}

void SlcanBridge::answer(const QByteArray &bytes)
{
    toClient(bytes, false);
}

// Commands end in a carriage return; a line feed after one is a terminal's.
void SlcanBridge::take(const QByteArray &bytes)
{
    input += bytes;
    for (;;) {
        const int end = int(input.indexOf(Ok));
        if (end < 0)
            break;
        int from = 0;
        while (from < end && input.at(from) == LineFeed)
            ++from;
        const QByteArray command = input.mid(from, end - from);
        input.remove(0, end + 1);
        this->command(command);
    }
    if (input.size() > LongestCommand)
        input.clear();
}

void SlcanBridge::command(const QByteArray &text)
{
    if (text.isEmpty()) {
        answer(QByteArray(1, Ok));
        return;
    }
    switch (text.at(0)) {
    case 'O': // open, also listen only: the hub's channels run as it was set up
    case 'L':
        channelOpen = true;
        answer(QByteArray(1, Ok));
        return;
    case 'C':
        channelOpen = false;
        answer(QByteArray(1, Ok));
        return;
    case 'S': // the bit rate is the hub's own, set with its channel settings
    case 's':
    case 'X':
    case 'W':
    case 'M':
    case 'm':
        answer(QByteArray(1, Ok));
        return;
    case 'Z':
        timestamps = text.size() > 1 && text.at(1) == '1';
        answer(QByteArray(1, Ok));
        return;
    case 'V':
    case 'v':
        answer(VersionAnswer);
        return;
    case 'N':
        answer(SerialAnswer);
        return;
    case 'F':
        answer(StatusAnswer);
        return;
    default:
        break;
    }
    const std::optional<CanFrame> frame = parseSlcanFrame(text);
    if (!frame || !channelOpen) {
        answer(QByteArray(1, Error));
        return;
    }
    if (session.unwrittenBytes() >= hubByteLimit) {
        countDropped(0, 1);
        answer(QByteArray(1, Error));
        return;
    }
    session.sendCanFrame(*frame);
    answer(frame->extended ? QByteArray("Z\r") : QByteArray("z\r"));
}

void SlcanBridge::frameFromHub(const CanFrame &frame)
{
    if (!frame.isReceived() || !channelOpen || !line)
        return;
    QByteArray text = slcanLine(frame);
    if (timestamps)
        text += QByteArray::number(qint64(frame.timeUs / 1000) % TimestampWrapMs, 16).rightJustified(4, '0').toUpper();
    toClient(text + Ok, true);
}

void SlcanBridge::toClient(const QByteArray &bytes, bool frame)
{
    if (!line)
        return;
    quint64 dropped = 0;
    if (frame) {
        while (framesWaiting > 0 && framesQueuedToClient() >= frameLimit) {
            dropOldestWaiting(true);
            ++dropped;
        }
        ++framesWaiting;
    } else {
        if (answersWaiting >= AnswerLimit)
            dropOldestWaiting(false);
        ++answersWaiting;
    }
    waiting.push_back({bytes, clock.elapsed(), frame});
    countDropped(dropped, 0);
    scheduleFeed();
}

void SlcanBridge::dropOldestWaiting(bool frame)
{
    const auto oldest =
        std::find_if(waiting.begin(), waiting.end(), [frame](const Outgoing &o) { return o.frame == frame; });
    if (oldest == waiting.end())
        return;
    --(frame ? framesWaiting : answersWaiting);
    waiting.erase(oldest);
}

void SlcanBridge::scheduleFeed()
{
    if (!feedTimer.isActive() || feedTimer.remainingTime() > 0)
        feedTimer.start(0);
}

// Lines go to the pseudo-terminal only as fast as the client reads them, so
// that their age is known until they are read: what waits too long, here or
// unread in the terminal, is dropped.
void SlcanBridge::feed()
{
    const qint64 now = clock.elapsed();
    quint64 dropped = 0;
    while (!waiting.empty() && now - waiting.front().queuedMs > HeldLineMs) {
        const bool frame = waiting.front().frame;
        --(frame ? framesWaiting : answersWaiting);
        dropped += frame;
        waiting.pop_front();
    }

    const qint64 read = handedBytes - line->unreadBytes();
    while (!onLine.empty() && onLine.front().end <= read && now - onLine.front().handedMs >= CountingLagMs) {
        framesOnLine -= onLine.front().frame;
        onLine.pop_front();
    }
    const auto firstUnread =
        std::find_if(onLine.begin(), onLine.end(), [read](const Handed &h) { return h.end > read; });
    if (firstUnread != onLine.end() && now - firstUnread->queuedMs > HeldLineMs) {
        for (auto h = firstUnread; h != onLine.end(); ++h)
            dropped += h->frame;
        line->discardUnread();
        onLine.clear();
        framesOnLine = 0;
    }

    // What was handed a moment ago counts as unread whatever the system says.
    qint64 counted = read;
    for (const Handed &h : onLine) {
        if (now - h.handedMs < CountingLagMs) {
            counted = qMin(counted, h.begin);
            break;
        }
    }
    qint64 room = UnreadBytesLimit - (handedBytes - counted);
    QByteArray batch;
    while (!waiting.empty() && waiting.front().bytes.size() <= room
           && !(waiting.front().frame && framesOnLine >= frameOnLineLimit)) {
        const Outgoing &next = waiting.front();
        const qint64 begin = handedBytes + batch.size();
        onLine.push_back({begin, begin + next.bytes.size(), next.queuedMs, now, next.frame});
        room -= next.bytes.size();
        batch += next.bytes;
        if (next.frame) {
            --framesWaiting;
            ++framesOnLine;
        } else {
            --answersWaiting;
        }
        waiting.pop_front();
    }
    if (!batch.isEmpty()) {
        handedBytes += batch.size();
        line->enqueue(batch);
    }

    countDropped(dropped, 0);
    if (!waiting.empty() || !onLine.empty())
        feedTimer.start(FeedPollMs);
}

void SlcanBridge::countDropped(quint64 toClientFrames, quint64 fromClientFrames)
{
    if (!toClientFrames && !fromClientFrames)
        return;
    droppedToClient += toClientFrames;
    refusedFromClient += fromClientFrames;
    emit framesDropped(droppedToClient, refusedFromClient);
}
