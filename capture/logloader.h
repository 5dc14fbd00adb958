#ifndef LOGLOADER_H
#define LOGLOADER_H

#include "logformats/logformat.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class Capture;

// Milliseconds of reading before the event loop gets its turn: the windows,
// and the live line, go on while a large log is read.
constexpr int LogSliceMs = 40;
// Unreadable parts named to the user; the rest are counted.
constexpr int UnreadableNamed = 5;
// As many unreadable lines before the first frame: the file is no log.
constexpr int NotALogLines = 1000;
// Items read between two looks at the clock: the least of a slice.
constexpr int ItemsPerSlice = 4096;

// A log file read into a capture of its own (Capture::takeLogged), in the
// format of its suffix, a slice at a time from the event loop. Lines or
// objects it cannot read are counted and the first of them kept; a file of
// nothing but such is no log.
class LogLoader : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Reading, Done, Cancelled, NotALog };
    struct Unreadable
    {
        int lineNumber; // the line, or the byte offset of a binary log
        QByteArray text;
    };

    explicit LogLoader(Capture &capture, QObject *parent = nullptr);
    ~LogLoader() override;

    // Starts reading; false with *error when the file cannot be opened.
    bool start(const QString &path, QString *error);
    // Stops reading; the frames read so far stay in the capture.
    void cancel();
    // Reads what is left at once, without the event loop.
    void readToEnd();
    // Milliseconds a slice reads for (LogSliceMs); 0: a slice of
    // ItemsPerSlice items, as tests take them.
    void setSliceMs(int ms) { sliceMs = ms; }

    QString fileName() const { return file.fileName(); }
    const LogFormat &format() const { return *logFormat; }
    Outcome outcome() const { return state; }
    quint64 framesRead() const { return frames; }
    quint64 unreadableCount() const { return unreadable; }
    const QList<Unreadable> &firstUnreadable() const { return named; }
    qint64 bytesRead() const;
    qint64 bytesTotal() const { return total; }

signals:
    void progress(qint64 bytesRead, qint64 bytesTotal);
    // Reading has ended: done, cancelled or no log (outcome()).
    void finished();

private:
    // One item of the file; false once the file has ended.
    bool readOne();
    void readSlice();
    void finish(Outcome outcome);

    Capture &capture;
    QFile file;
    const LogFormat *logFormat;
    std::unique_ptr<LogReader> reader;
    QTimer slices;
    Outcome state = Outcome::Done;
    quint64 frames = 0;
    quint64 unreadable = 0;
    QList<Unreadable> named;
    qint64 total = 0;
    int sliceMs = LogSliceMs;
};

#endif // LOGLOADER_H
