// Costs of the receive path under a busy bus: they must stay linear in what
// arrives, and must not grow with what the window already shows.

#include "mainwindow/mainwindow.h"
#include "protocol/linkframe.h"
#include "mainwindow/mainwindow.h"

#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

QByteArray canFrame(quint16 id)
{
    QByteArray payload;
    payload.append(char(0x00)); // standard data frame
    payload.append(char(0x01));
    payload.append(char(id >> 8));
    payload.append(char(id & 0xFF));
    payload.append(QByteArray::fromHex("1122334455667788"));
    return makeFrame(Command::CanFrame, payload);
}

QByteArray canFrames(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(canFrame(quint16(i & StandardIdMask)));
    return bytes;
}

// The same read over and over, against a receive window emptied between
// runs so that only the cost of the read itself is measured.
void receiveRepeatedly(benchmark::State &state, const QByteArray &read)
{
    MainWindow window;
    HubSession &access = window.session();
    auto *receiveWindow = window.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    for (auto _ : state) {
        window.session().processReceived(read);
        state.PauseTiming();
        receiveWindow->clear();
        state.ResumeTiming();
    }
    state.counters["rows_per_read"] = double(access.state().frameCount) / double(state.iterations());
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * read.size());
}

// One read holding `range(0)` CAN frames, decoded into log rows.
void BM_ReceiveCanFrames(benchmark::State &state)
{
    receiveRepeatedly(state, canFrames(int(state.range(0))));
}
BENCHMARK(BM_ReceiveCanFrames)->RangeMultiplier(4)->Range(16, 4096)->Complexity(benchmark::oN);

// One display line added to a receive window that already holds range(0) lines.
void BM_DisplayLineOnFullWindow(benchmark::State &state)
{
    MainWindow window;
    const QByteArray read = canFrame(0x123);
    for (int i = 0; i < state.range(0); ++i)
        window.session().processReceived(read);
    for (auto _ : state)
        window.session().processReceived(read);
    state.counters["lines"] = double(window.findChild<QTextEdit *>(QStringLiteral("textEdit"))->document()->blockCount());
}
BENCHMARK(BM_DisplayLineOnFullWindow)->Arg(100)->Arg(10000)->Arg(100000);

// A CAN frame that arrives in two reads, over and over: the incomplete tail
// must not be rescanned from the start of everything kept.
void BM_SplitFrames(benchmark::State &state)
{
    MainWindow window;
    const QByteArray frame = canFrame(0x321);
    const QByteArray head = frame.left(6), tail = frame.mid(6);
    for (auto _ : state) {
        window.session().processReceived(head);
        window.session().processReceived(tail);
    }
}
BENCHMARK(BM_SplitFrames);

// One read of range(0) CAN frames, each preceded by a frame whose end byte
// was lost: every false start must be passed over once, not rescanned.
void BM_ReceiveAfterCorruptFrames(benchmark::State &state)
{
    QByteArray read;
    for (int i = 0; i < state.range(0); ++i) {
        QByteArray corrupt = canFrame(quint16(i & StandardIdMask));
        corrupt.chop(1);
        read.append(corrupt).append(canFrame(quint16(i & StandardIdMask)));
    }
    receiveRepeatedly(state, read);
}
BENCHMARK(BM_ReceiveAfterCorruptFrames)->RangeMultiplier(4)->Range(16, 4096)->Complexity(benchmark::oN);

} // namespace
