#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "capture/capture.h"
#include "server/socketcandserver.h"
#include "session/hubsession.h"

#include <QHostAddress>
#include <QMainWindow>
#include <QStringList>

#include <memory>

namespace Ui {
class MainWindow;
}

class FrameLogTable;
class QAction;
class QEvent;
class QMenu;
class ReceiveWindow;
class ReplayWindow;
class SendListWindow;
class StatusField;
class TraceWindow;
class Dialogs;
class WindowStatus;

// The one window of the program: a view of one hub session and of what its
// frames feed (the capture). It turns the form's widgets into the values the
// session's commands take and shows what the session reports.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The dialogs this window and its tool windows open (Qt's own unless
    // set); not owned.
    void setDialogs(Dialogs &dialogs);

    HubSession &session() { return hub; }
    Capture &frameCapture() { return capture; }
    ReceiveWindow &receiveView() { return *receiveWindow; }
    const FrameLogTable &frameLogView() const { return *frameLog; }
    // The status bar's text, its parts joined by " | ".
    QString statusText() const;

    // Port names or paths the user named (canhub /dev/pts/7): listed before
    // the system's ports, now and whenever the list is rebuilt, the first
    // one selected.
    void listPortsFirst(const QStringList &ports);
    // Records every frame on the line to a log file, in the format of its
    // suffix, from now on; false after telling the user why the file cannot
    // be written.
    bool startRecording(const QString &path);
    void stopRecording();
    const FrameRecorder &frameRecorder() const { return capture.recorder(); }

    // The start-up probe over these ports instead of the system's.
    void probePorts(const QStringList &portNames);
    // The receive window's context menu as a right click shows it (the
    // caller deletes it).
    QMenu *receiveWindowMenu(const QPoint &pos);
    // A hub profile from the form to a file, or from a file into the form;
    // an empty path asks for one. False after telling the user why not.
    bool saveProfile(QString path);
    bool loadProfile(QString path);
    // The send list's and the replay's windows, made on first use.
    SendListWindow *sendListWindow();
    ReplayWindow *replayWindow();
    // Every frame on the line since the program started, and its window,
    // made on first use.
    const TraceStore &traceStore() const { return capture.trace(); }
    TraceWindow *traceWindow();
    void showTrace();
    // One more DBC file for the trace and the overview, with or without
    // their window; false after saying why not, in a box and on the terminal.
    bool loadDbc(const QString &path);
    // A log file in a trace window of its own, decoded with the DBC files
    // loaded so far; false after saying why not.
    bool openLog(const QString &path);
    QAction *openLogAction() const { return openLogFile; }
    // Where "网络共享…" listens (127.0.0.1:29536 unless set), and its server
    // while it runs.
    void setNetworkShareAddress(const QHostAddress &address, quint16 port);
    const SocketcandServer *networkShareServer() const { return networkShare.get(); }
    // The folder of the last file recorded, saved, exported or loaded,
    // where the file dialogs start; empty before any.
    QString lastUsedFolder() const { return lastFolder; }
    void setLastUsedFolder(const QString &folder) { lastFolder = folder; }

private slots:
    void on_clearButton_clicked();
    void on_sendButton_clicked();
    void on_openButton_clicked();
    void on_Enquiry_clicked();
    void on_systemReset_clicked();
    void on_forwardDate_clicked();
    void on_FirmwareVision_clicked();
    void on_TransmitSe_clicked();
    void on_CanchannSave_clicked();
    void on_startOrstop_clicked();

private:
    // mainwindow.cpp
    void connectSession();
    void handOverViewState();
    void showError(const QString &message);
    void showError(const QString &message, const QString &details);
    void setPortWidgetsOpen(bool open);
    void sendTransparentFrame();
    void sendLinkFrame();

    // windowfit.cpp
    void fitReceiveWindowToFrameLine();
    void fitWindowToScreen();

    // portlist.cpp
    void probePorts();
    void refreshPortList();

    // profilemenu.cpp
    void initProfileMenu();

    // recordingmenu.cpp
    void initRecording();
    QString dialogFolder() const;
    void chooseRecordingFile();
    void recordingFailed(const QString &reason);
    QString recordingStoppedLine() const;
    void updateRecordingActions();
    void showReceiveWindowMenu(const QPoint &pos);
    void showTool(QWidget *tool);
    void saveReceiveText();
    void chooseLogToOpen();

    // networkshare.cpp
    void initNetworkShare();
    void setNetworkShare(bool on);
    void showNetworkShareClients(int count);

    Ui::MainWindow *ui = nullptr;
    HubSession hub;
    Capture capture{hub};
    std::unique_ptr<ReceiveWindow> receiveWindow;
    std::unique_ptr<FrameLogTable> frameLog;
    WindowStatus *status = nullptr;
    QStringList namedPorts;

    QString lastFolder;   // of the last file this run recorded or saved
    QStringList dbcPaths; // loaded into the live trace, and into each log opened after
    QAction *startRecordAction = nullptr;
    QAction *stopRecordAction = nullptr;
    QAction *saveTextAction = nullptr;
    QAction *openLogFile = nullptr;
    SendListWindow *sendList = nullptr;
    ReplayWindow *replay = nullptr;
    TraceWindow *trace = nullptr;
    std::unique_ptr<SocketcandServer> networkShare;
    QHostAddress networkShareHost{QHostAddress::LocalHost};
    quint16 networkSharePort = SocketcandPort;
    QAction *networkShareAction = nullptr;
    std::unique_ptr<StatusField> networkShareField;
    Dialogs *dialogs;
};

#endif // MAINWINDOW_H
