// Periodic sending and replay, timed at the far end of a pseudo-terminal as
// a device would see them: the send list's intervals, a replayed minute,
// and a long log replayed as fast as the line takes while the window stays
// answering.

#include "mainwindow/mainwindow.h"
#include "capture/logreplay.h"
#include "logformats/candump.h"
#include "session/sendlist.h"
#include "shownwindow.h"
#include "sim/hubwire.h"
#include "sim/rawpty.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The far end: reads everything the session writes and notes when each link
// frame arrived whole, from a thread of its own so that the reading does
// not wait for the event loop it measures.
class FarEnd
{
public:
    explicit FarEnd(int fd) : fd(fd), reader([this] { run(); }) {}
    ~FarEnd() { stop(); }
    // Before the arrivals are looked at.
    void stop()
    {
        stopping = true;
        if (reader.joinable())
            reader.join();
    }
    // Arrival times, and how many frames came.
    std::vector<Clock::time_point> arrivals;
    std::atomic<long> frames{0};

private:
    void run()
    {
        char buffer[4096];
        while (!stopping) {
            pollfd in{fd, POLLIN, 0};
            if (poll(&in, 1, 20) <= 0)
                continue;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            const Clock::time_point now = Clock::now();
            if (n <= 0)
                continue;
            frameReader.append(QByteArray(buffer, int(n)));
            while (!frameReader.takeFrame().isEmpty()) {
                if (arrivals.size() < MaxArrivals)
                    arrivals.push_back(now);
                ++frames;
            }
        }
    }
    static constexpr size_t MaxArrivals = 2000000;
    int fd;
    LinkFrameReader frameReader;
    std::atomic<bool> stopping{false};
    std::thread reader;
};

struct Line
{
    RawPty pty = openRawPty();
    MainWindow window;
    bool open()
    {
        if (pty.masterFd < 0)
            return false;
        window.listPortsFirst({QString::fromStdString(pty.slavePath)});
        window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
        return window.session().isPortOpen();
    }
    ~Line()
    {
        window.session().closePort();
        close(pty.masterFd);
        close(pty.slaveFd);
    }
};

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// range(0) rows at 10 ms each for 5 s: the intervals between two sends of
// the first row, as they arrive.
void BM_SendListPeriod(benchmark::State &state)
{
    constexpr int PeriodMs = 10;
    constexpr int RunMs = 5000;
    for (auto _ : state) {
        Line line;
        if (!line.open()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        SendList list(line.window.session());
        const int rows = int(state.range(0));
        for (int k = 0; k < rows; ++k) {
            SendListRow row;
            row.frame = makeCanFrame(0x100 + quint32(k), false, false, QByteArray(8, char(k)));
            row.periodMs = PeriodMs;
            list.addRow(row);
        }
        FarEnd far(line.pty.masterFd);
        list.startAll();
        runFor(RunMs);
        list.stopAll();
        runFor(50);
        far.stop();
        // Every rows-th arrival belongs to the first row.
        std::vector<double> intervals;
        for (size_t k = size_t(rows); k < far.arrivals.size(); k += size_t(rows))
            intervals.push_back(std::chrono::duration<double, std::milli>(far.arrivals[k] - far.arrivals[k - size_t(rows)]).count());
        state.counters["median_ms"] = percentile(intervals, 0.5);
        state.counters["p99_ms"] = percentile(intervals, 0.99);
        state.counters["frames"] = double(far.frames);
    }
}
BENCHMARK(BM_SendListPeriod)->Arg(1)->Arg(20)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

QString writeLog(const QTemporaryDir &dir, int frames, double framesPerSecond)
{
    const QString path = dir.filePath(QStringLiteral("replay.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    const qint64 start = 1700000000LL * 1000000;
    QByteArray text;
    for (int k = 0; k < frames; ++k) {
        LoggedFrame frame;
        frame.timeUs = start + qint64(double(k) * 1e6 / framesPerSecond);
        frame.interface = "can0";
        frame.id = quint32(k) & StandardIdMask;
        const quint8 data[8] = {quint8(k), quint8(k >> 8), 1, 2, 3, 4, 5, 6};
        frame.data = data;
        frame.dataLength = 8;
        frame.received = false;
        appendLogLine(text, frame);
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    return path;
}

// A minute of a log at line rate played at 1x: how far from a minute the
// last frame arrives, and whether every frame came.
void BM_ReplayMinute(benchmark::State &state)
{
    constexpr int Frames = 600 * 60;
    QTemporaryDir dir;
    const QString path = writeLog(dir, Frames, 600);
    for (auto _ : state) {
        Line line;
        if (!line.open()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        FarEnd far(line.pty.masterFd);
        LogReplay replay(line.window.session(), ReplayOptions());
        QString error;
        if (!replay.open(path, &error)) {
            state.SkipWithError("log not opened");
            return;
        }
        bool done = false;
        QObject::connect(&replay, &LogReplay::finished, [&done] { done = true; });
        const Clock::time_point start = Clock::now();
        replay.start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        runFor(200);
        far.stop();
        const double lastMs = far.arrivals.empty()
            ? 0
            : std::chrono::duration<double, std::milli>(far.arrivals.back() - start).count();
        // The log's last frame stands (Frames - 1) / 600 s after its first.
        state.counters["end_off_ms"] = lastMs - (Frames - 1) * 1000.0 / 600;
        state.counters["frames_arrived"] = double(far.frames);
    }
}
BENCHMARK(BM_ReplayMinute)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// range(0) frames as fast as the line takes, the window shown: the latest a
// 20 ms timer fired, and how much the process grew.
void BM_ReplayFast(benchmark::State &state)
{
    const int frames = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeLog(dir, frames, 1000);
    for (auto _ : state) {
        Line line;
        showExposed(line.window);
        if (!line.open()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        FarEnd far(line.pty.masterFd);
        ReplayOptions options;
        options.speed = 0;
        LogReplay replay(line.window.session(), options);
        QString error;
        if (!replay.open(path, &error)) {
            state.SkipWithError("log not opened");
            return;
        }
        const double rss0 = residentMiB();
        double rssPeak = rss0;
        bool done = false;
        QObject::connect(&replay, &LogReplay::finished, [&done] { done = true; });
        QElapsedTimer tickClock;
        double worstLateMs = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worstLateMs = qMax(worstLateMs, double(tickClock.restart()) - 20.0);
            rssPeak = qMax(rssPeak, residentMiB());
        });
        tickClock.start();
        tick.start(20);
        replay.start();
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        runFor(200);
        far.stop();
        state.counters["worst_late_ms"] = worstLateMs;
        state.counters["rss_growth_MiB"] = rssPeak - rss0;
        state.counters["frames_arrived"] = double(far.frames);
        state.SetItemsProcessed(frames);
    }
}
BENCHMARK(BM_ReplayFast)->Arg(100000)->Arg(1000000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
