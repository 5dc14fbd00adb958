/*
 * Runs the command-line program named by CANHUB_CLI as a child process and checks its exit code,
 * its two output streams, the files it writes and the bytes it puts on the line. The other end of
 * that line is mostly a SimulatedHub in the test process itself, made anew by init(), so a test
 * has to keep its event loop turning while a command talks to the hub. Commands that end by
 * themselves go through runCli(); those that run on are started as a QProcess, and a test waits
 * for peerAttached() before it sends frames or takes the hub away. The README example is
 * different: it runs through a shell against two simulator processes.
 */
#include "protocol/linkframe.h"
#include "sim/hubwire.h"
#include "sim/simulatedhub.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <signal.h>

namespace {

// A limit in milliseconds and not a delay: the waits that use it return as soon as their condition
// holds.
constexpr int RunMs = 20000; // the machine these run on is shared

// One run of canhub-cli, the test's event loop serving the simulated hub meanwhile.
struct Run
{
    // Stays -1 when the program did not start, ran past RunMs or crashed, so it matches no exit
    // code a test expects.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program, polls until it has ended, then reads both streams in one go. A run that
// never started or had to be killed comes back with empty texts and -1, so the caller's first
// comparison of the exit code fails.
Run runCli(const QStringList &args)
{
    QProcess cli;
    cli.start(QStringLiteral(CANHUB_CLI), args);
    Run run;
    if (!cli.waitForStarted())
        return run;
    QElapsedTimer clock;
    clock.start();
    // waitForFinished() would block this thread, and with it the hub that has to answer the
    // command. qWait() processes events between the checks, which serves the hub and also drains
    // the child's pipes.
    while (cli.state() != QProcess::NotRunning && clock.elapsed() < RunMs)
        QTest::qWait(5);
    if (cli.state() != QProcess::NotRunning) {
        // The process is waited for after the kill, so that the QProcess is not destroyed while
        // its child still runs.
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    // exitCode() means nothing after a crash, so a crash is mapped to -1 as well.
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// canhub-sim started afresh with `args`; its port is the first line it prints.
struct SimProcess
{
    // Returns once the process is launched, which says nothing about its output. The caller has to
    // wait for canReadLine() before it reads the port.
    explicit SimProcess(const QStringList &args)
    {
        process.start(QStringLiteral(CANHUB_SIM), args);
        process.waitForStarted();
    }
    // The simulator is stopped by force, and waited for, since a QProcess must not be destroyed
    // while its child runs. This also covers a test that returns early from a failed check.
    ~SimProcess()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

// A command of the README as a user types it, in `folder`, with the
// programs first on PATH; standard output and error in the order written.
Run runShell(const QString &command, const QString &folder)
{
    // Unlike runCli() this may block in waitForFinished(): the hubs these commands talk to are
    // processes of their own and do not need the event loop of the test.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The folder of the built program goes before the inherited PATH, so the bare program names in
    // the README find this build ahead of an installed one, while the shell's usual tools are
    // still found.
    env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(CANHUB_CLI)).absolutePath() + QLatin1Char(':')
                                           + env.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(folder);
    // Merging keeps the order a terminal would show. It also means that Run::err stays empty here
    // and that error texts are found in Run::out.
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    Run run;
    // A start that failed, a timeout and a crash all leave the exit code at -1 and the output
    // empty.
    if (!shell.waitForFinished(RunMs) || shell.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = shell.exitCode();
    run.out = QString::fromUtf8(shell.readAll());
    return run;
}

// The commands of the README's example, each with the lines printed below it.
QList<QPair<QString, QStringList>> readmeExample()
{
    // Finds the intro sentence, then the first sh block after it, and takes that block apart line
    // by line. An unreadable file or a missing piece gives an empty list, which the calling test
    // refuses by asking for at least 8 commands.
    QFile file(QStringLiteral(README));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const int intro = text.indexOf(QStringLiteral("Configuring a second hub like the first"));
    // The 6 is the length of the opening fence with its line break. When the fence is not found,
    // indexOf() gives -1 and start becomes 5, which is why the check below asks for start < 6 and
    // not for a negative value.
    const int start = text.indexOf(QStringLiteral("```sh\n"), intro) + 6;
    const int end = text.indexOf(QStringLiteral("```"), start);
    if (intro < 0 || start < 6 || end < 0)
        return {};
    QList<QPair<QString, QStringList>> commands;
    // Blank lines are dropped here, and the test drops them from the real output too, so a blank
    // line never counts as a difference.
    for (const QString &line : text.mid(start, end - start).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line with the prompt opens a new command, and the lines after it belong to that
        // command until the next prompt. Text before the first prompt has no command to belong to
        // and is left out.
        if (line.startsWith(QLatin1String("$ ")))
            commands.append({line.mid(2), {}});
        else if (!commands.isEmpty())
            commands.last().second << line;
    }
    return commands;
}

// Frame bytes, IDs, counts and times as placeholders.
QString shape(const QString &line)
{
    // Matches a run of digits, capitals A to F and dots that starts with a digit or such a
    // capital. "(1700000000.250000) hub 123#1122 R" becomes "(#) hub ### R": the # between ID and
    // data stays and both sides of it turn into one more. Capitals A to F inside words are
    // replaced as well, which does no harm as both sides of the comparison pass through here.
    static const QRegularExpression numbers(QStringLiteral("[0-9A-F][0-9A-F.]*"));
    return QString(line).replace(numbers, QStringLiteral("#"));
}

// fromHex() skips characters that are not hex digits, so the byte strings in the tests can be
// written with spaces between their fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// One bad statement, warned of on standard error.
const QByteArray CarDbc = "VERSION \"\"\n"
                          "BO_ 1275 2017_5: 8 Ecu\n"
                          " SG_ 0_COUNTER : 0|4@1+ (1,0) [0|15] \"\" Dash\n"
                          " SG_ Speed : 8|16@1+ (0.1,0) [0|6000] \"km/h\" Dash\n"
                          " SG_ Mode : 24|2@1+ (1,0) [0|3] \"\" Dash\n"
                          " SG_ Block : 0|1600@1+ (1,0) [0|0] \"\" Dash\n"
                          "BO_ 2147483651 Floaty: 8 Ecu\n"
                          " SG_ F : 7|32@0- (1,0) [0|0] \"\xB0" "C\" Dash\n"
                          "SIG_VALTYPE_ 2147483651 F : 1;\n"
                          "VAL_ 1275 Mode 0 \"Off\" 1 \"On\" 2 \"Gr\xF6\xDF" "er\";\n"
                          "BA_ \"GenSigStartValue\" SG_ 1275 0_COUNTER 5;\n";

// Returns the path of the file, or an empty string if it could not be written, which then fails
// the command that gets it as --dbc. The QFile closes on return, so the bytes are on disk before
// the program reads them. The folder belongs to the caller and has to outlive the run.
QString writeDbc(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("car.dbc")));
    if (!file.open(QIODevice::WriteOnly) || file.write(CarDbc) != CarDbc.size())
        return {};
    return file.fileName();
}

} // namespace

// canhub-cli against the simulated hub, over its pseudo-terminal.
class CliTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so settings,
    // faults and recorded frames of one row do not reach the next.
    void init()
    {
        hub = std::make_unique<SimulatedHub>();
        QVERIFY(hub->isValid());
    }
    // Also right after a test that has already reset the hub itself, since resetting an empty
    // pointer does nothing.
    void cleanup() { hub.reset(); }

    void command_outputAndExitCode_data();
    void command_outputAndExitCode();
    void help_listsEachCommandOnce();
    void convert_throughEveryFormatAndBack_data();
    void convert_throughEveryFormatAndBack();
    void convert_badInputAndOutput_data();
    void convert_badInputAndOutput();
    void send_putsTheWindowsFramesOnTheLine();
    void dbc_encodePrintsTheFrame_data();
    void dbc_encodePrintsTheFrame();
    void dbc_decodeWritesTheLogsSignals();
    void dbc_sendPutsTheEncodedFrameOnTheLine();
    void profile_exportApplyExportGivesTheSameFile();
    void profile_wrongTypeIsBadArgumentsAndNothingIsSent();
    void noAnswer_exitsAfterTheTimeout();
    void missingPort_exits2();
    void options_refusedBeforeThePortOpens_data();
    void options_refusedBeforeThePortOpens();
    void vanishedPort_endsTheCommandWithExit2_data();
    void vanishedPort_endsTheCommandWithExit2();
    void hangup_endsRecordWithItsFileWhole();
    void dump_printsFramesFromTheHub_data();
    void dump_printsFramesFromTheHub();
    void slcanBridge_pythonCanReadsAndSends();
    void serve_pythonCanOneLinerPrintsAFrame();
    void recordThenReplay_theOtherHubGetsTheSameFrames();
    void readmeExample_runsAsPrintedOnTwoFreshHubs();

private:
    // Puts the port of this test's hub in front of the arguments. It reads the hub's path, so it
    // must not be called after hub.reset().
    QStringList on(const QStringList &args) const { return QStringList{"--port", hub->slavePath()} + args; }
    // Lives from init() to cleanup(), except in the vanished-port test, which destroys it midway
    // to take the line away.
    std::unique_ptr<SimulatedHub> hub;
};

// The expected texts of the query rows depend on the settings that command_outputAndExitCode()
// gives channel 0 before it runs the program, so the two have to be changed together.
void CliTest::command_outputAndExitCode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");

    QTest::newRow("version") << QStringList{"version"} << 0 << "V1.0\n";
    // Route mask 0x22 has bits 1 and 5 set: bit 1 is CAN1 and bit 5 the serial port, so those two
    // lines say that frames are forwarded and the lines for the other CAN channels say they are
    // not. The check interval of 100 appears as 0x0064.
    QTest::newRow("query can0 as the status lines say")
        << QStringList{"query", "can0"} << 0
        << "CAN通道0\nCAN波特率:125Kbps\n不转发到CAN0\n转发都CAN1\n不转发到CAN2\n不转发到CAN3\n不转发到CAN4\n转发到串口\n"
           "扩展帧\n单次检查模式\n检查时间为0x0064\n正常通信状态\n";
    // One JSON object per line, in the order the channels were asked for, with the keys sorted by
    // name. The same mask 0x22 comes out as the routes can1 and uart.
    QTest::newRow("query as JSON")
        << QStringList{"--json", "query", "can0", "transparent"} << 0
        << "{\"bitrate\":125000,\"busState\":1,\"channel\":\"can0\",\"checkInterval\":100,\"checkMode\":\"once\","
           "\"idType\":\"extended\",\"routes\":[\"can1\",\"uart\"]}\n"
           "{\"channel\":\"transparent\",\"enabled\":false,\"idType\":\"standard\",\"offset\":0}\n";
    QTest::newRow("reset") << QStringList{"reset"} << 0 << "";
    QTest::newRow("no such channel") << QStringList{"query", "can9"} << 1 << "";
    QTest::newRow("no command") << QStringList{} << 1 << "";
    QTest::newRow("not a frame") << QStringList{"send", "12#11"} << 1 << "";
    // Dots may stand between whole data bytes, and the r of a remote request may be in lower case
    // with a length after it. The rows below move the dot to places where it does not separate two
    // whole bytes, and those are refused.
    QTest::newRow("dots between data bytes") << QStringList{"send", "123#11.22.33", "12345678#r4"} << 0 << "";
    QTest::newRow("a dot inside a data byte") << QStringList{"send", "123#1.122"} << 1 << "";
    QTest::newRow("two dots") << QStringList{"send", "123#11..22"} << 1 << "";
    QTest::newRow("a dot before the data") << QStringList{"send", "123#.11"} << 1 << "";
    QTest::newRow("a dot after the data") << QStringList{"send", "123#11."} << 1 << "";
    QTest::newRow("a dot in a remote frame") << QStringList{"send", "123#R.4"} << 1 << "";
    QTest::newRow("data not hex") << QStringList{"send", "123#1X"} << 1 << "";
    QTest::newRow("0x before the ID") << QStringList{"send", "0x1#11"} << 1 << "";
}

void CliTest::command_outputAndExitCode()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);

    // Set for all rows, also those that do not query the channel. These values are what the
    // expected texts of the query rows spell out.
    SimulatedHub::ChannelSettings can0;
    can0.rateCode = 6; // 125 kbit/s
    can0.routeMask = 0x22;
    can0.frameMode = 0x81;
    can0.checkInterval = 100;
    hub->setChannelSettings(0, can0);
    hub->setBusState(0, SimulatedHub::NormalBusState);

    const Run run = runCli(on(args));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    // Exit code 1 stands for bad arguments, and the usage then goes to standard error, while
    // standard output stays empty as the rows say.
    if (exitCode == 1)
        QVERIFY2(run.err.contains(QStringLiteral("Commands:")), qPrintable(run.err)); // the usage
}

void CliTest::help_listsEachCommandOnce()
{
    const Run run = runCli({"--help"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.count(QStringLiteral("Commands:")), 1);
    QStringList listed;
    // Keeps the lines indented by exactly two spaces that do not go on with a dash. That leaves
    // out options and the deeper indented lines that continue a description; the first word of
    // what remains is taken.
    for (const QString &line : run.out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("   ")) && !line.startsWith(QLatin1String("  -")))
            listed << line.trimmed().section(QLatin1Char(' '), 0, 0);
    // The order counts too, so a command that is added to the help or moved within it needs its
    // place in this list.
    QCOMPARE(listed, QStringList({"command", "version", "query", "export", "apply", "reset", "send", "dump", "record",
                                  "replay", "convert", "bridge", "serve", "encode", "decode"}));
}

void CliTest::convert_throughEveryFormatAndBack_data()
{
    QTest::addColumn<QString>("via");
    for (const char *suffix : {"log", "asc", "blf", "trc"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
}

// No port is needed; what the formats keep comes back line for line.
void CliTest::convert_throughEveryFormatAndBack()
{
    QFETCH(QString, via);
    QTemporaryDir dir;
    // The three lines differ in what a format could lose: a time with microseconds, a standard and
    // an extended ID, a remote request without data, a full 8 bytes, both directions, and the
    // interface name hub beside two channels.
    const QByteArray log = "(1700000000.000100) can0 123#1122 T\n(1700000000.250000) hub 12345678#R R\n"
                           "(1700000001.000000) can4 7FF#0102030405060708 T\n";
    QFile in(dir.filePath(QStringLiteral("in.log")));
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(log) == log.size());
    // Closed so that the buffered bytes are in the file before the other process opens it.
    in.close();
    // The first run gets no --format, so the suffix of this name is all that tells it which format
    // to write. The way back goes to a .txt file and therefore names candump outright.
    const QString middle = dir.filePath(QStringLiteral("middle.") + via);
    const QString back = dir.filePath(QStringLiteral("back.txt"));
    const Run there = runCli({"convert", in.fileName(), middle});
    QCOMPARE(there.exitCode, 0);
    QVERIFY2(there.err.contains(QStringLiteral("3 frames converted")), qPrintable(there.err));
    const Run again = runCli({"convert", "--format", "candump", middle, back});
    QCOMPARE(again.exitCode, 0);
    QFile out(back);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the order of the lines, the six decimals of the times and the T
    // or R at the end must all survive both conversions.
    QCOMPARE(out.readAll(), log);
}

void CliTest::convert_badInputAndOutput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("output"); // in the test's folder
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    const QByteArray good = "(1.000000) can0 123#11 T\n";
    // Input without a single log line is an error of its own, exit code 4. The next row shows that
    // one good line is enough: the stray line after it is passed over and the run succeeds.
    QTest::newRow("no log at all") << QByteArray("hello\nworld\n") << "out.log" << QStringList() << 4;
    QTest::newRow("a line passed over") << good + "hello\n" << "out.log" << QStringList() << 0;
    // A format the program does not know is a bad argument, 1, whereas an output path that cannot
    // be written, as in the row after it, gives 5.
    QTest::newRow("no such format") << good << "out.log" << QStringList{"--format", "pcap"} << 1;
    QTest::newRow("no such folder") << good << "missing/out.log" << QStringList() << 5;
}

void CliTest::convert_badInputAndOutput()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, output);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.log")));
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(input) == input.size());
    in.close();
    // The options stand before the command word here, while the round trip above has them after
    // it; both places are accepted.
    const Run run = runCli(options + QStringList{"convert", in.fileName(), dir.filePath(output)});
    QCOMPARE(run.exitCode, exitCode);
    // The output file exists exactly when the run succeeded, so a failed conversion must not leave
    // an empty or partial file behind.
    QCOMPARE(QFileInfo::exists(dir.filePath(output)), exitCode == 0);
}

// The bytes "发送数据" would send for the same values and targets.
void CliTest::send_putsTheWindowsFramesOnTheLine()
{
    const Run run = runCli(on({"send", "--to", "can1,can3", "123#1122", "12345678#R"}));
    QCOMPARE(run.exitCode, 0);
    // The program may have ended before the hub has read everything from the line, so the count is
    // retried and not compared once.
    QTRY_COMPARE(hub->receivedFrames().size(), 2);
    // Targets can1 and can3 are bits 1 and 3, 0x02 + 0x08 = 0x0a, in the second byte. The first
    // byte is 00 for a standard data frame and c0 for the extended remote one. A standard ID takes
    // two bytes, 01 23, an extended one four, and the data follows.
    QCOMPARE(hub->receivedFrames().at(0), makeFrame(Command::CanFrame, hex("00 0a 01 23 11 22")));
    QCOMPARE(hub->receivedFrames().at(1), makeFrame(Command::CanFrame, hex("c0 0a 12 34 56 78")));

    // Without this the two frames above would be counted among the three expected next.
    hub->clearRecord();
    // No --to is given, and the expected target byte is 01, so can0 is the default. Nothing after
    // the # makes a frame without data, which ends after its ID.
    const Run periodic = runCli(on({"send", "--every", "20", "--count", "3", "7FF#"}));
    QCOMPARE(periodic.exitCode, 0);
    QTRY_COMPARE(hub->receivedFrames().size(), 3);
    for (const QByteArray &frame : hub->receivedFrames())
        QCOMPARE(frame, makeFrame(Command::CanFrame, hex("00 01 07 ff")));
}

void CliTest::dbc_encodePrintsTheFrame_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // a part of it

    QTest::newRow("physical values and a text")
        << QStringList{"2017_5", "Speed=88.5", "Mode=Größer"} << 0 << "4FB#0575030200000000\n" << "warning: car.dbc 第6行";
    QTest::newRow("all at their initial values") << QStringList{"2017_5"} << 0 << "4FB#0500000000000000\n" << "";
    // The DBC number 2147483651 is 0x80000003: the top bit marks an extended ID and the rest is 3,
    // hence eight digits in the output. As a 32-bit float -1.5 is BFC00000, and the signal, most
    // significant byte first from bit 7, fills the first four bytes.
    QTest::newRow("by hex ID, extended, float") << QStringList{"0x3", "F=-1.5"} << 0 << "00000003#BFC0000000000000\n"
                                                << "";
    // Speed is limited to [0|6000] in the DBC, so one step of 0.1 above the maximum is already
    // refused, with nothing on standard output.
    QTest::newRow("out of range") << QStringList{"2017_5", "Speed=6000.1"} << 1 << "" << "超出范围[0, 6000]";
    QTest::newRow("no such message") << QStringList{"Nothing"} << 1 << "" << "no message Nothing";
    QTest::newRow("no such signal") << QStringList{"2017_5", "Rpm=1"} << 1 << "" << "没有信号Rpm";
    QTest::newRow("no =") << QStringList{"2017_5", "Speed"} << 1 << "" << "not SIGNAL=VALUE: Speed";
}

void CliTest::dbc_encodePrintsTheFrame()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const Run run = runCli(QStringList{"encode", "--dbc", writeDbc(dir)} + args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, out);
    // Any text contains the empty string, so rows with an empty err say nothing about standard
    // error.
    QVERIFY2(run.err.contains(err), qPrintable(run.err));

    // Every row is run once more without the DBC file. That has to fail for all of them, including
    // those that succeeded above.
    const Run without = runCli(QStringList{"encode"} + args);
    QCOMPARE(without.exitCode, 1);
    QVERIFY2(without.err.contains(QStringLiteral("encode takes --dbc FILE")), qPrintable(without.err));
}

void CliTest::dbc_decodeWritesTheLogsSignals()
{
    QTemporaryDir dir;
    const QString dbc = writeDbc(dir);
    QFile log(dir.filePath(QStringLiteral("drive.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("(1700000000.000001) can0 4FB#0575030200000000 R\n"
              "(1700000000.100000) can1 00000003#41281212 T\n"
              "(1700000000.200000) can0 123#11 R\n"
              "not a log line\n");
    log.close();
    const Run run = runCli({"decode", "--dbc", dbc, log.fileName()});
    QCOMPARE(run.exitCode, 0);
    // One CSV row per signal, with \r\n at the line ends. 75 03 is read back as 885 and scaled to
    // 88.5, value 2 brings its text along, and 41281212 is the float 10.504412. The unit has the
    // single byte B0 in the DBC and comes out as a UTF-8 degree sign. Block, whose statement was
    // warned of, has no row.
    QCOMPARE(run.out, QStringLiteral("time,id,message,signal,value,unit,text\r\n"
                                     "1700000000.000001,4FB,2017_5,0_COUNTER,5,,\r\n"
                                     "1700000000.000001,4FB,2017_5,Speed,88.5,km/h,\r\n"
                                     "1700000000.000001,4FB,2017_5,Mode,2,,Größer\r\n"
                                     "1700000000.100000,00000003,Floaty,F,10.504412,°C,\r\n"));
    QVERIFY2(run.err.contains(QStringLiteral("2 frames decoded, 1 of no DBC message")), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("drive.log:4")), qPrintable(run.err));

    // A log or a DBC file that cannot be opened counts as a bad argument. A file that opens but
    // has no log line in it gives 4, as it does for convert.
    QCOMPARE(runCli({"decode", "--dbc", dbc, dir.filePath(QStringLiteral("none.log"))}).exitCode, 1);
    QCOMPARE(runCli({"decode", "--dbc", dir.filePath(QStringLiteral("none.dbc")), log.fileName()}).exitCode, 1);
    QCOMPARE(runCli({"decode", "--dbc", dbc, dbc}).exitCode, 4); // a DBC file is no log
}

void CliTest::dbc_sendPutsTheEncodedFrameOnTheLine()
{
    QTemporaryDir dir;
    const Run run = runCli(on({"send", "--dbc", writeDbc(dir), "--to", "can1", "2017_5", "Speed=0.1", "Mode=On"}));
    QCOMPARE(run.exitCode, 0);
    QTRY_COMPARE(hub->receivedFrames().size(), 1);
    // Target can1 is 02, followed by ID 04 fb. The counter has its start value 5, Speed 0.1 is raw
    // 1 and so 01 00, and the text On is 1.
    QCOMPARE(hub->receivedFrames().at(0), makeFrame(Command::CanFrame, hex("00 02 04 fb 05 01 00 01 00 00 00 00")));
    // Fast is not among the texts of Mode. The line after it shows that --dbc is refused by a
    // command that has no use for it, here query.
    QCOMPARE(runCli(on({"send", "--dbc", writeDbc(dir), "2017_5", "Mode=Fast"})).exitCode, 1);
    QCOMPARE(runCli(on({"query", "--dbc", writeDbc(dir), "can0"})).exitCode, 1);
}

void CliTest::profile_exportApplyExportGivesTheSameFile()
{
    // can2 and the serial port get values of their own, so that what arrives at the second hub can
    // be told from what a fresh hub has anyway.
    SimulatedHub::ChannelSettings can2;
    can2.rateCode = 8;
    can2.routeMask = 0x01;
    can2.frameMode = 0x03;
    can2.checkInterval = 500;
    hub->setChannelSettings(2, can2);
    SimulatedHub::ChannelSettings uart;
    uart.rateCode = 5;
    uart.routeMask = 0x1f;
    hub->setChannelSettings(UartChannel, uart);

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.json"));
    const QString second = dir.filePath(QStringLiteral("second.json"));
    QCOMPARE(runCli(on({"--to", "can2", "export", first})).exitCode, 0);

    QFile file(first);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject profile = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(profile.value(QStringLiteral("format")).toString(), QStringLiteral("canhub-profile"));
    QCOMPARE(profile.value(QStringLiteral("version")).toInt(), 1);
    const QJsonObject channels = profile.value(QStringLiteral("channels")).toObject();
    // Not all channels are in the file, and the test relies on it: only the two that were set up
    // are expected.
    QCOMPARE(channels.keys(), (QStringList{"can2", "uart"})); // the others have no check mode
    QCOMPARE(channels.value(QStringLiteral("can2")).toObject().value(QStringLiteral("bitrate")).toInt(), 500000);

    // A hub fresh from its constructor, so the settings compared below can have come only through
    // the file.
    auto other = std::make_unique<SimulatedHub>();
    QVERIFY(other->isValid());
    QCOMPARE(runCli({"--port", other->slavePath(), "apply", first}).exitCode, 0);
    // can2 is compared as a whole. For the serial port just the rate and the routes are compared.
    QCOMPARE(other->channelSettings(2), can2);
    QCOMPARE(other->channelSettings(UartChannel).rateCode, quint8(5));
    QCOMPARE(other->channelSettings(UartChannel).routeMask, quint8(0x1f));
    QVERIFY(!other->isTransparent());

    QCOMPARE(runCli({"--port", other->slavePath(), "--to", "can2", "export", second}).exitCode, 0);
    QFile again(second);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The file was read to its end for the JSON checks, so it has to be rewound or readAll() would
    // give nothing to compare with. The two exports must agree byte for byte.
    file.seek(0);
    QCOMPARE(again.readAll(), file.readAll());

    // A refused step fails the whole apply.
    SimulatedHub::Faults negative;
    // Turned on after the successful apply and export, so the same file that was accepted before
    // is now refused by the hub, which gives exit code 4 and not 1.
    negative.negativeEcho = true;
    other->setFaults(negative);
    const Run refused = runCli({"--port", other->slavePath(), "apply", first});
    QCOMPARE(refused.exitCode, 4);
    QVERIFY2(refused.err.contains(QStringLiteral("配置失败")), qPrintable(refused.err));
}

void CliTest::profile_wrongTypeIsBadArgumentsAndNothingIsSent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typo.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The serial port's entry comes before the wrong one, where enabled is a string and not a
    // boolean. Were the file applied while it is read, that entry would already be on the line
    // when the mistake is found.
    file.write(R"({"format": "canhub-profile", "version": 1,
                   "channels": {"uart": {"baudrate": 9600, "routes": ["can0"]}},
                   "transparent": {"enabled": "true", "idType": "standard", "offset": 0},
                   "forwardTargets": []})");
    file.close();
    const Run run = runCli(on({"apply", path}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("transparent.enabled: a boolean is expected")), qPrintable(run.err));

    // Whatever the refused apply wrote stands before the version request on the line.
    QCOMPARE(runCli(on({"version"})).exitCode, 0);
    // The version command exits with 0 after the hub has answered, so its request has arrived by
    // now and the bytes can be compared without waiting. They must be that one request and nothing
    // before it.
    QCOMPARE(hub->receivedBytes(), QByteArray(reinterpret_cast<const char *>(versionFrame), sizeof versionFrame));
}

void CliTest::noAnswer_exitsAfterTheTimeout()
{
    SimulatedHub::Faults silent;
    // The hub keeps its line open but stays silent, so this ends with 3, the code for no answer,
    // and not with 2 for a port that is missing.
    silent.noReplies = true;
    hub->setFaults(silent);
    // Started before the program is, so the time to launch it counts as well. For that reason only
    // a lower limit is checked: 0.5 s must have passed, and a slow machine cannot make this fail.
    QElapsedTimer clock;
    clock.start();
    const Run run = runCli(on({"--timeout", "0.5", "version"}));
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(QStringLiteral("固件版本")), qPrintable(run.err));
    QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
}

void CliTest::missingPort_exits2()
{
    // Does not use on(), as the port must be one that does not exist. The hub made by init() is
    // not involved.
    const Run run = runCli({"--port", "/dev/canhub-no-such-port", "version"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("找不到端口")), qPrintable(run.err));
}

// A value that passes reaches the port, which is not there: exit 2.
void CliTest::options_refusedBeforeThePortOpens_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    const QString missing = QStringLiteral("/dev/canhub-no-such-port");
    // Besides values that are no finite number, these lie outside the range the next two rows
    // confirm: 0.01 and 3600 pass, while 0.0001 and 3600.5 do not.
    for (const char *timeout : {"nan", "inf", "-inf", "1e300", "0.0001", "0", "-1", "3600.5", "two"})
        QTest::newRow(qPrintable(QStringLiteral("--timeout %1").arg(QLatin1String(timeout))))
            << QStringList{"--port", missing, "--timeout", QLatin1String(timeout), "version"} << 1;
    QTest::newRow("--timeout 0.01") << QStringList{"--port", missing, "--timeout", "0.01", "version"} << 2;
    QTest::newRow("--timeout 3600") << QStringList{"--port", missing, "--timeout", "3600", "version"} << 2;
    QTest::newRow("--seconds 1e300") << QStringList{"--port", missing, "dump", "--seconds", "1e300"} << 1;
    QTest::newRow("--seconds nan") << QStringList{"--port", missing, "dump", "--seconds", "nan"} << 1;
    QTest::newRow("an empty --port") << QStringList{"--port", "", "version"} << 1;
    QTest::newRow("--listen without port") << QStringList{"--port", missing, "serve", "socketcand", "--listen", "127.0.0.1"} << 1;
    // 65536 is one above the largest port number. In the rows after it a host name is refused
    // where a numeric address is wanted, and so is a prefix of 33 bits, as an IPv4 address has 32.
    QTest::newRow("--listen port too large") << QStringList{"--port", missing, "serve", "socketcand", "--listen", "127.0.0.1:65536"} << 1;
    QTest::newRow("--listen a name") << QStringList{"--port", missing, "serve", "socketcand", "--listen", "localhost:29536"} << 1;
    QTest::newRow("--allow /33") << QStringList{"--port", missing, "serve", "socketcand", "--allow", "10.0.0.0/33"} << 1;
    QTest::newRow("serve no such server") << QStringList{"--port", missing, "serve", "http"} << 1;
    // The row that shows the refusals above are not about the options as such: a bracketed IPv6
    // address, port 0 and a list of a network and a single address pass the checks, and the run
    // gets as far as the port.
    QTest::newRow("serve, right options") << QStringList{"--port", missing, "serve", "socketcand", "--listen", "[::1]:0", "--allow", "10.0.0.0/8,::1"} << 2;
}

void CliTest::options_refusedBeforeThePortOpens()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const Run run = runCli(args);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 1)
        QVERIFY2(run.err.contains(QStringLiteral("Commands:")), qPrintable(run.err));
}

void CliTest::vanishedPort_endsTheCommandWithExit2_data()
{
    QTest::addColumn<QStringList>("args");
    // The temporary folder does not exist yet when the rows are made, so %dir holds its place
    // until the test fills it in.
    QTest::newRow("record") << QStringList{"record", "%dir/capture.log"};
    QTest::newRow("dump") << QStringList{"dump"};
    QTest::newRow("bridge") << QStringList{"bridge", "slcan"};
    QTest::newRow("replay, looped") << QStringList{"replay", "%dir/play.log", "--loop"};
    QTest::newRow("send, repeated") << QStringList{"send", "--every", "10", "123#11"};
    QTest::newRow("serve") << QStringList{"serve", "socketcand", "--listen", "127.0.0.1:0"};
}

// Each of these runs until stopped; the hub's line going away stops it.
void CliTest::vanishedPort_endsTheCommandWithExit2()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // Written for all rows, though only replay reads it. It has to be complete before the command
    // starts.
    QFile log(dir.filePath(QStringLiteral("play.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("(1700000000.000000) can0 123#11\n(1700000000.010000) can0 124#22\n");
    log.close();
    args.replaceInStrings(QStringLiteral("%dir"), dir.path());

    // Not runCli(), which would wait for the command to end, while this one has to be running when
    // the hub goes.
    QProcess cli;
    cli.start(QStringLiteral(CANHUB_CLI), on(args));
    QVERIFY(cli.waitForStarted());
    // The command must have the port open first. Otherwise it could find no port at all, which
    // also exits with 2 but with another message, and the case meant here would go untested.
    QTRY_VERIFY_WITH_TIMEOUT(hub->peerAttached(), RunMs);
    // Kept because the hub cannot be asked for its path once it is destroyed, and the message has
    // to name that port.
    const QString port = hub->slavePath();
    hub.reset();
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, RunMs);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY2(err.contains(QStringLiteral("the port %1 has gone").arg(port)), qPrintable(err));
    // The capture file must be there although the recording was cut short.
    if (args.first() == QLatin1String("record"))
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("capture.log"))));
}

void CliTest::hangup_endsRecordWithItsFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.log"));
    QProcess record;
    record.start(QStringLiteral(CANHUB_CLI), on({"record", path}));
    QVERIFY(record.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(hub->peerAttached(), RunMs);
    hub->sendRaw(canFrameMessage(makeCanFrame(0x123, false, false, hex("0001")), 0));
    // Opens the file anew each time to see what the other process has written so far. Before the
    // file exists it gives an empty text, so the wait below simply goes on.
    const auto fileText = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The signal is sent only when the frame is known to be in the file, so the comparison after
    // the exit shows that ending did not damage what was written.
    QTRY_VERIFY_WITH_TIMEOUT(fileText().endsWith(" hub 123#0001 R\n"), RunMs); // the recorder writes once a second
    ::kill(pid_t(record.processId()), SIGHUP);
    QTRY_COMPARE_WITH_TIMEOUT(record.state(), QProcess::NotRunning, RunMs);
    // A SIGHUP that is not handled ends a process, and QProcess would report that as a crash. A
    // normal exit with 0 shows that the program caught the signal and finished its work.
    QCOMPARE(record.exitStatus(), QProcess::NormalExit);
    QCOMPARE(record.exitCode(), 0);
    const QByteArray err = record.readAllStandardError();
    QVERIFY2(err.contains("1 frames recorded"), err.constData());
    QVERIFY(fileText().endsWith(" hub 123#0001 R\n"));
}

void CliTest::dump_printsFramesFromTheHub_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines"); // a log line without its time

    // The lines are compared by their ends because the time in front of them differs from run to
    // run. The two rows show the same two frames in both output styles.
    QTest::newRow("candump's own format") << QStringList{"dump", "--count", "2"}
                                          << QStringList{"  hub  123   [2]  00 01", "  hub  12345678   [0]  remote request"};
    QTest::newRow("--log") << QStringList{"dump", "--log", "--count", "2"}
                           << QStringList{" hub 123#0001 R", " hub 12345678#R R"};
}

void CliTest::dump_printsFramesFromTheHub()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);

    QProcess cli;
    cli.start(QStringLiteral(CANHUB_CLI), on(args));
    QVERIFY(cli.waitForStarted());
    // Frames sent before the port is open would be lost, and the command would then wait in vain
    // for its second one.
    QTRY_VERIFY_WITH_TIMEOUT(hub->peerAttached(), RunMs);
    // A damaged frame between the two is never shown.
    QByteArray damaged = canFrameMessage(makeCanFrame(0x321, false, false, hex("09")), 0);
    // One bit of the next to last byte is flipped while the length stays as it was, so the frame
    // still looks whole from its size.
    damaged[damaged.size() - 2] = char(damaged.at(damaged.size() - 2) ^ 0x01);
    // The good and the damaged frame go out in one piece. --count is 2, so if the damaged one were
    // counted, the command would end without showing the remote request sent after it.
    hub->sendRaw(canFrameMessage(makeCanFrame(0x123, false, false, hex("0001")), 0) + damaged);
    hub->sendRaw(canFrameMessage(makeCanFrame(0x12345678, true, true, QByteArray()), 0));
    QTRY_COMPARE_WITH_TIMEOUT(cli.state(), QProcess::NotRunning, RunMs);
    QCOMPARE(cli.exitCode(), 0);
    const QStringList out = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checked before the loop, which indexes out by the positions of lines.
    QCOMPARE(out.size(), lines.size());
    for (int k = 0; k < lines.size(); ++k)
        QVERIFY2(out[k].endsWith(lines[k]), qPrintable(out[k]));
}

// A capture recorded from one hub and played to another: the frames of the
// file, in its order, as "发送数据" sends them to the channels mapped.
void CliTest::recordThenReplay_theOtherHubGetsTheSameFrames()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("capture.log"));
    SimulatedHub::Traffic traffic;
    // 40 frames at 200 per second take 0.2 s, which fits well within the 1.5 s of recording.
    traffic.framesPerSecond = 200;
    traffic.count = 40;
    // Read before any traffic flows. The content of a traffic frame follows from its number, so
    // the expected frames can be built again from this one value.
    const quint32 first = hub->nextTrafficNumber();
    QProcess record;
    record.start(QStringLiteral(CANHUB_CLI), on({"record", log, "--seconds", "1.5"}));
    QVERIFY(record.waitForStarted());
    // The line loses what the hub sends before the port is open.
    QTRY_VERIFY_WITH_TIMEOUT(hub->peerAttached(), RunMs);
    hub->setTraffic(traffic);
    QTRY_COMPARE_WITH_TIMEOUT(record.state(), QProcess::NotRunning, RunMs);
    QCOMPARE(record.exitCode(), 0);
    const QString recorded = QString::fromUtf8(record.readAllStandardError());
    QVERIFY2(recorded.contains(QStringLiteral("40 frames recorded")), qPrintable(recorded));

    auto other = std::make_unique<SimulatedHub>();
    QVERIFY(other->isValid());
    // 40 frames have 39 gaps of 5 ms between them, 195 ms in all and 97.5 ms at double speed. The
    // limit of 90 below lies just under that, so a replay that ignored the times would fail.
    QElapsedTimer clock;
    clock.start();
    // The log names the interface hub for all frames the hub sent, so --map has to say to which
    // channel they go.
    const Run replayed = runCli({"--port", other->slavePath(), "replay", log, "--speed", "2", "--map", "hub=can1"});
    QCOMPARE(replayed.exitCode, 0);
    QVERIFY2(replayed.err.contains(QStringLiteral("40 frames replayed")), qPrintable(replayed.err));
    QTRY_COMPARE(other->receivedFrames().size(), 40);
    for (int k = 0; k < 40; ++k) {
        // Builds frame k again from its number and gives it the one target it was mapped to: 0x02
        // is bit 1, can1. Comparing by position also checks the order.
        CanFrame frame = trafficFrame(first + quint32(k), false, false, 8);
        frame.channels = 0x02;
        QCOMPARE(other->receivedFrames().at(k), encodeLinkFrame(frame));
    }
    // 40 frames 5 ms apart at twice the speed: about a tenth of a second.
    QVERIFY2(clock.elapsed() >= 90, qPrintable(QString::number(clock.elapsed())));

    // A log of another tool's interface plays nothing unmapped, and says so once.
    QFile vcan(dir.filePath(QStringLiteral("vcan.log")));
    QVERIFY(vcan.open(QIODevice::WriteOnly));
    // Two frames of one unknown interface and one of another: each name is to be reported once
    // with its own count, and not once per frame.
    vcan.write("(1.000000) vcan0 123#11\n(1.100000) vcan0 124#22\n(1.200000) vcan1 125#33\n");
    vcan.close();
    const Run unmapped = runCli({"--port", other->slavePath(), "replay", vcan.fileName(), "--fast"});
    // Playing nothing for lack of a mapping is not an error, whereas the log that is missing
    // altogether, further down, gives 1.
    QCOMPARE(unmapped.exitCode, 0);
    QCOMPARE(unmapped.err.count(QStringLiteral("vcan0: 2 frames not played; --map vcan0=can0")), 1);
    QCOMPARE(unmapped.err.count(QStringLiteral("vcan1: 1 frames not played; --map vcan1=can0")), 1);

    const Run bad = runCli({"--port", other->slavePath(), "replay", dir.filePath(QStringLiteral("missing.log"))});
    QCOMPARE(bad.exitCode, 1);
}

// python-can's own slcan interface, on the bridge's link.
void CliTest::slcanBridge_pythonCanReadsAndSends()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("slcan0"));
    QProcess bridge;
    bridge.start(QStringLiteral(CANHUB_CLI), on({"--to", "can2", "bridge", "slcan", "--link", link}));
    QVERIFY(bridge.waitForStarted());
    // The first line on standard output is the path of the terminal the bridge has made. Until it
    // is there, the link cannot be relied on either.
    QTRY_VERIFY_WITH_TIMEOUT(bridge.canReadLine(), RunMs);
    const QString path = QString::fromUtf8(bridge.readLine()).trimmed();
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));
    QCOMPARE(QFileInfo(link).symLinkTarget(), path);

    QProcess python;
    // Lets Python's own error texts through to the output of the test, where they explain a
    // failure.
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral(CANHUB_PYTHON), {QStringLiteral(SLCAN_SCRIPT), link});
    QVERIFY(python.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(python.canReadLine(), RunMs);
    QCOMPARE(python.readLine().trimmed(), QByteArray("open"));
    // Sent until the bridge has the channel open and passes it on.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda runs at each retry: it first looks for the script's line and otherwise
            // sends the frame once more. A single frame could reach the bridge before the channel
            // is open and be dropped, and the test would hang until RunMs.
            if (python.canReadLine())
                return true;
            hub->sendRaw(canFrameMessage(makeCanFrame(0x123, false, false, hex("0a0b")), 0));
            return false;
        }(),
        RunMs);
    QCOMPARE(python.readLine().trimmed(), QByteArray("123 0a0b"));
    QTRY_COMPARE_WITH_TIMEOUT(python.state(), QProcess::NotRunning, RunMs);
    QCOMPARE(python.exitCode(), 0);

    QTRY_COMPARE(hub->receivedFrames().size(), 2);
    // What the script sent goes to can2, given by --to: bit 2, 0x04, in the second byte. ID 03 21
    // and three data bytes follow.
    QCOMPARE(hub->receivedFrames().at(0), makeFrame(Command::CanFrame, hex("00 04 03 21 01 02 03")));
    // The remote frame asks for 2 bytes: it carries 2 of its own.
    QCOMPARE(hub->receivedFrames().at(1), makeFrame(Command::CanFrame, hex("c0 04 1a bc de f0 00 00")));

    // terminate() sends SIGTERM, which the bridge has to handle: it exits normally with 0 and
    // takes its link away.
    bridge.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(bridge.state(), QProcess::NotRunning, RunMs);
    QCOMPARE(bridge.exitCode(), 0);
    // exists() follows a link and is false for one whose target has gone, so a link left behind
    // would pass unnoticed without the second test.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

// What the README promises from a second terminal: python-can's one line
// prints a frame of the hub.
void CliTest::serve_pythonCanOneLinerPrintsAFrame()
{
    QProcess serve;
    // Port 0 lets the system choose a free one, so runs side by side do not collide. The real
    // number is then read from what the program says.
    serve.start(QStringLiteral(CANHUB_CLI), on({"serve", "socketcand", "--listen", "127.0.0.1:0"}));
    QVERIFY(serve.waitForStarted());
    const QRegularExpression listening(QStringLiteral("listens on 127\\.0\\.0\\.1:(\\d+) "));
    QString said;
    QRegularExpressionMatch match;
    // Reading takes the bytes out of the process, and the sentence may arrive in parts, so the
    // text is gathered in said and searched again at each retry. The comma expression does both
    // within the one condition the macro takes.
    QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromUtf8(serve.readAllStandardError()), match = listening.match(said)).hasMatch(),
                             RunMs);
    QVERIFY2(said.contains(QLatin1String("no authentication")), qPrintable(said));

    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral(CANHUB_PYTHON),
                 {QStringLiteral("-c"), QStringLiteral("import can; bus = can.Bus(interface='socketcand', host='127.0.0.1', "
                                                       "port=%1, channel='can0'); print(bus.recv(2))")
                                            .arg(match.captured(1))});
    QVERIFY(python.waitForStarted());
    // Frames come until the client is in raw mode and prints one.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Waits for the script to end and not for a line of output, as it prints once and
            // exits. Until then the frame is sent again at each retry, since the client sees
            // nothing before it is ready.
            if (python.state() == QProcess::NotRunning)
                return true;
            hub->sendRaw(canFrameMessage(makeCanFrame(0x321, false, false, hex("0a0b")), 0));
            return false;
        }(),
        RunMs);
    QCOMPARE(python.exitCode(), 0);
    const QString printed = QString::fromUtf8(python.readAllStandardOutput());
    // recv(2) gives None after two seconds without a frame. Python would still exit with 0 then,
    // so it is the printed ID and data that prove the frame came through.
    QVERIFY2(printed.contains(QLatin1String("ID: 00000321")) && printed.contains(QLatin1String("0a 0b")), qPrintable(printed));

    serve.terminate();
    QTRY_COMPARE_WITH_TIMEOUT(serve.state(), QProcess::NotRunning, RunMs);
    QCOMPARE(serve.exitCode(), 0);
}

// The README's canhub-cli example, command for command on two hubs started
// as it says; what depends on when a command runs (the frames passing,
// their counts, the time a replay took) is compared by its shape.
void CliTest::readmeExample_runsAsPrintedOnTwoFreshHubs()
{
    const QList<QPair<QString, QStringList>> example = readmeExample();
    // Guards against a README whose example was moved or reworded: an empty list would run no
    // command and pass.
    QVERIFY(example.size() >= 8);
    SimProcess first({QStringLiteral("--rate"), QStringLiteral("2")});
    SimProcess second({});
    // Both simulators print their port once they are up. They start at the same time, so one wait
    // covers the two.
    QTRY_VERIFY_WITH_TIMEOUT(first.process.canReadLine() && second.process.canReadLine(), RunMs);
    const QString firstPort = QString::fromLatin1(first.process.readLine()).trimmed();
    const QString secondPort = QString::fromLatin1(second.process.readLine()).trimmed();
    QVERIFY(firstPort.startsWith(QLatin1String("/dev/")) && secondPort.startsWith(QLatin1String("/dev/")));

    // One folder for all commands, as in a user's shell: what one command writes is there for the
    // next. The profile is copied to docs/line.json, the relative path under which the commands
    // look for it.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("docs")));
    QVERIFY(QFile::copy(QStringLiteral(LINE_PROFILE), folder.filePath(QStringLiteral("docs/line.json"))));
    // The blanks around the names make them match as separate words and not as part of a file
    // name.
    const QStringList timed{QStringLiteral(" dump "), QStringLiteral(" record "), QStringLiteral(" replay ")};
    for (const auto &[printed, lines] : example) {
        // In one pass: a hub's own port may be called /dev/pts/3 or /dev/pts/4.
        QString command = printed;
        // If the first hub had been given /dev/pts/4, putting its port in directly would let the
        // next replacement turn it into the second hub's port. The placeholders contain no port,
        // so neither step can touch what the other has put in.
        command.replace(QStringLiteral("/dev/pts/3"), QStringLiteral("{first}"))
            .replace(QStringLiteral("/dev/pts/4"), QStringLiteral("{second}"))
            .replace(QStringLiteral("{first}"), firstPort)
            .replace(QStringLiteral("{second}"), secondPort);
        const Run run = runShell(command, folder.path());
        QVERIFY2(run.exitCode == 0, qPrintable(printed + QLatin1String(": ") + run.out));
        // Split the same way as the README's lines, so the two lists can be compared one to one.
        const QStringList got = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool byShape = std::any_of(timed.begin(), timed.end(), [&](const QString &c) { return printed.contains(c); });
        QStringList expected = lines;
        QStringList actual = got;
        // Only commands whose numbers depend on timing are reduced to their shape. For the others
        // the output has to match to the letter, and in both cases the number of lines must agree.
        if (byShape) {
            std::transform(expected.begin(), expected.end(), expected.begin(), shape);
            std::transform(actual.begin(), actual.end(), actual.begin(), shape);
        }
        QCOMPARE(actual, expected);
    }
}

// A main() with a QCoreApplication and no GUI: the tests need an event loop for the hub and the
// processes, but no display.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
