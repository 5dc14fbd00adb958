#include "session/hubsession.h"

#include "session/receivebounds.h"
#include "session/wallclock.h"

#include <QMetaMethod>
#include <QSerialPort>

HubSession::HubSession(QObject *parent)
    : QObject(parent)
{
    connect(&port, &PortReader::bytesRead, this,
            qOverload<const QByteArray &, int, qint64, const ArrivalTimes &>(&HubSession::processReceived));
    connect(&port, &PortReader::lost, this, &HubSession::portLost);
    rxDropReport.setSingleShot(true);
    connect(&rxDropReport, &QTimer::timeout, this, &HubSession::reportDroppedBytes);
    initReplyWaits();
}

HubSession::~HubSession() = default;

std::optional<OpenFailure> HubSession::openPort(const LineSettings &settings)
{
    std::optional<OpenFailure> failure = port.open(settings);
    if (!failure)
        emit portOpened();
    return failure;
}

qint64 HubSession::unwrittenBytes() const
{
    const QSerialPort *serial = port.port();
    return serial ? serial->bytesToWrite() : 0;
}

void HubSession::closePort()
{
    port.close();
    lineFrames.clear();
    stopReplyWaits();
    emit portClosed();
}

void HubSession::portLost()
{
    closePort();
    emit statusLine(tr("串口已断开\r\n"));
}

// The save sequence answers acknowledgements whether or not a port is open
// (bytes handed in by tests and fuzzers); without one its writes go nowhere.
void HubSession::write(const quint8 *bytes, int length)
{
    port.write(reinterpret_cast<const char *>(bytes), length);
}

void HubSession::echo(const quint8 *frame, int length)
{
    emit frameEchoed(hexText(frame, length) + QStringLiteral("\r\n"));
}

// Bytes that arrived in one read share the time of their first arrival;
// bytes handed in without one take the time they are handled.
qint64 HubSession::readTime() const
{
    return readArrivalUs ? readArrivalUs : wallClockMicros();
}

// Sent frames and transparent chunks reach a recording here; received 0x41
// frames as they arrive, from findLineFrames.
void HubSession::logFrame(CanFrame &frame, quint32 number)
{
    frame.timeUs = frame.isReceived() ? readTime() : wallClockMicros();
    emit frameLogged(number, frame);
    if (!frame.isReceived() || frame.carrier == CanFrame::Carrier::Transparent)
        emit frameOnLine(frame);
}

// Link frames never get the all-ones number: it turns into 0.
quint32 HubSession::nextLinkFrameNumber()
{
    ++s.frameCount;
    if (s.frameCount == 0xFFFFFFFFu)
        s.frameCount = 0;
    return s.frameCount;
}

void HubSession::processReceived(const QByteArray &read, int waitedMs, qint64 arrivalUs)
{
    // One time for every frame of the read, read from the clock once.
    const qint64 timeUs = arrivalUs ? arrivalUs : wallClockMicros();
    processReceived(read, waitedMs, timeUs, ArrivalTimes(timeUs));
}

void HubSession::processReceived(const QByteArray &read, int waitedMs, qint64 arrivalUs, const ArrivalTimes &times)
{
    if (read.isEmpty())
        return;
    readArrivalUs = arrivalUs ? arrivalUs : wallClockMicros();
    readTimes = &times;
    emit readStarted(waitedMs);
    if (s.receiveDisplayOn)
        emit bytesShown(read);
    findLineFrames(read);
    s.rxBuffer.append(read);
    const quint64 droppedBefore = rxDroppedBytes;
    dispatchReceived(int(read.size()));
    if (rxDroppedBytes != droppedBefore)
        rxDropReport.start(RxDropReportMs);
    readArrivalUs = 0;
    readTimes = nullptr;
    emit readFinished();
}

// In transparent mode the hub sends raw chunks, which the raw path cuts.
// Nobody listening (no recording, no trace), the bytes are not searched at all.
void HubSession::findLineFrames(const QByteArray &read)
{
    static const QMetaMethod frameOnLineSignal = QMetaMethod::fromSignal(&HubSession::frameOnLine);
    static const QMetaMethod damagedSignal = QMetaMethod::fromSignal(&HubSession::damagedFrameOnLine);
    const bool listened = isSignalConnected(frameOnLineSignal) || isSignalConnected(damagedSignal);
    cutChunksHeldBack(read, listened);
    if (s.transparentOn || !listened) {
        lineFrames.clear();
        return;
    }
    damagedFrames += quint64(lineFrames.take(read, [this](const QByteArray &link, bool intact, int endInRead) {
        CanFrame frame = decodeLinkFrame(link);
        frame.timeUs = readTimes->timeOf(endInRead - 1);
        if (intact)
            emit frameOnLine(frame);
        else
            emit damagedFrameOnLine(frame);
    }));
}

// While the display is off (or the send window holds its one space) the raw
// path holds the hub's chunks back and never logs them; a recording and the
// trace take them here as they arrive, cut where the raw path would have
// cut them. Once the raw path takes the bytes again, it cuts them itself.
void HubSession::cutChunksHeldBack(const QByteArray &read, bool listened)
{
    const int chunkSize = transparentChunkSize();
    if (!listened || !s.transparentOn || chunkSize == 0 || (s.receiveDisplayOn && !s.sendWindowBlank)
        || !onlyRawDataExpected()) {
        cuttingHeldChunks = false;
        heldChunkBytes.clear();
        return;
    }
    if (!cuttingHeldChunks) {
        heldChunkBytes = s.transRxBuffer; // the start of a chunk the raw path took
        cuttingHeldChunks = true;
    }
    heldChunkBytes += read;
    int at = 0;
    for (; at + chunkSize <= heldChunkBytes.size(); at += chunkSize) {
        CanFrame frame = decodeChunk(heldChunkBytes.mid(at, chunkSize), s.transIdOffset, true);
        frame.timeUs = readTime();
        emit frameOnLine(frame);
    }
    heldChunkBytes.remove(0, at);
}

// 0 while TransFrameType has no choice: the raw path then cuts nothing.
int HubSession::transparentChunkSize() const
{
    switch (s.transFrameType) {
    case IdChoice::Standard:
        return StandardChunkSize;
    case IdChoice::Extended:
        return ExtendedChunkSize;
    default:
        return 0;
    }
}

// One line for all the receive bounds dropped, once they have stopped dropping.
void HubSession::reportDroppedBytes()
{
    if (rxDroppedBytes == 0)
        return;
    emit statusLine(tr("接收缓冲区已满，丢弃最早的%1字节\r\n").arg(rxDroppedBytes));
    droppedTotal += rxDroppedBytes;
    rxDroppedBytes = 0;
}
