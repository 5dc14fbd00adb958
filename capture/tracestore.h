#ifndef TRACESTORE_H
#define TRACESTORE_H

#include "capture/idoverview.h"
#include "capture/tracerecord.h"

#include <QHash>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

constexpr qsizetype TraceKeptFrames = 1000000; // the newest frames always kept
// As good as all: no file holds as many frames (2^62 at 32 bytes each).
constexpr qsizetype TraceWholeFrames = qsizetype(1) << 62;
constexpr int TraceBatchShift = 16; // 65,536 frames (2 MB) dropped at a time
// IDs whose last frame is remembered for the interval; a line flooded with
// garbage that happens to pass for frames starts them over beyond this.
constexpr int IntervalIdsMax = 1 << 20;

// Every frame the session saw on the line since the program started, sent
// and received, the damaged ones marked: the newest TraceKeptFrames at
// least, the oldest dropped a batch at a time beyond that. Each frame has a
// serial number that stays with it; views ask for frames by serial.
class TraceStore
{
public:
    explicit TraceStore(qsizetype kept = TraceKeptFrames, int batchShift = TraceBatchShift);

    void append(const CanFrame &frame, bool damaged = false);
    // A record made elsewhere (a log's frame), its interval still to set.
    void append(TraceRecord record);
    // Times are shown from the opening of the port the frames came through.
    void portOpened(qint64 timeUs);

    quint64 firstSerial() const { return first; }
    quint64 endSerial() const { return end; }
    quint64 droppedFrames() const { return first; }
    qsizetype size() const { return qsizetype(end - first); }
    // A serial from firstSerial() up to endSerial().
    const TraceRecord &at(quint64 serial) const
    {
        const quint64 k = serial - chunkStart;
        return chunks[size_t(k >> shift)][size_t(k & (batch - 1))];
    }
    // When the port the frame came through was opened.
    qint64 originUs(quint64 serial) const;

    const IdOverview &overview() const { return ids; }

private:
    void dropOldestBatch();
    void setInterval(TraceRecord &record);

    const quint64 kept;
    const int shift;
    const quint64 batch;
    std::deque<std::unique_ptr<TraceRecord[]>> chunks;
    quint64 chunkStart = 0; // serial of the oldest chunk's first frame
    quint64 first = 0;
    quint64 end = 0;
    // From which serial on each opening of the port counts.
    std::vector<std::pair<quint64, qint64>> origins;
    QHash<quint64, qint64> lastOfId; // microseconds, per ID, ID type and channels
    IdOverview ids;
};

#endif // TRACESTORE_H
