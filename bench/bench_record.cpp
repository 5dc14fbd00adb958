// What recording the frame log costs: the receive path of a busy bus with
// recording off and on, and one frame into the recorder on its own.

#include "capture/recorder.h"
#include "logformats/candump.h"
#include "session/wallclock.h"
#include "mainwindow/mainwindow.h"
#include "protocol/payloads.h"

#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int FramesPerRead = 64; // about what 10 ms of a full 1 Mbit/s bus brings

QByteArray canFrames(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        QByteArray payload = QByteArray::fromHex("0001");
        payload.append(char((i >> 8) & 0x07)).append(char(i & 0xFF));
        payload.append(QByteArray::fromHex("1122334455667788"));
        bytes.append(makeFrame(Command::CanFrame, payload));
    }
    return bytes;
}

// The window shown at its real size, as the user has it; range(0) is 1 with
// recording on.
void BM_ReceiveWithRecording(benchmark::State &state)
{
    const bool recording = state.range(0) != 0;
    QTemporaryDir dir;
    MainWindow window;
    window.show();
    auto *receiveWindow = window.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    if (recording && !window.startRecording(dir.filePath(QStringLiteral("bench.log")))) {
        state.SkipWithError("cannot record");
        return;
    }
    const QByteArray read = canFrames(FramesPerRead);
    for (auto _ : state) {
        window.session().processReceived(read);
        state.PauseTiming();
        receiveWindow->clear();
        state.ResumeTiming();
    }
    window.stopRecording();
    state.SetItemsProcessed(int64_t(state.iterations()) * FramesPerRead);
    state.SetLabel(recording ? "recording on" : "recording off");
}
BENCHMARK(BM_ReceiveWithRecording)->Arg(0)->Arg(1);

// One line formatted and buffered, with the file writes it brings about.
void BM_RecordFrame(benchmark::State &state)
{
    QTemporaryDir dir;
    FrameRecorder recorder;
    QString reason;
    if (!recorder.start(dir.filePath(QStringLiteral("bench.log")), &reason)) {
        state.SkipWithError("cannot record");
        return;
    }
    const QByteArray data = QByteArray::fromHex("1122334455667788");
    LoggedFrame frame;
    frame.data = reinterpret_cast<const quint8 *>(data.constData());
    frame.dataLength = data.size();
    for (auto _ : state) {
        frame.timeUs = wallClockMicros();
        frame.id = (frame.id + 1) & 0x7FF;
        recorder.record(frame);
    }
    recorder.stop();
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RecordFrame);

} // namespace
