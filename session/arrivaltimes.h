#ifndef ARRIVALTIMES_H
#define ARRIVALTIMES_H

#include <QVector>
#include <QtGlobal>

// When each byte of one read arrived. The port is looked at as the system
// hands bytes over: each look stamps the bytes that came since the one
// before with the time of its last byte, and those before it came a byte
// time apart, as the line carried them. A read cut at its deadline holds
// some 220 ms of a busy line: one time for all its frames would hide their
// spacing.
class ArrivalTimes
{
public:
    struct Stamp
    {
        int end = 0;       // bytes of the read up to this look
        qint64 timeUs = 0; // wall-clock microseconds of the look
    };

    ArrivalTimes() = default;
    // All bytes at one time: bytes handed in without looks of their own,
    // as most reads of tests and benchmarks are (no list to allocate).
    explicit ArrivalTimes(qint64 timeUs)
        : onlyTimeUs(timeUs)
    {
    }
    // No byte before `floorUs`: the last look of the read before saw none
    // of these bytes.
    ArrivalTimes(QVector<Stamp> stamps, double byteUs, qint64 floorUs);

    // When byte `index` of the read arrived; never before a byte before it.
    qint64 timeOf(int index) const;

private:
    QVector<Stamp> stamps; // by end, rising; none: every byte at onlyTimeUs
    qint64 onlyTimeUs = 0;
    double byteUs = 0; // microseconds a byte takes on the line
    qint64 floorUs = 0;
};

// Microseconds one byte takes on a serial line of this rate, 8 data bits,
// no parity and these stop bits.
double lineByteUs(int baudRate, int stopBits);

#endif // ARRIVALTIMES_H
