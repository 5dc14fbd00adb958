/*
 * Plays the hub's end of the link on a pseudo-terminal. Bytes from the line enter take(), which
 * cuts them into link frames or raw chunks and hands each link frame to the handler of its
 * command. Handlers change the stored settings and answer through echo() and reply(), where the
 * requested faults are applied. CAN frames for the PC leave through passToPc(), in the form the
 * current mode asks for; the hub's own traffic, driven by a timer and a clock, takes the same way.
 */
#include "sim/simulatedhub.h"

#include "sim/ptyline.h"

#include <cmath>

namespace {

constexpr int MaxTrafficTickMs = 50; // slow traffic is still looked at this often

QByteArray payloadOf(const QByteArray &frame)
{
    // The cast matters where char is signed: a length byte of 0x80 or more would otherwise turn
    // negative.
    return frame.mid(PayloadPos, quint8(frame.at(LengthPos)));
}

} // namespace

SimulatedHub::SimulatedHub(QObject *parent)
    : QObject(parent)
    , line(new PtyLine(this))
{
    // Lets CanFrame travel as a signal argument through queued connections and signal spies.
    qRegisterMetaType<CanFrame>();
    // The header zeroes the array, and 0 is not the normal state, so each channel is set here.
    busStates.fill(NormalBusState);
    connect(line, &PtyLine::received, this, &SimulatedHub::take);
    connect(line, &PtyLine::written, this, &SimulatedHub::bytesSent);
    connect(&trafficTimer, &QTimer::timeout, this, &SimulatedHub::trafficTick);
}

SimulatedHub::~SimulatedHub() = default;

bool SimulatedHub::isValid() const
{
    return line->isOpen();
}

QString SimulatedHub::slavePath() const
{
    return line->slavePath();
}

QString SimulatedHub::errorString() const
{
    return line->errorString();
}

bool SimulatedHub::peerAttached() const
{
    return line->peerAttached();
}

int SimulatedHub::pendingOutput() const
{
    return line->pendingBytes();
}

// Forgets the record only. Settings, a piece the reader has half gathered and the traffic number
// stay as they are.
void SimulatedHub::clearRecord()
{
    received.clear();
    frames.clear();
    rawFrames.clear();
    transmitted.clear();
}

// The stored ID type decides the size, so a setting that changes it also moves the chunk
// boundaries of the bytes behind it.
int SimulatedHub::chunkSize() const
{
    return rawChunkSize(trans.transIdType & ExtendedIdBit);
}

// Bytes may come in any portions: the loop runs until the reader has no whole piece left, and the
// rest waits for the next call.
void SimulatedHub::take(const QByteArray &bytes)
{
    received.append(bytes);
    reader.append(bytes);
    for (;;) {
        // Asked again for every piece: a 0x51 frame may switch the mode
        // for the bytes behind it.
        bool isRaw = false;
        // takeFrame() does not touch isRaw, so outside transparent mode each piece goes to
        // handleFrame().
        const QByteArray piece = isTransparent() ? reader.takeMixed(chunkSize(), &isRaw) : reader.takeFrame();
        if (piece.isEmpty())
            return;
        if (isRaw) {
            rawFrames.append(piece);
            emit rawFrameReceived(piece);
        } else {
            handleFrame(piece);
        }
    }
}

void SimulatedHub::handleFrame(const QByteArray &frame)
{
    frames.append(frame);
    const quint8 command = quint8(frame.at(CommandPos));
    switch (command) {
    case Command::ChannelSettings:
        storeChannel(frame);
        break;
    case Command::ChannelQuery:
        answerChannelQuery(frame);
        break;
    case Command::TransparentQuery:
        answerTransparentQuery();
        break;
    case Command::TransparentSetting:
        storeTransparent(frame);
        break;
    case Command::FirmwareVersion:
        answerVersion();
        break;
    case Command::SystemReset:
        reset(frame);
        break;
    case Command::CanFrame:
        transmit(frame);
        break;
    default:
        break;
    }
    // Emitted after the handler, so a listener finds the settings already changed. Commands
    // without a handler, and those a handler turned down, are announced too.
    emit commandReceived(command, frame);
}

// The reader hands over whole frames only, so every position up to the
// length byte's end is there.
void SimulatedHub::storeChannel(const QByteArray &frame)
{
    using namespace ChannelSettingsField;
    const quint8 *f = frameData(frame);
    // A short payload or a channel number out of range is dropped without an echo; the array
    // access below does not check its index.
    if (f[LengthPos] < PayloadLength || f[ChannelNoPos] >= ChannelCount)
        return;
    ChannelSettings &s = channels[f[ChannelNoPos]];
    s.rateCode = f[RateCodePos];
    s.routeMask = f[RouteMaskPos];
    s.frameMode = f[FrameModePos];
    // High byte first: 0x01 0xF4 is 256 + 244 = 500.
    s.checkInterval = quint16(f[CheckIntervalPos] << 8 | f[CheckIntervalPos + 1]);
    echo(frame);
}

void SimulatedHub::answerChannelQuery(const QByteArray &frame)
{
    const quint8 *f = frameData(frame);
    if (f[LengthPos] < ChannelQueryField::PayloadLength || f[ChannelQueryField::ChannelNoPos] >= ChannelCount)
        return;
    const quint8 channel = f[ChannelQueryField::ChannelNoPos];
    const ChannelSettings &s = channels[channel];

    using namespace ChannelSettingsField;
    QByteArray answer = startFrame(Command::ChannelQuery, QueryReplyLength);
    quint8 *a = frameData(answer);
    a[ChannelNoPos] = channel;
    a[RateCodePos] = s.rateCode;
    a[RouteMaskPos] = s.routeMask;
    a[FrameModePos] = s.frameMode;
    a[CheckIntervalPos] = quint8(s.checkInterval >> 8);
    a[CheckIntervalPos + 1] = quint8(s.checkInterval & 0xFF);
    a[BusStatePos] = busStates[channel];
    // Sealed only after the last field is filled in.
    sealFrame(a);
    reply(answer);
}

void SimulatedHub::answerTransparentQuery()
{
    using namespace TransparentField;
    QByteArray answer = startFrame(Command::TransparentQuery, PayloadLength);
    quint8 *a = frameData(answer);
    a[TransModePos] = trans.transMode;
    a[TransIdTypePos] = trans.transIdType;
    a[IdOffsetPos] = trans.idOffset;
    sealFrame(a);
    reply(answer);
}

void SimulatedHub::storeTransparent(const QByteArray &frame)
{
    using namespace TransparentField;
    const quint8 *f = frameData(frame);
    if (f[LengthPos] < PayloadLength)
        return;
    // Read before trans is overwritten. A frame that changes just the ID offset is echoed but
    // emits no transparentChanged.
    const bool wasOn = isTransparent();
    trans = {f[TransModePos], f[TransIdTypePos], f[IdOffsetPos]};
    echo(frame);
    if (isTransparent() != wasOn)
        emit transparentChanged(isTransparent());
}

void SimulatedHub::answerVersion()
{
    reply(makeFrame(Command::FirmwareVersion, version));
}

// Bus states are the line's, not settings, and survive the reset.
void SimulatedHub::reset(const QByteArray &frame)
{
    // The payload must match in length and in every byte, otherwise nothing is reset or echoed.
    // fromRawData() wraps the constant without copying it.
    if (payloadOf(frame) != QByteArray::fromRawData(reinterpret_cast<const char *>(resetPayload), sizeof resetPayload))
        return;
    echo(frame);
    const bool wasOn = isTransparent();
    channels.fill(ChannelSettings{});
    trans = {};
    if (wasOn)
        emit transparentChanged(false);
}

// Bit k of the target mask stands for channel k, so 0x05 gives two transmissions, on channels 0
// and 2, each recorded and announced by itself. The command is not echoed.
void SimulatedHub::transmit(const QByteArray &frame)
{
    CanFrame can;
    quint8 targets = 0;
    if (!parseCanFrameMessage(frame, &can, &targets))
        return;
    for (int k = 0; k < CanChannelCount; ++k) {
        if (!(targets & (1u << k)))
            continue;
        transmitted.append({k, can});
        emit canFrameTransmitted(k, can);
        // With the UART bit in its route mask, a channel also passes the frame it has just sent
        // back to the PC.
        if (channels[size_t(k)].routeMask & UartRouteBit)
            passToPc(can, quint8(k));
    }
}

void SimulatedHub::echo(const QByteArray &frame)
{
    QByteArray p = payloadOf(frame);
    // A last byte of 0x01 goes out as 0x00. An empty payload has no byte to change and is echoed
    // as it is.
    if (faultSet.negativeEcho && !p.isEmpty())
        p[p.size() - 1] = char(p.at(p.size() - 1) ^ 0x01);
    reply(makeFrame(quint8(frame.at(CommandPos)), p, ResetAckFlag));
}

void SimulatedHub::reply(const QByteArray &frame)
{
    if (faultSet.noReplies)
        return;
    const QByteArray bytes = frame + faultSet.garbage;
    // The default of 0 pieces becomes 1, and there are never more pieces than bytes, so none is
    // empty.
    const int pieces = qBound(1, faultSet.splitPieces, bytes.size());
    int delay = faultSet.replyDelayMs;
    for (int i = 0, from = 0; i < pieces; ++i) {
        // Spreads the rounding: 7 bytes in 3 pieces end at 2, 4 and 7. The garbage is part of what
        // is split.
        const int to = bytes.size() * (i + 1) / pieces;
        line->enqueue(bytes.mid(from, to - from), delay);
        from = to;
        delay = faultSet.splitGapMs;
    }
}

void SimulatedHub::sendFrame(const QByteArray &frame)
{
    line->enqueue(frame + faultSet.garbage);
}

// A raw chunk is built without the channel, so in transparent mode the PC is not told where the
// frame came in.
void SimulatedHub::passToPc(const CanFrame &frame, quint8 channel)
{
    if (isTransparent())
        sendFrame(rawChunk(frame, trans.transIdType & ExtendedIdBit, trans.idOffset));
    else
        sendFrame(canFrameMessage(frame, channel));
}

void SimulatedHub::sendRaw(const QByteArray &bytes)
{
    line->enqueue(bytes);
}

void SimulatedHub::sendFrames(int n)
{
    for (int i = 0; i < n; ++i) {
        // The number runs on across calls and across setTraffic(), so a new run does not repeat
        // the earlier numbers.
        const quint32 number = trafficNumber++;
        passToPc(trafficSet.kind == Traffic::Kind::Engine
                     ? engineTrafficFrame(number)
                     : trafficFrame(number, trafficSet.extended, trafficSet.remote, trafficSet.dataLength),
                 trafficSet.channel);
    }
}

void SimulatedHub::setTraffic(const Traffic &t)
{
    trafficSet = t;
    trafficInRun = 0;
    trafficTimer.stop();
    // Written as a negation so that NaN stops the traffic as well.
    if (!(t.framesPerSecond > 0))
        return;
    trafficClock.start();
    // 200 frames a second tick every 5 ms, 5000 every 1 ms; 10 would give 100 ms and are held to
    // 50.
    trafficTimer.start(qBound(1, int(1000.0 / t.framesPerSecond), MaxTrafficTickMs));
}

// Counts frames from the start of the run, so a late tick catches up
// instead of slowing the rate down.
void SimulatedHub::trafficTick()
{
    // 250 ms at 100 frames a second make 25 due; if 20 have gone out, this tick sends 5.
    const double due = std::floor(double(trafficClock.elapsed()) * trafficSet.framesPerSecond / 1000.0);
    // The cap keeps the value within int before the cast.
    int n = int(qMin(due, 1e9)) - trafficInRun;
    if (trafficSet.count > 0)
        n = qMin(n, trafficSet.count - trafficInRun);
    if (n > 0) {
        sendFrames(n);
        trafficInRun += n;
    }
    if (trafficSet.count > 0 && trafficInRun >= trafficSet.count) {
        // The timer stops before the signal, and nothing follows it, so a slot may start a new run
        // with setTraffic().
        trafficTimer.stop();
        emit trafficFinished();
    }
}
