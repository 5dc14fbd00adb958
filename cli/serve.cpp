/*
 * Checks the arguments and options of the serve command and runs the hub as a socketcand server.
 * main calls the two checks before any port is opened, and serve() then relies on the
 * SocketcandOptions they filled. The server works on the session's Capture while waitUntil runs
 * the event loop.
 */
#include "cli/serve.h"

#include "cli/hubcli.h"

#include <QHostAddress>

QString serverKindWrong(const QStringList &args)
{
    return args.value(0) == QLatin1String("socketcand") ? QString() : QStringLiteral("the servers are: socketcand");
}

// Values are stored as they are read, so after an error *options may be partly filled. Subnets are
// appended to those already there.
QString serveOptionsWrong(const QString &listen, const QStringList &allow, SocketcandOptions *options)
{
    if (!listen.isEmpty()) {
        const auto address = parseListenAddress(listen);
        if (!address)
            return QStringLiteral("--listen takes an address and a port, as 0.0.0.0:29536 or [::1]:29536");
        options->address = address->first;
        options->port = address->second;
    }
    for (const QString &list : allow) {
        // One --allow may hold several subnets with commas, spaces around them included.
        for (const QString &text : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const auto subnet = parseSubnet(text.trimmed());
            if (!subnet)
                return QStringLiteral("--allow takes addresses and subnets, as 192.168.1.0/24");
            options->allowed.append(*subnet);
        }
    }
    return QString();
}

ExitCode HubCli::serve()
{
    SocketcandServer server(capture, options.serve);
    QString error;
    // A failed listen also ends with PortFailed, though no serial port is at fault.
    if (!server.start(&error)) {
        err << "canhub-cli: cannot listen on " << options.serve.address.toString() << ':' << options.serve.port << ": "
            << error << Qt::endl;
        return PortFailed;
    }
    // Port 0 takes any free one: the one taken is said.
    const QString where = QStringLiteral("%1:%2").arg(server.address().toString()).arg(server.port());
    // Connected before the wait, since clients are served only while the event loop runs.
    QObject::connect(&server, &SocketcandServer::clientEvent,
                     [this](const QString &text) { err << "canhub-cli: socketcand: " << text << Qt::endl; });
    err << "canhub-cli: socketcand listens on " << where << " with the buses can0 to can4"
        << (options.serve.beacon ? ", announced on UDP port 42000" : "") << Qt::endl
        << "canhub-cli: the protocol has no authentication: whoever reaches this address drives the hub"
        << (options.serve.allowed.isEmpty() ? "" : " (from the --allow subnets)") << Qt::endl
        << "canhub-cli: python-can: can.Bus(interface=\"socketcand\", host=\"" << options.serve.address.toString()
        << "\", port=" << server.port() << ", channel=\"can0\"); Ctrl-C ends the server" << Qt::endl;
    // The condition never holds and 0 means no timeout, so only Ctrl-C or a vanished port ends
    // this.
    waitUntil([] { return false; }, 0);
    // waitUntil returns false for both, so portVanished() tells them apart; Ctrl-C is the normal
    // end.
    return portVanished() ? portVanishedExit() : Done;
}
