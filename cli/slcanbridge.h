#ifndef SLCANBRIDGE_H
#define SLCANBRIDGE_H

#include "protocol/canframe.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class Capture;
class HubSession;
class PtyLine;

// The hub as a serial-line CAN adapter of the Lawicel (slcan) kind, on a
// pseudo-terminal of its own: python-can's slcan interface, and every tool
// built on it, use the hub through it. Frames from the hub go out as
// t/T/r/R lines while the channel is open; frames written to it go to the
// hub's target channels as "发送数据" sends them.
class SlcanBridge : public QObject
{
    Q_OBJECT

public:
    // Frames from the capture's stream; frames to its session.
    SlcanBridge(Capture &capture, quint8 targets, QObject *parent = nullptr);
    ~SlcanBridge() override;

    // False, with *error saying why, when no pseudo-terminal could be had.
    bool start(QString *error);
    QString path() const;

private:
    void take(const QByteArray &bytes);
    void command(const QByteArray &line);
    void frameFromHub(const CanFrame &frame);
    void answer(const QByteArray &bytes);

    HubSession &session;
    quint8 targets;
    PtyLine *line = nullptr;
    QByteArray input;
    bool channelOpen = false;
    bool timestamps = false;
};

// One slcan frame command (t, T, r, R) as a frame; nothing for anything else.
std::optional<CanFrame> parseSlcanFrame(const QByteArray &line);
// The slcan line of a frame, without its carriage return.
QByteArray slcanLine(const CanFrame &frame);

#endif // SLCANBRIDGE_H
