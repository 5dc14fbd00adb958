// The whole way of a busy bus into the frame log: simulated hub, serial
// line, quiet timer, dispatcher, decoder and table, in one event loop.

#include "bench/pacedhub.h"
#include "bench/shownwindow.h"
#include "mainwindow/mainwindow.h"
#include "sim/rawpty.h"
#include "sim/simulatedhub.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int GiveUpMs = 30000; // a stalled receive path ends the benchmark with an error

// range(0) frames passed on by the hub at once, until all are logged.
void BM_HubTrafficToLog(benchmark::State &state)
{
    SimulatedHub hub;
    MainWindow window;
    HubSession &access = window.session();
    window.listPortsFirst({hub.slavePath()});
    window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    if (!hub.isValid() || !access.reader().port()) {
        state.SkipWithError("no simulated hub");
        return;
    }
    const int n = int(state.range(0));
    QTimer wakeUp; // lets a stalled wait see the clock
    wakeUp.start(100);
    for (auto _ : state) {
        const quint32 target = access.state().frameCount + quint32(n);
        hub.sendFrames(n);
        QElapsedTimer waited;
        waited.start();
        while (access.state().frameCount < target) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (waited.elapsed() > GiveUpMs) {
                state.SkipWithError("frames not logged");
                return;
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_HubTrafficToLog)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr int LineRateSeconds = 30;
constexpr int BurstMs = 10; // the hub passes on what is due every 10 ms

void runEventLoop(int seconds)
{
    QEventLoop run;
    QTimer::singleShot(seconds * 1000, &run, &QEventLoop::quit);
    run.exec();
}

// Lets the window log what was sent after the measured time, so that the
// counts compare; gives up after GiveUpMs.
void drainUntilLogged(HubSession &access, quint32 logged0, quint32 sent)
{
    QElapsedTimer drain;
    drain.start();
    while (access.state().frameCount - logged0 < sent && drain.elapsed() < GiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, BurstMs);
}

// The same for a window whose display is off, which logs no frames: until
// it has read `bytes` bytes.
void drainUntilRead(const qint64 &read, qint64 bytes)
{
    QElapsedTimer drain;
    drain.start();
    while (read < bytes && drain.elapsed() < GiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, BurstMs);
}

// A monitor at work: the window shown, range(0) frames a second from the
// hub in 10 ms bursts for 30 s (0: idle, the port open and nothing coming).
// CPU share of one core for the whole process, hub included, and the
// longest a frame waited to be logged.
void BM_LineRateCpuShareHubInProcess(benchmark::State &state)
{
    SimulatedHub hub;
    MainWindow window;
    HubSession &access = window.session();
    window.listPortsFirst({hub.slavePath()});
    showExposed(window);
    window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    if (!hub.isValid() || !access.reader().port()) {
        state.SkipWithError("no simulated hub");
        return;
    }
    int reads = 0;
    countReads(access, reads);
    const double framesPerSecond = double(state.range(0));
    for (auto _ : state) {
        QElapsedTimer clock;
        quint32 sent = 0, logged0 = access.state().frameCount;
        double maxLagMs = 0;
        QTimer burst;
        burst.setTimerType(Qt::PreciseTimer);
        QObject::connect(&burst, &QTimer::timeout, [&] {
            const auto due = quint32(double(clock.elapsed()) * framesPerSecond / 1000.0);
            // Frames sent but not logged, as time: how far the log lags.
            const quint32 logged = access.state().frameCount - logged0;
            maxLagMs = qMax(maxLagMs, double(sent - logged) * 1000.0 / qMax(framesPerSecond, 1.0));
            if (due > sent) {
                hub.sendFrames(int(due - sent));
                sent = due;
            }
        });
        const std::clock_t cpu0 = std::clock();
        clock.start();
        burst.start(BurstMs);
        runEventLoop(LineRateSeconds);
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        const double wall = double(clock.elapsed()) / 1000.0;
        burst.stop();
        drainUntilLogged(access, logged0, sent);
        state.counters["cpu_percent"] = cpu / wall * 100.0;
        state.counters["max_lag_ms"] = maxLagMs;
        state.counters["frames_sent"] = sent;
        state.counters["frames_logged"] = access.state().frameCount - logged0;
        state.counters["reads_per_s"] = double(reads) / wall;
    }
}
BENCHMARK(BM_LineRateCpuShareHubInProcess)->Arg(0)->Arg(606)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The frames the receive window showed when it last painted: every frame
// read before a paint is in its text by then.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *viewport, const HubSession &session)
        : session(session)
    {
        viewport->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            shownFrames = session.state().frameCount;
        return false;
    }
    const HubSession &session;
    quint32 shownFrames = 0;
};

// How the window of BM_LineRateCpuShare is shown (range(2)).
enum ShownAs : int {
    StartSize,     // as it starts
    Maximised,     // taking the whole screen
    DisplayOff     // at its start size, "开始/停止" pressed: no bytes shown
};

// The same monitor with the hub in a process of its own, as a device is:
// range(0) frames a second in bursts every range(1) ms, the window shown as
// range(2) says. The CPU share of the window's process alone, and the
// longest a frame waited to be logged (sampled every 50 ms). Bursts 10 ms
// apart mostly run into one another and the 250 ms deadline makes the
// reads; 20 ms apart, each is a read.
void BM_LineRateCpuShare(benchmark::State &state)
{
    RawPty pty = openRawPty();
    if (pty.masterFd < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    MainWindow window;
    HubSession &access = window.session();
    window.listPortsFirst({QString::fromStdString(pty.slavePath)});
    const auto shownAs = ShownAs(state.range(2));
    if (shownAs == Maximised)
        window.setWindowState(Qt::WindowMaximized);
    showExposed(window);
    window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    if (!access.reader().port()) {
        state.SkipWithError("port not opened");
        return;
    }
    if (shownAs == DisplayOff)
        window.findChild<QPushButton *>(QStringLiteral("startOrstop"))->click();
    state.counters["window_width"] = window.width();
    state.counters["window_height"] = window.height();
    int reads = 0;
    countReads(access, reads);
    qint64 bytesRead = 0;
    QObject::connect(&access.reader(), &PortReader::bytesRead,
                     [&bytesRead](const QByteArray &read) { bytesRead += read.size(); });
    const double framesPerSecond = double(state.range(0));
    const int frameCount = int(framesPerSecond) * LineRateSeconds;
    const QByteArray bytes = numberedCanFrames(0, frameCount);
    const int frameBytes = frameCount > 0 ? int(bytes.size() / frameCount) : 0;
    for (auto _ : state) {
        const quint32 logged0 = access.state().frameCount;
        const qint64 read0 = bytesRead;
        const pid_t hub = fork();
        if (hub == 0)
            servePaced(pty.masterFd, bytes, frameBytes, framesPerSecond, LineRateSeconds, int(state.range(1)));
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpu0 = std::clock();
        double maxLagMs = 0, maxScreenLagMs = 0;
        PaintWatch painted(window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->viewport(), access);
        painted.shownFrames = logged0;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] {
            // Frames written at least one burst ago.
            const double due = qMax(0.0, double(clock.elapsed() - BurstMs) * framesPerSecond / 1000.0);
            const double logged = double(access.state().frameCount - logged0);
            maxLagMs = qMax(maxLagMs, (due - logged) * 1000.0 / qMax(framesPerSecond, 1.0));
            const double shown = double(painted.shownFrames - logged0);
            maxScreenLagMs = qMax(maxScreenLagMs, (due - shown) * 1000.0 / qMax(framesPerSecond, 1.0));
        });
        sample.start(50);
        runEventLoop(LineRateSeconds);
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        const double wall = double(clock.elapsed()) / 1000.0;
        sample.stop();
        // The hub writes the rest only as the window reads it.
        drainUntilRead(bytesRead, read0 + bytes.size());
        waitpid(hub, nullptr, 0);
        const auto sent = quint32(frameCount);
        if (shownAs != DisplayOff)
            drainUntilLogged(access, logged0, sent);
        else
            maxLagMs = maxScreenLagMs = 0; // nothing is logged or shown to lag
        state.counters["cpu_percent"] = cpu / wall * 100.0;
        state.counters["max_lag_ms"] = maxLagMs;
        state.counters["max_screen_lag_ms"] = maxScreenLagMs;
        state.counters["frames_logged"] = access.state().frameCount - logged0;
        state.counters["bytes_read"] = double(bytesRead - read0);
        state.counters["reads_per_s"] = double(reads) / wall;
    }
    close(pty.masterFd);
    close(pty.slaveFd);
}
BENCHMARK(BM_LineRateCpuShare)
    ->Args({0, BurstMs, StartSize})
    ->Args({606, BurstMs, StartSize})
    ->Args({606, 2 * BurstMs, StartSize})
    ->Args({606, BurstMs, Maximised})
    ->Args({606, BurstMs, DisplayOff})
    ->Args({6060, BurstMs, StartSize})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
