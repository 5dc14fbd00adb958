#ifndef SIMULATEDHUB_H
#define SIMULATEDHUB_H

#include "protocol/linkframe.h"
#include "sim/hubwire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <array>

class PtyLine;

// A hub that answers on a pseudo-terminal, in the caller's event loop:
// it stores channel and transparent settings, answers queries, echoes
// commands, transmits and routes CAN frames, passes on traffic of its own,
// and misbehaves on request. Everything it receives is recorded.
class SimulatedHub : public QObject
{
    Q_OBJECT

public:
    struct ChannelSettings
    {
        quint8 rateCode = 0;
        quint8 routeMask = 0;
        quint8 frameMode = 0;
        quint16 checkInterval = 0;
        bool operator==(const ChannelSettings &o) const
        {
            return rateCode == o.rateCode && routeMask == o.routeMask && frameMode == o.frameMode
                && checkInterval == o.checkInterval;
        }
    };

    struct TransparentSettings
    {
        quint8 transMode = 0;
        quint8 transIdType = 0;
        quint8 idOffset = 0;
    };

    // Each fault applies to replies and echoes; garbage also follows the
    // CAN frames the hub passes on.
    struct Faults
    {
        int splitPieces = 0;       // 2 or more: a reply goes out in that many pieces
        int splitGapMs = 30;       // between pieces; the window's quiet time is 10 ms
        int replyDelayMs = 0;      // before the first byte of every reply
        bool negativeEcho = false; // echoes carry their last payload byte XOR 1
        bool noReplies = false;    // commands take effect but are not answered
        QByteArray garbage;        // sent after every frame
    };

    struct Traffic
    {
        // Numbered: IDs and data count up with each frame; Engine: a
        // vehicle's frames whose signals change as it drives.
        enum class Kind { Numbered, Engine };
        Kind kind = Kind::Numbered;
        double framesPerSecond = 0; // 0: none
        int count = 0;              // frames before the traffic stops; 0: no end
        bool extended = false;
        bool remote = false;
        int dataLength = 8;
        quint8 channel = 0; // byte 6 of the 0x41 frames: the channel it came in on
    };

    struct Transmission
    {
        int channel = 0;
        CanFrame frame;
    };

    static constexpr quint8 NormalBusState = 1;

    explicit SimulatedHub(QObject *parent = nullptr);
    ~SimulatedHub() override;

    bool isValid() const;
    QString slavePath() const;
    QString errorString() const;
    bool peerAttached() const;
    int pendingOutput() const; // bytes queued for the PC, not written yet

    void setVersionText(const QByteArray &text) { version = text; }
    QByteArray versionText() const { return version; }
    void setBusState(int channel, quint8 state) { busStates.at(size_t(channel)) = state; }
    quint8 busState(int channel) const { return busStates.at(size_t(channel)); }
    ChannelSettings channelSettings(int channel) const { return channels.at(size_t(channel)); }
    void setChannelSettings(int channel, const ChannelSettings &s) { channels.at(size_t(channel)) = s; }
    TransparentSettings transparentSettings() const { return trans; }
    bool isTransparent() const { return trans.transMode & TransparentOnBit; }

    void setFaults(const Faults &f) { faultSet = f; }
    Faults faults() const { return faultSet; }

    // Starts, restarts or (with framesPerSecond 0) stops the hub's own traffic.
    void setTraffic(const Traffic &t);
    Traffic traffic() const { return trafficSet; }
    // Passes on n traffic frames at once, of the kind set by setTraffic.
    void sendFrames(int n);
    // Number of the next traffic frame; trafficFrame(number, ...) is its content.
    quint32 nextTrafficNumber() const { return trafficNumber; }

    // A CAN frame to the PC: a 0x41 frame, or a raw chunk in transparent mode.
    void passToPc(const CanFrame &frame, quint8 channel);
    // Bytes to the PC exactly as given, untouched by faults.
    void sendRaw(const QByteArray &bytes);

    QByteArray receivedBytes() const { return received; }
    QList<QByteArray> receivedFrames() const { return frames; }       // link frames
    QList<QByteArray> receivedRawFrames() const { return rawFrames; } // transparent mode
    QList<Transmission> transmissions() const { return transmitted; }
    void clearRecord();

signals:
    void commandReceived(quint8 command, const QByteArray &frame);
    void rawFrameReceived(const QByteArray &bytes);
    void canFrameTransmitted(int channel, const CanFrame &frame);
    void transparentChanged(bool on);
    void trafficFinished();
    void bytesSent(const QByteArray &bytes); // each piece as it was written to the PC

private:
    void take(const QByteArray &bytes);
    void handleFrame(const QByteArray &frame);
    void storeChannel(const QByteArray &frame);
    void answerChannelQuery(const QByteArray &frame);
    void answerTransparentQuery();
    void storeTransparent(const QByteArray &frame);
    void answerVersion();
    void reset(const QByteArray &frame);
    void transmit(const QByteArray &frame);
    void echo(const QByteArray &frame);
    void reply(const QByteArray &frame);
    void sendFrame(const QByteArray &frame);
    void trafficTick();
    int chunkSize() const;

    PtyLine *line = nullptr;
    LinkFrameReader reader;
    QByteArray version = QByteArrayLiteral("V1.0");
    std::array<ChannelSettings, ChannelCount> channels{};
    std::array<quint8, ChannelCount> busStates{};
    TransparentSettings trans;
    Faults faultSet;

    Traffic trafficSet;
    QTimer trafficTimer;
    QElapsedTimer trafficClock;
    int trafficInRun = 0;
    quint32 trafficNumber = 0;

    QByteArray received;
    QList<QByteArray> frames;
    QList<QByteArray> rawFrames;
    QList<Transmission> transmitted;
};

#endif // SIMULATEDHUB_H
