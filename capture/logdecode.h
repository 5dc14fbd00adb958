#ifndef LOGDECODE_H
#define LOGDECODE_H

// The signals of a log's frames as CSV (dbc/dbccsv.h), for logs of millions
// of frames: read, decoded and written in batches.

#include "dbc/dbcdatabase.h"
#include "logformats/logformat.h"

#include <QtGlobal>

#include <functional>

class QIODevice;

struct LogDecoding
{
    quint64 frames = 0;     // of a DBC message, decoded
    quint64 unknown = 0;    // of no message of the database
    quint64 unreadable = 0; // parts of the input passed over
    bool written = true;    // false when `out` refused a batch
};

// Every data frame of `in` (a log in `format`) that the database describes,
// its signals written to `out` with the header first; times in seconds since
// the epoch, as the log gives them. `unreadable` hears of each part of the
// input passed over.
LogDecoding decodeLogSignals(QIODevice &in, const LogFormat &format, const DbcDatabase &database, QIODevice &out,
                             const std::function<void(const LogReader::Item &)> &unreadable);

#endif // LOGDECODE_H
