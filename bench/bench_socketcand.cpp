// The socketcand server at work: the share of a core the session takes at
// line rate alone, and with the server serving 8 clients; and at ten times
// the line rate, the frames each client that reads gets of those the hub
// passed on.

#include "bench/pacedhub.h"
#include "bench/shownwindow.h"
#include "capture/capture.h"
#include "server/socketcandserver.h"
#include "session/hubsession.h"
#include "sim/rawpty.h"

#include <QEventLoop>
#include <QSerialPort>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace {

constexpr int LineRate = 606; // frames a second: the serial line full
const int RunSeconds = qEnvironmentVariableIntValue("CANHUB_BENCH_SECONDS") > 0
                           ? qEnvironmentVariableIntValue("CANHUB_BENCH_SECONDS")
                           : 20;
constexpr int BurstMs = 10;
constexpr int Clients = 8;
constexpr int SettleMs = 1000; // for the last frames to reach the clients
constexpr int LineBaud = 115200;

void runEventLoop(int ms)
{
    QEventLoop run;
    QTimer::singleShot(ms, &run, &QEventLoop::quit);
    run.exec();
}

// Reads one socket until `text` has come, or the socket ends.
bool readUntil(int fd, const char *text)
{
    QByteArray got;
    char buffer[256];
    while (!got.contains(text)) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        got.append(buffer, int(n));
    }
    return true;
}

// The clients in a process of their own, after fork: system calls only.
// Each opens can0 in raw mode and counts the frames it reads into
// frames[k] until `stop` is set.
[[noreturn]] void serveClients(quint16 port, std::atomic<qint64> *frames, std::atomic<int> *stop)
{
    int fds[Clients];
    for (int k = 0; k < Clients; ++k) {
        fds[k] = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fds[k], reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 || !readUntil(fds[k], "< hi >"))
            _exit(1);
        const char open[] = "< open can0 >";
        const char raw[] = "< rawmode >";
        if (write(fds[k], open, sizeof open - 1) < 0 || !readUntil(fds[k], "< ok >")
            || write(fds[k], raw, sizeof raw - 1) < 0 || !readUntil(fds[k], "< ok >"))
            _exit(1);
        frames[k].store(0);
    }
    pollfd polled[Clients];
    for (int k = 0; k < Clients; ++k)
        polled[k] = {fds[k], POLLIN, 0};
    char buffer[65536];
    while (!stop->load()) {
        if (poll(polled, Clients, 50) <= 0)
            continue;
        for (int k = 0; k < Clients; ++k) {
            if (!(polled[k].revents & POLLIN))
                continue;
            const ssize_t n = read(fds[k], buffer, sizeof buffer);
            qint64 ends = 0;
            for (ssize_t i = 0; i < n; ++i)
                ends += buffer[i] == '>';
            frames[k].fetch_add(ends);
        }
    }
    _exit(0);
}

struct Shared
{
    std::atomic<qint64> frames[Clients];
    std::atomic<int> stop;
};

// A session on a pseudo-terminal whose hub runs in its own process at
// range(1) frames a second; range(0) 0: the session alone, 1: with the
// server and 8 clients in a process of their own. The CPU share of the
// session's process, and the frames the clients did not get.
void BM_ServerAtRate(benchmark::State &state)
{
    const bool served = state.range(0) != 0;
    const double rate = double(state.range(1));
    RawPty pty = openRawPty();
    if (pty.masterFd < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    HubSession session;
    Capture capture(session, Capture::Trace::NotKept);
    if (session.openPort({QString::fromStdString(pty.slavePath), LineBaud, QSerialPort::OneStop})) {
        state.SkipWithError("port not opened");
        return;
    }
    quint64 framesOnLine = 0;
    QObject::connect(&capture, &Capture::frameOnLine, [&framesOnLine] { ++framesOnLine; });
    SocketcandOptions options;
    options.port = 0;
    std::unique_ptr<SocketcandServer> server;
    if (served) {
        server = std::make_unique<SocketcandServer>(capture, options);
        QString error;
        if (!server->start(&error)) {
            state.SkipWithError("server did not listen");
            return;
        }
    }
    auto *shared = static_cast<Shared *>(
        mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    const int frameCount = int(rate * RunSeconds);
    const QByteArray bytes = numberedCanFrames(0, frameCount);
    for (auto _ : state) {
        framesOnLine = 0;
        shared->stop.store(0);
        pid_t clients = -1;
        if (served) {
            for (auto &f : shared->frames)
                f.store(-1);
            clients = fork();
            if (clients == 0)
                serveClients(server->port(), shared->frames, &shared->stop);
            QElapsedTimer waited;
            waited.start();
            while (server->clientCount() < Clients && waited.elapsed() < 10000)
                runEventLoop(10);
            runEventLoop(200); // the clients into raw mode
        }
        const pid_t hub = fork();
        if (hub == 0)
            servePaced(pty.masterFd, bytes, int(bytes.size() / frameCount), rate, RunSeconds, BurstMs);
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpu0 = std::clock();
        // Until the hub has written its last frame: what falls behind the
        // line's pace holds the hub up, and is counted in the time.
        runEventLoop(RunSeconds * 1000);
        while (waitpid(hub, nullptr, WNOHANG) == 0)
            runEventLoop(BurstMs);
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        const double wall = double(clock.elapsed()) / 1000.0;
        runEventLoop(SettleMs);
        shared->stop.store(1);
        if (clients > 0)
            waitpid(clients, nullptr, 0);
        state.counters["cpu_percent"] = cpu / wall * 100.0;
        state.counters["behind_s"] = wall - RunSeconds;
        state.counters["frames"] = double(framesOnLine);
        if (served) {
            qint64 fewest = framesOnLine;
            for (const auto &f : shared->frames)
                fewest = qMin(fewest, f.load()); // its answers were read before it counted
            state.counters["lost_worst_client"] = double(qint64(framesOnLine) - fewest);
            state.counters["clients"] = server->clientCount();
        }
    }
    munmap(shared, sizeof(Shared));
    close(pty.masterFd);
    close(pty.slaveFd);
}
// Alternated, so that both see the machine alike: at line rate, then at ten times.
BENCHMARK(BM_ServerAtRate)
    ->Args({0, LineRate})
    ->Args({1, LineRate})
    ->Args({0, LineRate})
    ->Args({1, LineRate})
    ->Args({0, 10 * LineRate})
    ->Args({1, 10 * LineRate})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
