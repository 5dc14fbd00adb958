/*
 * Holds trace records in equal chunks, found by serial number. append() measures the interval,
 * passes the record to the per-ID overview and stores it; once a whole batch more than the kept
 * count is held, the oldest chunk goes. Serials only grow, so a drop moves first and chunkStart on
 * together.
 */
#include "capture/tracestore.h"

#include <algorithm>

TraceStore::TraceStore(qsizetype keptFrames, int batchShift)
    : kept(quint64(keptFrames))
    , shift(batchShift)
    , batch(quint64(1) << batchShift)
{
}

void TraceStore::append(const CanFrame &frame, bool damaged)
{
    append(traceRecord(frame, damaged));
}

void TraceStore::append(TraceRecord record)
{
    if (end - chunkStart == quint64(chunks.size()) * batch)
        chunks.push_back(std::make_unique<TraceRecord[]>(size_t(batch)));
    if (origins.empty())
        origins.emplace_back(end, record.timeUs);
    if (!record.has(TraceRecord::Damaged))
        setInterval(record);
    ids.add(record);
    const quint64 k = end - chunkStart;
    chunks[size_t(k >> shift)][size_t(k & (batch - 1))] = record;
    ++end;
    // By default the drop comes at 1,065,536 frames and leaves the newest 1,000,000.
    if (end - first >= kept + batch)
        dropOldestBatch();
}

// Damaged frames have no interval, and are no frame of their ID's to
// measure from.
void TraceStore::setInterval(TraceRecord &record)
{
    const quint64 key =
        quint64(record.id) | (quint64(record.has(TraceRecord::Extended)) << 32) | (quint64(record.interfaces) << 33);
    auto it = lastOfId.find(key);
    if (it == lastOfId.end()) {
        if (lastOfId.size() >= IntervalIdsMax)
            lastOfId.clear();
        lastOfId.insert(key, record.timeUs);
        return;
    }
    // A time that steps back gives 0, not a huge unsigned gap.
    record.intervalUs = quint32(std::clamp<qint64>(record.timeUs - *it, 0, LongestInterval));
    *it = record.timeUs;
}

void TraceStore::dropOldestBatch()
{
    chunks.pop_front();
    chunkStart += batch;
    first = chunkStart;
    // The opening in force at the new first frame stays.
    const auto inForce = std::upper_bound(origins.begin(), origins.end(), first,
                                          [](quint64 serial, const auto &o) { return serial < o.first; });
    // With openings at serials 0, 500 and 70000 and first at 65536, only the one at 0 goes.
    if (inForce - origins.begin() > 1)
        origins.erase(origins.begin(), inForce - 1);
}

void TraceStore::portOpened(qint64 timeUs)
{
    // Opened again before a frame came: the later time replaces the earlier, so no two openings
    // share a serial.
    if (!origins.empty() && origins.back().first == end)
        origins.back().second = timeUs;
    else
        origins.emplace_back(end, timeUs);
}

qint64 TraceStore::originUs(quint64 serial) const
{
    const auto after =
        std::upper_bound(origins.begin(), origins.end(), serial, [](quint64 s, const auto &o) { return s < o.first; });
    return after == origins.begin() ? 0 : (after - 1)->second;
}
