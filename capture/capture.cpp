#include "capture/capture.h"

#include "session/hubsession.h"
#include "session/wallclock.h"

#include <QFileInfo>

Capture::Capture(HubSession &session, Trace trace, QObject *parent)
    : QObject(parent)
    , hub(session)
    , keepTrace(trace != Trace::NotKept)
    , store(trace == Trace::Whole ? TraceWholeFrames : TraceKeptFrames)
{
    connect(&hub, &HubSession::frameOnLine, this, &Capture::take);
    if (keepTrace) {
        connect(&hub, &HubSession::damagedFrameOnLine, this, &Capture::takeDamaged);
        connect(&hub, &HubSession::portOpened, this, [this] { store.portOpened(wallClockMicros()); });
    }
    connect(&hub, &HubSession::frameLogged, this, [this](quint32, const CanFrame &frame) {
        if (frame.isReceived())
            ++received;
        else
            ++sent;
    });
    connect(&frameRecorder, &FrameRecorder::failed, this, &Capture::recordingFailed);
}

// A recording still running ends with its file whole.
Capture::~Capture()
{
    frameRecorder.disconnect(this);
    frameRecorder.stop();
}

void Capture::take(const CanFrame &frame)
{
    if (keepTrace)
        store.append(frame);
    frameRecorder.record(frame);
    emit frameOnLine(frame);
}

void Capture::takeDamaged(const CanFrame &frame)
{
    if (keepTrace)
        store.append(frame, true);
}

void Capture::takeLogged(const LogEntry &entry)
{
    if (keepTrace)
        store.append(traceRecord(entry));
}

bool Capture::loadDbc(const QString &path, QString *reason)
{
    const DbcLoad load = DbcDatabase::load(path);
    if (!load.ok()) {
        *reason = load.error->text();
        return false;
    }
    emit dbcAboutToChange();
    database.add(load.database);
    for (const DbcError &w : load.warnings)
        warnings.append(w.text());
    dbcFiles << QFileInfo(path).absoluteFilePath();
    emit dbcChanged();
    return true;
}

// The recorder ends a recording still running before it starts the next.
bool Capture::startRecording(const QString &path, QString *reason)
{
    return frameRecorder.start(path, reason);
}

bool Capture::stopRecording()
{
    return frameRecorder.stop();
}
