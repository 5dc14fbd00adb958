#include "server/socketcandserver.h"

#include "capture/capture.h"
#include "protocol/channelnames.h"
#include "server/socketcandclient.h"
#include "server/socketcandline.h"
#include "session/hubsession.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr quint8 AllBuses = (1u << CanChannelCount) - 1;
constexpr int IPv4Bits = 32;
constexpr int IPv6Bits = 128;
// The system's send buffer of a client's connection: small, so that a
// client that stops reading shows in the server's count of its frames soon.
constexpr int SendBufferBytes = 64 * 1024;

QHostAddress plainAddress(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : address;
}

// The addresses a beacon names: the one listened on, or every address of
// the machine when listening on all of them.
QList<QHostAddress> announcedAddresses(const QHostAddress &listening)
{
    if (listening != QHostAddress::Any && listening != QHostAddress::AnyIPv4 && listening != QHostAddress::AnyIPv6)
        return {listening};
    QList<QHostAddress> addresses;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            addresses.append(a);
    return addresses;
}

QString urlHost(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
        : address.toString();
}

} // namespace

std::optional<QPair<QHostAddress, quint16>> parseListenAddress(const QString &text)
{
    const int colon = int(text.lastIndexOf(QLatin1Char(':')));
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    QHostAddress address;
    if (!ok || port > 65535 || !address.setAddress(host))
        return std::nullopt;
    return qMakePair(address, quint16(port));
}

std::optional<QPair<QHostAddress, int>> parseSubnet(const QString &text)
{
    if (!text.contains(QLatin1Char('/'))) {
        QHostAddress address;
        if (!address.setAddress(text))
            return std::nullopt;
        return qMakePair(address, address.protocol() == QAbstractSocket::IPv6Protocol ? IPv6Bits : IPv4Bits);
    }
    const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(text);
    if (subnet.second < 0)
        return std::nullopt;
    return subnet;
}

SocketcandServer::SocketcandServer(Capture &capture, const SocketcandOptions &options, QObject *parent)
    : QObject(parent)
    , capture(capture)
    , options(options)
{
    listener.setMaxPendingConnections(MostClients);
    connect(&listener, &QTcpServer::newConnection, this, &SocketcandServer::accept);
    connect(&capture, &Capture::frameOnLine, this, &SocketcandServer::frameOnLine);
    connect(&beaconTimer, &QTimer::timeout, this, &SocketcandServer::sendBeacon);
}

SocketcandServer::~SocketcandServer()
{
    stop();
}

bool SocketcandServer::start(QString *error)
{
    if (!listener.listen(options.address, options.port)) {
        *error = listener.errorString();
        return false;
    }
    if (options.beacon) {
        sendBeacon();
        beaconTimer.start(BeaconIntervalMs);
    }
    return true;
}

void SocketcandServer::stop()
{
    beaconTimer.stop();
    listener.close();
    const bool hadClients = !clients.empty();
    clients.clear();
    if (hadClients)
        emit clientsChanged(0);
}

HubSession &SocketcandServer::session() const
{
    return capture.session();
}

bool SocketcandServer::allowedPeer(const QHostAddress &peer) const
{
    if (options.allowed.isEmpty())
        return true;
    const QHostAddress address = plainAddress(peer);
    return std::any_of(options.allowed.begin(), options.allowed.end(),
                       [&address](const QPair<QHostAddress, int> &subnet) { return address.isInSubnet(subnet); });
}

void SocketcandServer::accept()
{
    while (QTcpSocket *socket = listener.nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        const char *refusal = !allowedPeer(socket->peerAddress()) ? "not allowed"
            : clientCount() >= MostClients                        ? "too many clients"
                                                                  : nullptr;
        if (refusal) {
            socket->write(errorMessage(refusal));
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            emit clientEvent(QStringLiteral("%1 refused: %2").arg(peer, QLatin1String(refusal)));
            continue;
        }
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, SendBufferBytes);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto client = std::make_unique<SocketcandClient>(socket, *this, options.queueFrames);
        // Both come while the client is being served: it goes once that is over.
        connect(client.get(), &SocketcandClient::finished, this, [this](SocketcandClient *c) {
            QMetaObject::invokeMethod(
                this, [this, c] { drop(c); }, Qt::QueuedConnection);
        });
        connect(client.get(), &SocketcandClient::cutOff, this, [this](SocketcandClient *c, const QByteArray &reason) {
            emit clientEvent(QStringLiteral("%1 cut off: %2").arg(c->peer(), QString::fromLatin1(reason)));
        });
        emit clientEvent(QStringLiteral("%1 connected").arg(client->peer()));
        clients.push_back(std::move(client));
        emit clientsChanged(clientCount());
    }
}

void SocketcandServer::drop(SocketcandClient *client)
{
    const auto it = std::find_if(clients.begin(), clients.end(),
                                 [client](const std::unique_ptr<SocketcandClient> &c) { return c.get() == client; });
    if (it == clients.end())
        return;
    emit clientEvent(QStringLiteral("%1 left").arg(client->peer()));
    clients.erase(it);
    emit clientsChanged(clientCount());
}

void SocketcandServer::sendFrom(SocketcandClient *client, const CanFrame &frame)
{
    sending = client;
    session().sendCanFrameTo(frame, quint8(1u << client->bus()));
    sending = nullptr;
}

// Frames the hub passed on are on every bus; a frame sent is on the buses
// of the channels it went to. Raw chunks sent in transparent mode went to
// the hub's UART channel, which is no bus here.
void SocketcandServer::frameOnLine(const CanFrame &frame)
{
    const quint8 buses = frame.isReceived()               ? AllBuses
        : frame.carrier == CanFrame::Carrier::Transparent ? 0
                                                          : quint8(frame.channels & AllBuses);
    for (int bus = 0; bus < CanChannelCount; ++bus) {
        if (!(buses & (1u << bus)))
            continue;
        BusCounts &c = counts[size_t(bus)];
        (frame.isReceived() ? c.rxFrames : c.txFrames) += 1;
        (frame.isReceived() ? c.rxBytes : c.txBytes) += quint64(frame.length());
    }
    if (clients.empty() || !buses)
        return;
    const QByteArray line = frameMessage(frame);
    for (const std::unique_ptr<SocketcandClient> &client : clients)
        if (client.get() != sending && client->bus() >= 0 && (buses & (1u << client->bus())))
            client->deliver(line);
}

QByteArray SocketcandServer::statisticsOf(int bus) const
{
    const BusCounts &c = counts.at(size_t(bus));
    return statisticsMessage(c.rxBytes, c.rxFrames, c.txBytes, c.txFrames);
}

QByteArray SocketcandServer::beaconText() const
{
    QString text = QStringLiteral("<CANBeacon name=\"%1\" type=\"adapter\" description=\"canhub CAN hub\">")
                       .arg(QHostInfo::localHostName().toHtmlEscaped());
    for (const QHostAddress &a : announcedAddresses(listener.serverAddress()))
        text += QStringLiteral("<URL>can://%1:%2</URL>").arg(urlHost(a)).arg(listener.serverPort());
    for (int bus = 0; bus < CanChannelCount; ++bus)
        text += QStringLiteral("<Bus name=\"%1\"/>").arg(QLatin1String(InterfaceNames[bus]));
    return (text + QStringLiteral("</CANBeacon>")).toUtf8();
}

// A server on loopback is reached from this machine alone: its beacon too.
void SocketcandServer::sendBeacon()
{
    const QHostAddress to = listener.serverAddress().isLoopback() ? QHostAddress(QHostAddress::LocalHost)
                                                                  : QHostAddress(QHostAddress::Broadcast);
    beaconSocket.writeDatagram(beaconText(), to, options.beaconPort);
}
