#ifndef RECORDER_H
#define RECORDER_H

#include "logformats/logformat.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <memory>

constexpr int RecordFlushMs = 1000;        // milliseconds: the most a crash can lose
constexpr int RecordBufferMax = 64 * 1024; // bytes; written at once beyond this

// Writes frames to one log file at a time, in the format of its suffix
// (formatForPath), in batches. Any write error, and a file that has gone
// from its directory, ends the recording: the file is closed with every
// whole record written so far, and failed() is emitted.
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
    // Writes what is left, lets the format finish the file (LogWriter::
    // finish) and closes it; false when that failed, in which case failed()
    // was emitted.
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
    std::unique_ptr<LogWriter> writer;
    QTimer flushTimer;
    QByteArray pending;
    int pendingLines = 0;
    quint64 written = 0;
    qint64 writtenBytes = 0;
    qint64 lastTimeUs = 0;
};

#endif // RECORDER_H
