#ifndef HUBSESSION_H
#define HUBSESSION_H

#include "protocol/canframe.h"
#include "protocol/payloads.h"
#include "session/arrivaltimes.h"
#include "session/lineframes.h"
#include "session/portreader.h"
#include "session/replywait.h"
#include "session/sessioninput.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// What a session with the hub holds between two events: the command frames
// sent last, the received bytes not yet consumed and the pending-reply flags,
// under the names the hub's protocol gives them. Plain data, so that a view
// may show any of it and a test may set up any protocol state.
struct HubState
{
    quint8 channelFrames[ChannelCount][FrameBufferSize] = {};
    quint8 txFrame[TxFrameSize] = {};
    quint8 queryFrame[FrameBufferSize] = {};
    quint8 transSetFrame[FrameBufferSize] = {};
    quint8 transFrame[FrameBufferSize] = {};
    qint32 transFrameLength = 0;
    QByteArray resetFrame;
    QByteArray transRxBuffer;
    QByteArray rxBuffer;
    // The command frame written last, compared with acknowledgements; points
    // into this state or at versionFrame.
    const quint8 *lastCommand = nullptr;
    bool channelReplyPending[ChannelCount] = {};
    bool forwardSaved = false;
    bool transReplyPending = false;
    bool versionReplyPending = false;
    bool transparentOn = false;
    // "保存设置" was pressed since the last press of "发送数据", whether or not
    // the save got as far as sending: the receive path then keeps looking
    // for acknowledgements in transparent mode.
    bool channelSaveActive = false;
    bool queryReplyPending = false;
    bool resetReplyPending = false;
    qint32 configStep = 0;    // the channel frame in flight during a save
    quint32 frameCount = 0;   // number of the last frame logged
    qint32 transIdOffset = 0; // ID bit offset of the last transparent setting sent

    // What the window shows, which the receive path obeys.
    bool receiveDisplayOn = true;                  // "开始/停止": bytes shown, and CAN frames decoded
    bool sendWindowBlank = false;                  // the send window holds exactly one space
    IdChoice transFrameType = IdChoice::NotChosen; // TransFrameType: how raw bytes are cut
    TransSwitchChoice transSwitch = TransSwitchChoice::NotChosen; // TransSwitch: the mode an acknowledgement takes

    bool transparentOff() const { return !transparentOn; }
};

// One session with the hub over one serial port at a time: the commands that
// configure, query and drive it, and the receive path that turns what it
// sends back into status lines, shown bytes and logged frames. It reports
// everything through its signals, in the order it happens; it needs no
// window.
class HubSession : public QObject
{
    Q_OBJECT

public:
    explicit HubSession(QObject *parent = nullptr);
    ~HubSession() override;

    HubState &state() { return s; }
    const HubState &state() const { return s; }
    PortReader &reader() { return port; }

    // The port: opening it does not touch the protocol state, and neither
    // does closing it.
    std::optional<OpenFailure> openPort(const LineSettings &settings);
    void closePort();
    bool isPortOpen() const { return port.isOpen(); }
    // Bytes written to the port that have not gone to the line yet.
    qint64 unwrittenBytes() const;

    // The commands. Each writes one frame, marks its reply as awaited and
    // says so when the hub leaves it unanswered; none waits.
    void requestVersion();
    void requestQuery(const QueryRequest &query);
    void requestReset();
    TransparentSettingResult sendTransparentSetting(const TransparentSettingInput &input);
    ChannelSaveResult saveChannels(const ChannelSaveInput &input);
    void saveForwardTargets(quint8 targetMask);
    // A CAN frame to the saved targets, or raw in transparent mode, shifted
    // by `shift` bits; either is logged as sent.
    void sendCanFrame(const CanFrame &frame);
    void sendTransparentFrame(const CanFrame &frame, int shift);
    // A frame of a replay or a send list: the bytes "发送数据" would send
    // for it to these targets, logged as sent but not echoed, and the saved
    // forwarding targets left as they are.
    void sendCanFrameTo(const CanFrame &frame, quint8 targets);
    // "发送数据" was pressed: a save before it no longer counts.
    void noteSendPressed() { s.channelSaveActive = false; }

    // The window's state the receive path obeys.
    void setReceiveDisplayOn(bool on) { s.receiveDisplayOn = on; }
    void setSendWindowBlank(bool blank) { s.sendWindowBlank = blank; }
    void setTransparentFrameType(IdChoice type) { s.transFrameType = type; }
    void setTransparentSwitch(TransSwitchChoice choice) { s.transSwitch = choice; }

    // Everything the receive path does with one read, which waited
    // `waitedMs` from its first byte and arrived at `arrivalUs` (0: now),
    // all its bytes at once. Tests, benchmarks and fuzzers hand bytes in here.
    void processReceived(const QByteArray &read, int waitedMs = 0, qint64 arrivalUs = 0);
    // The same with the time each byte arrived: a frame on the line is
    // stamped with its last byte's.
    void processReceived(const QByteArray &read, int waitedMs, qint64 arrivalUs, const ArrivalTimes &times);
    // The CAN frame decoders on their own, without the dispatcher's routing.
    void processCanFrames(QByteArray &buffer);
    void processTransparentData(QByteArray &buffer);

    bool awaitingReply(Request request) const { return replyWaits[int(request)].isActive(); }
    // Received 0x41 frames that arrived whole but damaged (a wrong check
    // byte, an ID cut short, more than 8 data bytes), while frameOnLine or
    // damagedFrameOnLine had a listener.
    quint64 damagedFrameCount() const { return damagedFrames; }
    // Bytes the receive bounds dropped since the start.
    quint64 droppedByteCount() const { return droppedTotal + rxDroppedBytes; }

signals:
    // A line of its own in the receive window.
    void statusLine(const QString &line);
    // Text that continues the receive window's last line: the echo of a request.
    void frameEchoed(const QString &text);
    // A read is being handled; its bytes waited this long.
    void readStarted(int waitedMs);
    // The bytes of a read, while the display is on.
    void bytesShown(const QByteArray &read);
    // The read has been handled.
    void readFinished();
    // A frame the frame log numbers, sent or received.
    void frameLogged(quint32 number, const CanFrame &frame);
    // Every CAN frame that went over the line intact, sent or received,
    // whatever the display shows and the frame log makes of it: what a
    // recording holds. Received 0x41 frames come as they arrive, damaged
    // ones never.
    void frameOnLine(const CanFrame &frame);
    // A received 0x41 frame that arrived whole but damaged, which frameOnLine
    // leaves out: decoded as far as it goes, its link bytes as they came.
    void damagedFrameOnLine(const CanFrame &frame);
    void firmwareVersionRead(const QString &version);
    // The hub's answers as values, after the status lines that tell them.
    void channelSaveAcknowledged(int channel, bool positive);
    void transparentSettingAcknowledged(bool positive);
    void resetAcknowledged(bool positive);
    void channelSettingsRead(const ChannelReport &report);
    void transparentSettingsRead(const TransparentReport &report);
    // The port was opened, or closed by the user or because the device went.
    void portOpened();
    void portClosed();

private:
    // The receive dispatcher: rxBuffer is handled from `start` on, and its
    // last `readLength` bytes are this run's read. A step either ends the
    // run or lets it go on with the next frame.
    enum class Run { Ended, GoesOn };
    void dispatchReceived(int readLength);
    Run dispatchFrame(int &start, int &end, int readLength);
    Run passCanFrames(int &start, int &end);
    void holdIncomplete(int start, int readLength);
    bool onlyRawDataExpected() const;
    void takeRawPath(int start, int readLength);
    void finishRun(int start);
    void reportDroppedBytes();

    // Where a search of the CAN frame decoder stopped: no 0x55 left, at a
    // frame whose rest is on its way, or at a frame of another kind.
    enum class CanScanEnd { NoFrameLeft, Partial, OtherKind };
    CanScanEnd scanCanFrames(const QByteArray &buffer, int &from, int &end);
    void logReceivedLinkFrame(const QByteArray &link);

    bool handleAcknowledgement(const quint8 *sentFrame, QByteArray &reply);
    bool channelAcknowledged(const QByteArray &sent, QByteArray &reply);
    bool transparentAcknowledged(const QByteArray &sent, QByteArray &reply);
    void handleVersionReply(QByteArray &reply);
    void handleResetReply(QByteArray &reply);
    void handleQueryReply(QByteArray &reply);

    bool buildChannelFrames(const ChannelSaveInput &input, ChannelSaveResult &result);
    bool continueChannelSave();
    bool sendNextPendingChannel(int from);
    void sendChannelFrame(int channel);

    void initReplyWaits();
    void awaitReply(Request request, const QString &name);
    void replyArrived(quint8 command);
    void stopReplyWaits();

    void portLost();
    void write(const quint8 *bytes, int length);
    void echo(const quint8 *frame, int length);
    void logFrame(CanFrame &frame, quint32 number);
    quint32 nextLinkFrameNumber();
    qint64 readTime() const;

    void findLineFrames(const QByteArray &read);
    void cutChunksHeldBack(const QByteArray &read, bool listened);
    int transparentChunkSize() const;

    HubState s;
    PortReader port;
    LineFrameFinder lineFrames;
    // The bytes of a chunk begun while the raw path holds chunks back.
    QByteArray heldChunkBytes;
    bool cuttingHeldChunks = false;
    quint64 damagedFrames = 0;
    // Bytes the receive bounds dropped since the last report.
    quint64 rxDroppedBytes = 0;
    quint64 droppedTotal = 0; // reported before
    QTimer rxDropReport;
    // Say when a request had no reply in time, naming it.
    QTimer replyWaits[RequestKinds];
    QString replyWaitNames[RequestKinds];
    qint64 readArrivalUs = 0;                // of the read being handled; 0 outside a read
    const ArrivalTimes *readTimes = nullptr; // of its bytes, while it is handled
};

#endif // HUBSESSION_H
