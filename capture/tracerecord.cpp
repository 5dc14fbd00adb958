/*
 * Packs frames, from the line or from a log, into 32-byte trace records and unpacks them into
 * frames again. Both packers leave intervalUs at NoInterval, for the store to fill in. The way
 * back loses the damaged mark and any data past eight bytes.
 */
#include "capture/tracerecord.h"

#include <QString>

#include <cstring>

namespace {

constexpr quint8 CanTargetMask = (1u << UartInterface) - 1u;

} // namespace

TraceRecord traceRecord(const CanFrame &frame, bool damaged)
{
    TraceRecord r;
    r.timeUs = frame.timeUs;
    r.id = frame.id;
    // A damaged frame may carry more than the record can hold: 12 bytes give a length of 12, while
    // storedLength() limits the copy to 8.
    r.length = quint8(qMin(frame.length(), 255));
    std::memcpy(r.data, frame.data.constData(), size_t(r.storedLength()));
    r.interfaces = frameInterfaceMask(frame);
    r.flags = quint8((frame.isReceived() ? 0 : TraceRecord::Sent) | (frame.extended ? TraceRecord::Extended : 0)
                     | (frame.remote ? TraceRecord::Remote : 0) | (damaged ? TraceRecord::Damaged : 0)
                     | (frame.carrier == CanFrame::Carrier::Transparent ? TraceRecord::Transparent : 0));
    return r;
}

TraceRecord traceRecord(const LogEntry &entry)
{
    const CanFrame &frame = entry.frame;
    TraceRecord r;
    r.timeUs = frame.timeUs;
    r.id = frame.id;
    r.length = quint8(qMin(frame.length(), TraceDataBytes));
    std::memcpy(r.data, frame.data.constData(), size_t(r.length));
    const int k = interfaceIndex(entry.interface);
    // Index 2 gives the mask 4; a name without an index leaves 0.
    r.interfaces = k >= 0 ? quint8(1u << k) : 0;
    r.flags = quint8((frame.isReceived() ? 0 : TraceRecord::Sent) | (frame.extended ? TraceRecord::Extended : 0)
                     | (frame.remote ? TraceRecord::Remote : 0));
    return r;
}

CanFrame traceFrame(const TraceRecord &record)
{
    CanFrame frame = makeCanFrame(record.id, record.has(TraceRecord::Extended), record.has(TraceRecord::Remote),
                                  QByteArray(reinterpret_cast<const char *>(record.data), record.storedLength()));
    frame.timeUs = record.timeUs;
    frame.direction = record.has(TraceRecord::Sent) ? CanFrame::Direction::Sent : CanFrame::Direction::Received;
    frame.carrier = record.has(TraceRecord::Transparent) ? CanFrame::Carrier::Transparent : CanFrame::Carrier::Link;
    // A received frame has no targets, and the UART's bit is masked off because only CAN channels
    // can be targets.
    frame.channels = record.has(TraceRecord::Sent) ? quint8(record.interfaces & CanTargetMask) : 0;
    return frame;
}
