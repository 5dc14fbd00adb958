// The trace at work: its share of a core at line rate beside the window
// without it, a filter changed and the window opened over a million frames,
// and what a stored frame costs in memory.

#include "bench/dbcfile.h"
#include "bench/linerate.h"
#include "bench/pacedhub.h"
#include "bench/shownwindow.h"
#include "capture/capture.h"
#include "session/hubsession.h"
#include "sim/rawpty.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>

namespace {

constexpr int LineRate = 606;        // frames a second: the serial line full
// Seconds of each line-rate run; CANHUB_BENCH_SECONDS for shorter or longer ones.
const int LineRateSeconds = qEnvironmentVariableIntValue("CANHUB_BENCH_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("CANHUB_BENCH_SECONDS")
                                : 20;
constexpr int BurstMs = 10;
constexpr int Million = 1000000;
constexpr int SettleMs = 300;        // for the window to lay out and paint what it shows
constexpr int DbcMessages = 500;

// A DBC file of 500 messages, IDs 100 to 2F3: a quarter of the traffic's IDs.
bool loadDbc(Capture &capture)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bench.dbc")));
    const QByteArray text = dbcText(std::numeric_limits<qsizetype>::max(), DbcMessages);
    QString reason;
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush()
           && capture.loadDbc(file.fileName(), &reason);
}

// Frames as a busy bus carries them: 200 IDs, both directions, 8 data bytes.
template <typename Take> void busyBusFrames(int frames, qint64 fromUs, Take take)
{
    QByteArray data(8, '\0');
    for (int n = 0; n < frames; ++n) {
        for (int i = 0; i < 8; ++i)
            data[i] = char(n + i);
        CanFrame frame = makeCanFrame(quint32(0x100 + n % 200), n % 7 == 0, false, data);
        frame.timeUs = fromUs + qint64(n) * 1650;
        if (n % 10 == 0) {
            frame.direction = CanFrame::Direction::Sent;
            frame.channels = 0x01;
        }
        take(frame);
    }
}

void fillStore(TraceStore &store, int frames, qint64 fromUs = 1767175200000000)
{
    busyBusFrames(frames, fromUs, [&store](const CanFrame &frame) { store.append(frame); });
}

void fillCapture(Capture &capture, int frames)
{
    busyBusFrames(frames, 1767175200000000, [&capture](const CanFrame &frame) { capture.take(frame); });
}

// The window shown at line rate from a hub in its own process, the trace
// window never opened (range(0) 0), shown and following beside it (1), and
// so with a DBC file of 500 messages loaded (2).
// CPU share of the window's process.
void BM_LineRateCpuWithTrace(benchmark::State &state)
{
    RawPty pty = openRawPty();
    if (pty.masterFd < 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    MainWindow window;
    window.listPortsFirst({QString::fromStdString(pty.slavePath)});
    showExposed(window);
    window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    if (!window.session().reader().port()) {
        state.SkipWithError("port not opened");
        return;
    }
    if (state.range(0)) {
        window.showTrace();
        showExposed(*window.traceWindow());
    }
    if (state.range(0) == 2 && !loadDbc(window.frameCapture())) {
        state.SkipWithError("DBC file not loaded");
        return;
    }
    const int frameCount = LineRate * LineRateSeconds;
    const QByteArray bytes = numberedCanFrames(0, frameCount);
    for (auto _ : state) {
        state.counters["cpu_percent"] =
            cpuPercentWhileServed(pty.masterFd, bytes, frameCount, LineRate, LineRateSeconds, BurstMs, SettleMs);
        state.counters["traced"] = double(window.traceStore().size());
        if (state.range(0)) {
            const QScrollBar *bar = window.traceWindow()->traceView()->verticalScrollBar();
            state.counters["following"] = bar->value() == bar->maximum() ? 1 : 0;
        }
    }
    close(pty.masterFd);
    close(pty.slaveFd);
}
// Alternated three times, so that both see the machine alike.
BENCHMARK(BM_LineRateCpuWithTrace)->Arg(0)->Arg(1)->Arg(2)->Arg(0)->Arg(1)->Arg(2)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// One refresh of the shown, following trace as line rate makes it: the
// frames of a refresh stored, then caught up with and painted, with the
// window's overview of 2,048 IDs. range(0): frames already stored; range(1)
// 1: a DBC file of 500 messages loaded, a row selected.
void BM_FollowedRefresh(benchmark::State &state)
{
    HubSession session;
    Capture capture(session);
    fillCapture(capture, int(state.range(0)));
    TraceWindow window(capture);
    showExposed(window);
    if (state.range(1) && !loadDbc(capture)) {
        state.SkipWithError("DBC file not loaded");
        return;
    }
    window.refresh();
    if (state.range(1))
        window.traceView()->selectRow(window.traceModel().rowCount() - 1);
    runEventLoopMs(SettleMs);
    constexpr int FramesPerRefresh = LineRate * TraceRefreshMs / 1000;
    quint32 n = 0;
    QByteArray data(8, '\0');
    for (auto _ : state) {
        for (int k = 0; k < FramesPerRefresh; ++k, ++n) {
            data[0] = char(n);
            CanFrame frame = makeCanFrame(n & 0x7FF, false, false, data);
            frame.timeUs = 1767175200000000 + qint64(n) * 1650;
            capture.take(frame);
        }
        window.refresh();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FollowedRefresh)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({Million, 0})
    ->Args({Million, 1})
    ->Unit(benchmark::kMicrosecond);

// A filter typed over a million stored frames, the window shown: the rows
// anew and painted.
void BM_FilterOverMillion(benchmark::State &state)
{
    HubSession session;
    Capture capture(session);
    fillCapture(capture, Million);
    TraceWindow window(capture);
    showExposed(window);
    runEventLoopMs(SettleMs);
    const QString filters[] = {QStringLiteral("123"), QStringLiteral("100:700 rx"), QStringLiteral("~150"),
                               QString()};
    int k = 0;
    for (auto _ : state) {
        window.applyFilter(filters[k++ % 4]);
        QCoreApplication::processEvents();
    }
    state.counters["frames"] = double(capture.trace().size());
}
BENCHMARK(BM_FilterOverMillion)->Iterations(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The trace window made and shown over a million frames, until painted.
void BM_OpenOverMillion(benchmark::State &state)
{
    HubSession session;
    Capture capture(session);
    fillCapture(capture, Million);
    for (auto _ : state) {
        auto window = std::make_unique<TraceWindow>(capture);
        showExposed(*window);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->traceModel().rowCount());
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOverMillion)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Resident memory a million frames add, and after three million: the
// store holds the newest million and stays flat.
void BM_MemoryPerFrame(benchmark::State &state)
{
    for (auto _ : state) {
        const qint64 before = residentBytes();
        auto store = std::make_unique<TraceStore>();
        fillStore(*store, Million);
        const qint64 atMillion = residentBytes();
        fillStore(*store, 2 * Million, 1767175200000000 + qint64(Million) * 1650);
        const qint64 atThree = residentBytes();
        state.counters["bytes_per_frame"] = double(atMillion - before) / Million;
        state.counters["rss_1M_MB"] = double(atMillion) / 1e6;
        state.counters["rss_3M_MB"] = double(atThree) / 1e6;
        state.counters["kept"] = double(store->size());
    }
}
BENCHMARK(BM_MemoryPerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
