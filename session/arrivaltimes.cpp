#include "session/arrivaltimes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int StartAndDataBits = 9; // a start bit and 8 data bits, no parity
constexpr double MicrosPerSecond = 1e6;

} // namespace

ArrivalTimes::ArrivalTimes(QVector<Stamp> s, double byteUs, qint64 floorUs)
    : stamps(std::move(s))
    , byteUs(byteUs)
    , floorUs(floorUs)
{
}

// A byte came before its look by the bytes after it in the same look, but
// not before the look before: that one had not seen it yet.
qint64 ArrivalTimes::timeOf(int index) const
{
    if (stamps.isEmpty())
        return onlyTimeUs;
    const auto after =
        std::upper_bound(stamps.cbegin(), stamps.cend(), index, [](int i, const Stamp &s) { return i < s.end; });
    if (after == stamps.cend())
        return stamps.last().timeUs;
    const qint64 earliest = after == stamps.cbegin() ? floorUs : std::prev(after)->timeUs;
    const qint64 back = qint64(std::llround(double(after->end - 1 - index) * byteUs));
    return std::max(after->timeUs - back, earliest);
}

double lineByteUs(int baudRate, int stopBits)
{
    return baudRate > 0 ? (StartAndDataBits + stopBits) * MicrosPerSecond / baudRate : 0;
}
