#ifndef TEXTLOG_H
#define TEXTLOG_H

// What the text formats of other tools share: their lines read whole and
// numbered from the top, and their numbers read without overflow.

#include "logformats/logformat.h"

#include <QByteArray>
#include <QList>

#include <optional>

class QIODevice;

// Reads a text log a line at a time, however long a line is; blank lines
// are passed over. A format says of each line what it is. The device is
// read in blocks, and each line handed on where it stands in the block.
class TextLogReader : public LogReader
{
public:
    explicit TextLogReader(QIODevice &device);
    Item next() final;
    bool rewind() final;
    qint64 position() const final;

protected:
    enum class Line { Frame, Skipped, Unreadable };
    // The line without its line break or the blanks around it; `entry` is
    // filled in for a Frame. The line's bytes are the reader's, valid for
    // this call only: what the entry keeps of them is copied.
    virtual Line parse(const QByteArray &line, LogEntry &entry) = 0;
    // Forgets what the lines read so far said of those to come.
    virtual void restart() = 0;

private:
    // The next line without its line break, or false at the end.
    bool nextLine(const char *&begin, const char *&end);
    bool fill();

    QIODevice &device;
    int lineNumber = 0;
    QByteArray block;      // bytes read, not all handed on
    qsizetype taken = 0;   // of `block`, handed on
    bool deviceEnded = false;
};

// The blank-separated fields of a line.
QList<QByteArray> lineFields(const QByteArray &line);

// A decimal number as a whole number of 10^-decimals units (seconds with 6
// decimals as microseconds), digits beyond them rounded. Nothing for
// anything else, or a value beyond qint64.
struct DecimalSyntax
{
    bool sign = false;     // a leading - or +
    bool exponent = false; // e-6, E+3
};
std::optional<qint64> decimalUnits(const QByteArray &text, int decimals, DecimalSyntax syntax = {});

// Digits of `base` (10 or 16), at most `limit`; nothing for anything else.
std::optional<quint32> unsignedNumber(const QByteArray &text, int base, quint32 limit);

// a + b, or nothing where it overflows.
std::optional<qint64> checkedSum(qint64 a, qint64 b);

// The latest time of a format that writes a date with its frames (ASC,
// TRC): a year has four digits there, in whatever zone the date is local
// to. Its readers refuse a frame beyond it, its writers write it instead.
constexpr qint64 LatestDatedUs = 253402214400LL * 1000000; // 9999-12-31 00:00 UTC, microseconds
// A dated format's time of a frame: its offset from the start, or nothing
// beyond LatestDatedUs.
std::optional<qint64> datedTime(qint64 startUs, qint64 offsetUs);

// `units` as a decimal number with `decimals` places: 1234 with 3 as 1.234.
void appendFixed(QByteArray &out, quint64 units, int decimals);
void appendHexByte(QByteArray &out, quint8 byte);

// The frame of a log entry: a remote frame asking for `remoteLength` bytes
// carries that many, as CanFrame keeps it.
CanFrame loggedCanFrame(quint32 id, bool extended, bool remote, int remoteLength, const QByteArray &data);

#endif // TEXTLOG_H
