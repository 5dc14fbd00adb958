// Screenshots of the window for the README, taken as a user sees it: the
// program's window (in the language --lang or the system asks for) on the
// simulated hub, its port opened, a query answered and a recording running,
// grabbed after a few seconds of traffic. Run it on a display, such as
// xvfb-run -s "-screen 0 1920x1080x24" windowshot --lang en --rate 2 --extended docs
#include "app/commandline.h"
#include "app/language.h"
#include "app/presentation.h"
#include "mainwindow/mainwindow.h"
#include "sim/simoptions.h"
#include "sim/simulatedhub.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// Long enough for the traffic to fill the frame log and the query to be answered.
constexpr int TrafficMs = 3000;
// The entry of the query list asked for: CAN0.
constexpr int QueriedChannelEntry = 1;

void addShotOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Screenshots of the window on the simulated hub."));
    addSimOptions(parser, QStringLiteral("2"));
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("Where window-<lang>.png and statusbar-<lang>.png go."));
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
    window.findChild<QPushButton *>(QStringLiteral("FirmwareVision"))->click();
    window.findChild<QComboBox *>(QStringLiteral("enquireBox"))->setCurrentIndex(QueriedChannelEntry);
    window.findChild<QPushButton *>(QStringLiteral("Enquiry"))->click();
    QTemporaryDir recordings;
    window.startRecording(recordings.filePath(QStringLiteral("capture.log")));

    int exitCode = 0;
    QTimer::singleShot(TrafficMs, &app, [&] {
        if (!save(window, folder.filePath(QStringLiteral("window-%1.png").arg(suffix)))
            || !save(*window.statusBar(), folder.filePath(QStringLiteral("statusbar-%1.png").arg(suffix))))
            exitCode = 1;
        window.stopRecording();
        app.quit();
    });
    app.exec();
    return exitCode;
}
