// The plot at work: the program's share of a core at line rate with eight
// signals plotted and followed, beside the trace alone; and a log's ten
// million points of one signal zoomed out whole and panned, with what a
// point costs in memory.

#include "bench/linerate.h"
#include "bench/pacedhub.h"
#include "bench/shownwindow.h"
#include "capture/capture.h"
#include "logformats/candump.h"
#include "plot/plotwindow.h"
#include "session/hubsession.h"
#include "sim/hubwire.h"
#include "sim/rawpty.h"
#include "trace/tracewindow.h"

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int LineRate = 606; // frames a second: the serial line full
// Seconds of each line-rate run; CANHUB_BENCH_SECONDS for shorter or longer ones.
const int LineRateSeconds = qEnvironmentVariableIntValue("CANHUB_BENCH_SECONDS") > 0
                                ? qEnvironmentVariableIntValue("CANHUB_BENCH_SECONDS")
                                : 20;
constexpr int BurstMs = 10;
constexpr int SettleMs = 300;
constexpr int TenMillion = 10000000;
constexpr qint64 LogStartUs = 1767175200000000;
constexpr qint64 LogFrameUs = 1650; // the line's pace: 10 M frames are 4.6 hours
constexpr int LogChunkFrames = 100000;

// The eight signals a user watches on the demo's vehicle.
std::vector<PlotSource> eightSignals(const DbcDatabase &dbc)
{
    std::vector<PlotSource> sources;
    for (quint32 id : {0x123u, 0x124u}) {
        const DbcMessage *m = dbc.message(id, false);
        for (const DbcSignal &s : m->signalList)
            sources.push_back(PlotSource::dbcSignal(*m, s));
    }
    sources.push_back(PlotSource::rawBits(0x123, false, 0, 8));
    return sources;
}

// The main window and the trace shown and following at line rate, with
// docs/demo.dbc, the hub in its own process sending the vehicle's traffic;
// range(0) 1: eight signals plotted and followed beside them.
// CPU share of the window's process.
void BM_LineRateCpuWithPlot(benchmark::State &state)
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
    QString reason;
    if (!window.session().reader().port() || !window.frameCapture().loadDbc(QStringLiteral(DEMO_DBC), &reason)) {
        state.SkipWithError("port not opened or DBC file not loaded");
        return;
    }
    window.showTrace();
    showExposed(*window.traceWindow());
    std::unique_ptr<PlotWindow> plot;
    if (state.range(0)) {
        plot = std::make_unique<PlotWindow>(window.frameCapture().plotSeries(), &window.traceStore());
        for (const PlotSource &source : eightSignals(window.frameCapture().dbc()))
            plot->addSource(source);
        showExposed(*plot);
    }
    const int frameCount = LineRate * LineRateSeconds;
    QByteArray bytes;
    for (int n = 0; n < frameCount; ++n)
        bytes += canFrameMessage(engineTrafficFrame(quint32(n)), 0);
    for (auto _ : state) {
        state.counters["cpu_percent"] =
            cpuPercentWhileServed(pty.masterFd, bytes, frameCount, LineRate, LineRateSeconds, BurstMs, SettleMs);
        state.counters["traced"] = double(window.traceStore().size());
        if (plot) {
            const TraceStore &store = window.traceStore();
            state.counters["following"] = plot->following();
            // How far behind the newest frame the plot's right edge is: up to a refresh.
            state.counters["lag_ms"] = double(store.at(store.endSerial() - 1).timeUs - plot->shownToUs()) / 1000;
            state.counters["points_0"] = double(plot->series(0).size());
        }
    }
    close(pty.masterFd);
    close(pty.slaveFd);
}
// Alternated three times, so that both see the machine alike.
BENCHMARK(BM_LineRateCpuWithPlot)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// A candump log of ten million frames of ID 123 whose speed runs up and
// down, made once for the benchmarks below.
QString tenMillionFrameLog(QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("drive.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray out;
    QByteArray data(8, '\0');
    for (int n = 0; n < TenMillion; ++n) {
        const int speed = (n / 7) % 32000;
        data[0] = char(speed & 0xFF);
        data[1] = char(speed >> 8);
        data[2] = char(n);
        CanFrame frame = makeCanFrame(0x123, false, false, data);
        frame.timeUs = LogStartUs + qint64(n) * LogFrameUs;
        appendFrameLines(out, frame);
        if ((n + 1) % LogChunkFrames == 0) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    return path;
}

struct TenMillionPlot
{
    QTemporaryDir dir;
    SeriesSet set;
    std::unique_ptr<PlotWindow> window;
    double logReadSeconds = 0;
    double bytesPerPoint = 0;
    double residentMB = 0;
    QString error;
};

// The signal of the log in a shown plot window. Its memory a point is what
// reading the log into the series and drawing all of it added to the shown,
// empty window.
TenMillionPlot &tenMillionPlot()
{
    static TenMillionPlot p;
    if (p.window || !p.error.isEmpty())
        return p;
    const QString log = tenMillionFrameLog(p.dir);
    const DbcLoad demo = DbcDatabase::load(QStringLiteral(DEMO_DBC));
    if (log.isEmpty() || !demo.ok()) {
        p.error = QStringLiteral("no log or no docs/demo.dbc");
        return p;
    }
    const DbcMessage *engine = demo.database.message(0x123, false);
    p.window = std::make_unique<PlotWindow>(p.set, nullptr);
    p.window->addSource(PlotSource::dbcSignal(*engine, engine->signalList.first()));
    showExposed(*p.window);
    QCoreApplication::processEvents();
    const qint64 before = residentBytes();
    QElapsedTimer read;
    read.start();
    if (!p.set.takeLog(log, &p.error)) {
        p.window.reset();
        return p;
    }
    p.logReadSeconds = double(read.elapsed()) / 1000;
    p.window->zoomToAll();
    QCoreApplication::processEvents();
    p.residentMB = double(residentBytes()) / 1e6;
    p.bytesPerPoint = double(residentBytes() - before) / double(p.window->series(0).size());
    return p;
}

// range(0) 0: zoomed out to all ten million points; 1: panned by a
// quarter of the span, from a view of a tenth of them; each until painted.
void BM_TenMillionPoints(benchmark::State &state)
{
    TenMillionPlot &p = tenMillionPlot();
    if (!p.window) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    PlotWindow &w = *p.window;
    const qint64 first = w.series(0).timesUs().front();
    const qint64 last = w.series(0).timesUs().back();
    w.showSpan(first + (last - first) / 2, first + (last - first) / 2 + (last - first) / 10);
    QCoreApplication::processEvents();
    int k = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            w.zoomToAll();
        } else {
            w.panBy(k++ % 2 ? 0.25 : -0.25);
        }
        w.plotWidget()->replot(); // drawn now, not at the next event loop pass
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (state.range(0) == 0)
            w.showSpan(first, first + (last - first) / 10);
        state.ResumeTiming();
    }
    state.counters["points"] = double(w.series(0).size());
    state.counters["drawn"] = double(w.drawnPoints(0));
    state.counters["columns"] = double(w.plotColumns());
    state.counters["bytes_per_point"] = p.bytesPerPoint;
    state.counters["rss_MB"] = p.residentMB;
    state.counters["log_read_s"] = p.logReadSeconds;
}
BENCHMARK(BM_TenMillionPoints)->Arg(0)->Arg(1)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
