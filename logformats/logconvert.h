#ifndef LOGCONVERT_H
#define LOGCONVERT_H

#include "logformats/logformat.h"

#include <QString>
#include <QtGlobal>

#include <functional>

struct LogConversion
{
    enum class Outcome { Done, CannotRead, NotALog, CannotWrite };
    Outcome outcome = Outcome::Done;
    quint64 frames = 0;     // written
    quint64 unreadable = 0; // parts of the input passed over
    QString error;          // why, unless Done
};

// Every frame of `in`, read as its suffix says, written to `out` in
// `format`, each on the interface the input names. `out` is replaced only
// once it is whole. `unreadable` hears of each part of the input passed over.
LogConversion convertLog(const QString &in, const QString &out, const LogFormat &format,
                         const std::function<void(const LogReader::Item &)> &unreadable);

#endif // LOGCONVERT_H
