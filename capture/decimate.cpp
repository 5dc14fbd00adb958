#include "capture/decimate.h"

#include <algorithm>
#include <limits>

namespace {

// The first microsecond (from fromUs) of column c: ceil(c * span / columns),
// split so that c * span cannot overflow.
qint64 columnStart(int c, qint64 span, int columns)
{
    const qint64 whole = qint64(c) * (span / columns);
    const qint64 part = qint64(c) * (span % columns);
    return whole + (part + columns - 1) / columns;
}

void appendColumn(std::vector<PlotPoint> &out, const qint64 *times, const double *values, size_t from, size_t to)
{
    size_t low = from;
    size_t high = from;
    for (size_t i = from + 1; i < to; ++i) {
        if (values[i] < values[low])
            low = i;
        else if (values[i] > values[high])
            high = i;
    }
    const size_t first = std::min(low, high);
    const size_t second = std::max(low, high);
    out.push_back({times[first], values[first]});
    if (second != first)
        out.push_back({times[second], values[second]});
}

} // namespace

int plotColumn(qint64 timeUs, qint64 fromUs, qint64 toUs, int columns)
{
    const qint64 span = toUs - fromUs;
    const qint64 offset = timeUs - fromUs;
    if (span <= 0 || offset <= 0)
        return 0;
    const qint64 column = offset < std::numeric_limits<qint64>::max() / columns
        ? offset * columns / span
        : qint64(static_cast<long double>(offset) * columns / span);
    return int(std::min<qint64>(column, columns - 1));
}

std::vector<PlotPoint> decimateMinMax(const qint64 *times, const double *values, size_t count, qint64 fromUs,
                                      qint64 toUs, int columns, bool withEdges)
{
    std::vector<PlotPoint> out;
    if (columns < 1 || toUs < fromUs)
        return out;
    const size_t begin = size_t(std::lower_bound(times, times + count, fromUs) - times);
    const size_t end = size_t(std::upper_bound(times, times + count, toUs) - times);
    out.reserve(size_t(2 * columns + 2));
    if (withEdges && begin > 0)
        out.push_back({times[begin - 1], values[begin - 1]});
    const qint64 span = toUs - fromUs;
    if (span == 0)
        columns = 1; // one instant is one column, however wide
    for (size_t i = begin; i < end;) {
        const int c = plotColumn(times[i], fromUs, toUs, columns);
        const qint64 next = c + 1 < columns ? fromUs + columnStart(c + 1, span, columns) : toUs + 1;
        const size_t stop = size_t(std::lower_bound(times + i, times + end, next) - times);
        appendColumn(out, times, values, i, stop);
        i = stop;
    }
    if (withEdges && end < count)
        out.push_back({times[end], values[end]});
    return out;
}
