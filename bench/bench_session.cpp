// The whole way of a busy bus into the frame log: simulated hub, serial
// line, quiet timer, dispatcher, decoder and table, in one event loop.

#include "mainwindow/mainwindow.h"
#include "sim/demoport.h"
#include "sim/simulatedhub.h"
#include "support/windowaccess.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int GiveUpMs = 30000; // a stalled receive path ends the benchmark with an error

// range(0) frames passed on by the hub at once, until all are logged.
void BM_HubTrafficToLog(benchmark::State &state)
{
    SimulatedHub hub;
    MainWindow window;
    MainWindowTestAccess access(window);
    attachDemoPort(window, hub.slavePath());
    window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    if (!hub.isValid() || !access.serial()) {
        state.SkipWithError("no simulated hub");
        return;
    }
    const int n = int(state.range(0));
    QTimer wakeUp; // lets a stalled wait see the clock
    wakeUp.start(100);
    for (auto _ : state) {
        const quint32 target = access.frameCount() + quint32(n);
        hub.sendFrames(n);
        QElapsedTimer waited;
        waited.start();
        while (access.frameCount() < target) {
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

// A monitor at work: the window shown, range(0) frames a second from the
// hub in 10 ms bursts for 30 s (0: idle, the port open and nothing coming).
// CPU share of one core for the whole process, hub included, and the
// longest a frame waited to be logged.
void BM_LineRateCpuShare(benchmark::State &state)
{
    SimulatedHub hub;
    MainWindow window;
    MainWindowTestAccess access(window);
    attachDemoPort(window, hub.slavePath());
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    if (!hub.isValid() || !access.serial()) {
        state.SkipWithError("no simulated hub");
        return;
    }
    const double framesPerSecond = double(state.range(0));
    for (auto _ : state) {
        QElapsedTimer clock;
        quint32 sent = 0, logged0 = access.frameCount();
        double maxLagMs = 0;
        QTimer burst;
        burst.setTimerType(Qt::PreciseTimer);
        QObject::connect(&burst, &QTimer::timeout, [&] {
            const auto due = quint32(double(clock.elapsed()) * framesPerSecond / 1000.0);
            // Frames sent but not logged, as time: how far the log lags.
            const quint32 logged = access.frameCount() - logged0;
            maxLagMs = qMax(maxLagMs, double(sent - logged) * 1000.0 / qMax(framesPerSecond, 1.0));
            if (due > sent) {
                hub.sendFrames(int(due - sent));
                sent = due;
            }
        });
        const std::clock_t cpu0 = std::clock();
        clock.start();
        burst.start(BurstMs);
        QEventLoop run;
        QTimer::singleShot(LineRateSeconds * 1000, &run, &QEventLoop::quit);
        run.exec();
        const double cpu = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        const double wall = double(clock.elapsed()) / 1000.0;
        burst.stop();
        QElapsedTimer drain;
        drain.start();
        while (access.frameCount() - logged0 < sent && drain.elapsed() < GiveUpMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, BurstMs);
        state.counters["cpu_percent"] = cpu / wall * 100.0;
        state.counters["max_lag_ms"] = maxLagMs;
        state.counters["frames_sent"] = sent;
        state.counters["frames_logged"] = access.frameCount() - logged0;
    }
}
BENCHMARK(BM_LineRateCpuShare)->Arg(0)->Arg(606)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
