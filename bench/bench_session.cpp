// The whole way of a busy bus into the frame log: simulated hub, serial
// line, quiet timer, dispatcher, decoder and table, in one event loop.

#include "mainwindow/mainwindow.h"
#include "sim/demoport.h"
#include "sim/simulatedhub.h"
#include "support/windowaccess.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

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

} // namespace
