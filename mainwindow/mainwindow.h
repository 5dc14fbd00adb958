#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "commands/replywait.h"
#include "framelog/framelog.h"
#include "framelog/framerecords.h"
#include "framelog/recorder.h"
#include "protocol/payloads.h"

#include <QByteArray>
#include <QMainWindow>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

namespace Ui {
class MainWindow;
}

class QAction;
class QEvent;
class QMenu;

// The one window of the program. It owns every widget and all protocol
// state; each subsystem folder holds the members of one area of work.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Everything Read_Data does after reading the port; tests, benchmarks
    // and fuzzers hand bytes in here.
    void processReceived(const QByteArray &read);

    // Port names or paths the user named (canhub /dev/pts/7): listed before
    // the system's ports, now and whenever the list is rebuilt, the first
    // one selected.
    void listPortsFirst(const QStringList &ports);
    // Records every frame the log numbers to a candump log file, from now
    // on; false after telling the user why the file cannot be written.
    bool startRecording(const QString &path);
    void stopRecording();

private slots:
    void on_clearButton_clicked();    // serial/receivewindow.cpp
    void on_sendButton_clicked();     // framelog/sendwindow.cpp
    void on_openButton_clicked();     // serial/serialport.cpp
    void Read_Data();                 // serial/serialport.cpp
    void on_Enquiry_clicked();        // commands/requests.cpp
    void com_delay();                 // serial/serialport.cpp
    void on_systemReset_clicked();    // commands/requests.cpp
    void on_forwardDate_clicked();    // commands/forwarding.cpp
    void on_FirmwareVision_clicked(); // commands/requests.cpp
    void on_TransmitSe_clicked();     // commands/transparentsettings.cpp
    void on_CanchannSave_clicked();   // commands/channelsave.cpp
    void on_startOrstop_clicked();    // serial/receivewindow.cpp

private:
    friend struct MainWindowTestAccess;

    // mainwindow/
    void fitReceiveWindowToFrameLine();
    void fitWindowToScreen();
    void showError(const QString &message);
    void showError(const QString &message, const QString &details);

    // serial/
    struct LineSettings
    {
        QString portName;
        qint32 baudRate = 0;
        QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    };
    void probePorts();
    void probePorts(const QStringList &portNames);
    void refreshPortList();
    bool portIsOpen() const;
    LineSettings readLineSettings() const;
    void openPort();
    void closePort();
    void setPortWidgetsOpen(bool open);
    void onPortError(QSerialPort::SerialPortError error);
    void writeToPort(const quint8 *bytes, int length);
    void writeToPort(const QByteArray &bytes);
    // Receive window: text that continues the last line, new paragraphs,
    // and the lines that show a read.
    void appendToLastLine(const QString &text);
    void appendStatusLine(const QString &line);
    void echoFrame(const quint8 *frame, int length);
    void showReceivedBytes(const QByteArray &read);
    void trimReceiveWindow();
    void holdDisplayRepaint();
    void setDisplayUpdates(bool on);
    void refreshDisplay();

    // protocol/
    bool handleAcknowledgement(const quint8 *sentFrame, QByteArray &reply);
    void handleVersionReply(QByteArray &reply);
    void handleResetReply(QByteArray &reply);
    void handleQueryReply(QByteArray &reply);
    void processCanFrames(QByteArray &buffer);
    // Where a search of the CAN frame decoder stopped: no 0x55 left, at a
    // frame whose rest is on its way, or at a frame of another kind.
    enum class CanScanEnd { NoFrameLeft, Partial, OtherKind };
    CanScanEnd scanCanFrames(const QByteArray &buffer, int &from, int &end);
    void decodeCanFrame(const QByteArray &frame);
    void processTransparentData(QByteArray &buffer);
    // Steps of the receive dispatcher: rxBuffer is handled from `start` on,
    // and its last `readLength` bytes are this run's read. A step either
    // ends the run or lets it go on with the next frame.
    enum class Run { Ended, GoesOn };
    void dispatchReceived(int readLength);
    Run dispatchFrame(int &start, int &end, int readLength);
    Run passCanFrames(int &start, int &end);
    void holdIncomplete(int start, int readLength);
    bool onlyRawDataExpected() const;
    void takeRawPath(int start, int readLength);
    void finishRun(int start);
    void reportDroppedBytes();
    bool channelAcknowledged(const QByteArray &sent, QByteArray &reply);
    bool transparentAcknowledged(const QByteArray &sent, QByteArray &reply);

    // commands/
    void initReplyWaits();
    void awaitReply(Request request, const QString &name);
    void replyArrived(quint8 command);
    void stopReplyWaits();
    bool buildChannelFrames();
    bool continueChannelSave();
    bool sendNextPendingChannel(int from);
    void sendChannelFrame(int channel);

    // framelog/
    void initFrameTable();
    void addSentRow(SentFrameRecord &record);
    void addReceivedRow(ReceivedFrameRecord &record);
    void addTransparentTxRow(const unsigned char *bytes);
    void addTransparentRxRow(TransparentRxFrame &chunk);
    void putLogRow(quint32 number, LogRowTexts texts);
    void flushLogRows();
    // Rows logged while one lives reach the table when the last one ends: of
    // a read of many frames only the last ten rows are ever seen.
    struct LogBatch
    {
        explicit LogBatch(MainWindow &window) : w(window) { ++w.logBatchDepth; }
        ~LogBatch()
        {
            if (--w.logBatchDepth == 0)
                w.flushLogRows();
        }
        MainWindow &w;
    };
    bool buildSendFrame();
    void fillSentRecord();
    void buildTransparentFrame();
    void sendTransparentFrame();
    // Recording of the frame log, and saving the receive window.
    void initRecording();
    void chooseRecordingFile();
    void recordingFailed(const QString &reason);
    QString recordingStoppedLine() const;
    void updateRecordingActions();
    qint64 readTime() const;
    void recordSentFrame(const quint8 *frame);
    void recordReceivedFrame(const QByteArray &frame);
    void recordTransparentFrame(const quint8 *bytes, int length, bool received);
    QMenu *receiveWindowMenu(const QPoint &pos);
    void showReceiveWindowMenu(const QPoint &pos);
    void saveReceiveText();

    quint8 channelFrames[ChannelCount][FrameBufferSize];
    quint8 txFrame[TxFrameSize];
    quint8 queryFrame[FrameBufferSize];
    quint8 transSetFrame[FrameBufferSize];
    quint8 transFrame[FrameBufferSize];
    qint32 transFrameLength = 0;
    QByteArray resetFrame;
    QByteArray transRxBuffer;
    QByteArray rxBuffer;
    const quint8 *lastCommand = nullptr;
    bool channelReplyPending[ChannelCount];
    bool forwardSaved = false;
    bool transReplyPending = false;
    bool versionReplyPending = false;
    bool transparentOn = false;
    bool transparentOff = true;
    bool channelSaveActive = false;
    bool queryReplyPending = false;
    bool resetReplyPending = false;
    bool receiveDisplayOn = true;
    qint32 configStep = 0;
    quint32 frameCount = 0;
    qint32 logRow = 0;
    std::array<LogRowTexts, LogRowCount> pendingLogRows;
    quint32 pendingLogMask = 0; // bit k: row k has texts not yet in the table
    int logBatchDepth = 0;
    qint32 transIdOffset = 0;
    SentFrameRecord sentRecord;
    ReceivedFrameRecord receivedRecord;
    TransparentRxFrame transRxFrame;
    QTimer rxTimer;
    Ui::MainWindow *ui = nullptr;
    QSerialPort *serial = nullptr;

    // Bounds the wait of a steady stream that never leaves a quiet gap.
    QTimer rxDeadline;
    // Ends a pause of the display's repaints.
    QTimer displayRefresh;
    bool displayHeld = false;
    int readWaitedMs = 0; // how long the oldest bytes of the read being handled waited
    // Takes the next slice of a flood after the event loop has had a turn.
    QTimer rxNextSlice;
    // Bytes the receive bounds dropped since the last report.
    quint64 rxDroppedBytes = 0;
    QTimer rxDropReport;
    QStringList namedPorts;
    // Say when a request had no reply in time, naming it.
    QTimer replyWaits[RequestKinds];
    QString replyWaitNames[RequestKinds];

    FrameRecorder recorder;
    qint64 readArrival = 0; // wall-clock microseconds of the current read's first byte
    QAction *startRecordAction = nullptr;
    QAction *stopRecordAction = nullptr;
    QAction *saveTextAction = nullptr;
};

#endif // MAINWINDOW_H
