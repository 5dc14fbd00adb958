#ifndef PLOTSERIES_H
#define PLOTSERIES_H

#include "capture/tracerecord.h"
#include "dbc/dbcdatabase.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class TraceStore;

// The most points one series keeps (256 MB of them); beyond it the oldest
// quarter goes at once.
constexpr size_t SeriesKeptPoints = size_t(16) << 20;

// What a series plots of each frame of one ID: a signal of its DBC message,
// or, with no message to read it by, a run of its bits taken as an unsigned
// number (a byte is 8 bits from a multiple of 8).
struct PlotSource
{
    quint32 id = 0;
    bool extended = false;
    DbcSignal signal;      // a copy: the database may change under the plot
    DbcSignal multiplexor; // when `signal` is multiplexed, the one that selects it
    QString messageName;   // empty for raw bits

    // The bits [startBit, startBit + length) in Intel order: bit k is bit k % 8 of byte k / 8.
    static PlotSource rawBits(quint32 id, bool extended, int startBit, int length);
    static PlotSource dbcSignal(const DbcMessage &message, const DbcSignal &signal);
    bool isRaw() const { return messageName.isEmpty(); }
    // Sources are the same when they read the same bits of the same ID alike.
    QString key() const;
};

// Every value one source took, in the order the frames came: a time
// (microseconds since the epoch) and the physical value, 16 bytes a point.
class SignalSeries
{
public:
    explicit SignalSeries(PlotSource source)
        : src(std::move(source))
    {
    }

    const PlotSource &source() const { return src; }
    // The frame's value, when it is of this source's ID and carries its bits.
    void take(const TraceRecord &record);
    // Takes the store's frames it has not seen yet; frames the store
    // dropped before it saw them are gone.
    void catchUp(const TraceStore &store);

    size_t size() const { return times.size(); }
    const std::vector<qint64> &timesUs() const { return times; }
    const std::vector<double> &values() const { return vals; }
    // The index of the last point at or before timeUs; -1 when none.
    qsizetype indexAt(qint64 timeUs) const;
    // The text of a value: with its VAL_ text where it has one.
    QString valueText(double value) const;
    // Lets go of the room kept for more points: a log read whole gets no more.
    void compact();
    size_t memoryBytes() const { return times.capacity() * sizeof(qint64) + vals.capacity() * sizeof(double); }

private:
    void dropOldest();

    PlotSource src;
    std::vector<qint64> times;
    std::vector<double> vals;
    quint64 nextSerial = 0;
};

// The series the views of one trace plot, shared between them by their
// source: a series lives while some view holds it.
class SeriesSet
{
public:
    std::shared_ptr<SignalSeries> series(const PlotSource &source);
    // Every series alive takes the store's new frames.
    void catchUp(const TraceStore &store);
    // Every series alive takes the frames of a log file, in the format of
    // its suffix, parts that are no frame passed over; false with *reason
    // when the file cannot be read.
    bool takeLog(const QString &path, QString *reason);

private:
    std::map<QString, std::weak_ptr<SignalSeries>> byKey;
};

#endif // PLOTSERIES_H
