#ifndef DBCCSV_H
#define DBCCSV_H

// Decoded signals as CSV (RFC 4180: comma-separated, CRLF line ends, fields
// with a comma, quote or line break quoted, quotes doubled), one signal a row:
//
//   time,id,message,signal,value,unit,text
//   1767175200.123456,18FEF100,CCVS,WheelSpeed,87.5,km/h,
//   1767175200.123456,18FEF100,CCVS,Brake,1,,Pressed
//
// The value is the physical value with every digit it holds, not the
// display's rounding: the raw integer of a signal without factor and offset,
// the shortest text of a float or double value that reads back as it, the
// multiple of a decimal factor it is, else 15 significant digits. The text
// is the value's VAL_ text or nothing; a missing signal has an empty value.
// Where `time` counts from another start than the epoch, a last column
// `wallclock` gives the frame's wall-clock time too, as log files hold it:
//
//   time,id,message,signal,value,unit,text,wallclock
//   2.500000,123,Short,First,-41,degC,,1767175200.123456

#include "dbc/dbcdecode.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

// "time,id,message,signal,value,unit,text", with ",wallclock" for rows that
// have it, and its line end.
QByteArray dbcCsvHeader(bool withWallClock = false);
// The rows of one frame, one for each of its decoded signals, in UTF-8.
void appendDbcCsvRows(QByteArray &out, const DbcCsvRow &row);

// The same, for many frames of one database: each signal's fields are
// made once. Keeps pointers to the signals and to the data of their texts:
// one writer per database state.
class DbcCsvWriter
{
public:
    DbcCsvWriter();
    ~DbcCsvWriter();
    void append(QByteArray &out, const DbcCsvRow &row);

private:
    struct SignalFields;
    // A message's name as a field, and the fields of the signals its last
    // frame had, in their order: a frame like the last one finds them
    // without a look-up each.
    struct MessageFields
    {
        QByteArray name;
        std::vector<std::pair<const DbcSignal *, const SignalFields *>> signalFields;
    };
    struct RowFields
    {
        const SignalFields *fields;
        const QByteArray *text;
    };
    const SignalFields &fieldsOf(const DbcSignal &signal);
    const QByteArray &textField(const QString &text);
    MessageFields &messageFields(const QString &name);
    char *putFrameTime(char *p, qint64 us);

    std::unordered_map<const DbcSignal *, SignalFields> cache;
    std::unordered_map<const QChar *, QByteArray> texts;       // by the data of the database's strings
    std::unordered_map<const QChar *, MessageFields> messages; // the same
    std::vector<RowFields> rowFields;                          // of the frame being written
    std::string prefix;                                        // its rows' time, ID and message, commas after
    // The whole seconds of the last frame's time, written: a log's frames
    // share them a thousand at a time.
    qint64 lastSeconds = -1;
    char secondsText[24] = {};
    int secondsLength = 0;
};

#endif // DBCCSV_H
