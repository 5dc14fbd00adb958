/*
 * Holds the table of formats and the lookups by suffix, name and index, along with the conversions
 * that readers and writers share: from a CanFrame to a LoggedFrame, and between interface names
 * and channel numbers.
 */
#include "logformats/logformat.h"

#include "logformats/asc.h"
#include "logformats/blf.h"
#include "logformats/candump.h"
#include "logformats/csv.h"
#include "logformats/trc.h"

#include "protocol/linkframe.h"

#include <QFileInfo>

#include <iterator>

namespace {

// The order is the one formatAt() shows, and the first entry doubles as the fallback below.
const LogFormat Formats[] = {
    {"candump", "log", false, &candumpReader, &candumpWriter},
    {"asc", "asc", false, &ascReader, &ascWriter},
    {"trc", "trc", false, &trcReader, &trcWriter},
    {"csv", "csv", false, &csvReader, &csvWriter},
    {"blf", "blf", true, &blfReader, &blfWriter},
};
const LogFormat &FallbackFormat = Formats[0];

} // namespace

LogWriter::~LogWriter() = default;
LogReader::~LogReader() = default;

LoggedFrame loggedFrame(const CanFrame &frame)
{
    LoggedFrame logged;
    logged.timeUs = frame.timeUs;
    logged.id = frame.id;
    logged.extended = frame.extended;
    logged.remote = frame.remote;
    // A requested length of 0 stays NoRemoteLength, so candump text 123#R0 is written back as
    // 123#R.
    if (frame.remote && frame.length() > 0)
        logged.remoteLength = frame.length();
    // Borrowed from the frame, which must outlive the result and stay unchanged meanwhile.
    logged.data = frameData(frame.data);
    logged.dataLength = frame.length();
    logged.received = frame.isReceived();
    return logged;
}

int channelNumber(const QByteArray &interface)
{
    const int k = interfaceIndex(interface);
    return k >= 0 ? k + 1 : 1;
}

QByteArray interfaceOfChannel(int number)
{
    if (number >= 1 && number <= InterfaceCount)
        return InterfaceNames[number - 1];
    return "can" + QByteArray::number(number - 1);
}

const LogFormat &formatForPath(const QString &path)
{
    // The part after the last dot: "run.log.BLF" gives BLF and, ignoring case, finds blf.
    const QString suffix = QFileInfo(path).suffix();
    for (const LogFormat &format : Formats)
        if (suffix.compare(QLatin1String(format.suffix), Qt::CaseInsensitive) == 0)
            return format;
    return FallbackFormat;
}

int formatCount()
{
    return int(std::size(Formats));
}

const LogFormat &formatAt(int k)
{
    return Formats[k];
}

const LogFormat *formatNamed(const QString &name)
{
    // Case counts here, unlike for suffixes: "ASC" finds nothing.
    for (const LogFormat &format : Formats)
        if (name == QLatin1String(format.name))
            return &format;
    return nullptr;
}
