#ifndef SLCANBRIDGE_H
#define SLCANBRIDGE_H

#include "cli/slcanframe.h"
#include "protocol/canframe.h"

#include <QByteArray>
#include <QObject>
#include <QString>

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

#endif // SLCANBRIDGE_H
