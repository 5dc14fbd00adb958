// Costs of a monitor left running: the window shown at its real size, so
// that its text is laid out and painted as on a screen, and every read
// followed by the event loop's turn that paints it.

#include "bench/shownwindow.h"
#include "mainwindow/mainwindow.h"
#include "session/receivetiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVector>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int LineRateFramesPerSecond = 606; // 19-byte frames at 115200 baud
constexpr int DeadlineReadFrames = 151;      // what 250 ms of a steady stream brings
constexpr int WindowBoundLines = 110000;     // the most lines the receive window holds
constexpr int WindowBoundChars = 3000000;    // the most characters it holds
constexpr int SettleMs = 500;                // milliseconds

double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Lines of one-frame reads that fill the receive window to `percent` of what
// it holds at most; for such lines the characters bind first.
int linesAtPercent(int percent)
{
    const int lineChars = int(QStringLiteral("接收←").size() + hexText(numberedCanFrame(0)).size() + 1);
    return int(qMin<qint64>(WindowBoundLines - 1, (WindowBoundChars - 1) / lineChars) * percent / 100);
}

// The window as the user sees it, offscreen, showing `lines` lines as
// one-frame reads show them.
struct ShownWindow
{
    explicit ShownWindow(int lines = 0)
    {
        showExposed(window);
        settle();
        fillLines(lines);
        settle();
    }

    // Lets the window finish what showing it started (layouts, a resize
    // that lays all text out again), so that it is not counted as a read's.
    void settle()
    {
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < SettleMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, SettleMs);
    }

    // One read and the paint it causes; `waitedMs`, how long its first byte
    // waited: a read taken at the deadline is shown at once.
    void receive(const QByteArray &read, int waitedMs = 0)
    {
        window.session().processReceived(read, waitedMs);
        QCoreApplication::processEvents();
    }

    QTextDocument *document() const
    {
        return window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->document();
    }

    // Text put into an empty document at once is laid out lazily, a step per
    // timer tick, each step slower the more text there is; so the first line
    // goes in alone, as the first read does, and the rest in pieces.
    void fillLines(int lines)
    {
        const QString line = QStringLiteral("接收←") + hexText(numberedCanFrame(0x123)) + QLatin1Char('\n');
        QString text;
        text.reserve(line.size() * 50);
        for (int done = 0; done < lines;) {
            text.clear();
            for (int i = 0; i < (done == 0 ? 1 : 50) && done < lines; ++i, ++done)
                text += line;
            QTextCursor cursor(document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(text);
        }
    }

    // Cuts the oldest lines in one edit until at most `lines` remain.
    void keepAt(int lines)
    {
        QTextDocument *doc = document();
        if (doc->blockCount() <= lines + 1)
            return;
        QTextCursor cursor(doc);
        cursor.setPosition(doc->findBlockByNumber(doc->blockCount() - 1 - lines).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        settle();
    }

    // Lines as shown: a read's lines are one paragraph.
    int lineCount() const
    {
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += 1 + int(block.text().count(QChar::LineSeparator));
        return lines;
    }

    MainWindow window;
    HubSession &access = window.session();
};

constexpr int RefillEveryReads = 500; // how far a fill level may drift in a run

// One read of range(1) frames into a window filled to range(0) percent of
// its bound, brought back to that level now and then; at 100 the window's
// own trims keep it between the bound and what a trim leaves.
void BM_ReadIntoFilledWindow(benchmark::State &state)
{
    const int percent = int(state.range(0));
    const int lines = linesAtPercent(percent);
    ShownWindow w(lines);
    const QByteArray read = numberedCanFrames(0, int(state.range(1)));
    int reads = 0;
    for (auto _ : state) {
        w.receive(read);
        if (percent < 100 && ++reads % RefillEveryReads == 0) {
            state.PauseTiming();
            w.keepAt(lines);
            state.ResumeTiming();
        }
    }
    state.counters["lines"] = double(w.lineCount());
    state.SetComplexityN(qMax(lines, 1));
}
BENCHMARK(BM_ReadIntoFilledWindow)
    ->ArgsProduct({{0, 10, 100}, {1}})
    ->Complexity(benchmark::o1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadIntoFilledWindow)
    ->ArgsProduct({{0, 10, 100}, {DeadlineReadFrames}})
    ->Complexity(benchmark::o1)
    ->Unit(benchmark::kMicrosecond);

// Steady state: a window at its bound, one iteration being range(0)
// one-frame reads, a few trims' worth, so that the trims are counted.
void BM_ReadSteadyState(benchmark::State &state)
{
    ShownWindow w(linesAtPercent(100));
    const QByteArray read = numberedCanFrame(0x123);
    const int reads = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < reads; ++i)
            w.receive(read);
    }
    state.counters["lines"] = double(w.lineCount());
    state.SetItemsProcessed(int64_t(state.iterations()) * reads);
}
BENCHMARK(BM_ReadSteadyState)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond);

// range(0) minutes of a line-rate stream, compressed in time: the same reads
// the 250 ms deadline makes, each painted at once as such a read is, as fast
// as the window takes them. CPU per frame in the first minute, in minutes 6
// to 10, 11 to 20, the last ten and the last five;
// resident memory when the receive window first trims, after 10 minutes,
// its peak after the first trim, and at the end.
void BM_LineRateStreamCompressed(benchmark::State &state)
{
    const int minutes = int(state.range(0));
    const int readsPerMinute = 60 * LineRateFramesPerSecond / DeadlineReadFrames;
    const double framesPerMinute = double(readsPerMinute) * DeadlineReadFrames;
    for (auto _ : state) {
        auto w = std::make_unique<ShownWindow>();
        quint32 sent = 0;
        QVector<double> minuteCpu;
        double minuteStart = cpuSeconds();
        double rssAtBound = 0, rssAt10 = 0, rssPeak = 0;
        int lastLines = 0;
        for (int minute = 0; minute < minutes; ++minute) {
            for (int r = 0; r < readsPerMinute; ++r) {
                w->receive(numberedCanFrames(sent, DeadlineReadFrames), RxMaxWaitMs);
                sent += DeadlineReadFrames;
                const int lines = w->document()->blockCount();
                if (rssAtBound == 0 && lines < lastLines)
                    rssAtBound = residentMiB();
                if (rssAtBound > 0 && r % 20 == 0)
                    rssPeak = qMax(rssPeak, residentMiB());
                lastLines = lines;
            }
            const double now = cpuSeconds();
            minuteCpu.append(now - minuteStart);
            minuteStart = now;
            if (minute == 9)
                rssAt10 = residentMiB();
        }
        const auto usPerFrame = [&](int from, int to) { // minutes [from, to), counted from 0
            double cpu = 0;
            for (int m = qMax(0, from); m < qMin(to, minutes); ++m)
                cpu += minuteCpu[m];
            return cpu / (framesPerMinute * qMax(1, qMin(to, minutes) - qMax(0, from))) * 1e6;
        };
        state.counters["us_per_frame_min1"] = usPerFrame(0, 1);
        state.counters["us_per_frame_min6to10"] = usPerFrame(5, 10);
        state.counters["us_per_frame_last5min"] = usPerFrame(minutes - 5, minutes);
        if (minutes >= 30) {
            state.counters["us_per_frame_min11to20"] = usPerFrame(10, 20);
            state.counters["us_per_frame_last10min"] = usPerFrame(minutes - 10, minutes);
        }
        state.counters["rss_at_bound_MiB"] = rssAtBound;
        state.counters["rss_at_10min_MiB"] = rssAt10;
        state.counters["rss_peak_MiB"] = rssPeak;
        state.counters["rss_end_MiB"] = residentMiB();
        state.counters["lines_end"] = double(w->lineCount());
        state.counters["chars_end"] = double(w->document()->characterCount());
        state.counters["frames_logged"] = double(w->access.state().frameCount);
    }
}
BENCHMARK(BM_LineRateStreamCompressed)->Arg(10)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

// Frames per CPU-second through dispatcher, decoder, frame log and receive
// window, in deadline-sized reads into a window at its bound.
void BM_FramesPerCpuSecond(benchmark::State &state)
{
    ShownWindow w(linesAtPercent(95));
    quint32 sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray read = numberedCanFrames(sent, DeadlineReadFrames);
        state.ResumeTiming();
        w.receive(read);
        sent += DeadlineReadFrames;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * DeadlineReadFrames);
}
// Enough reads for some thirty trims.
BENCHMARK(BM_FramesPerCpuSecond)->Iterations(1000)->Unit(benchmark::kMillisecond);

// One second of a line-rate stream as the window gets it: four reads, each
// taken at the 250 ms deadline and so shown and painted at once, into a
// window at its start size filled to its bound (range(1): maximised). With
// range(0) = 0, "开始/停止" pressed: no bytes shown. Nothing else runs, so
// that the cost of showing stands apart from the event loop's; CPU
// milliseconds per second of stream, that is tenths of a percent of a core.
void BM_LineRateSecondPainted(benchmark::State &state)
{
    const bool displayOn = state.range(0) != 0;
    ShownWindow w(linesAtPercent(95));
    if (state.range(1) != 0) {
        w.window.setWindowState(Qt::WindowMaximized);
        w.settle();
    }
    if (!displayOn)
        w.window.findChild<QPushButton *>(QStringLiteral("startOrstop"))->click();
    const int reads = LineRateFramesPerSecond / DeadlineReadFrames;
    quint32 sent = 0;
    for (auto _ : state) {
        for (int r = 0; r < reads; ++r) {
            state.PauseTiming();
            const QByteArray read = numberedCanFrames(sent, DeadlineReadFrames);
            state.ResumeTiming();
            w.receive(read, RxMaxWaitMs);
            sent += DeadlineReadFrames;
        }
    }
    state.counters["window_width"] = w.window.width();
    state.counters["window_height"] = w.window.height();
}
BENCHMARK(BM_LineRateSecondPainted)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
