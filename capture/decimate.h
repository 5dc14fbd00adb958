#ifndef DECIMATE_H
#define DECIMATE_H

// A series cut down for a screen: of the points in a time span, per pixel
// column only the lowest and the highest value, in the order they came, so
// that the line drawn looks as the whole series would, with at most two
// points a column.

#include <QtGlobal>

#include <vector>

struct PlotPoint
{
    qint64 timeUs = 0;
    double value = 0;
    bool operator==(const PlotPoint &o) const { return timeUs == o.timeUs && value == o.value; }
};

// The column of a time in [fromUs, toUs] split into `columns` equal columns:
// floor((t - fromUs) * columns / (toUs - fromUs)), toUs itself in the last.
int plotColumn(qint64 timeUs, qint64 fromUs, qint64 toUs, int columns);

// The points of times[i], values[i] (times rising) in [fromUs, toUs], at
// most two a column: the lowest and the highest value of each column, the
// first of them when both are one. With `withEdges`, also the last point
// before the span and the first after it, so that the line runs to the edges.
std::vector<PlotPoint> decimateMinMax(const qint64 *times, const double *values, size_t count, qint64 fromUs,
                                      qint64 toUs, int columns, bool withEdges = true);

#endif // DECIMATE_H
