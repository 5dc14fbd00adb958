/*
 * Converts a log by pulling items from the input format's reader and pushing each frame through
 * the output format's writer. Bytes gather in a batch that goes to a QSaveFile, whose commit at
 * the end puts the new file in place.
 */
#include "logformats/logconvert.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr int BatchBytes = 256 * 1024; // written at once

} // namespace

LogConversion convertLog(const QString &in, const QString &out, const LogFormat &format,
                         const std::function<void(const LogReader::Item &)> &unreadable)
{
    LogConversion result;
    QFile input(in);
    // Checked before the output is opened, so an unreadable input leaves it untouched.
    if (!input.open(QIODevice::ReadOnly)) {
        result.outcome = LogConversion::Outcome::CannotRead;
        result.error = input.errorString();
        return result;
    }
    QSaveFile output(out);
    if (!output.open(QIODevice::WriteOnly)) {
        result.outcome = LogConversion::Outcome::CannotWrite;
        result.error = output.errorString();
        return result;
    }
    const std::unique_ptr<LogReader> reader = formatForPath(in).reader(input);
    const std::unique_ptr<LogWriter> writer = format.writer();
    QByteArray batch = writer->header();
    bool written = true;
    for (LogReader::Item item = reader->next(); item.kind != LogReader::Item::End; item = reader->next()) {
        if (item.kind == LogReader::Item::Unreadable) {
            ++result.unreadable;
            // Called without a test for emptiness: an empty std::function would throw here.
            unreadable(item);
            continue;
        }
        // frame points into item, both for its data and its interface, so it has to be appended
        // before next() replaces item.
        LoggedFrame frame = loggedFrame(item.entry.frame);
        frame.interface = item.entry.interface.constData();
        writer->append(batch, frame);
        ++result.frames;
        if (batch.size() >= BatchBytes) {
            // After a failed write nothing more is written, but the loop goes on counting frames
            // and reporting unreadable parts.
            written = written && output.write(batch) == batch.size();
            batch.resize(0);
        }
    }
    batch += writer->footer();
    // finish() runs only when every byte, footer included, has been written.
    written = written && output.write(batch) == batch.size() && writer->finish(output);
    // An empty input has nothing unreadable either, so it converts to a log without frames and
    // counts as Done.
    if (result.frames == 0 && result.unreadable > 0) {
        output.cancelWriting();
        result.outcome = LogConversion::Outcome::NotALog;
        result.error = QStringLiteral("no part of it is a %1 log").arg(QLatin1String(formatForPath(in).name));
        return result;
    }
    if (!written || !output.commit()) {
        result.outcome = LogConversion::Outcome::CannotWrite;
        result.error = output.errorString();
    }
    return result;
}
