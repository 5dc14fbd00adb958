/*
 * Serves one socketcand connection. Bytes from the socket are cut into messages, parsed, checked
 * against the current mode and carried out through the server or the client's own periodic jobs.
 * Answers and frames share one outgoing stream, whose queued and sent byte counts show how many
 * frames are still unsent. Too many errors in a row or too much left unread leads to cut(), which
 * sets closing; from then on input, frames and ordinary writes are ignored.
 */
#include "server/socketcandclient.h"

#include "protocol/channelnames.h"
#include "server/socketcandserver.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

const QByteArray Ok = "< ok >";
const QByteArray Echo = "< echo >";

// Errors in a row, with no message read between, before the client is closed.
constexpr int RepeatedErrorLimit = 8;
// How long frames wait after the answer to rawmode has gone out.
constexpr int RawModeSettleMs = 50; // milliseconds
// What a client may leave unread in all: answers to a client that writes
// and does not read pile up as frames do.
constexpr qint64 UnreadBytesLimit = 1024 * 1024; // bytes
// How long a client that is cut off has to take its last line.
constexpr int ClosingGraceMs = 1000; // milliseconds
constexpr qint64 MicrosPerMs = 1000;

using Kind = ClientLine::Kind;
using Mode = SocketcandClient::Mode;

// What each mode takes; the rest is answered "not in this mode".
struct ModeRule
{
    Mode mode;
    std::initializer_list<Kind> kinds;
};
// Open is listed for NoBus alone and no command leads back to that mode, so a client chooses its
// bus once per connection.
const ModeRule ModeRules[] = {
    {Mode::NoBus, {Kind::Open, Kind::Echo}},
    {Mode::Bcm,
     {Kind::Send, Kind::Add, Kind::Update, Kind::Delete, Kind::Echo, Kind::RawMode, Kind::BcmMode, Kind::ControlMode}},
    {Mode::Raw, {Kind::Send, Kind::Echo, Kind::RawMode, Kind::BcmMode, Kind::ControlMode}},
    {Mode::Control, {Kind::Statistics, Kind::Echo, Kind::RawMode, Kind::BcmMode, Kind::ControlMode}},
};

// A mode without a rule allows nothing.
bool allowedIn(Mode mode, Kind kind)
{
    for (const ModeRule &rule : ModeRules)
        if (rule.mode == mode)
            return std::find(rule.kinds.begin(), rule.kinds.end(), kind) != rule.kinds.end();
    return false;
}

} // namespace

SocketcandClient::SocketcandClient(QTcpSocket *socket, SocketcandServer &server, int queueLimit, QObject *parent)
    : QObject(parent)
    , socket(socket)
    , peerName(socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort()))
    , server(server)
    , queueLimit(queueLimit)
    , jobs(server.session())
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &SocketcandClient::readInput);
    connect(socket, &QTcpSocket::bytesWritten, this, &SocketcandClient::bytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, [this] { emit finished(this); });
    holdTimer.setSingleShot(true);
    connect(&holdTimer, &QTimer::timeout, this, &SocketcandClient::releaseHeld);
    connect(&statisticsTimer, &QTimer::timeout, this, &SocketcandClient::sendStatistics);
    abortTimer.setSingleShot(true);
    connect(&abortTimer, &QTimer::timeout, socket, &QTcpSocket::abort);
    // Sent after bytesWritten is connected and through write(), so both byte counts start with the
    // greeting and stay comparable.
    write("< hi >");
}

SocketcandClient::~SocketcandClient()
{
    jobs.stopAll();
    // The socket is a child and is destroyed after this body has run; a disconnected signal from
    // it then must not reach the lambda that emits finished().
    socket->disconnect(this);
}

void SocketcandClient::readInput()
{
    input.append(socket->readAll());
    // Tested on each pass because handling a message can cut the client off; messages still
    // buffered are then left alone.
    while (!closing) {
        const std::optional<ClientMessages::Piece> piece = input.next();
        if (!piece)
            break;
        if (piece->message.isEmpty())
            fail(piece->error);
        else
            handle(piece->message);
    }
}

void SocketcandClient::handle(const QByteArray &message)
{
    const ParsedClientLine parsed = parseClientLine(message);
    if (!parsed.line) {
        fail(parsed.error);
        return;
    }
    if (!allowedIn(current, parsed.line->kind)) {
        fail("not in this mode");
        return;
    }
    const QByteArray wrong = obey(*parsed.line);
    if (!wrong.isEmpty()) {
        fail(wrong);
        return;
    }
    // Reached only by a message that was parsed, allowed and obeyed, so just these end a run of
    // errors.
    errorsInRow = 0;
}

// What the line asks, done; an error text when it cannot be.
QByteArray SocketcandClient::obey(const ClientLine &line)
{
    switch (line.kind) {
    case Kind::Open:
        return open(line.bus);
    case Kind::RawMode:
        return enterRawMode();
    case Kind::BcmMode:
    case Kind::ControlMode:
        current = line.kind == Kind::BcmMode ? Mode::Bcm : Mode::Control;
        write(Ok);
        return {};
    case Kind::Echo:
        write(Echo);
        return {};
    case Kind::Send:
        server.sendFrom(this, line.frame);
        return {};
    case Kind::Add:
        return addJob(line);
    case Kind::Update:
    case Kind::Delete:
        return changeJob(line);
    case Kind::Statistics:
        setStatistics(line.statisticsMs);
        return {};
    }
    return "unknown command";
}

QByteArray SocketcandClient::open(const QByteArray &bus)
{
    const int index = interfaceIndex(bus);
    if (index < 0 || index >= CanChannelCount) {
        // The protocol ends the connection on a bus it does not serve.
        write(errorMessage("no such bus: can0 to can4"));
        // The empty return keeps handle() from treating an answer already written as a further
        // error.
        cut("asked for a bus it does not serve");
        return {};
    }
    busIndex = index;
    current = Mode::Bcm;
    write(Ok);
    return {};
}

QByteArray SocketcandClient::enterRawMode()
{
    current = Mode::Raw;
    write(Ok);
    // Pushes the answer out now, so the settling time does not start while it still waits for the
    // event loop. Asking for raw mode again restarts the wait.
    socket->flush();
    holdingFrames = true;
    holdTimer.start(RawModeSettleMs);
    return {};
}

// The index found here is used for jobs as well: jobFrames and the rows of jobs run in parallel,
// and each add or remove must be made in both. Standard 123 and extended 00000123 are different
// jobs.
int SocketcandClient::jobIndex(const CanFrame &frame) const
{
    for (int k = 0; k < jobFrames.size(); ++k)
        if (jobFrames.at(k).id == frame.id && jobFrames.at(k).extended == frame.extended)
            return k;
    return -1;
}

// A job of an ID already running is replaced; one of no interval sends once.
QByteArray SocketcandClient::addJob(const ClientLine &line)
{
    if (line.periodUs == 0) {
        server.sendFrom(this, line.frame);
        return {};
    }
    const int existing = jobIndex(line.frame);
    if (existing >= 0) {
        jobs.removeRow(existing);
        jobFrames.removeAt(existing);
    }
    SendListRow row;
    row.frame = line.frame;
    row.targets = quint8(1u << busIndex);
    // Rounds up to whole milliseconds, so a job never runs faster than asked: 1500 us gives (1500
    // + 999) / 1000 = 2 ms, and 2000 us stays 2 ms.
    row.periodMs = int(qMax<qint64>(1, (line.periodUs + MicrosPerMs - 1) / MicrosPerMs));
    const int k = jobs.addRow(row);
    jobFrames.append(line.frame);
    jobs.start(k);
    return {};
}

// An update keeps the job's timing; a delete ends it.
QByteArray SocketcandClient::changeJob(const ClientLine &line)
{
    const int k = jobIndex(line.frame);
    if (k < 0)
        return "no such job";
    if (line.kind == Kind::Delete) {
        jobs.removeRow(k);
        jobFrames.removeAt(k);
        return {};
    }
    // Starting from the existing row keeps its period and target channel; only the frame is
    // replaced. Its ID is unchanged, since the job was found by it.
    SendListRow row = jobs.row(k);
    row.frame = line.frame;
    jobs.setRow(k, row);
    jobFrames[k] = line.frame;
    return {};
}

void SocketcandClient::setStatistics(int intervalMs)
{
    if (intervalMs == 0)
        statisticsTimer.stop();
    else
        statisticsTimer.start(intervalMs);
}

void SocketcandClient::sendStatistics()
{
    write(server.statisticsOf(busIndex));
}

void SocketcandClient::fail(const QByteArray &error)
{
    write(errorMessage(error));
    // The error is answered first, so the client reads the eighth one before the line that says it
    // is disconnected.
    if (++errorsInRow >= RepeatedErrorLimit)
        cut("wrote " + QByteArray::number(errorsInRow) + " errors in a row");
}

void SocketcandClient::deliver(const QByteArray &frameLine)
{
    if (current != Mode::Raw || closing)
        return;
    // Frames written but not yet sent and frames held back count together: at a limit of 100, with
    // 60 written and 40 held, the next one cuts the client off.
    if (int(frameEnds.size() + held.size()) >= queueLimit) {
        cut("left " + QByteArray::number(queueLimit) + " frames unread");
        return;
    }
    if (holdingFrames) {
        held.append(frameLine);
        return;
    }
    write(frameLine);
    // Remembers where in the outgoing stream this frame ends. After a 6-byte greeting, a 30-byte
    // frame ends at 36 and counts as unsent until bytesGone reaches 36.
    frameEnds.push_back(bytesQueued);
}

void SocketcandClient::releaseHeld()
{
    // Cleared first, or deliver() would put the lines straight back into held.
    holdingFrames = false;
    // Taken out of held so that the lines are not counted twice against the limit, and so that a
    // cut() clearing held does not disturb the loop. If the client has left raw mode meanwhile,
    // deliver() drops them.
    const QList<QByteArray> lines = std::exchange(held, {});
    for (const QByteArray &line : lines)
        deliver(line);
}

void SocketcandClient::write(const QByteArray &bytes)
{
    if (closing)
        return;
    socket->write(bytes);
    bytesQueued += bytes.size();
    // Covers answers as well as frames, which the frame limit in deliver() does not.
    if (socket->bytesToWrite() > UnreadBytesLimit)
        cut("left " + QByteArray::number(socket->bytesToWrite()) + " bytes unread");
}

void SocketcandClient::bytesWritten(qint64 bytes)
{
    bytesGone += bytes;
    // The ends are in ascending order, so the loop can stop at the first frame not fully sent; a
    // partly sent one still counts.
    while (!frameEnds.empty() && frameEnds.front() <= bytesGone)
        frameEnds.pop_front();
}

// The last line says why; a client that does not read it is dropped anyway.
void SocketcandClient::cut(const QByteArray &reason)
{
    if (closing)
        return;
    // Set before anything else, so that calls coming back in through the signals below find the
    // client closed. The last line therefore goes directly to the socket, as write() would now
    // refuse it.
    closing = true;
    socket->write(errorMessage("disconnected: " + reason));
    jobs.stopAll();
    statisticsTimer.stop();
    held.clear();
    emit cutOff(this, reason);
    socket->disconnectFromHost();
    // disconnectFromHost() first waits for queued bytes to go out, which a client that does not
    // read can delay without end; the timer then aborts the socket. With nothing queued it may be
    // unconnected already and needs no timer.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        abortTimer.start(ClosingGraceMs);
}
