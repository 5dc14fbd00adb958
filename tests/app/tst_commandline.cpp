#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// --help and --version answer without a display, and a missing display is
// one line, not Qt's abort.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplay_data();
    void withoutDisplay();
};

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

static Outcome runWithoutDisplay(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    process.setProcessEnvironment(env);
    process.start(program, args);
    Outcome outcome;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.exitCode = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

void CommandLineTest::withoutDisplay_data()
{
    const QString app = QStringLiteral(CANHUB_APP);
    const QString demo = QStringLiteral(CANHUB_DEMO);
    const QString sim = QStringLiteral(CANHUB_SIM);
    const QString version = QStringLiteral(" " CANHUB_VERSION "\n");

    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("outContains");
    QTest::addColumn<QString>("errContains");

    QTest::newRow("canhub --help") << app << QStringList{"--help"} << 0 << "[端口…]" << "";
    QTest::newRow("canhub -h with a port") << app << QStringList{"/dev/ttyUSB0", "-h"} << 0 << "Usage:" << "";
    QTest::newRow("canhub --version") << app << QStringList{"--version"} << 0 << "canhub" + version << "";
    QTest::newRow("canhub-demo --help") << demo << QStringList{"--help"} << 0 << "--firmware-version" << "";
    QTest::newRow("canhub --help names --record") << app << QStringList{"--help"} << 0 << "--record <FILE>" << "";
    QTest::newRow("canhub-demo --help names --record") << demo << QStringList{"--help"} << 0 << "--record <FILE>" << "";
    QTest::newRow("canhub-demo --version") << demo << QStringList{"--version"} << 0 << "canhub-demo" + version << "";
    QTest::newRow("canhub-sim --help") << sim << QStringList{"--help"} << 0 << "--no-replies" << "";
    QTest::newRow("canhub-sim --version") << sim << QStringList{"--version"} << 0 << "canhub-sim" + version << "";
    QTest::newRow("canhub, no display") << app << QStringList{} << 1 << "" << "xvfb-run";
    QTest::newRow("canhub with a port, no display") << app << QStringList{"/dev/ttyUSB0"} << 1 << "" << "xvfb-run";
    QTest::newRow("canhub-demo, no display") << demo << QStringList{} << 1 << "" << "xvfb-run";
}

void CommandLineTest::withoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);

    const Outcome outcome = runWithoutDisplay(program, args);

    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.out.contains(outContains), qPrintable(outcome.out));
    if (errContains.isEmpty()) {
        QCOMPARE(outcome.err, QString());
    } else {
        // One line saying what to do, and nothing else.
        QVERIFY2(outcome.err.contains(errContains), qPrintable(outcome.err));
        QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
        QVERIFY(outcome.err.endsWith(QLatin1Char('\n')));
    }
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
