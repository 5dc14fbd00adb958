#include "capture/logdecode.h"

#include "dbc/dbccsv.h"

#include <QIODevice>

namespace {

constexpr int BatchBytes = 1 << 20; // written to the device at a time

} // namespace

LogDecoding decodeLogSignals(QIODevice &in, const LogFormat &format, const DbcDatabase &database, QIODevice &out,
                             const std::function<void(const LogReader::Item &)> &unreadable)
{
    LogDecoding result;
    const std::unique_ptr<LogReader> reader = format.reader(in);
    // Owned and with room from the start: a batch that began as the header's
    // literal would be copied at every growth.
    QByteArray batch;
    batch.reserve(BatchBytes + BatchBytes / 4);
    batch += dbcCsvHeader();
    DbcCsvRow row;
    DbcCsvWriter writer;
    for (LogReader::Item item = reader->next(); item.kind != LogReader::Item::End; item = reader->next()) {
        if (item.kind == LogReader::Item::Unreadable) {
            ++result.unreadable;
            unreadable(item);
            continue;
        }
        const CanFrame &frame = item.entry.frame;
        const DbcMessage *message = frame.remote ? nullptr : database.message(frame.id, frame.extended);
        if (!message) {
            ++result.unknown;
            continue;
        }
        row.timeUs = frame.timeUs;
        row.id = frame.id;
        row.extended = frame.extended;
        row.message = message->name;
        decodeSignalsInto(row.decoded, *message, reinterpret_cast<const quint8 *>(frame.data.constData()),
                          frame.length());
        writer.append(batch, row);
        ++result.frames;
        if (batch.size() >= BatchBytes) {
            result.written = result.written && out.write(batch) == batch.size();
            batch.resize(0);
        }
    }
    result.written = result.written && out.write(batch) == batch.size();
    return result;
}
