#ifndef WINDOWSTATUS_H
#define WINDOWSTATUS_H

#include <QObject>
#include <QString>
#include <QTimer>

class FrameRecorder;
class HubSession;
class QLabel;
class QStatusBar;

// The status bar: the port and its line settings, the display switch, the
// recording, and the traffic so far. It is brought up to date a few times a
// second, not on every frame.
class WindowStatus : public QObject
{
    Q_OBJECT

public:
    WindowStatus(QStatusBar *bar, HubSession &session, const FrameRecorder &recorder, QObject *parent = nullptr);

    // The port opened with these settings, as "/dev/ttyUSB0 115200 8N1".
    void portOpened(const QString &settings);
    void portClosed();
    void recordingTo(const QString &fileName);
    void recordingStopped();
    void update();

    QString text() const;

private:
    HubSession &session;
    const FrameRecorder &recorder;
    QLabel *port = nullptr;
    QLabel *display = nullptr;
    QLabel *recording = nullptr;
    QLabel *traffic = nullptr;
    QTimer refresh;
    QString portText;
    QString recordingFile;
    quint64 received = 0;
    quint64 sent = 0;
    quint64 receivedAtLastUpdate = 0;
    qint64 lastUpdateMs = 0;
    double framesPerSecond = 0;
};

#endif // WINDOWSTATUS_H
