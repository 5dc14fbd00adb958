// Any bytes as a binary log file: the reader must neither crash, read out of
// bounds nor hang, say at most once that it cannot go on, and read the same
// again after a rewind.

#include "logformats/blf.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

struct Pass
{
    qint64 frames = 0;
    qint64 skipped = 0;
    int unreadableAt = -1;
};

Pass readThrough(BlfReader &reader)
{
    Pass pass;
    for (;;) {
        const LogReader::Item item = reader.next();
        if (item.kind == LogReader::Item::End)
            break;
        // Nothing follows an Unreadable but the end.
        if (pass.unreadableAt >= 0)
            std::abort();
        if (item.kind == LogReader::Item::Unreadable)
            pass.unreadableAt = item.lineNumber;
        else
            ++pass.frames;
    }
    pass.skipped = reader.skippedObjects();
    return pass;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const std::unique_ptr<BlfReader> reader = openBlf(device);
    const Pass first = readThrough(*reader);
    if (!reader->rewind())
        std::abort();
    const Pass again = readThrough(*reader);
    if (again.frames != first.frames || again.skipped != first.skipped || again.unreadableAt != first.unreadableAt)
        std::abort();
    return 0;
}
