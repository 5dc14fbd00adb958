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

#include <atomic>
#include <ctime>
#include <new>

#include <poll.h>
#include <sys/mman.h>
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
constexpr int BurstMs = 10;  // the hub passes on what is due every 10 ms
constexpr int SampleMs = 50; // how often frames not yet logged or shown are looked at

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

// How long frames waited, from the hub's write of their bytes (`writtenAt`,
// monotonicMicros() per frame of the run): to be logged by a read, and to be
// on the receive window when it painted; every frame read before a paint is
// in its text by then. Measured from the writes, so that a hub process the
// machine holds up does not pass for a late window.
class FrameWaits : public QObject
{
public:
    FrameWaits(QWidget *viewport, const HubSession &session, const std::atomic<qint64> *writtenAt, int frames)
        : session(session)
        , logged0(session.state().frameCount)
        , writtenAt(writtenAt)
        , frames(frames)
    {
        viewport->installEventFilter(this);
        connect(&session, &HubSession::readFinished, this, [this] {
            const int now = logged();
            if (now > loggedBefore) {
                maxLoggedMs = qMax(maxLoggedMs, waitedMs(loggedBefore));
                loggedBefore = now;
            }
        });
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const int now = logged();
            if (now > shown) {
                maxScreenMs = qMax(maxScreenMs, waitedMs(shown));
                shown = now;
            }
        }
        return false;
    }
    // The oldest frames written and not yet logged or shown wait still.
    void sample()
    {
        maxLoggedMs = qMax(maxLoggedMs, waitedMs(loggedBefore));
        maxScreenMs = qMax(maxScreenMs, waitedMs(shown));
    }

    double maxLoggedMs = 0;
    double maxScreenMs = 0;

private:
    int logged() const { return int(session.state().frameCount - logged0); }
    // How long frame `k` has waited, if written.
    double waitedMs(int k) const
    {
        const qint64 at = k < frames ? writtenAt[k].load(std::memory_order_acquire) : 0;
        return at > 0 ? double(monotonicMicros() - at) / 1000.0 : 0;
    }

    const HubSession &session;
    const quint32 logged0;
    const std::atomic<qint64> *writtenAt;
    const int frames;
    int loggedBefore = 0; // frames logged by the last read
    int shown = 0;        // frames on the receive window when it last painted
};

// Frames' write times shared with the hub's process.
struct SharedStamps
{
    explicit SharedStamps(int frames)
        : bytes(size_t(qMax(frames, 1)) * sizeof(std::atomic<qint64>))
    {
        void *shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        at = shared == MAP_FAILED ? nullptr : new (shared) std::atomic<qint64>[size_t(qMax(frames, 1))]();
    }
    ~SharedStamps()
    {
        if (at)
            munmap(at, bytes);
    }
    SharedStamps(const SharedStamps &) = delete;
    SharedStamps &operator=(const SharedStamps &) = delete;

    size_t bytes;
    std::atomic<qint64> *at = nullptr;
};

// How the window of BM_LineRateCpuShare is shown (range(2)).
enum ShownAs : int {
    StartSize,     // as it starts
    Maximised,     // taking the whole screen
    DisplayOff     // at its start size, "开始/停止" pressed: no bytes shown
};

// The same monitor with the hub in a process of its own, as a device is:
// range(0) frames a second in bursts every range(1) ms, the window shown as
// range(2) says. The CPU share of the window's process alone; the longest a
// frame waited from the hub's write to being logged (sampled every
// SampleMs) and to being on screen; and how late the hub itself was to
// write, which a busy machine makes long. Bursts 10 ms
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
        SharedStamps writtenAt(frameCount);
        if (!writtenAt.at) {
            state.SkipWithError("no shared memory");
            return;
        }
        const qint64 start = monotonicMicros();
        const pid_t hub = fork();
        if (hub == 0)
            servePaced(pty.masterFd, bytes, frameBytes, framesPerSecond, LineRateSeconds, int(state.range(1)),
                       writtenAt.at);
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpu0 = std::clock();
        FrameWaits waits(window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->viewport(), access, writtenAt.at,
                         frameCount);
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&waits] { waits.sample(); });
        sample.start(SampleMs);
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
        // How much later than its pace the hub itself wrote, within the run.
        double hubLateMs = 0;
        for (int k = 0; k < frameCount; ++k) {
            const double dueMicros = double(k + 1) / framesPerSecond * 1e6 + BurstMs * 1000.0;
            hubLateMs = qMax(hubLateMs, (double(writtenAt.at[k].load() - start) - dueMicros) / 1000.0);
        }
        const bool shown = shownAs != DisplayOff; // else nothing is logged or shown to wait
        state.counters["cpu_percent"] = cpu / wall * 100.0;
        state.counters["max_lag_ms"] = shown ? waits.maxLoggedMs : 0;
        state.counters["max_screen_lag_ms"] = shown ? waits.maxScreenMs : 0;
        state.counters["hub_late_ms"] = hubLateMs;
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
