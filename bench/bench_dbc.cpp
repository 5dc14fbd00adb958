// What DBC files cost: loading a 10 MB file, and decoding one frame of a
// 500-message database, as the trace does for each row it shows.

#include "bench/dbcfile.h"
#include "dbc/dbcdecode.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype TenMegabytes = 10 * 1024 * 1024;
constexpr int TraceMessages = 500;

// A whole 10 MB file, as "载入DBC…" would read it.
void BM_ParseDbc10MB(benchmark::State &state)
{
    const QByteArray text = dbcText(TenMegabytes, 1 << 20);
    int messages = 0;
    for (auto _ : state) {
        const DbcLoad load = DbcDatabase::parse(text, QStringLiteral("bench.dbc"));
        if (!load.ok()) {
            state.SkipWithError("parse failed");
            return;
        }
        messages = int(load.database.messages().size());
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    state.SetLabel(QStringLiteral("%1 MB, %2 messages").arg(double(text.size()) / (1 << 20), 0, 'f', 1)
                       .arg(messages).toStdString());
}
BENCHMARK(BM_ParseDbc10MB)->Unit(benchmark::kMillisecond);

// One shown row: the message found by the frame's ID and its eight signals
// decoded; range(0) is 1 with each value formatted too, as the signal pane
// and the CSV export do.
void BM_DecodeFrame(benchmark::State &state)
{
    const bool format = state.range(0) != 0;
    const DbcLoad load = DbcDatabase::parse(dbcText(TenMegabytes, TraceMessages), QStringLiteral("bench.dbc"));
    if (!load.ok() || load.database.messages().size() != TraceMessages) {
        state.SkipWithError("no database");
        return;
    }
    const quint8 data[8] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
    int i = 0;
    for (auto _ : state) {
        const quint32 id = fileId(i);
        i = (i + 1) % TraceMessages;
        const DbcMessage *message = load.database.message(id & ~DbcExtendedIdBit, (id & DbcExtendedIdBit) != 0);
        const QVector<DecodedSignal> decoded = decodeSignals(*message, data, int(sizeof data));
        if (format) {
            for (const DecodedSignal &d : decoded)
                benchmark::DoNotOptimize(formatSignalValue(d));
        }
        benchmark::DoNotOptimize(decoded.constData());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel(format ? "lookup, decode and format" : "lookup and decode");
}
BENCHMARK(BM_DecodeFrame)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
