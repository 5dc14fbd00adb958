#ifndef HUBCLI_H
#define HUBCLI_H

#include "capture/capture.h"
#include "capture/logreplay.h"
#include "server/socketcandserver.h"
#include "session/hubprofile.h"
#include "session/hubsession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// How canhub-cli ends. PortFailed also when the port vanished while in use.
enum ExitCode { Done = 0, BadArguments = 1, PortFailed = 2, NoAnswer = 3, WrongAnswer = 4, WriteFailed = 5 };

struct CliOptions
{
    QString port;
    int baud = 115200;
    bool json = false;
    int timeoutMs = 2000;
    quint8 targets = 1; // --to, bit n: CANn
    bool log = false;   // dump --log
    int count = 0;      // 0: no end
    int everyMs = 0;    // send --every
    double seconds = 0; // dump, record: 0 for no end
    ReplayOptions replay;
    QString format;          // convert: the output's format by name; empty: by suffix
    SocketcandOptions serve; // serve: --listen, --allow, --beacon
    QString dbc;             // --dbc: the DBC file of encode, decode and send
};

// One command of canhub-cli on one session: each request waits for its
// reply, for at most the timeout. Messages go to standard error, data to
// standard output.
class HubCli
{
public:
    explicit HubCli(const CliOptions &options);

    // The port named, or the only one the system lists.
    ExitCode open();

    ExitCode version();
    ExitCode query(const QStringList &targets);
    ExitCode exportProfile(const QString &path);
    ExitCode applyProfile(const QString &path);
    ExitCode reset();
    ExitCode send(const QStringList &frames);
    ExitCode dump();
    ExitCode record(const QString &path);
    ExitCode replay(const QString &path);
    // A log to another file, in the format of its suffix or --format; no port.
    ExitCode convert(const QString &in, const QString &out);
    // The hub as a serial-line CAN adapter on a pseudo-terminal, until Ctrl-C.
    ExitCode bridge(const QString &kind, const QString &link);
    // The hub as a socketcand server on the network, until Ctrl-C.
    ExitCode serve();

    HubSession &hubSession() { return session; }
    const CliOptions &cliOptions() const { return options; }
    // Runs the event loop until `done` holds, Ctrl-C is pressed, the port
    // vanishes or the timeout (0: none) passes; false unless `done` held.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    ExitCode noAnswer(const QString &request);
    // The port went while a command used it: said once, PortFailed.
    bool portVanished() const { return portGone; }
    ExitCode portVanishedExit();

private:
    // The status lines of a query reply, and its values.
    struct QueryAnswer
    {
        QStringList lines;
        std::optional<ChannelReport> channel;
        std::optional<TransparentReport> transparent;
    };
    std::optional<QueryAnswer> ask(const QueryRequest &request);
    void drainLine(qint64 bytes);

    CliOptions options;
    QString portName; // as opened
    bool portGone = false;
    HubSession session;
    Capture capture;
    QTextStream out;
    QTextStream err;
};

// can0 to can4, uart or transparent.
bool isQueryTarget(const QString &name);

// The command line's texts are UTF-8 whatever the locale.
void setUtf8(QTextStream &stream);

// Ctrl-C, a kill and a closed terminal end a wait of HubCli instead of the
// process, so that files are written whole.
void catchInterrupts();
bool interrupted();

#endif // HUBCLI_H
