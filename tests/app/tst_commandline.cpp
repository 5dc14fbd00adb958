/*
 * Starts the built programs as child processes and checks their exit code, standard output and
 * standard error. withoutDisplay_data() holds one command line a row, and withoutDisplay() runs it
 * through runWithoutDisplay(), which takes the display and language variables out of the
 * environment. The settings test uses the same runner with Qt's offscreen platform and a damaged
 * settings file. Its runs must keep their order, because a later one reads the settings an earlier
 * one wrote.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

// --help and --version answer without a display, in one language (Chinese,
// or English by --lang en or an English locale), and a missing display is
// one line, not Qt's abort.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplay_data();
    void withoutDisplay();
    void settings_languageKeptAndBrokenFileSaidOnce();
};

struct Outcome
{
    // Stays -1 when the program does not start, crashes or runs out of time. The tests expect 0 or
    // 1, so such a run cannot pass for a good one.
    int exitCode = -1;
    QString out;
    QString err;
};

// The locale is the row's (VAR=value), else none chosen, whatever the caller's is.
static Outcome runWithoutDisplay(const QString &program, const QStringList &args, const QStringList &locale)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANGUAGE, LC_ALL and LC_MESSAGES outrank LANG, so one left over from the caller would
    // override the row's choice.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QLatin1String(name));
    // Names no language but keeps UTF-8 as the encoding, which the Chinese texts need.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Comes after the removals and the default, so a row can replace LANG or put back a variable
    // removed above, as the settings test does with QT_QPA_PLATFORM. "LANG=en_US.UTF-8" splits at
    // the first equals sign; later ones would stay in the value.
    for (const QString &variable : locale)
        env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(program, args);
    Outcome outcome;
    // Output is gathered while waiting, so a long help text does not block the child on a full
    // pipe.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Waits for the killed child to end, so that the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        return outcome;
    }
    // After a crash the exit code means nothing, so the -1 is left in place.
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
    const QString version = QStringLiteral(" " CANHUB_VERSION "\nCopyright the canhub developers. License GPL-3.0-or-later");

    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // An empty text is contained in any output, so such a row does not check standard output here.
    QTest::addColumn<QString>("outContains");
    // Empty is strict here: the program must then write nothing at all to standard error.
    QTest::addColumn<QString>("errContains");
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QString>("outLacks"); // a pattern

    // Qt's own words of a help text, and Chinese characters.
    const QString english = QStringLiteral("Usage:|Options:|Arguments:|Displays");
    // Covers CJK punctuation and ideographs, and the full-width forms such as the colon in "用法：".
    // The ellipsis in "[端口…]" lies outside both ranges. The doubled backslashes leave \x{...} for
    // the regular expression to read.
    const QString chinese = QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]");
    const QStringList none;
    const QStringList englishLocale{"LANG=en_US.UTF-8"};

    QTest::newRow("canhub --help") << app << QStringList{"--help"} << 0 << "[端口…]" << "" << none << english;
    // A port in front of the option must not keep the help from being shown.
    QTest::newRow("canhub -h with a port") << app << QStringList{"/dev/ttyUSB0", "-h"} << 0 << "用法：" << "" << none << english;
    QTest::newRow("canhub --help, Chinese locale")
        << app << QStringList{"--help"} << 0 << "选项：" << "" << QStringList{"LANG=zh_CN.UTF-8"} << english;
    QTest::newRow("canhub --lang en --help") << app << QStringList{"--lang", "en", "--help"} << 0 << "Usage:" << "" << none << chinese;
    QTest::newRow("canhub --help, English locale") << app << QStringList{"--help"} << 0 << "Usage:" << "" << englishLocale << chinese;
    // The option wins over the locale, here written with an equals sign instead of as two
    // arguments.
    QTest::newRow("canhub --lang=zh --help, English locale")
        << app << QStringList{"--lang=zh", "--help"} << 0 << "[端口…]" << "" << englishLocale << english;
    // The two spaces belong to the expected text, so the row also pins that the description stands
    // on the option's line.
    QTest::newRow("canhub --lang en names --record")
        << app << QStringList{"--lang", "en", "--help"} << 0 << "--record <FILE>  Record every frame" << "" << none << chinese;
    QTest::newRow("canhub-demo --help in Chinese")
        << demo << QStringList{"--help"} << 0 << "0xC2 应答中的版本文字" << "" << none << english;
    QTest::newRow("canhub-demo --lang en --help")
        << demo << QStringList{"--lang", "en", "--help"} << 0 << "Version text of the 0xC2 reply" << "" << none << chinese;
    // Without the dashes "lang" is a port, so the help stays Chinese.
    QTest::newRow("canhub with a port named lang") << app << QStringList{"lang", "--help"} << 0 << "[端口…]" << "" << none << english;
    // An unknown language is refused with exit code 1 and one line that quotes it.
    QTest::newRow("canhub --lang fr") << app << QStringList{"--lang", "fr"} << 1 << "" << "“fr”" << none << "";
    QTest::newRow("canhub, no display, English locale") << app << QStringList{} << 1 << "" << "no graphical display" << englishLocale << "";
    QTest::newRow("canhub --version") << app << QStringList{"--version"} << 0 << "canhub" + version << "" << none << "";
    QTest::newRow("canhub-demo --help") << demo << QStringList{"--help"} << 0 << "--firmware-version" << "" << none << "";
    QTest::newRow("canhub --help names --record") << app << QStringList{"--help"} << 0 << "--record <FILE>" << "" << none << "";
    QTest::newRow("canhub-demo --help names --record") << demo << QStringList{"--help"} << 0 << "--record <FILE>" << "" << none << "";
    QTest::newRow("canhub-demo --version") << demo << QStringList{"--version"} << 0 << "canhub-demo" + version << "" << none << "";
    QTest::newRow("canhub-sim --help") << sim << QStringList{"--help"} << 0 << "--no-replies" << "" << none << "";
    QTest::newRow("canhub-sim --version") << sim << QStringList{"--version"} << 0 << "canhub-sim" + version << "" << none << "";
    QTest::newRow("canhub, no display") << app << QStringList{} << 1 << "" << "xvfb-run" << none << "";
    QTest::newRow("canhub with a port, no display") << app << QStringList{"/dev/ttyUSB0"} << 1 << "" << "xvfb-run" << none << "";
    QTest::newRow("canhub-demo, no display") << demo << QStringList{} << 1 << "" << "xvfb-run" << none << "";
}

void CommandLineTest::withoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, outContains);
    QFETCH(QString, errContains);
    QFETCH(QStringList, locale);
    QFETCH(QString, outLacks);

    const Outcome outcome = runWithoutDisplay(program, args, locale);

    QCOMPARE(outcome.exitCode, exitCode);
    QVERIFY2(outcome.out.contains(outContains), qPrintable(outcome.out));
    // An empty pattern matches any text and would fail each row that leaves it out.
    if (!outLacks.isEmpty())
        QVERIFY2(!QRegularExpression(outLacks).match(outcome.out).hasMatch(), qPrintable(outcome.out));
    if (errContains.isEmpty()) {
        QCOMPARE(outcome.err, QString());
    } else {
        // One line saying what to do, and nothing else.
        QVERIFY2(outcome.err.contains(errContains), qPrintable(outcome.err));
        QCOMPARE(outcome.err.count(QLatin1Char('\n')), 1);
        QVERIFY(outcome.err.endsWith(QLatin1Char('\n')));
    }
}

// Runs that end at a rate the form lacks, each after the window and its
// settings were made: the language of the error says which one it chose.
void CommandLineTest::settings_languageKeptAndBrokenFileSaidOnce()
{
    const QString home = qEnvironmentVariable("CANHUB_TEST_HOME");
    // The test overwrites the settings file below, so it does not go on without a home named for
    // it.
    QVERIFY2(!home.isEmpty(), "run it through ctest, which gives it a home of its own");
    const QString settings = home + QStringLiteral("/.config/canhub/canhub.conf");
    QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
    QFile broken(settings);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The section header lacks its closing bracket, which makes the file malformed.
    QVERIFY(broken.write("[trace\nopen=true\n") > 0);
    // Closed before the first run, so the child finds the text on disk.
    broken.close();

    const QStringList offscreen{QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const auto run = [&](QStringList args) {
        // args is the lambda's own copy, so the rate is added behind each run's options without
        // piling up from run to run.
        return runWithoutDisplay(QStringLiteral(CANHUB_APP), args << QStringLiteral("--baud") << QStringLiteral("57600"),
                                 offscreen);
    };
    const auto linesWith = [](const QString &text, const QString &part) {
        // Counts lines, not occurrences: a text found twice in one line counts once.
        return text.split(QLatin1Char('\n')).filter(part).size();
    };

    // The damaged file is named once, its format error is reported once, and the language falls
    // back to Chinese.
    const Outcome first = run({});
    QCOMPARE(first.exitCode, 1);
    QCOMPARE(linesWith(first.err, settings), 1);
    QCOMPARE(linesWith(first.err, QStringLiteral("格式错误")), 1);
    QCOMPARE(linesWith(first.err, QStringLiteral("--baud 只能是")), 1);

    const Outcome english = run({QStringLiteral("--lang"), QStringLiteral("en")});
    QCOMPARE(english.exitCode, 1);
    QCOMPARE(linesWith(english.err, QStringLiteral("--baud takes 1200, 2400")), 1);

    // No --lang this time: the English message shows that the choice of the run before was kept.
    const Outcome kept = run({});
    QCOMPARE(linesWith(kept.err, QStringLiteral("--baud takes")), 1);
    QCOMPARE(linesWith(kept.err, settings), 0); // written anew as English was asked for

    // With --no-restore the kept English is not used, and the message is Chinese again.
    const Outcome clean = run({QStringLiteral("--no-restore")});
    QCOMPARE(linesWith(clean.err, QStringLiteral("--baud 只能是")), 1);
}

// This process needs no display itself; the programs under test are separate ones.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
