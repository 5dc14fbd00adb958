// A fast or hostile line: floods of random bytes, and of 0x55 with an end
// byte only now and then, must cost time linear in their size and leave the
// window answering while they drain.

#include "mainwindow/mainwindow.h"
#include "protocol/linkframe.h"
#include "session/receivebounds.h"
#include "session/receivetiming.h"
#include "sim/ptyline.h"
#include "mainwindow/mainwindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <random>

namespace {

constexpr int KiB = 1024;
constexpr int MiB = 1024 * KiB;
constexpr int SparseBlock = 1 * KiB; // one 0xAA closes each block of 0x55
constexpr int GiveUpMs = 600000;     // a flood not drained by then ends the benchmark with an error
constexpr int TickMs = 20;           // the timer whose lateness shows a frozen window

// Random bytes; 0x55 with an end byte closing every block; 0x55 with one end
// byte, the last of the read.
enum Pattern { Random, SparseEnds, OneEnd };

QByteArray flood(Pattern pattern, int size)
{
    QByteArray bytes(size, char(StartByte));
    if (pattern == OneEnd) {
        bytes[size - 1] = char(EndByte);
        return bytes;
    }
    if (pattern == SparseEnds) {
        for (int at = SparseBlock - 1; at < size; at += SparseBlock)
            bytes[at] = char(EndByte);
        return bytes;
    }
    std::mt19937 random(15);
    for (char &b : bytes)
        b = char(random() & 0xFF);
    return bytes;
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / MiB : 0;
}

struct ShownWindow
{
    ShownWindow()
    {
        window.show();
        QCoreApplication::processEvents();
    }
    void setDisplay(bool on)
    {
        access.state().receiveDisplayOn = on;
    }
    void clearReceiveWindow() { window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->clear(); }

    MainWindow window;
    HubSession &access = window.session();
};

// range(0) bytes handed to processReceived as Read_Data hands them on, a
// slice at a time, with the window painting between slices.
void BM_FloodRead(benchmark::State &state, Pattern pattern, bool display)
{
    const QByteArray bytes = flood(pattern, int(state.range(0)));
    ShownWindow w;
    w.setDisplay(display);
    const double rssBefore = residentMiB();
    for (auto _ : state) {
        for (int at = 0; at < bytes.size(); at += RxSliceBytes) {
            w.window.session().processReceived(bytes.mid(at, RxSliceBytes));
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        w.clearReceiveWindow();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = residentMiB() - rssBefore;
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK_CAPTURE(BM_FloodRead, random_display_on, Random, true)
    ->Arg(64 * KiB)->Arg(1 * MiB)->Arg(10 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodRead, random_display_off, Random, false)
    ->Arg(64 * KiB)->Arg(1 * MiB)->Arg(10 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodRead, sparse_ends_display_on, SparseEnds, true)
    ->Arg(64 * KiB)->Arg(1 * MiB)->Arg(10 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodRead, sparse_ends_display_off, SparseEnds, false)
    ->Arg(64 * KiB)->Arg(1 * MiB)->Arg(10 * MiB)->Unit(benchmark::kMillisecond);

// The whole flood as one read. With the display off the dispatcher alone
// (it holds CAN frames back, so random bytes stop at the first 0x41); with it
// on the CAN frame decoder and the receive window too. The cost must be
// linear whatever the bytes.
void BM_FloodOneRead(benchmark::State &state, Pattern pattern, bool display)
{
    const QByteArray bytes = flood(pattern, int(state.range(0)));
    ShownWindow w;
    w.setDisplay(display);
    for (auto _ : state) {
        w.window.session().processReceived(bytes);
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.access.state().rxBuffer.clear();
        w.clearReceiveWindow();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK_CAPTURE(BM_FloodOneRead, random_display_on, Random, true)
    ->RangeMultiplier(4)->Range(16 * KiB, 1 * MiB)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodOneRead, random_display_off, Random, false)
    ->RangeMultiplier(4)->Range(16 * KiB, 1 * MiB)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodOneRead, sparse_ends_display_off, SparseEnds, false)
    ->RangeMultiplier(4)->Range(16 * KiB, 1 * MiB)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodOneRead, one_end_display_off, OneEnd, false)
    ->RangeMultiplier(4)->Range(16 * KiB, 1 * MiB)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The hub's end of the line, written from a thread of its own as fast as
// the pseudo-terminal takes the bytes.
class FloodWriter
{
public:
    FloodWriter()
    {
        context.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(&context, [this] { line = new PtyLine; }, Qt::BlockingQueuedConnection);
    }
    ~FloodWriter()
    {
        QMetaObject::invokeMethod(&context, [this] { delete line; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QString path() const { return line->slavePath(); }
    // The line copies what is left of a piece after each write, so a flood
    // goes in pieces, cut before anything is measured.
    static QList<QByteArray> pieces(const QByteArray &bytes)
    {
        constexpr int Piece = 64 * KiB;
        QList<QByteArray> list;
        for (int at = 0; at < bytes.size(); at += Piece)
            list << bytes.mid(at, Piece);
        return list;
    }
    // The last piece goes after a pause, as a line gone quiet for a moment.
    void send(const QList<QByteArray> &pieces, const QByteArray &last, int pauseMs)
    {
        QMetaObject::invokeMethod(&context, [this, pieces, last, pauseMs] {
            for (const QByteArray &piece : pieces)
                line->enqueue(piece);
            line->enqueue(last, pauseMs);
        });
    }

private:
    QThread thread;
    QObject context;
    PtyLine *line = nullptr;
};

// A version reply after the flood tells when everything before it was read.
// The zero bytes before it push out all that the flood left held back (with
// the display off a 0x41 head holds back all behind it) and settle any frame
// head still waiting for its rest; the reply follows them after a pause, so
// that it is not held back with them.
QByteArray settleBytes()
{
    return QByteArray(RxBufferMax + 300, '\0');
}
constexpr int MarkerPauseMs = 50;
QByteArray endMarker()
{
    return makeFrame(Command::FirmwareVersion, "FLOOD");
}

// range(0) random bytes through a pseudo-terminal into the open port at full
// speed, display on or off: how late a 20 ms timer gets, and how much the
// process grows, until the marker behind the flood is handled.
void BM_FloodThroughPort(benchmark::State &state, bool display)
{
    const QByteArray bytes = flood(Random, int(state.range(0))) + settleBytes();
    const QList<QByteArray> pieces = FloodWriter::pieces(bytes);
    FloodWriter writer;
    ShownWindow w;
    w.setDisplay(display);
    auto *ports = w.window.findChild<QComboBox *>(QStringLiteral("PortBox"));
    ports->addItem(writer.path());
    ports->setCurrentIndex(ports->count() - 1);
    w.window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    auto *version = w.window.findChild<QLabel *>(QStringLiteral("FirmwareV"));
    if (!w.access.reader().port()) {
        state.SkipWithError("port not open");
        return;
    }

    double worstLateMs = 0;
    double rssBefore = residentMiB(), rssPeak = rssBefore;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    const auto sample = [&] {
        worstLateMs = qMax(worstLateMs, double(sinceTick.nsecsElapsed()) / 1e6 - TickMs);
        rssPeak = qMax(rssPeak, residentMiB());
    };
    QObject::connect(&tick, &QTimer::timeout, [&] {
        sample();
        sinceTick.start();
    });
    for (auto _ : state) {
        version->clear();
        w.access.state().versionReplyPending = true;
        writer.send(pieces, endMarker(), MarkerPauseMs);
        sinceTick.start();
        tick.start(TickMs);
        QElapsedTimer waited;
        waited.start();
        while (version->text() != QLatin1String("FLOOD")) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (waited.elapsed() > GiveUpMs) {
                state.SkipWithError("flood not drained");
                return;
            }
        }
        // The handling that ends the flood may have held up the last tick.
        sample();
        tick.stop();
        state.PauseTiming();
        w.clearReceiveWindow();
        state.ResumeTiming();
    }
    state.counters["worst_late_ms"] = worstLateMs;
    state.counters["rss_growth_MiB"] = rssPeak - rssBefore;
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK_CAPTURE(BM_FloodThroughPort, display_on, true)
    ->Arg(1 * MiB)->Arg(10 * MiB)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodThroughPort, display_off, false)
    ->Arg(1 * MiB)->Arg(10 * MiB)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
