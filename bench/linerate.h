#ifndef LINERATE_H
#define LINERATE_H

// A hub in a process of its own serving the window's line at a pace, and
// the window's process's share of a core meanwhile.

#include "bench/pacedhub.h"
#include "bench/shownwindow.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

// Percent of one core this process used while the hub on `masterFd` sent
// `bytes`, `frameCount` frames of one length, at `framesPerSecond` for
// `seconds` in bursts every `burstMs`; then the event loop runs `settleMs`
// more for the last bytes to be shown.
inline double cpuPercentWhileServed(int masterFd, const QByteArray &bytes, int frameCount, double framesPerSecond,
                                    int seconds, int burstMs, int settleMs)
{
    const pid_t hub = fork();
    if (hub == 0)
        servePaced(masterFd, bytes, int(bytes.size() / frameCount), framesPerSecond, seconds, burstMs);
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpu0 = std::clock();
    runEventLoopMs(seconds * 1000);
    const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wall = double(clock.elapsed()) / 1000.0;
    waitpid(hub, nullptr, 0);
    runEventLoopMs(settleMs);
    return cpu / wall * 100.0;
}

#endif // LINERATE_H
