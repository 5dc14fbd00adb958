#ifndef WINDOWACCESS_H
#define WINDOWACCESS_H

#include "mainwindow/mainwindow.h"

#include <QByteArray>
#include <QStringList>

// Lets tests read and set the window's state where the widgets and the wire
// do not show it.
struct MainWindowTestAccess
{
    explicit MainWindowTestAccess(MainWindow &window) : w(window) {}
    MainWindow &w;

    static QByteArray bytes(const quint8 *p, int n) { return QByteArray(reinterpret_cast<const char *>(p), n); }

    QByteArray channelFrame(int k) const { return bytes(w.channelFrames[k], FrameBufferSize); }
    quint8 *channelFrameData(int k) { return w.channelFrames[k]; }
    QByteArray txFrame() const { return bytes(w.txFrame, TxFrameSize); }
    QByteArray queryFrame() const { return bytes(w.queryFrame, FrameBufferSize); }
    QByteArray transSetFrame() const { return bytes(w.transSetFrame, FrameBufferSize); }
    quint8 *transSetFrameData() { return w.transSetFrame; }
    QByteArray transFrame() const { return bytes(w.transFrame, FrameBufferSize); }
    qint32 &transFrameLength() { return w.transFrameLength; }
    QByteArray &resetFrame() { return w.resetFrame; }
    QByteArray &transRxBuffer() { return w.transRxBuffer; }
    QByteArray &rxBuffer() { return w.rxBuffer; }
    const quint8 *&lastCommand() { return w.lastCommand; }
    bool &channelReplyPending(int k) { return w.channelReplyPending[k]; }
    bool &forwardSaved() { return w.forwardSaved; }
    bool &transReplyPending() { return w.transReplyPending; }
    bool &versionReplyPending() { return w.versionReplyPending; }
    bool &transparentOn() { return w.transparentOn; }
    bool &transparentOff() { return w.transparentOff; }
    bool &channelSaveActive() { return w.channelSaveActive; }
    bool &queryReplyPending() { return w.queryReplyPending; }
    bool &resetReplyPending() { return w.resetReplyPending; }
    bool &receiveDisplayOn() { return w.receiveDisplayOn; }
    qint32 &configStep() { return w.configStep; }
    quint32 &frameCount() { return w.frameCount; }
    qint32 &logRow() { return w.logRow; }
    qint32 &transIdOffset() { return w.transIdOffset; }
    SentFrameRecord &sentRecord() { return w.sentRecord; }
    ReceivedFrameRecord &receivedRecord() { return w.receivedRecord; }
    TransparentRxFrame &transRxFrame() { return w.transRxFrame; }
    QTimer &rxTimer() { return w.rxTimer; }
    QTimer &rxDeadline() { return w.rxDeadline; }
    int &readWaitedMs() { return w.readWaitedMs; }
    QSerialPort *serial() const { return w.serial; }
    bool awaitingReply(Request request) const { return w.replyWaits[int(request)].isActive(); }

    // The start-up probe over these ports instead of the system's.
    void probePorts(const QStringList &portNames) { w.probePorts(portNames); }

    // The receive window helpers every echo and status line goes through.
    void appendToLastLine(const QString &text) { w.appendToLastLine(text); }
    void appendStatusLine(const QString &line) { w.appendStatusLine(line); }
    void echoFrame(const QByteArray &frame)
    {
        w.echoFrame(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
    }

    // Where lastCommand points, for "refers to that buffer" checks.
    const quint8 *channelFrameAddress(int k) const { return w.channelFrames[k]; }
    const quint8 *queryFrameAddress() const { return w.queryFrame; }
    const quint8 *transSetFrameAddress() const { return w.transSetFrame; }

    // The CAN frame decoders on their own, without the dispatcher's routing.
    quint8 *txFrameData() { return w.txFrame; }
    void processCanFrames(QByteArray &buffer) { w.processCanFrames(buffer); }
    void processTransparentData(QByteArray &buffer) { w.processTransparentData(buffer); }

    // Recording: the recorder, and the receive window's context menu as a
    // right click would show it (the caller deletes it).
    FrameRecorder &recorder() { return w.recorder; }
    QMenu *receiveWindowMenu() { return w.receiveWindowMenu(QPoint()); }
};

#endif // WINDOWACCESS_H
