#ifndef WINDOWSTATUS_H
#define WINDOWSTATUS_H

#include "mainwindow/ratemeter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class Capture;
class QLabel;
class QStatusBar;

// A field of the status bar. Its text changes a few times a second while
// frames come, and a label whose text changes measures it (Chinese, through
// the fallback fonts, three times) and has the whole window lay itself out
// again: 4 % of the window's time at line rate. So a field has a fixed
// size, measured anew only when its text changes in more than its digits
// (in a font that draws every digit equally wide), or its font, style or
// screen changes.
class StatusField : public QObject
{
public:
    StatusField(QStatusBar *bar, const QString &objectName);

    void show(const QString &text);
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *label;
    QString fittedTo; // null: measure again with the next text
    bool digitsEquallyWide = false;
};

// The status bar: the port and its line settings, the display switch, the
// recording, and the traffic so far. It is brought up to date a few times a
// second, not on every frame.
class WindowStatus : public QObject
{
    Q_OBJECT

public:
    WindowStatus(QStatusBar *bar, const Capture &capture, QObject *parent = nullptr);

    // The port opened with these settings, as "/dev/ttyUSB0 115200 8N1".
    void portOpened(const QString &settings);
    void portClosed();
    void recordingTo(const QString &fileName);
    void recordingStopped();
    void update();

    QString text() const;

private:
    const Capture &capture;
    StatusField port;
    StatusField display;
    StatusField recording;
    StatusField traffic;
    QTimer refresh;
    QString portText;
    QString recordingFile;
    QElapsedTimer clock;
    RateMeter rate;
};

#endif // WINDOWSTATUS_H
