#ifndef CAPTURE_H
#define CAPTURE_H

#include "capture/plotseries.h"
#include "capture/recorder.h"
#include "capture/tracestore.h"
#include "dbc/dbcdatabase.h"
#include "protocol/canframe.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class HubSession;

// What the frame stream of one hub session feeds, apart from any window:
// the trace of every frame on the line with its per-ID overview, the DBC
// files that name its messages, the recording, and the stream's counts.
// The window and canhub-cli each compose one on their session; views show
// it, and every other consumer (a bridge, a plot, a server) takes the same
// frames from frameOnLine.
class Capture : public QObject
{
    Q_OBJECT

public:
    enum class Trace { Kept, NotKept, Whole };

    // With Trace::NotKept the frames are handed on but not stored (a
    // command of canhub-cli that only passes them through); with
    // Trace::Whole none is ever dropped (a log file opened in a trace).
    explicit Capture(HubSession &session, Trace trace = Trace::Kept, QObject *parent = nullptr);
    ~Capture() override;

    HubSession &session() const { return hub; }

    // A frame on the line, as the session reports one: to the trace, the
    // recording and every consumer. Frames from elsewhere (a test's, a
    // benchmark's) enter here too.
    void take(const CanFrame &frame);
    // A received frame that arrived whole but damaged: only the trace shows it.
    void takeDamaged(const CanFrame &frame);
    // A frame of a log file: only the trace shows it, on the log's interface.
    void takeLogged(const LogEntry &entry);

    // Every frame on the line since the start, sent and received, damaged
    // ones marked; its times count from the last opening of the port.
    const TraceStore &trace() const { return store; }
    // The series the plots of this trace show, each taken from the trace
    // as its frames come.
    SeriesSet &plotSeries() { return series; }

    // One more DBC file; false with *reason (naming line and column) when
    // it holds no message that can be read, and then nothing of it is taken.
    // The statements read over are dbcWarnings().
    bool loadDbc(const QString &path, QString *reason);
    const DbcDatabase &dbc() const { return database; }
    // Of every file taken, in order: one line each, as DbcError::text().
    const QStringList &dbcWarnings() const { return warnings; }
    // The files loaded, as absolute paths in the order they were loaded.
    const QStringList &dbcPaths() const { return dbcFiles; }

    // Records every frame on the line from now on, in the format of the
    // file's suffix; false with *reason when the file cannot be written.
    bool startRecording(const QString &path, QString *reason);
    // Ends the recording with its file whole; false when writing its rest
    // failed, which recordingFailed() said.
    bool stopRecording();
    const FrameRecorder &recorder() const { return frameRecorder; }

    // Frames the frame log numbered, received and sent.
    quint64 framesReceived() const { return received; }
    quint64 framesSent() const { return sent; }

signals:
    // Every CAN frame that went over the line intact, sent or received, as
    // it happened: what a recording holds.
    void frameOnLine(const CanFrame &frame);
    // The DBC files are about to change, and have changed: pointers into
    // the database are not valid in between.
    void dbcAboutToChange();
    void dbcChanged();
    // The recording ended on its own: its file could not be written. The
    // file is closed with every whole record written before.
    void recordingFailed(const QString &reason);

private:
    HubSession &hub;
    const bool keepTrace;
    TraceStore store;
    SeriesSet series;
    DbcDatabase database;
    QStringList warnings;
    QStringList dbcFiles;
    FrameRecorder frameRecorder;
    quint64 received = 0;
    quint64 sent = 0;
};

#endif // CAPTURE_H
