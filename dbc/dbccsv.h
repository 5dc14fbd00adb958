#ifndef DBCCSV_H
#define DBCCSV_H

// Decoded signals as CSV (RFC 4180: comma-separated, CRLF line ends, fields
// with a comma, quote or line break quoted, quotes doubled), one signal a row:
//
//   time,id,message,signal,value,unit
//   1767175200.123456,18FEF100,CCVS,WheelSpeed,87.5,km/h
//
// The value is the physical value as formatSignalValue() gives it, without
// the unit; a missing signal has an empty value. Where `time` counts from
// another start than the epoch, a last column `wallclock` gives the
// frame's wall-clock time too, as log files hold it:
//
//   time,id,message,signal,value,unit,wallclock
//   2.500000,123,Short,First,-41,degC,1767175200.123456

#include "dbc/dbcdecode.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// One frame of the export. The time is written in seconds with six decimals:
// microseconds since the epoch give the wall-clock time, microseconds since
// the trace's start give seconds since then.
struct DbcCsvRow
{
    qint64 timeUs = 0;
    quint32 id = 0;
    bool extended = false; // the ID as 8 hex digits, else 3, as candump writes them
    QString message;
    QVector<DecodedSignal> decoded;
    // Microseconds since the epoch, written in the wallclock column.
    std::optional<qint64> wallClockUs;
};

// "time,id,message,signal,value,unit", with ",wallclock" for rows that
// have it, and its line end.
QByteArray dbcCsvHeader(bool withWallClock = false);
// The rows of one frame, one for each of its decoded signals, in UTF-8.
void appendDbcCsvRows(QByteArray &out, const DbcCsvRow &row);

#endif // DBCCSV_H
