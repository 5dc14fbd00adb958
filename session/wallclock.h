#ifndef WALLCLOCK_H
#define WALLCLOCK_H

#include <QtGlobal>

// Wall-clock time in microseconds that never goes backwards: the wall clock
// read once, then the steady clock.
qint64 wallClockMicros();

#endif // WALLCLOCK_H
