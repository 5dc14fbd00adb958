// Large logs: a candump log of ten million frames opened into a trace of
// its own, and a million frames converted candump to BLF and back, beside
// python-can's own converter on the same files in the same run.

#include "capture/capture.h"
#include "capture/logloader.h"
#include "logformats/candump.h"
#include "logformats/logconvert.h"
#include "session/hubsession.h"
#include "shownwindow.h"
#include "trace/logtrace.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"
#include "widgets/dialogs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int OpenedFrames = 10000000;
constexpr int ConvertedFrames = 1000000;
constexpr int WriteBatchFrames = 65536;
constexpr qint64 LogStartUs = 1700000000000000; // microseconds since the epoch
constexpr qint64 FrameGapUs = 250;              // a busy 500 kbit/s bus
const char *const PythonCan = "/usr/bin/python3";

// The frames of a bus of a few dozen IDs on every interface, eight bytes each.
QString writeCandumpLog(const QTemporaryDir &dir, const QString &name, int frames)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const quint8 data[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    QByteArray out;
    for (int k = 0; k < frames; ++k) {
        LoggedFrame frame;
        frame.timeUs = LogStartUs + qint64(k) * FrameGapUs;
        frame.interface = InterfaceNames[k % InterfaceCount];
        frame.id = 0x100 + quint32(k % 48);
        frame.extended = k % 7 == 0;
        frame.data = data;
        frame.dataLength = 8;
        frame.received = k % 3 != 0;
        appendLogLine(out, frame);
        if ((k + 1) % WriteBatchFrames == 0 || k + 1 == frames) {
            if (file.write(out) != out.size())
                return {};
            out.clear();
        }
    }
    return path;
}

// Resident memory, in bytes, as Linux tells it; 0 elsewhere.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// As the window opens one: read in slices from the event loop into a
// capture that keeps every frame.
void BM_OpenCandumpLog(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeCandumpLog(dir, QStringLiteral("big.log"), int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the log");
        return;
    }
    double bytesPerFrame = 0;
    for (auto _ : state) {
        HubSession noPort;
        const qint64 before = residentBytes();
        auto capture = std::make_unique<Capture>(noPort, Capture::Trace::Whole);
        LogLoader loader(*capture);
        QEventLoop loop;
        QObject::connect(&loader, &LogLoader::finished, &loop, &QEventLoop::quit);
        QString error;
        if (!loader.start(path, &error)) {
            state.SkipWithError("cannot open the log");
            return;
        }
        loop.exec();
        if (loader.outcome() != LogLoader::Outcome::Done || capture->trace().size() != state.range(0)) {
            state.SkipWithError("the log did not read whole");
            return;
        }
        bytesPerFrame = double(residentBytes() - before) / double(state.range(0));
        state.PauseTiming();
        capture.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = double(state.range(0));
    state.counters["resident_bytes_per_frame"] = bytesPerFrame;
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenCandumpLog)->Arg(OpenedFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// As the user opens one: its trace window shown at its real size, refreshing
// while the log reads, until the last frame is a row.
void BM_OpenCandumpLogInWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeCandumpLog(dir, QStringLiteral("big.log"), int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the log");
        return;
    }
    for (auto _ : state) {
        auto *log = new LogTrace(nullptr, Dialogs::standard());
        QEventLoop loop;
        QObject::connect(&log->loader(), &LogLoader::finished, &loop, &QEventLoop::quit);
        if (!log->open(path)) {
            state.SkipWithError("cannot open the log");
            return;
        }
        loop.exec();
        if (log->window().traceModel().rowCount() != state.range(0)) {
            state.SkipWithError("the log did not read whole");
            return;
        }
        state.PauseTiming();
        delete log;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenCandumpLogInWindow)->Arg(OpenedFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// range(0) 0: candump to BLF, 1: BLF to candump; range(1) 1 for python-can's
// converter on the same file instead of ours.
void BM_ConvertLog(benchmark::State &state)
{
    static QTemporaryDir dir;
    static const QString candump = writeCandumpLog(dir, QStringLiteral("million.log"), ConvertedFrames);
    static const QString blf = [] {
        const QString path = dir.filePath(QStringLiteral("million.blf"));
        convertLog(candump, path, formatForPath(path), [](const LogReader::Item &) {});
        return path;
    }();
    const bool toBlf = state.range(0) == 0;
    const bool python = state.range(1) == 1;
    const QString in = toBlf ? candump : blf;
    const QString out = dir.filePath(toBlf ? QStringLiteral("out.blf") : QStringLiteral("out.log"));
    for (auto _ : state) {
        if (python) {
            QProcess converter;
            converter.start(QString::fromLatin1(PythonCan), {QStringLiteral("-m"), QStringLiteral("can.logconvert"), in, out});
            if (!converter.waitForFinished(-1) || converter.exitCode() != 0) {
                state.SkipWithError("python-can's converter failed");
                return;
            }
        } else {
            const LogConversion done = convertLog(in, out, formatForPath(out), [](const LogReader::Item &) {});
            if (done.outcome != LogConversion::Outcome::Done || done.frames != quint64(ConvertedFrames)) {
                state.SkipWithError("the conversion failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ConvertedFrames);
    state.SetLabel(QStringLiteral("%1 %2").arg(toBlf ? "candump to BLF" : "BLF to candump", python ? "python-can" : "ours")
                       .toStdString());
}
BENCHMARK(BM_ConvertLog)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
