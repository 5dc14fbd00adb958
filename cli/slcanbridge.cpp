#include "cli/slcanbridge.h"

#include "capture/capture.h"
#include "session/hubsession.h"
#include "sim/ptyline.h"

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

} // namespace

SlcanBridge::SlcanBridge(Capture &capture, quint8 targets, QObject *parent)
    : QObject(parent)
    , session(capture.session())
    , targets(targets)
{
    connect(&capture, &Capture::frameOnLine, this, &SlcanBridge::frameFromHub);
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
    line->enqueue(bytes);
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
    answer(text + Ok);
}
