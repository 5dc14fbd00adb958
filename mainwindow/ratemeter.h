#ifndef RATEMETER_H
#define RATEMETER_H

#include <QString>
#include <QtGlobal>

#include <deque>

// Frames a second over the last RateWindowMs: a quarter second's count of a
// slow bus is 0 or 4, of one frame in 2 s mostly 0. The status bar shows a
// rate below RateDecimalsBelow frames/s with one decimal.
constexpr qint64 RateWindowMs = 10000; // milliseconds
constexpr double RateDecimalsBelow = 10.0;

class RateMeter
{
public:
    // The count of frames so far, seen at `nowMs` (a clock that never goes back).
    void add(qint64 nowMs, quint64 count);
    // Frames a second between the oldest count within the window and the newest.
    double rate() const;
    // The rate as the status bar shows it: "0.5", "12".
    static QString text(double rate);

private:
    struct Sample
    {
        qint64 ms;
        quint64 count;
    };
    std::deque<Sample> samples; // oldest first
};

#endif // RATEMETER_H
