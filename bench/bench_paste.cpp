// A long paste into the send window: one run of hex digits without
// separators must cost time linear in its length.

#include "mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

void BM_PasteIntoSendWindow(benchmark::State &state)
{
    const QString text(int(state.range(0)), QLatin1Char('f'));
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    auto *sendWindow = window.findChild<QTextEdit *>(QStringLiteral("textEdit_2"));
    for (auto _ : state) {
        sendWindow->insertPlainText(text);
        QCoreApplication::processEvents();
        state.PauseTiming();
        sendWindow->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PasteIntoSendWindow)
    ->RangeMultiplier(4)->Range(16 * 1024, 1024 * 1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
