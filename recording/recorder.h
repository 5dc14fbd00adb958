#ifndef RECORDER_H
#define RECORDER_H

// Recording of the frame log to a candump log file, a text format that
// can-utils and python-can read:
//
//   (1700000000.123456) can0 123#1122334455667788 T

#include "protocol/canframe.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

// Interface names. A sent frame is named after the hub channel it was sent
// to; the hub does not say on which channel a frame it passes on came in.
constexpr const char *ChannelInterfaces[] = {"can0", "can1", "can2", "can3", "can4", "uart"};
constexpr int UartInterface = 5;
constexpr const char *ReceivedInterface = "hub";

constexpr int RecordFlushMs = 1000;         // milliseconds: the most a crash can lose
constexpr int RecordBufferMax = 64 * 1024; // bytes; written at once beyond this

constexpr int NoRemoteLength = -1;

// One line of the log: a CAN frame on one interface.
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

// Appends the frame's line, line feed included.
void appendLogLine(QByteArray &out, const LoggedFrame &frame);
QByteArray logLine(const LoggedFrame &frame);

// The line of a frame on the interface it was seen on (the hub for frames
// received), without its interface for frames sent.
LoggedFrame loggedFrame(const CanFrame &frame);

// The interfaces a frame gives lines on: the hub for a frame received, each
// CAN channel a sent frame went to, and the hub's UART channel for a frame
// sent to no CAN channel or raw in transparent mode. As bits: bit k for
// ChannelInterfaces[k], ReceivedInterfaceBit for the hub.
constexpr int ReceivedInterfaceBit = UartInterface + 1;
quint8 frameInterfaceMask(const CanFrame &frame);
// The same as names; returns how many.
int frameInterfaces(const CanFrame &frame, const char *names[UartInterface]);
// The frame's lines, one per interface, line feeds included.
void appendFrameLines(QByteArray &out, const CanFrame &frame);

// Writes log lines to one file at a time, in batches. Any write error, and a
// file that has gone from its directory, ends the recording: the file is
// closed with every whole line written so far, and failed() is emitted.
class FrameRecorder : public QObject
{
    Q_OBJECT

public:
    explicit FrameRecorder(QObject *parent = nullptr);
    ~FrameRecorder() override;

    // Creates or empties the file; false with *reason set when it cannot.
    bool start(const QString &path, QString *reason);
    // Times earlier than the line before are raised to it.
    void record(LoggedFrame frame);
    // One line per channel a sent frame went to; a frame sent to no CAN
    // channel, or raw in transparent mode, went through the hub's UART
    // channel.
    void record(const CanFrame &frame);
    // Writes what is left and closes the file; false when that failed, in
    // which case failed() was emitted.
    bool stop();

    bool isRecording() const { return file.isOpen(); }
    // The file of the current or last recording, and its whole lines.
    QString fileName() const { return path; }
    quint64 framesWritten() const { return written; }

signals:
    void failed(const QString &reason);

private:
    bool flush();
    void fail(const QString &reason);

    QFile file;
    QString path;
    QTimer flushTimer;
    QByteArray pending;
    int pendingLines = 0;
    quint64 written = 0;
    qint64 writtenBytes = 0;
    qint64 lastTimeUs = 0;
};

#endif // RECORDER_H
