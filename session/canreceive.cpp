#include "session/canscan.h"
#include "session/hubsession.h"
#include "session/receivebounds.h"

// Every search goes on after the frame or the false start just passed over,
// and `end` is searched for again only once the search has passed it, so one
// call reads each byte a bounded number of times whatever the bytes are.
// After a false start (a byte lost or corrupted on the line) the search stops
// only at a whole CAN frame or reply, so that junk is not handed to the
// dispatcher while an acknowledgement behind the false start still is.
HubSession::CanScanEnd HubSession::scanCanFrames(const QByteArray &buffer, int &from, int &end)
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
        switch (judgeLinkStart(bytes, n, i, end, length)) {
        case LinkStart::CanFrame:
            logReceivedLinkFrame(buffer.mid(i, length));
            resyncing = false;
            from = i + length;
            break;
        case LinkStart::FalseStart:
            resyncing = true;
            from = i + 1;
            break;
        case LinkStart::Partial:
            return CanScanEnd::Partial; // the rest comes in a later run
        case LinkStart::OtherKind:
            if (resyncing) {
                from = i + 1;
                break;
            }
            return CanScanEnd::OtherKind; // the dispatcher takes it from here
        case LinkStart::Reply:
            return CanScanEnd::OtherKind;
        }
    }
}

// A search stops at a frame's 0x55, which stays at the start of what is kept.
void HubSession::processCanFrames(QByteArray &buffer)
{
    int from = 0;
    int end = -1;
    if (scanCanFrames(buffer, from, end) == CanScanEnd::NoFrameLeft)
        buffer.clear();
    else
        buffer.remove(0, from);
}

void HubSession::logReceivedLinkFrame(const QByteArray &link)
{
    CanFrame frame = decodeLinkFrame(link);
    logFrame(frame, nextLinkFrameNumber());
}

// The ID the log shows is worked out once, from the first chunk, and shown
// for every chunk of the call; each chunk's frame carries its own ID.
void HubSession::processTransparentData(QByteArray &buffer)
{
    const int chunkSize = transparentChunkSize();
    if (chunkSize == 0) {
        if (buffer.size() > TransRxBufferMax) {
            rxDroppedBytes += quint64(buffer.size() - TransRxBufferMax);
            buffer.remove(0, buffer.size() - TransRxBufferMax);
        }
        return;
    }
    const int n = int(buffer.size());
    if (n < chunkSize)
        return;

    QString shownId;
    if (chunkSize == StandardChunkSize) {
        // The hub sends the standard ID low byte first, shifted by the offset.
        const quint32 v = quint8(buffer.at(0)) | quint32(quint8(buffer.at(1))) << 8;
        const quint32 shifted = v >> (quint32(s.transIdOffset) & 31u);
        const quint8 id[StandardIdBytes] = {quint8(shifted & 0xFF), quint8((shifted >> 8) & 0xFF)};
        shownId = idDigits(id, StandardIdBytes);
    } else {
        shownId = idDigits(frameData(buffer), ExtendedIdBytes);
    }
    const int chunks = n / chunkSize;
    for (int k = 0; k < chunks; ++k) {
        CanFrame frame = decodeChunk(buffer.mid(k * chunkSize, chunkSize), s.transIdOffset, true);
        frame.shownId = shownId;
        logFrame(frame, ++s.frameCount);
    }
    buffer.remove(0, chunks * chunkSize);
}
