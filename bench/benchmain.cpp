// The window needs an application object; the benchmarks run offscreen
// unless told otherwise, on a screen of a common desktop's size.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

namespace {

// Offscreen's own screen is 800×600, smaller than the window starts.
constexpr int ScreenWidth = 1920;  // pixels
constexpr int ScreenHeight = 1080; // pixels

// The screen's description lives in `config` until the application has read
// it; a file of its own, as benchmarks may start side by side.
void useDesktopSizedScreen(QTemporaryFile &config)
{
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !config.open())
        return;
    config.write(QStringLiteral("{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                                "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                     .arg(ScreenWidth)
                     .arg(ScreenHeight)
                     .toUtf8());
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryFile screenConfig(QDir::temp().filePath(QStringLiteral("canhub-bench-screen-XXXXXX.json")));
    useDesktopSizedScreen(screenConfig);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
