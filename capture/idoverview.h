#ifndef IDOVERVIEW_H
#define IDOVERVIEW_H

#include "capture/tracerecord.h"

#include <QHash>

#include <array>
#include <vector>

constexpr int PeriodFrames = 16;      // the period is the mean of this many last intervals
constexpr int OverviewMaxIds = 65536; // rows; a flood of random IDs stops being listed here
constexpr qint64 NeverChanged = 0;

// One ID on one channel: how often it came, and its newest data.
struct IdOverviewEntry
{
    quint32 id = 0;
    bool extended = false;
    bool remote = false;
    quint8 interface = HubInterface;
    quint8 length = 0;
    quint64 count = 0;
    qint64 lastUs = 0;
    quint8 data[TraceDataBytes] = {};
    // When each data byte last changed from the frame before (NeverChanged:
    // not since the ID first came).
    std::array<qint64, TraceDataBytes> changedUs = {};
    std::array<quint32, PeriodFrames> intervalsUs = {};
    int intervalCount = 0;
    int nextInterval = 0;
    quint64 intervalSumUs = 0;

    // Milliseconds; negative before the second frame.
    double meanPeriodMs() const;
};

// The per-ID aggregate of every intact frame since the program started, one
// entry per channel and ID (a frame sent to two channels counts on both), in
// the order they first came.
class IdOverview
{
public:
    void add(const TraceRecord &record);
    const std::vector<IdOverviewEntry> &entries() const { return rows; }
    // IDs that came after the overview was full, and were not listed.
    quint64 unlistedFrames() const { return unlisted; }

private:
    void update(IdOverviewEntry &entry, const TraceRecord &record);

    std::vector<IdOverviewEntry> rows;
    QHash<quint64, int> rowOf;
    quint64 unlisted = 0;
};

#endif // IDOVERVIEW_H
