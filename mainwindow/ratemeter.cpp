#include "mainwindow/ratemeter.h"

void RateMeter::add(qint64 nowMs, quint64 count)
{
    if (!samples.empty() && count < samples.back().count)
        samples.clear(); // counted anew
    samples.push_back({nowMs, count});
    // The oldest kept is the last one at or before the window's start, so
    // that the window is covered whole once the meter has run that long.
    while (samples.size() > 2 && samples[1].ms <= nowMs - RateWindowMs)
        samples.pop_front();
}

double RateMeter::rate() const
{
    if (samples.size() < 2 || samples.back().ms <= samples.front().ms)
        return 0;
    return double(samples.back().count - samples.front().count) * 1000.0
        / double(samples.back().ms - samples.front().ms);
}

QString RateMeter::text(double rate)
{
    return QString::number(rate, 'f', rate < RateDecimalsBelow ? 1 : 0);
}
