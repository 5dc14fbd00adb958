/*
 * Drives the main window's serial port through its widgets and checks the line settings, the error
 * box and what is left when the device goes away. Tests open the hub's slave end, act by a click
 * or by closing the master end, then look at the widgets, the reader's port pointer and the lines
 * in the receive view. linkWidgets() turns the widgets into a list that is compared with
 * portClosed or portOpen. Some tests fill the protocol state first, so that an unwanted reset
 * would show.
 */
#include "support/hubtestcase.h"
#include "support/portblock.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <memory>

// Opening and closing the port, and what happens to an open port.
class SerialPortTest : public HubTestCase
{
    Q_OBJECT

private slots:
    void open_appliesLineSettings_data();
    void open_appliesLineSettings();
    void open_failure_showsErrorAndStaysClosed_data();
    void open_failure_showsErrorAndStaysClosed();
    void openAndClose_widgetsFollowLinkState();

    void vanishedDevice_closesPortAndStaysIdle();
    void vanishedDevice_handlesBytesAlreadyRead_data();
    void vanishedDevice_handlesBytesAlreadyRead();
    void destroyedWindow_releasesOpenPort();

private:
    QStringList linkWidgets() const;
};

// What linkWidgets() must return. The entries keep the order of its name list, because the lists
// are compared item by item.
static const QStringList portClosed = {"打开串口", "PortBox on", "BaudBox on", "BitNumBox on",
                                       "ParityBox on", "StopBox on", "sendButton off"};
static const QStringList portOpen = {"关闭串口", "PortBox off", "BaudBox off", "BitNumBox off",
                                     "ParityBox off", "StopBox off", "sendButton on"};

// openButton's text and whether each widget that follows the link state is enabled.
QStringList SerialPortTest::linkWidgets() const
{
    QStringList states{f->find<QPushButton>("openButton")->text()};
    for (const char *name : {"PortBox", "BaudBox", "BitNumBox", "ParityBox", "StopBox", "sendButton"}) {
        QWidget *w = f->find<QWidget>(name);
        states << QLatin1String(name) + (w->isEnabled() ? QLatin1String(" on") : QLatin1String(" off"));
    }
    return states;
}

// Adds path to the window's PortBox, selects that new last entry and clicks openButton. Success is
// read from the button's text, so a refused open comes back as false. A second call adds the path
// again, which is harmless because the last entry is the one selected.
static bool openOn(MainWindow &window, const QString &path)
{
    auto *ports = window.findChild<QComboBox *>(QStringLiteral("PortBox"));
    ports->addItem(path);
    ports->setCurrentIndex(ports->count() - 1);
    auto *button = window.findChild<QPushButton *>(QStringLiteral("openButton"));
    button->click();
    return button->text() == QStringLiteral("关闭串口");
}

// CPU time of the whole process, not wall time, so the difference of two calls tells how busy it
// was in between. With tv_sec 2 and tv_nsec 500000000 it gives 2.5.
static double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void SerialPortTest::open_appliesLineSettings_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<speed_t>("speed");
    QTest::addColumn<bool>("twoStopBits");
    QTest::newRow("9600 1") << "9600" << "1" << speed_t(B9600) << false;
    QTest::newRow("9600 2") << "9600" << "2" << speed_t(B9600) << true;
    QTest::newRow("115200 1") << "115200" << "1" << speed_t(B115200) << false;
    QTest::newRow("115200 2") << "115200" << "2" << speed_t(B115200) << true;
    QTest::newRow("1200 1") << "1200" << "1" << speed_t(B1200) << false;
}

void SerialPortTest::open_appliesLineSettings()
{
    QFETCH(QString, baud);
    QFETCH(QString, stop);
    QFETCH(speed_t, speed);
    QFETCH(bool, twoStopBits);

    f->choose("BaudBox", baud);
    f->choose("StopBox", stop);
    QVERIFY(f->openPort());

    // Read as termios from the hub's side rather than asked of QSerialPort, so the terminal's own
    // settings are what is checked.
    const termios t = f->hub.slaveSettings();
    QCOMPARE(cfgetospeed(&t), speed);
    QCOMPARE(cfgetispeed(&t), speed);
    QCOMPARE(bool(t.c_cflag & CSTOPB), twoStopBits);
    // From here on the values are the same for each row. Software flow control must be off, as it
    // would swallow the bytes 0x11 and 0x13 inside binary frames.
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(t.c_cflag & PARENB));
    QVERIFY(!(t.c_cflag & CRTSCTS));
    QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
}

void SerialPortTest::open_failure_showsErrorAndStaysClosed_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<Blocker>("blocker");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("permissionHint");
    // "hub" is a placeholder for the hub's path, which is known only at run time. The reason
    // column holds a part of the details text, not all of it.
    QTest::newRow("missing device") << QStringList{"/dev/no-such-hub-port"} << Blocker::None
                                    << "找不到端口 /dev/no-such-hub-port。（系统：" << false;
    QTest::newRow("empty PortBox") << QStringList{} << Blocker::None << "没有选择端口" << false;
    QTest::newRow("held by another program") << QStringList{"hub"} << Blocker::HeldElsewhere << "正被其他程序占用"
                                             << false;
    QTest::newRow("no permission") << QStringList{"hub"} << Blocker::ModeCleared << "没有打开端口" << true;
}

void SerialPortTest::open_failure_showsErrorAndStaysClosed()
{
    QFETCH(QStringList, ports);
    QFETCH(Blocker, blocker);
    QFETCH(QString, reason);
    QFETCH(bool, permissionHint);

    const QString hubPath = f->hub.slavePath();
    // Anchored at both ends, the pattern replaces an entry that is exactly "hub" and leaves
    // "/dev/no-such-hub-port" alone.
    ports.replaceInStrings(QRegularExpression(QStringLiteral("^hub$")), hubPath);
    // A named local, so that it lives past the click; a temporary would be gone before the port is
    // tried.
    const PortBlock block(blocker, hubPath);
    if (block.uselessForRoot())
        QSKIP("root opens a device whatever its mode");
    QVERIFY(block.inPlace());
    auto *box = f->find<QComboBox>("PortBox");
    box->clear();
    box->addItems(ports);
    QCOMPARE(linkWidgets(), portClosed);

    f->click("openButton");

    QCOMPARE(f->boxes.boxes.size(), 1);
    const ScriptedDialogs::Box shown = f->boxes.boxes.first();
    QCOMPARE(shown.title, QStringLiteral("Error"));
    QCOMPARE(shown.text, QStringLiteral("Serial port open failed"));
    QVERIFY2(shown.details.contains(reason), qPrintable(shown.details));
    // Compared both ways: the hint must appear in the permission row and must be absent from the
    // others.
    QCOMPARE(shown.details.contains(QStringLiteral("dialout")), permissionHint);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.buttonCount, 1);
    QVERIFY(shown.hasOk);
    QCOMPARE(linkWidgets(), portClosed);
    QVERIFY(f->session.reader().port() == nullptr);
}

// Closing resets no protocol state: what a session built up survives a reopen.
void SerialPortTest::openAndClose_widgetsFollowLinkState()
{
    f->state.frameCount = 17;
    f->state.queryReplyPending = true;
    f->state.transparentOn = true;
    f->state.forwardSaved = true;
    f->state.rxBuffer = hex("55 01 c2");
    // The second round shows that closing left nothing behind that keeps the same port from
    // opening again.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(f->openPort());
        QCOMPARE(linkWidgets(), portOpen);
        QVERIFY(f->session.reader().port() && f->session.reader().port()->isOpen());

        f->click("openButton");
        QCOMPARE(linkWidgets(), portClosed);
        QVERIFY(f->session.reader().port() == nullptr);
    }
    QCOMPARE(f->boxes.boxes.size(), 0);
    QCOMPARE(f->state.frameCount, 17u);
    QVERIFY(f->state.queryReplyPending);
    QVERIFY(f->state.transparentOn && !f->state.transparentOff());
    QVERIFY(f->state.forwardSaved);
    QCOMPARE(f->state.rxBuffer, hex("55 01 c2"));
}

void SerialPortTest::vanishedDevice_closesPortAndStaysIdle()
{
    QVERIFY(f->openPort());
    f->state.rxBuffer = hex("55 01");
    f->state.versionReplyPending = true;
    f->state.configStep = 3;

    f->hub.closeMaster();

    QTRY_COMPARE(linkWidgets(), portClosed);
    QVERIFY(f->session.reader().port() == nullptr);
    QCOMPARE(f->receiveLines().count(QStringLiteral("串口已断开")), 1);

    // A port left open on a vanished device is woken on every turn of the
    // event loop and burns a whole core; an idle window uses next to nothing.
    QEventLoop loop;
    const double cpuBefore = processCpuSeconds();
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpuUsed = processCpuSeconds() - cpuBefore;
    // A port woken without end would use close to 1 s here, so 0.25 s tells the two cases apart
    // with room for ordinary work.
    QVERIFY2(cpuUsed < 0.25, qPrintable(QStringLiteral("%1 s of CPU in 1 s").arg(cpuUsed)));

    // Checked again after the idle second, since a loss reported repeatedly would have added more
    // lines by now.
    QCOMPARE(f->receiveLines().count(QStringLiteral("串口已断开")), 1);
    QCOMPARE(linkWidgets(), portClosed);
    QCOMPARE(f->state.rxBuffer, hex("55 01"));
    QVERIFY(f->state.versionReplyPending);
    QCOMPARE(f->state.configStep, 3);
    QCOMPARE(f->boxes.boxes.size(), 0);
}

void SerialPortTest::vanishedDevice_handlesBytesAlreadyRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("status");

    // One frame is 19 bytes, so the first row sends 38 bytes and expects two frames counted. The
    // version reply counts none but must bring its status line.
    const QByteArray can = hex("55 01 41 01 0c 00 00 01 23 11 22 33 44 55 66 77 88 00 aa");
    QTest::newRow("CAN frames") << can + can << 2 << QString();
    QTest::newRow("version reply") << makeFrame(Command::FirmwareVersion, "V1") << 0 << "读取固件版本成功";
}

void SerialPortTest::vanishedDevice_handlesBytesAlreadyRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QString, status);
    QVERIFY(f->openPort());
    f->state.versionReplyPending = true;
    f->hub.send(bytes);
    QSerialPort *port = f->session.reader().port();
    // Fills the port's buffer without returning to the event loop. After 5 s with nothing new
    // waitForReadyRead gives false and ends the loop, so the next check fails instead of the test
    // hanging.
    while (port->bytesAvailable() < bytes.size() && port->waitForReadyRead(5000)) {
    }
    QCOMPARE(port->bytesAvailable(), qint64(bytes.size()));
    // The device goes before the line was quiet long enough.
    f->session.reader().stopWaiting();

    // The bytes still sit unread in the port's buffer, so the handling of the loss has to fetch
    // them before the port is gone.
    f->hub.closeMaster();

    QTRY_COMPARE(linkWidgets(), portClosed);
    const QStringList lines = f->receiveLines();
    // A line per frame.
    QString shown;
    // Drops the three characters of "接收←" and joins the hex text, so this comparison does not
    // depend on where the lines were split. The one after it does: the first line must end at the
    // first EndByte.
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("接收←")))
            shown += line.mid(3);
    QCOMPARE(shown, hexText(bytes));
    QCOMPARE(lines.first(), QStringLiteral("接收←") + hexText(bytes.left(bytes.indexOf(char(EndByte)) + 1)));
    QCOMPARE(lines.count(QStringLiteral("串口已断开")), 1);
    QCOMPARE(f->state.frameCount, quint32(rows));
    if (!status.isEmpty()) {
        QVERIFY(lines.contains(status));
        QVERIFY(lines.indexOf(status) < lines.indexOf(QStringLiteral("串口已断开")));
    }
}

void SerialPortTest::destroyedWindow_releasesOpenPort()
{
    const QString path = f->hub.slavePath();
    auto first = std::make_unique<MainWindow>();
    first->setDialogs(f->boxes);
    QVERIFY(openOn(*first, path));

    // While one window holds the line, another cannot open it.
    MainWindow second;
    second.setDialogs(f->boxes);
    QVERIFY(!openOn(second, path));
    QCOMPARE(f->boxes.onlyText(), QStringLiteral("Serial port open failed"));

    first.reset();
    // Nobody closed the first window's port by a click, so this succeeds only if destroying the
    // window released it.
    QVERIFY(openOn(second, path));
    QCOMPARE(f->boxes.boxes.size(), 1);
}

QTEST_MAIN(SerialPortTest)
#include "tst_serialport.moc"
