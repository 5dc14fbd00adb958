// Screenshots of the window for the README, taken as a user sees it: the
// program's window (in the language --lang or the system asks for) on the
// simulated hub, its port opened, a query answered and a recording running,
// grabbed after a few seconds of traffic; then the recording opened in a
// trace window of its own with the folder's demo.dbc loaded (log-<lang>.png).
// Run it on a display, such as
// xvfb-run -s "-screen 0 1920x1080x24" windowshot --lang en --rate 2 --extended docs
// With --plot FILE.dbc, the plot window instead, on the vehicle's traffic
// (--traffic engine): the engine speed and one raw byte, panned back, the
// cursor on them, written by the plot's own PNG export as plot-<lang>.png.
#include "app/commandline.h"
#include "app/language.h"
#include "app/presentation.h"
#include "mainwindow/mainwindow.h"
#include "plot/plotwindow.h"
#include "sim/simoptions.h"
#include "sim/simulatedhub.h"
#include "trace/logtrace.h"
#include "trace/tracewindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// Long enough for the traffic to fill the frame log and the query to be answered.
constexpr int TrafficMs = 3000;
// The recording opened in a trace of its own, one of its rows selected.
constexpr int ShownRow = 2;
// The trace's count line is laid out anew once a second.
constexpr int SettleMs = 1500;
// The entry of the query list asked for: CAN0.
constexpr int QueriedChannelEntry = 1;
// Long enough to follow ten seconds of the drive and pan back into them.
constexpr int PlotTrafficMs = 14000;
constexpr double PanBack = -0.3;  // of the span shown
constexpr double CursorAt = 0.62; // of the span, from its left
const QString PlotOption = QStringLiteral("plot");
const QString RawByte = QStringLiteral("124:6"); // VehicleData's counter, read as a byte

void addShotOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Screenshots of the window on the simulated hub."));
    addSimOptions(parser, QStringLiteral("2"));
    parser.addOption(
        {PlotOption, QStringLiteral("The plot window instead, the signals of this DBC file."), QStringLiteral("dbc")});
    parser.addPositionalArgument(
        QStringLiteral("folder"),
        QStringLiteral("Where window-<lang>.png, statusbar-<lang>.png and log-<lang>.png go."));
}

// What the display shows of the widget: QWidget::grab() renders the nested
// scroll areas' views (receive window, frame log) empty.
bool save(QWidget &widget, const QString &path)
{
    QWidget *window = widget.window();
    const QPoint at = widget.mapTo(window, QPoint());
    const QPixmap shot = window->screen()->grabWindow(window->winId(), at.x(), at.y(), widget.width(), widget.height());
    const bool saved = shot.save(path);
    QTextStream(saved ? stdout : stderr) << (saved ? "wrote " : "cannot write ") << path << Qt::endl;
    return saved;
}

// As a user plots on the demo: the engine speed chosen in the trace's
// signal pane, a raw byte typed into the plot window, followed, then
// panned back and the cursor put on it.
void plotWhenDriven(MainWindow &window, const QString &dbc, const QString &path, int &exitCode)
{
    QString reason;
    if (!window.frameCapture().loadDbc(dbc, &reason)) {
        QTextStream(stderr) << "windowshot: " << reason << Qt::endl;
        exitCode = 1;
        return;
    }
    window.showTrace();
    QTimer::singleShot(PlotTrafficMs, &window, [&window, path, &exitCode] {
        TraceWindow *trace = window.traceWindow();
        trace->applyFilter(QStringLiteral("123"));
        trace->refresh();
        trace->traceView()->selectRow(0);
        trace->signalView()->selectRow(0);
        trace->plotSelection();
        PlotWindow *plot = trace->plotWindow();
        QString error;
        const std::optional<PlotSource> byte = PlotWindow::parseBitRange(RawByte, &error);
        if (!plot || !byte) {
            exitCode = 1;
            QCoreApplication::quit();
            return;
        }
        plot->addSource(*byte);
        plot->refresh();
        plot->panBy(PanBack);
        plot->showCursorAt(plot->shownFromUs() + qint64(double(plot->shownToUs() - plot->shownFromUs()) * CursorAt));
        const bool saved = plot->exportPng(path, &error);
        QTextStream(saved ? stdout : stderr) << (saved ? "wrote " : "cannot write ") << path << Qt::endl;
        exitCode = saved ? 0 : 1;
        QCoreApplication::quit();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const LanguageChoice language = chosenLanguage();
    const Translations translations(language);
    QCommandLineParser parser;
    prepareParser(parser, addShotOptions);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QDir folder(parser.positionalArguments().first());
    const QString suffix = language.language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");

    SimulatedHub hub;
    QString error;
    if (!hub.isValid() || !applySimOptions(parser, hub, &error)) {
        QTextStream(stderr) << "windowshot: " << (hub.isValid() ? error : hub.errorString()) << Qt::endl;
        return 1;
    }
    MainWindow window;
    window.listPortsFirst({hub.slavePath()});
    presentMainWindow(window);
    window.show();

    window.findChild<QPushButton *>(QStringLiteral("openButton"))->click();
    int exitCode = 0;
    if (parser.isSet(PlotOption)) {
        plotWhenDriven(window, parser.value(PlotOption), folder.filePath(QStringLiteral("plot-%1.png").arg(suffix)),
                       exitCode);
        if (exitCode == 0)
            app.exec();
        return exitCode;
    }
    window.findChild<QPushButton *>(QStringLiteral("FirmwareVision"))->click();
    window.findChild<QComboBox *>(QStringLiteral("enquireBox"))->setCurrentIndex(QueriedChannelEntry);
    window.findChild<QPushButton *>(QStringLiteral("Enquiry"))->click();
    QTemporaryDir recordings;
    const QString recording = recordings.filePath(QStringLiteral("capture.blf"));
    window.startRecording(recording);

    QTimer::singleShot(TrafficMs, &app, [&] {
        if (!save(window, folder.filePath(QStringLiteral("window-%1.png").arg(suffix)))
            || !save(*window.statusBar(), folder.filePath(QStringLiteral("statusbar-%1.png").arg(suffix))))
            exitCode = 1;
        window.stopRecording();
        window.loadDbc(folder.filePath(QStringLiteral("demo.dbc")));
        if (!window.openLog(recording)) {
            app.exit(1);
            return;
        }
        LogTrace *log = window.findChild<LogTrace *>();
        QObject::connect(&log->loader(), &LogLoader::finished, &app, [&, log] {
            TraceWindow &trace = log->window();
            trace.refresh();
            trace.traceView()->selectRow(ShownRow);
            QTimer::singleShot(SettleMs, &app, [&, log] {
                if (!save(log->window(), folder.filePath(QStringLiteral("log-%1.png").arg(suffix))))
                    exitCode = 1;
                app.quit();
            });
        });
    });
    app.exec();
    return exitCode;
}
