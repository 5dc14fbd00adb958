#include "mainwindow/replaywindow.h"
#include "mainwindow/sendlistwindow.h"
#include "support/hubtestcase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray frameTo(quint32 id, quint8 targets, const char *data)
{
    CanFrame frame = makeCanFrame(id, id > StandardIdMask, false, hex(data));
    frame.channels = targets;
    return encodeLinkFrame(frame);
}

} // namespace

// The send list and the replay, through their windows, on the test bench.
class SendToolsTest : public HubTestCase
{
    Q_OBJECT

public:
    SendToolsTest() : HubTestCase(Port::Open) {}

private slots:
    void frameLogMenu_opensTheWindows();
    void sendList_rowSendsItsFramesAndStops();
    void sendList_badRowIsRefused_data();
    void sendList_badRowIsRefused();
    void sendList_dbcRowSendsItsSignals();
    void replay_playsTheLogPausesAndStops();

private:
    void setCell(SendListWindow *w, int column, const QString &text)
    {
        w->table()->item(0, column)->setText(text);
    }
};

void SendToolsTest::frameLogMenu_opensTheWindows()
{
    auto *table = f->find<QTableWidget>("table");
    for (const char *name : {"actionShowSendList", "actionShowReplay"}) {
        QAction *action = table->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(action && table->actions().contains(action), name);
        action->trigger();
    }
    QVERIFY(f->window.sendListWindow()->isVisible());
    QVERIFY(f->window.replayWindow()->isVisible());
    QCOMPARE(f->window.sendListWindow()->objectName(), QStringLiteral("sendListWindow"));
    QCOMPARE(f->window.replayWindow()->objectName(), QStringLiteral("replayWindow"));
}

void SendToolsTest::sendList_rowSendsItsFramesAndStops()
{
    SendListWindow *w = f->window.sendListWindow();
    w->addRow();
    setCell(w, SendListWindow::Id, QStringLiteral("321"));
    setCell(w, SendListWindow::Data, QStringLiteral("01 02"));
    setCell(w, SendListWindow::Targets, QStringLiteral("can1,can3"));
    setCell(w, SendListWindow::Period, QStringLiteral("20"));
    setCell(w, SendListWindow::Count, QStringLiteral("3"));
    w->findChild<QPushButton *>(QStringLiteral("sendListStartAll"))->click();

    const QByteArray frame = frameTo(0x321, 0x0a, "0102");
    QCOMPARE(f->hub.waitForWritten(int(frame.size()) * 3), frame + frame + frame);
    QTRY_VERIFY(!w->list().isRunning(0));
    QVERIFY(f->hub.staysSilent());
    QTRY_COMPARE(w->table()->item(0, SendListWindow::Sent)->text(), QStringLiteral("3"));
    // Logged as a frame sent by hand is.
    QCOMPARE(f->state.frameCount, 3u);
    QCOMPARE(f->logRowTexts(0).at(1), QStringLiteral("0x01"));
}

void SendToolsTest::sendList_badRowIsRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("standard ID 800") << int(SendListWindow::Id) << "800" << "第1行：标准帧ID超出范围";
    QTest::newRow("nine data bytes") << int(SendListWindow::Data) << "11 22 33 44 55 66 77 88 99"
                                     << "第1行：数据长度超过8";
    QTest::newRow("not hex") << int(SendListWindow::Data) << "hello" << "第1行：数据不是十六进制字节";
    QTest::newRow("a target of no such channel") << int(SendListWindow::Targets) << "can5"
                                                 << "第1行：目标通道应为 can0 到 can4，如 can0,can2";
    QTest::newRow("no period") << int(SendListWindow::Period) << "0" << "第1行：周期应为正的毫秒数";
}

void SendToolsTest::sendList_badRowIsRefused()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    SendListWindow *w = f->window.sendListWindow();
    w->addRow();
    setCell(w, column, text);
    w->startAll();
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("sendListStatus"))->text(), message);
    QVERIFY(!w->list().isRunning(0));
    QVERIFY(f->hub.staysSilent());
}

// A row of a DBC message: its ID and data come of the message, its signals
// are typed in the table under the list, and it is sent on the file's cycle
// time like any row; a value out of range is refused with the range.
void SendToolsTest::sendList_dbcRowSendsItsSignals()
{
    QTemporaryDir dir;
    QFile dbc(dir.filePath(QStringLiteral("car.dbc")));
    QVERIFY(dbc.open(QIODevice::WriteOnly));
    dbc.write("BO_ 1275 Engine: 4 Ecu\n"
              " SG_ Speed : 0|16@1+ (0.1,0) [0|6000] \"km/h\" Dash\n"
              " SG_ Mode : 16|8@1+ (1,0) [0|3] \"\" Dash\n"
              " SG_ Counter : 24|8@1+ (1,0) [0|255] \"\" Dash\n"
              "VAL_ 1275 Mode 0 \"Off\" 2 \"Run\";\n"
              "BA_ \"GenMsgCycleTime\" BO_ 1275 20;\n"
              "BA_ \"GenSigStartValue\" SG_ 1275 Counter 7;\n");
    dbc.close();
    SendListWindow *w = f->window.sendListWindow();
    auto *add = w->findChild<QPushButton *>(QStringLiteral("sendListAddDbc"));
    QVERIFY(!add->isEnabled());
    QVERIFY(f->window.loadDbc(dbc.fileName()));
    QVERIFY(add->isEnabled());
    QCOMPARE(w->findChild<QComboBox *>(QStringLiteral("sendListDbcMessage"))->currentText(), QStringLiteral("Engine"));
    add->click();
    QCOMPARE(w->table()->item(0, SendListWindow::Id)->text(), QStringLiteral("4FB"));
    QCOMPARE(w->table()->item(0, SendListWindow::Period)->text(), QStringLiteral("20"));
    QCOMPARE(w->table()->item(0, SendListWindow::Data)->text(), QStringLiteral("00 00 00 07"));
    QTableWidget *signalRows = w->signalTable();
    QCOMPARE(signalRows->rowCount(), 3);
    QCOMPARE(signalRows->item(0, 0)->text(), QStringLiteral("Speed"));
    QCOMPARE(signalRows->item(0, 3)->text(), QStringLiteral("[0, 6000]"));
    signalRows->item(0, 1)->setText(QStringLiteral("88.5"));
    signalRows->item(1, 1)->setText(QStringLiteral("Run"));
    QCOMPARE(w->table()->item(0, SendListWindow::Data)->text(), QStringLiteral("75 03 02 07"));

    setCell(w, SendListWindow::Count, QStringLiteral("2"));
    w->startAll();
    const QByteArray frame = frameTo(0x4fb, 0x01, "75030207");
    QCOMPARE(f->hub.waitForWritten(int(frame.size()) * 2), frame + frame);
    QTRY_VERIFY(!w->list().isRunning(0));
    QCOMPARE(w->list().row(0).dbcMessage, QStringLiteral("Engine"));
    QCOMPARE(w->list().row(0).dbcSignals.size(), 2);

    signalRows->item(0, 1)->setText(QStringLiteral("6000.5"));
    auto *status = w->findChild<QLabel *>(QStringLiteral("sendListStatus"));
    QCOMPARE(status->text(), QStringLiteral("第1行：Speed：6000.5超出范围[0, 6000]"));
    w->startAll();
    QCOMPARE(status->text(), QStringLiteral("第1行：Speed：6000.5超出范围[0, 6000]"));
    QVERIFY(!w->list().isRunning(0));
    QVERIFY(f->hub.staysSilent());
}

void SendToolsTest::replay_playsTheLogPausesAndStops()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.log"));
    QFile log(path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("(1.000000) can0 001#01 T\n(1.000000) hub 002#02 R\nbroken line\n(1.400000) can4 003#03 T\n");
    log.close();

    ReplayWindow *w = f->window.replayWindow();
    w->pathField()->setText(path);
    w->findChild<QCheckBox *>(QStringLiteral("replayHubCan2"))->setChecked(true);
    QVERIFY(w->start());
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("replayStatus"))->text().contains(QStringLiteral("3")));
    const QByteArray firstTwo = frameTo(1, 0x01, "01") + frameTo(2, 0x05, "02");
    QCOMPARE(f->hub.waitForWritten(int(firstTwo.size())), firstTwo);

    auto *pause = w->findChild<QPushButton *>(QStringLiteral("replayPause"));
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("继续"));
    QVERIFY(f->hub.staysSilent(600)); // past the third frame's time
    pause->click();
    QCOMPARE(f->hub.waitForWritten(int(frameTo(3, 0x10, "03").size())), frameTo(3, 0x10, "03"));
    QTRY_VERIFY(!w->isPlaying());
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("replayStart"))->isEnabled());
    QTRY_VERIFY(w->findChild<QLabel *>(QStringLiteral("replayStatus"))->text().contains(QStringLiteral("已发送 3/3 帧")));

    // A stop takes effect at once.
    QVERIFY(w->start());
    w->findChild<QPushButton *>(QStringLiteral("replayStop"))->click();
    QVERIFY(!w->isPlaying());
}

QTEST_MAIN(SendToolsTest)
#include "tst_sendtools.moc"
