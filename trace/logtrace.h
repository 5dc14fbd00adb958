#ifndef LOGTRACE_H
#define LOGTRACE_H

#include "capture/capture.h"
#include "capture/logloader.h"
#include "session/hubsession.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Dialogs;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class TraceWindow;

// A log file in a trace window of its own: the file's frames in a capture
// of their own (every frame kept, on no port), read a slice at a time while
// the window shows what has come; the window shows it and owns none of it.
// It ends with its window, or with its parent.
class LogTrace : public QObject
{
    Q_OBJECT

public:
    // The window is a tool window of `parent`; nothing is read before open().
    LogTrace(QWidget *parent, Dialogs &dialogs);
    ~LogTrace() override;

    // Shows the window and starts reading; false, the window gone, after
    // saying in a box why the file cannot be read.
    bool open(const QString &path);

    TraceWindow &window() const { return *view; }
    Capture &frames() { return capture; }
    LogLoader &loader() { return reading; }

private:
    QWidget *makeFooter();
    void showProgress(qint64 done, qint64 total);
    void readingEnded();
    QString summary() const;
    void refuse(const QString &message);

    Dialogs &dialogs;
    HubSession noPort;
    Capture capture{noPort, Capture::Trace::Whole};
    LogLoader reading{capture};
    QPointer<TraceWindow> view;
    QProgressBar *bar = nullptr;
    QPushButton *cancelButton = nullptr;
    QLabel *state = nullptr;
    QCheckBox *wallClock = nullptr;
};

#endif // LOGTRACE_H
