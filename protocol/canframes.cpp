#include "mainwindow/listentries.h"
#include "mainwindow/mainwindow.h"
#include "protocol/receivebounds.h"

#include "ui_mainwindow.h"

namespace {

// What a 0x55 in the buffer turned out to be.
enum class Candidate {
    CanFrame,   // a whole 0x41 frame
    Partial,    // a 0x41 frame, or a frame yet without command byte, whose rest is on its way
    FalseStart, // a 0x41 frame that does not end in 0xAA, or an 0xAA within its first five bytes
    Reply,      // a whole frame of a reply's kind, ending in 0xAA
    OtherKind   // any other command byte
};

// `end` is the first 0xAA at or after the 0x55 at `i`, or n when there is none.
Candidate judge(const quint8 *bytes, int n, int i, int end, int &length)
{
    length = i + LengthPos < n ? bytes[i + LengthPos] + FrameOverhead : FrameOverhead;
    const bool commandArrived = i + CommandPos < n;
    const bool canFrame = commandArrived && bytes[i + CommandPos] == Command::CanFrame;
    const bool whole = i + LengthPos < n && i + length <= n;
    if (end == n) {
        if (commandArrived && !canFrame)
            return Candidate::OtherKind;
        return canFrame && whole ? Candidate::FalseStart : Candidate::Partial;
    }
    // No frame has its end byte among address, command, flag and length.
    if (end - i <= LengthPos)
        return Candidate::FalseStart;
    if (!canFrame) {
        const bool reply = isKnownCommand(bytes[i + CommandPos]) && isWholeFrame(bytes + i, n - i);
        return reply ? Candidate::Reply : Candidate::OtherKind;
    }
    if (!whole)
        return Candidate::Partial;
    return bytes[i + length - 1] == EndByte ? Candidate::CanFrame : Candidate::FalseStart;
}

} // namespace

// Every search goes on after the frame or the false start just passed over,
// and `end` is searched for again only once the search has passed it, so one
// call reads each byte a bounded number of times whatever the bytes are.
// After a false start (a byte lost or corrupted on the line) the search stops
// only at a whole CAN frame or reply, so that junk is not handed to the
// dispatcher while an acknowledgement behind the false start still is.
MainWindow::CanScanEnd MainWindow::scanCanFrames(const QByteArray &buffer, int &from, int &end)
{
    const int n = buffer.size();
    const auto *bytes = reinterpret_cast<const quint8 *>(buffer.constData());
    bool resyncing = false;
    for (;;) {
        const int i = buffer.indexOf(char(StartByte), from);
        if (i < 0)
            return CanScanEnd::NoFrameLeft;
        from = i;
        if (end < i) {
            end = buffer.indexOf(char(EndByte), i);
            if (end < 0)
                end = n;
        }
        int length = 0;
        switch (judge(bytes, n, i, end, length)) {
        case Candidate::CanFrame:
            decodeCanFrame(buffer.mid(i, length));
            addReceivedRow(receivedRecord);
            resyncing = false;
            from = i + length;
            break;
        case Candidate::FalseStart:
            resyncing = true;
            from = i + 1;
            break;
        case Candidate::Partial:
            return CanScanEnd::Partial; // the rest comes in a later run
        case Candidate::OtherKind:
            if (resyncing) {
                from = i + 1;
                break;
            }
            return CanScanEnd::OtherKind; // the dispatcher takes it from here
        case Candidate::Reply:
            return CanScanEnd::OtherKind;
        }
    }
}

// A search stops at a frame's 0x55, which stays at the start of what is kept.
void MainWindow::processCanFrames(QByteArray &buffer)
{
    int from = 0;
    int end = -1;
    if (scanCanFrames(buffer, from, end) == CanScanEnd::NoFrameLeft)
        buffer.clear();
    else
        buffer.remove(0, from);
}

void MainWindow::decodeCanFrame(const QByteArray &frame)
{
    const auto info = quint8(frame.at(FrameInfoPos));
    const bool extended = info & ExtendedIdBit;
    // A length byte too small for the ID leaves only part of it in the payload.
    const int payloadEnd = frame.size() - 2;
    const int idCount = qBound(0, payloadEnd - CanIdPos, idByteCount(extended));

    receivedRecord.idType = extended ? ListEntry::Extended : ListEntry::Standard;
    receivedRecord.frameId = idDigits(frame.mid(CanIdPos, idCount));
    receivedRecord.frameType = (info & RemoteFrameBit) ? ListEntry::RemoteFrame : ReceivedDataFrame;
    receivedRecord.direction = ReceivedDirection;
    receivedRecord.dataLength = qint8(frame.at(LengthPos));
    receivedRecord.frame = frame;
}

void MainWindow::processTransparentData(QByteArray &buffer)
{
    const QString mode = ui->TransFrameType->currentText();
    int chunkSize = 0;
    if (mode == ListEntry::Standard)
        chunkSize = StandardChunkSize;
    else if (mode == ListEntry::Extended)
        chunkSize = ExtendedChunkSize;
    else {
        if (buffer.size() > TransRxBufferMax) {
            rxDroppedBytes += quint64(buffer.size() - TransRxBufferMax);
            buffer.remove(0, buffer.size() - TransRxBufferMax);
        }
        return;
    }
    const int n = buffer.size();
    if (n < chunkSize)
        return;

    if (chunkSize == StandardChunkSize) {
        // The hub sends the standard ID low byte first, shifted by the offset.
        const quint32 v = quint8(buffer.at(0)) | quint32(quint8(buffer.at(1))) << 8;
        const quint32 shifted = v >> (quint32(transIdOffset) & 31u);
        QByteArray id;
        id.append(char(shifted & 0xFF));
        id.append(char((shifted >> 8) & 0xFF));
        transRxFrame.frameId = idDigits(id);
    } else {
        transRxFrame.frameId = idDigits(buffer.left(ExtendedIdBytes));
    }
    const int chunks = n / chunkSize;
    for (int k = 0; k < chunks; ++k) {
        transRxFrame.bytes = buffer.mid(k * chunkSize, chunkSize);
        addTransparentRxRow(transRxFrame);
    }
    buffer.remove(0, chunks * chunkSize);
}
