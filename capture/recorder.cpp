#include "capture/recorder.h"

#include <QFileInfo>

namespace {

// Room for the records a batch ends with, beyond its bound.
constexpr int BatchHeadroom = 256; // bytes

} // namespace

FrameRecorder::FrameRecorder(QObject *parent)
    : QObject(parent)
{
    flushTimer.setInterval(RecordFlushMs);
    connect(&flushTimer, &QTimer::timeout, this, &FrameRecorder::flush);
}

// The window stops its recording itself; this only keeps the lines of a
// recorder dropped while recording, and what its format holds back.
FrameRecorder::~FrameRecorder()
{
    if (!isRecording() || !QFileInfo::exists(path))
        return;
    pending += writer->footer();
    if (!pending.isEmpty())
        file.write(pending);
    writer->finish(file);
}

bool FrameRecorder::start(const QString &fileName, QString *reason)
{
    if (isRecording())
        stop();
    file.setFileName(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *reason = file.errorString();
        return false;
    }
    path = QFileInfo(fileName).absoluteFilePath();
    writer = formatForPath(path).writer();
    pending.reserve(RecordBufferMax + BatchHeadroom);
    pending.resize(0);
    pending += writer->header();
    pendingLines = 0;
    written = 0;
    writtenBytes = 0;
    lastTimeUs = 0;
    flushTimer.start();
    return true;
}

void FrameRecorder::record(LoggedFrame frame)
{
    if (!isRecording())
        return;
    if (frame.timeUs < lastTimeUs)
        frame.timeUs = lastTimeUs;
    lastTimeUs = frame.timeUs;
    writer->append(pending, frame);
    ++pendingLines;
    if (pending.size() >= RecordBufferMax)
        flush();
}

void FrameRecorder::record(const CanFrame &frame)
{
    if (!isRecording())
        return;
    LoggedFrame logged = loggedFrame(frame);
    const char *names[CanChannelCount];
    const int n = frameInterfaces(frame, names);
    for (int k = 0; k < n; ++k) {
        logged.interface = names[k];
        record(logged);
    }
}

bool FrameRecorder::stop()
{
    if (!isRecording())
        return true;
    pending += writer->footer();
    if (!flush())
        return false;
    if (!writer->finish(file)) {
        fail(file.errorString());
        return false;
    }
    flushTimer.stop();
    file.close();
    return true;
}

// Runs at least once a second, so a file removed while recording is noticed
// even when nothing is received.
bool FrameRecorder::flush()
{
    if (!isRecording())
        return false;
    if (!QFileInfo::exists(path)) {
        fail(tr("文件已被删除"));
        return false;
    }
    if (pending.isEmpty())
        return true;
    // A disk that fills up takes part of a write without an error; only the
    // write of the rest says why.
    qint64 done = 0;
    while (done < pending.size()) {
        const qint64 n = file.write(pending.constData() + done, pending.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done != pending.size()) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : tr("写入不完整");
        // A line cut off by a full disk would make the whole file unreadable.
        file.resize(writtenBytes);
        fail(reason);
        return false;
    }
    writtenBytes += pending.size();
    written += quint64(pendingLines);
    pending.resize(0);
    pendingLines = 0;
    return true;
}

void FrameRecorder::fail(const QString &reason)
{
    flushTimer.stop();
    file.close();
    pending.resize(0);
    pendingLines = 0;
    emit failed(reason);
}
