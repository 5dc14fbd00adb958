#ifndef LOGFORMAT_H
#define LOGFORMAT_H

// Log files of CAN frames: one reader and one writer per format, picked by
// the file's suffix, so that the recorder, the replay, the trace's export
// and the command line read and write every format the same way.

#include "protocol/canframe.h"
#include "protocol/channelnames.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;

// One frame of a log, on the interface the log names for it. A log that
// says nothing of a frame's direction leaves it received.
struct LogEntry
{
    CanFrame frame;
    QByteArray interface;
};

constexpr int NoRemoteLength = -1;

// One frame on one interface, as a writer takes it: what every format
// records of a frame, pointing into the frame it was made of.
struct LoggedFrame
{
    qint64 timeUs = 0; // microseconds since the epoch
    const char *interface = ReceivedInterface;
    quint32 id = 0;
    bool extended = false;
    bool remote = false;
    int remoteLength = NoRemoteLength; // the length a remote frame asks for, when it carries one
    const quint8 *data = nullptr;      // not owned; ignored for remote frames
    int dataLength = 0;
    bool received = true;
};

// The frame as a writer takes it, on the hub's interface: a sent frame's
// interfaces are those frameInterfaces() names.
LoggedFrame loggedFrame(const CanFrame &frame);

// Turns frames into the bytes of a file; the caller writes them, in batches.
class LogWriter
{
public:
    virtual ~LogWriter();
    // What stands before the first frame.
    virtual QByteArray header() { return QByteArray(); }
    // The frame's record, appended to `out`.
    virtual void append(QByteArray &out, const LoggedFrame &frame) = 0;
    // What closes the file, after the last frame.
    virtual QByteArray footer() { return QByteArray(); }
    // Puts right, once the footer is on the device, what the file's start
    // could not know then; a file reads without it, as one on a device that
    // cannot seek does. False when the device refused.
    virtual bool finish(QIODevice &) { return true; }
};

// Reads the frames of a log from a device, one after another.
class LogReader
{
public:
    struct Item
    {
        enum Kind { Frame, Unreadable, End };
        Kind kind = End;
        LogEntry entry;     // a Frame
        int lineNumber = 0; // where an Unreadable part starts (its line, in a text format)
        QByteArray text;    // what it holds, cut short
    };

    virtual ~LogReader();
    virtual Item next() = 0;
    // Back to the first frame; false when the device cannot go back.
    virtual bool rewind() = 0;
    // How far into the device the items read so far reach, in bytes; -1
    // where the reader cannot say (the device's own position is near it).
    virtual qint64 position() const { return -1; }
};

struct LogFormat
{
    const char *name;   // as --format names it
    const char *suffix; // the file name's, without the dot
    // Its Unreadable item is the damage that ends the file, lineNumber and
    // text naming its byte offset, not a line passed over.
    bool binary;
    std::unique_ptr<LogReader> (*reader)(QIODevice &device);
    std::unique_ptr<LogWriter> (*writer)();
};

// Formats that number their channels (1, 2, ...) instead of naming them
// number the interfaces in this order: can0 to can4 are 1 to 5, uart 6 and
// hub 7. A channel number of a file beyond them reads as "canN-1" (8 as
// can7), and an interface of no number here is written as 1 unless mapped.
int channelNumber(const QByteArray &interface);
QByteArray interfaceOfChannel(int number);

// The format of a file by the suffix of its name; a suffix no format claims
// is candump's, the text that most tools of the field read.
const LogFormat &formatForPath(const QString &path);
// The format of this name, or null.
const LogFormat *formatNamed(const QString &name);
// Every format, for lists of them: k from 0 to formatCount() - 1.
int formatCount();
const LogFormat &formatAt(int k);

#endif // LOGFORMAT_H
