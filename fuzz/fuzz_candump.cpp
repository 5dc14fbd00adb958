// Any bytes as a candump log line: the reader must neither crash nor read
// out of bounds, and whatever it accepts, written back by the writer, must
// read as the same frame at the same time, on the same interface, in the
// same direction. The writer may spell it otherwise (uppercase hex, the
// direction always given), so frames are compared, not texts.

#include "logformats/candump.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

bool sameEntry(const LogEntry &a, const LogEntry &b)
{
    return a.frame == b.frame && a.frame.timeUs == b.frame.timeUs && a.frame.direction == b.frame.direction
        && a.interface == b.interface;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<LogEntry> entry = parseLogLine(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (!entry)
        return 0;
    LoggedFrame logged = loggedFrame(entry->frame);
    logged.interface = entry->interface.constData();
    const QByteArray line = logLine(logged);
    const std::optional<LogEntry> again = parseLogLine(line);
    if (!again || !sameEntry(*again, *entry)) {
        std::fprintf(stderr, "accepted, but written back as \"%s\" it reads %s\n", line.constData(),
                     again ? "as another entry" : "as no log line");
        std::abort();
    }
    return 0;
}
