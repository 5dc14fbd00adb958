#ifndef PACEDHUB_H
#define PACEDHUB_H

// The hub's side of a pseudo-terminal in a process of its own, as a device
// is: bytes paced at a frame rate, whatever the window writes read and
// dropped. Runs after fork, so only system calls.

#include <QByteArray>

#include <atomic>

#include <poll.h>
#include <time.h>
#include <unistd.h>

inline qint64 monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

inline double secondsSince(const timespec &start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

// What is due of `bytes` every `burstMs` for `seconds`, then the rest.
// `writtenAt`, if given (memory shared with the window's process), gets
// each frame's monotonicMicros() as its bytes go to the line: stamped
// before the write, so a write the line takes only in part makes frames
// look older, never younger.
[[noreturn]] inline void servePaced(int fd, const QByteArray &bytes, int frameBytes, double framesPerSecond,
                                    int seconds, int burstMs, std::atomic<qint64> *writtenAt = nullptr)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const qsizetype total = bytes.size();
    qsizetype written = 0;
    qsizetype stamped = 0; // frames
    char sink[4096];
    for (double elapsed = 0; written < total; elapsed = secondsSince(start)) {
        const qsizetype due = elapsed < seconds ? qMin(total, qsizetype(elapsed * framesPerSecond) * frameBytes) : total;
        while (written < due) {
            if (writtenAt) {
                const qint64 now = monotonicMicros();
                for (; stamped < (due + frameBytes - 1) / frameBytes; ++stamped)
                    writtenAt[stamped].store(now, std::memory_order_release);
            }
            const ssize_t n = write(fd, bytes.constData() + written, size_t(due - written));
            if (n > 0) {
                written += n;
            } else {
                pollfd out{fd, POLLOUT, 0};
                poll(&out, 1, burstMs);
            }
        }
        while (read(fd, sink, sizeof sink) > 0) {
        }
        const timespec burst{0, burstMs * 1000000L};
        nanosleep(&burst, nullptr);
    }
    _exit(0);
}

#endif // PACEDHUB_H
