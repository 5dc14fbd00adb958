#include "capture/logloader.h"

#include "capture/capture.h"

LogLoader::LogLoader(Capture &capture, QObject *parent)
    : QObject(parent)
    , capture(capture)
    , logFormat(&formatForPath(QString()))
{
    slices.setInterval(0);
    connect(&slices, &QTimer::timeout, this, &LogLoader::readSlice);
}

LogLoader::~LogLoader() = default;

bool LogLoader::start(const QString &path, QString *error)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    logFormat = &formatForPath(path);
    reader = logFormat->reader(file);
    total = file.size();
    state = Outcome::Reading;
    slices.start();
    return true;
}

void LogLoader::cancel()
{
    if (state == Outcome::Reading)
        finish(Outcome::Cancelled);
}

void LogLoader::readToEnd()
{
    while (state == Outcome::Reading && readOne()) { }
    if (state == Outcome::Reading)
        finish(frames == 0 && unreadable > 0 ? Outcome::NotALog : Outcome::Done);
}

qint64 LogLoader::bytesRead() const
{
    if (!file.isOpen())
        return total;
    const qint64 reached = reader->position();
    return reached >= 0 ? reached : file.pos();
}

bool LogLoader::readOne()
{
    LogReader::Item item = reader->next();
    switch (item.kind) {
    case LogReader::Item::Frame:
        capture.takeLogged(item.entry);
        ++frames;
        return true;
    case LogReader::Item::Unreadable:
        if (named.size() < UnreadableNamed)
            named.append({item.lineNumber, item.text});
        if (++unreadable >= NotALogLines && frames == 0)
            finish(Outcome::NotALog);
        return true;
    case LogReader::Item::End:
        break;
    }
    return false;
}

void LogLoader::readSlice()
{
    QElapsedTimer slice;
    slice.start();
    while (state == Outcome::Reading) {
        for (int k = 0; k < ItemsPerSlice; ++k) {
            if (!readOne()) {
                readToEnd();
                return;
            }
            if (state != Outcome::Reading)
                return;
        }
        if (slice.elapsed() >= sliceMs)
            break;
    }
    emit progress(bytesRead(), total);
}

void LogLoader::finish(Outcome outcome)
{
    slices.stop();
    state = outcome;
    file.close();
    emit finished();
}
