/*
 * Anchors both clocks on the first call; a system clock set later leaves every following timestamp
 * unshifted.
 */
#include "session/wallclock.h"

#include <chrono>

qint64 wallClockMicros()
{
    using namespace std::chrono;
    static const qint64 wallStart = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    static const steady_clock::time_point steadyStart = steady_clock::now();
    return wallStart + duration_cast<microseconds>(steady_clock::now() - steadyStart).count();
}
