#ifndef SOCKETCANDSERVER_H
#define SOCKETCANDSERVER_H

#include "protocol/canframe.h"
#include "protocol/linkframe.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Capture;
class HubSession;
class SocketcandClient;

// The port socketcand listens on, and the one its beacon goes to.
constexpr quint16 SocketcandPort = 29536;
constexpr quint16 BeaconPort = 42000;
// The beacon's period: the protocol asks for at most three seconds.
constexpr int BeaconIntervalMs = 2000; // milliseconds
// Frames a client may leave unread before it is cut off: about a second and
// a half at ten times the hub's line rate, so that a reader that pauses
// keeps up and one that stopped costs a bounded amount of memory.
constexpr int ClientQueueFrames = 10000;
// Clients at once; one beyond is told so and closed.
constexpr int MostClients = 64;

struct SocketcandOptions
{
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = SocketcandPort;
    // Subnets a client's address must be in; none: any address.
    QList<QPair<QHostAddress, int>> allowed;
    bool beacon = false;
    quint16 beaconPort = BeaconPort;
    int queueFrames = ClientQueueFrames;
};

// "ADDR:PORT" ("[::1]:29536" for IPv6; port 0: any free one), or nothing.
std::optional<QPair<QHostAddress, quint16>> parseListenAddress(const QString &text);
// "192.168.1.0/24", or an address alone for itself; nothing when neither.
std::optional<QPair<QHostAddress, int>> parseSubnet(const QString &text);

// The hub on the network as a socketcand server: each hub channel CANn is
// the bus "canN". Every client in raw mode is sent every frame the hub
// passes on (the hub does not say on which channel it came in), and the
// frames sent to its bus by anyone else: the window, the send list, other
// clients. What a client sends on canN goes to channel N.
//
// The protocol has no authentication: it listens where it is told (loopback
// unless told otherwise) and takes clients of the allowed subnets only.
class SocketcandServer : public QObject
{
    Q_OBJECT

public:
    SocketcandServer(Capture &capture, const SocketcandOptions &options, QObject *parent = nullptr);
    ~SocketcandServer() override;

    // False with *error saying why when it cannot listen.
    bool start(QString *error);
    void stop();
    bool isListening() const { return listener.isListening(); }
    QHostAddress address() const { return listener.serverAddress(); }
    quint16 port() const { return listener.serverPort(); }
    int clientCount() const { return int(clients.size()); }
    // The beacon as it goes out.
    QByteArray beaconText() const;

    // A frame a client sends on its bus: to the hub, and to the others on it.
    void sendFrom(SocketcandClient *client, const CanFrame &frame);
    HubSession &session() const;
    // The bus's traffic as a bus's interface counts it: data bytes and
    // frames passed on by the hub, and sent to its channel.
    QByteArray statisticsOf(int bus) const;

signals:
    void clientsChanged(int count);
    // A client connected, left or was refused or cut off, in words.
    void clientEvent(const QString &text);

private:
    struct BusCounts
    {
        quint64 rxBytes = 0;
        quint64 rxFrames = 0;
        quint64 txBytes = 0;
        quint64 txFrames = 0;
    };

    void accept();
    bool allowedPeer(const QHostAddress &peer) const;
    void frameOnLine(const CanFrame &frame);
    void drop(SocketcandClient *client);
    void sendBeacon();

    Capture &capture;
    const SocketcandOptions options;
    QTcpServer listener;
    QUdpSocket beaconSocket;
    QTimer beaconTimer;
    std::vector<std::unique_ptr<SocketcandClient>> clients;
    // The client whose send is going out, which is not sent its own frame.
    SocketcandClient *sending = nullptr;
    std::array<BusCounts, CanChannelCount> counts{};
};

#endif // SOCKETCANDSERVER_H
