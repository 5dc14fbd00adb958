#include "capture/plotseries.h"

#include "capture/tracestore.h"
#include "dbc/dbcdecode.h"
#include "logformats/logformat.h"

#include <QFile>

#include <algorithm>
#include <cmath>

PlotSource PlotSource::rawBits(quint32 id, bool extended, int startBit, int length)
{
    PlotSource s;
    s.id = id;
    s.extended = extended;
    s.signal.startBit = startBit;
    s.signal.length = length;
    s.signal.name = QStringLiteral("%1|%2").arg(startBit).arg(length);
    return s;
}

PlotSource PlotSource::dbcSignal(const DbcMessage &message, const DbcSignal &signal)
{
    PlotSource s;
    s.id = message.id;
    s.extended = message.extended;
    s.signal = signal;
    s.messageName = message.name;
    if (signal.multiplex == DbcSignal::Multiplex::Multiplexed && message.multiplexorIndex >= 0)
        s.multiplexor = message.signalList.at(message.multiplexorIndex);
    return s;
}

QString PlotSource::key() const
{
    return QStringLiteral("%1%2:%3:%4|%5@%6")
        .arg(id, 0, 16)
        .arg(extended ? QStringLiteral("x") : QString())
        .arg(messageName, signal.name)
        .arg(signal.startBit)
        .arg(signal.length);
}

void SignalSeries::take(const TraceRecord &record)
{
    if (record.id != src.id || record.has(TraceRecord::Extended) != src.extended
        || (record.flags & (TraceRecord::Remote | TraceRecord::Damaged)))
        return;
    const int length = record.storedLength();
    if (src.signal.multiplex == DbcSignal::Multiplex::Multiplexed) {
        const std::optional<quint64> selector = signalBits(src.multiplexor, record.data, length);
        if (!selector || *selector != src.signal.multiplexValue)
            return;
    }
    const DecodedSignal decoded = decodeSignal(src.signal, record.data, length);
    if (decoded.missing)
        return;
    // A log may hold frames out of order by a little; the plot keeps its times rising.
    if (!times.empty() && record.timeUs < times.back())
        return;
    if (times.size() >= SeriesKeptPoints)
        dropOldest();
    times.push_back(record.timeUs);
    vals.push_back(decoded.physical);
}

void SignalSeries::catchUp(const TraceStore &store)
{
    for (quint64 serial = std::max(nextSerial, store.firstSerial()); serial < store.endSerial(); ++serial)
        take(store.at(serial));
    nextSerial = store.endSerial();
}

void SignalSeries::dropOldest()
{
    const auto quarter = std::ptrdiff_t(times.size() / 4);
    times.erase(times.begin(), times.begin() + quarter);
    vals.erase(vals.begin(), vals.begin() + quarter);
}

void SignalSeries::compact()
{
    times.shrink_to_fit();
    vals.shrink_to_fit();
}

qsizetype SignalSeries::indexAt(qint64 timeUs) const
{
    return qsizetype(std::upper_bound(times.begin(), times.end(), timeUs) - times.begin()) - 1;
}

QString SignalSeries::valueText(double value) const
{
    DecodedSignal d;
    d.signal = &src.signal;
    d.physical = value;
    const QString text = formatSignalValue(d);
    const double raw = (value - src.signal.offset) / (src.signal.factor != 0 ? src.signal.factor : 1);
    const QString label = src.signal.valueTexts.value(qint64(std::llround(raw)));
    return label.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(label, text);
}

std::shared_ptr<SignalSeries> SeriesSet::series(const PlotSource &source)
{
    const QString key = source.key();
    if (std::shared_ptr<SignalSeries> alive = byKey[key].lock())
        return alive;
    auto made = std::make_shared<SignalSeries>(source);
    byKey[key] = made;
    return made;
}

void SeriesSet::catchUp(const TraceStore &store)
{
    for (auto it = byKey.begin(); it != byKey.end();) {
        if (std::shared_ptr<SignalSeries> alive = it->second.lock()) {
            alive->catchUp(store);
            ++it;
        } else {
            it = byKey.erase(it);
        }
    }
}

bool SeriesSet::takeLog(const QString &path, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    std::vector<std::shared_ptr<SignalSeries>> alive;
    for (const auto &entry : byKey) {
        if (std::shared_ptr<SignalSeries> s = entry.second.lock())
            alive.push_back(std::move(s));
    }
    const std::unique_ptr<LogReader> reader = formatForPath(path).reader(file);
    for (LogReader::Item item = reader->next(); item.kind != LogReader::Item::End; item = reader->next()) {
        if (item.kind != LogReader::Item::Frame)
            continue;
        const TraceRecord record = traceRecord(item.entry.frame, false);
        for (const auto &s : alive)
            s->take(record);
    }
    for (const auto &s : alive)
        s->compact();
    return true;
}
