#ifndef TRACERECORD_H
#define TRACERECORD_H

#include "logformats/logformat.h"
#include "protocol/canframe.h"
#include "protocol/channelnames.h"

#include <QtGlobal>

constexpr quint32 NoInterval = 0xFFFFFFFFu;         // the first frame of its ID on its channel
constexpr quint32 LongestInterval = NoInterval - 1; // microseconds; longer gaps show as this
constexpr int TraceDataBytes = 8;

// One frame of the trace, small enough that a million of them fit in 32 MB:
// the CAN frame without its link bytes, and how long after the last frame of
// its ID on its channel it came.
struct TraceRecord
{
    enum Flag : quint8 { Sent = 1, Extended = 2, Remote = 4, Damaged = 8, Transparent = 16 };

    qint64 timeUs = 0; // microseconds since the epoch
    quint32 id = 0;
    quint32 intervalUs = NoInterval;
    quint8 data[TraceDataBytes] = {};
    quint8 length = 0;     // data bytes carried; more than 8 only in a damaged frame
    quint8 interfaces = 0; // where it was seen: bit k for InterfaceNames[k]
    quint8 flags = 0;
    quint8 reserved[5] = {};

    bool has(Flag flag) const { return flags & flag; }
    int storedLength() const { return qMin(int(length), TraceDataBytes); }
};
static_assert(sizeof(TraceRecord) == 32, "a stored frame costs 32 bytes");

// The record of a frame, without its interval.
TraceRecord traceRecord(const CanFrame &frame, bool damaged);
// The record of a log's frame, on the interface the log names; one the hub
// has no name for (vcan0) shows on no channel.
TraceRecord traceRecord(const LogEntry &entry);
// The frame back, as a recording writes it: with its targets, its data, its time.
CanFrame traceFrame(const TraceRecord &record);

#endif // TRACERECORD_H
