#include "capture/idoverview.h"

#include <algorithm>
#include <cstring>

namespace {

quint64 overviewKey(int interface, bool extended, quint32 id)
{
    return quint64(id) | (quint64(extended) << 32) | (quint64(interface) << 33);
}

} // namespace

double IdOverviewEntry::meanPeriodMs() const
{
    if (intervalCount == 0)
        return -1.0;
    return double(intervalSumUs) / intervalCount / 1000.0;
}

void IdOverview::add(const TraceRecord &record)
{
    if (record.has(TraceRecord::Damaged))
        return;
    const bool extended = record.has(TraceRecord::Extended);
    for (int k = 0; k < InterfaceCount; ++k) {
        if (!(record.interfaces & (1u << k)))
            continue;
        const quint64 key = overviewKey(k, extended, record.id);
        auto it = rowOf.constFind(key);
        if (it == rowOf.constEnd()) {
            if (rows.size() >= size_t(OverviewMaxIds)) {
                ++unlisted;
                continue;
            }
            it = rowOf.insert(key, int(rows.size()));
            IdOverviewEntry entry;
            entry.id = record.id;
            entry.extended = extended;
            entry.interface = quint8(k);
            rows.push_back(entry);
        }
        update(rows[size_t(*it)], record);
    }
}

// A byte is changed when it differs from the frame before or that frame
// did not carry it; the first frame of an ID has nothing to differ from.
void IdOverview::update(IdOverviewEntry &entry, const TraceRecord &record)
{
    const int length = record.storedLength();
    if (entry.count > 0) {
        for (int i = 0; i < length; ++i) {
            if (i >= entry.length || entry.data[i] != record.data[i])
                entry.changedUs[size_t(i)] = record.timeUs;
        }
        const quint32 interval = quint32(std::clamp<qint64>(record.timeUs - entry.lastUs, 0, LongestInterval));
        if (entry.intervalCount == PeriodFrames)
            entry.intervalSumUs -= entry.intervalsUs[size_t(entry.nextInterval)];
        else
            ++entry.intervalCount;
        entry.intervalsUs[size_t(entry.nextInterval)] = interval;
        entry.intervalSumUs += interval;
        entry.nextInterval = (entry.nextInterval + 1) % PeriodFrames;
    }
    ++entry.count;
    entry.lastUs = record.timeUs;
    entry.remote = record.has(TraceRecord::Remote);
    entry.length = quint8(length);
    std::memcpy(entry.data, record.data, sizeof entry.data);
}
