#ifndef REPLAYWINDOW_H
#define REPLAYWINDOW_H

#include <QTimer>
#include <QWidget>

#include <memory>

class Dialogs;
class HubSession;
class LogReplay;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// Playing a recorded log back to the hub: its options, a progress bar with
// the time played and left, pause, resume and stop.
class ReplayWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReplayWindow(HubSession &session, QWidget *parent = nullptr);
    ~ReplayWindow() override;

    // False after saying why in the window.
    bool start();
    void pauseOrResume();
    void stop();
    bool isPlaying() const;
    QLineEdit *pathField() const { return path; }
    // The dialogs it opens (Qt's own unless set); not owned.
    void setDialogs(Dialogs &d) { dialogs = &d; }

private:
    void chooseFile();
    void showProgress();
    void finished();

    HubSession &session;
    std::unique_ptr<LogReplay> replay;
    QLineEdit *path = nullptr;
    QDoubleSpinBox *speed = nullptr;
    QCheckBox *fastest = nullptr;
    QCheckBox *loop = nullptr;
    QSpinBox *maxPause = nullptr;
    QCheckBox *hubTargets[5] = {};
    QLineEdit *ids = nullptr;
    QProgressBar *bar = nullptr;
    QLabel *status = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *stopButton = nullptr;
    QTimer refresh;
    qint64 startedMs = 0;
    QString overloaded; // said once a replay finds the line too slow
    Dialogs *dialogs;
};

#endif // REPLAYWINDOW_H
