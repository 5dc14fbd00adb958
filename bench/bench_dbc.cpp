// What DBC files cost: loading a 10 MB file, and decoding one frame of a
// 500-message database, as the trace does for each row it shows.

#include "dbc/dbcdecode.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int SignalsPerMessage = 8;
constexpr qsizetype TenMegabytes = 10 * 1024 * 1024;
constexpr int TraceMessages = 500;
constexpr quint32 ExtendedFlag = 0x80000000u;

// The BO_ ID of message i: standard IDs first, then extended ones.
quint32 fileId(int i)
{
    return i < 0x700 ? quint32(0x100 + i) : ExtendedFlag | quint32(0x18000000 + i);
}

// One message as tools write them: eight signals of both byte orders, a
// comment on the message and on each signal, value texts and attributes.
QByteArray messageText(int i)
{
    const QByteArray id = QByteArray::number(fileId(i));
    const QByteArray name = "Message_" + QByteArray::number(i);
    QByteArray text = "BO_ " + id + ' ' + name + ": 8 Node" + QByteArray::number(i % 16) + '\n';
    for (int s = 0; s < SignalsPerMessage; ++s) {
        const bool intel = s % 2 == 0;
        const QByteArray start = QByteArray::number(intel ? s * 8 : s * 8 + 7);
        text += " SG_ Signal_" + QByteArray::number(s) + "_of_" + name + " : " + start + "|8@"
                + (intel ? "1" : "0") + (s % 3 == 0 ? "-" : "+") + " (0.125,-40) [-56|-8.125] \"degC\" "
                + "Vector__XXX,Gateway\n";
    }
    text += "\nCM_ BO_ " + id + " \"What " + name + " carries, written over\ntwo lines with \\\"quotes\\\"\";\n";
    for (int s = 0; s < SignalsPerMessage; ++s)
        text += "CM_ SG_ " + id + " Signal_" + QByteArray::number(s) + "_of_" + name
                + " \"A temperature, in degrees\";\n";
    text += "BA_ \"GenMsgCycleTime\" BO_ " + id + " 100;\n";
    text += "VAL_ " + id + " Signal_1_of_" + name + " 0 \"Off\" 1 \"On\" 255 \"Not available\" ;\n\n";
    return text;
}

QByteArray dbcText(qsizetype atLeast, int maxMessages)
{
    QByteArray text = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\nBS_:\n\nBU_: Node Gateway\n\n"
                      "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n";
    for (int i = 0; i < maxMessages && text.size() < atLeast; ++i)
        text += messageText(i);
    return text;
}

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
        const DbcMessage *message = load.database.message(id & ~ExtendedFlag, (id & ExtendedFlag) != 0);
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
