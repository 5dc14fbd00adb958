#ifndef TEXTLOGFUZZ_H
#define TEXTLOGFUZZ_H

// The one check of the fuzzers of text logs: any bytes as a file of the
// format. The reader must neither crash, read out of bounds nor hang; it
// names unreadable lines in rising order, reads the same again after a
// rewind, and what it reads, written by the format's writer, reads back as
// the same frames with no line unreadable, each with what the format keeps
// of it.

#include "logformats/logformat.h"
#include "protocol/payloads.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace textlogfuzz {

// What a format keeps of a frame besides its ID, flags and data.
struct Keeps
{
    bool direction = true;
    bool interface = true; // of the interfaces with a channel number
    bool time = true;      // of frames in the order of their times, none before the epoch
};

struct Pass
{
    std::vector<LogEntry> entries;
    std::vector<int> unreadableLines;
};

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

inline Pass readThrough(LogReader &reader)
{
    Pass pass;
    for (;;) {
        LogReader::Item item = reader.next();
        if (item.kind == LogReader::Item::End)
            return pass;
        if (item.kind == LogReader::Item::Unreadable) {
            if (!pass.unreadableLines.empty() && item.lineNumber <= pass.unreadableLines.back())
                fail("unreadable lines named out of order");
            pass.unreadableLines.push_back(item.lineNumber);
            continue;
        }
        const CanFrame &frame = item.entry.frame;
        if (frame.length() > MaxCanDataBytes || frame.id > (frame.extended ? ExtendedIdMask : StandardIdMask))
            fail("a frame no bus carries");
        pass.entries.push_back(std::move(item.entry));
    }
}

inline bool ordered(const std::vector<LogEntry> &entries)
{
    qint64 last = 0;
    for (const LogEntry &e : entries) {
        if (e.frame.timeUs < last)
            return false;
        last = e.frame.timeUs;
    }
    return true;
}

inline bool sameEntry(const LogEntry &a, const LogEntry &b, Keeps keeps)
{
    if (!(a.frame == b.frame))
        return false;
    if (keeps.direction && a.frame.direction != b.frame.direction)
        return false;
    if (keeps.interface && interfaceIndex(a.interface) >= 0 && a.interface != b.interface)
        return false;
    return !keeps.time || a.frame.timeUs == b.frame.timeUs;
}

inline QByteArray written(const LogFormat &format, const std::vector<LogEntry> &entries)
{
    const std::unique_ptr<LogWriter> writer = format.writer();
    QByteArray out = writer->header();
    for (const LogEntry &e : entries) {
        LoggedFrame logged = loggedFrame(e.frame);
        logged.interface = e.interface.constData();
        writer->append(out, logged);
    }
    out += writer->footer();
    return out;
}

inline void checkRoundTrip(const LogFormat &format, const std::vector<LogEntry> &entries, Keeps keeps)
{
    keeps.time = keeps.time && ordered(entries);
    QByteArray bytes = written(format, entries);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const Pass again = readThrough(*format.reader(device));
    if (!again.unreadableLines.empty()) {
        const QList<QByteArray> lines = bytes.split('\n');
        std::fprintf(stderr, "line %d: %s\n", again.unreadableLines.front(),
                     lines.value(again.unreadableLines.front() - 1).constData());
        fail("a line the writer wrote reads as unreadable");
    }
    if (again.entries.size() != entries.size())
        fail("written back, another number of frames");
    for (size_t i = 0; i < entries.size(); ++i)
        if (!sameEntry(entries[i], again.entries[i], keeps))
            fail("written back, a frame reads otherwise");
}

inline int fuzzFile(const char *formatName, Keeps keeps, const uint8_t *data, size_t size)
{
    const LogFormat *format = formatNamed(QString::fromLatin1(formatName));
    if (!format)
        fail("no such format");
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const std::unique_ptr<LogReader> reader = format->reader(device);
    const Pass first = readThrough(*reader);
    if (!reader->rewind())
        fail("no rewind");
    const Pass again = readThrough(*reader);
    if (again.unreadableLines != first.unreadableLines || again.entries.size() != first.entries.size())
        fail("read otherwise after a rewind");
    for (size_t i = 0; i < first.entries.size(); ++i)
        if (!sameEntry(first.entries[i], again.entries[i], Keeps{}))
            fail("a frame read otherwise after a rewind");
    checkRoundTrip(*format, first.entries, keeps);
    return 0;
}

} // namespace textlogfuzz

#endif // TEXTLOGFUZZ_H
