/*
 * Shares the simulated hub on a loopback port and exchanges frames with a python-can client run as
 * a child process. startShare triggers the window's action and returns the port, which is written
 * into the client's script. Test and script keep in step through pipes: a printed line reports a
 * finished stage, and a newline from the test lets the client shut down. The second test closes
 * the serial port and expects the share to go with it.
 */
#include "simsession.h"

#include "capture/tracerecord.h"
#include "capture/tracestore.h"
#include "server/socketcandserver.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QTest>

// "网络共享…" on the window with the simulated hub: python-can's client
// reads the hub's frames, and a frame it sends shows in the trace as sent
// to CAN0; the status bar counts the clients.
class NetworkShareTest : public SimTestCase
{
    Q_OBJECT

private slots:
    void pythonCanClient_readsTheHubAndSendsToCan0();
    void closingThePort_endsTheShare();

private:
    QAction *shareAction() const { return s->view.find<QAction>("actionNetworkShare"); }
    QString shareStatus() const { return s->view.find<QLabel>("statusNetworkShare")->text(); }
    quint16 startShare();
};

// Any free port, so that the test needs none of the machine's.
quint16 NetworkShareTest::startShare()
{
    // The address has to be set before the trigger. Port 0 lets the system choose, so the real
    // number is read back from the server.
    s->view.window.setNetworkShareAddress(QHostAddress(QHostAddress::LocalHost), 0);
    shareAction()->trigger();
    const SocketcandServer *server = s->view.window.networkShareServer();
    return server ? server->port() : 0;
}

void NetworkShareTest::pythonCanClient_readsTheHubAndSendsToCan0()
{
    const quint16 port = startShare();
    QVERIFY(port != 0);
    QVERIFY(shareAction()->isChecked());
    QCOMPARE(shareStatus(), QStringLiteral("网络共享 127.0.0.1:%1：0个客户端").arg(port));

    QProcess python;
    // Python's error output goes to the test's own, which keeps a traceback visible and standard
    // output free for the lines compared below.
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral(CANHUB_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import can, sys\n"
                                 "bus = can.Bus(interface='socketcand', host='127.0.0.1', port=%1, channel='can0')\n"
                                 "print('open', flush=True)\n"
                                 "msg = bus.recv(10)\n"
                                 "print(hex(msg.arbitration_id), msg.data.hex(), flush=True)\n"
                                 "bus.send(can.Message(arbitration_id=0x456, data=[1, 2, 3], is_extended_id=False))\n"
                                 "sys.stdin.readline()\n"
                                 "bus.shutdown()\n")
                      .arg(port)});
    // This wait keeps the event loop running, which the server in this process needs to accept the
    // client. The script prints its line only after the bus is open, so the frame passed on below
    // finds a connected client.
    QTRY_VERIFY_WITH_TIMEOUT(python.canReadLine(), WaitMs);
    QCOMPARE(python.readLine().trimmed(), QByteArray("open"));
    QTRY_COMPARE_WITH_TIMEOUT(shareStatus(), QStringLiteral("网络共享 127.0.0.1:%1：1个客户端").arg(port), WaitMs);

    s->hub.passToPc(makeCanFrame(0x321, false, false, QByteArray("\x0a\x0b", 2)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(python.canReadLine(), WaitMs);
    QCOMPARE(python.readLine().trimmed(), QByteArray("0x321 0a0b"));

    const CanFrame sent = makeCanFrame(0x456, false, false, QByteArray("\x01\x02\x03", 3));
    QTRY_COMPARE_WITH_TIMEOUT(s->hub.transmissions().size(), 1, WaitMs);
    QCOMPARE(s->hub.transmissions().first().channel, 0);
    QCOMPARE(s->hub.transmissions().first().frame, sent);
    // In the trace as sent to can0.
    const TraceStore &trace = s->view.window.traceStore();
    // endSerial is one past the newest record, hence the minus one, and the size is tested first
    // so that an empty trace is not indexed.
    QTRY_VERIFY_WITH_TIMEOUT(trace.size() > 0 && trace.at(trace.endSerial() - 1).id == sent.id, WaitMs);
    const TraceRecord &record = trace.at(trace.endSerial() - 1);
    QVERIFY(record.has(TraceRecord::Sent));
    // Bit 0 alone is set, meaning CAN0 and no other interface.
    QCOMPARE(record.interfaces, quint8(1u << 0));
    QCOMPARE(traceFrame(record), sent);

    // The script blocks on reading a line after its send, which keeps the client connected during
    // the checks above.
    python.write("\n");
    QTRY_COMPARE_WITH_TIMEOUT(python.state(), QProcess::NotRunning, WaitMs);
    QCOMPARE(python.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shareStatus(), QStringLiteral("网络共享 127.0.0.1:%1：0个客户端").arg(port), WaitMs);
}

void NetworkShareTest::closingThePort_endsTheShare()
{
    QVERIFY(startShare() != 0);
    // The set-up already clicked this button to open the port, so this click closes it. The checks
    // below do not wait, so the share has to end within the click.
    s->view.click("openButton");
    QVERIFY(!s->view.window.networkShareServer());
    QVERIFY(!shareAction()->isChecked());
    QVERIFY(!shareAction()->isEnabled());
    QVERIFY(shareStatus().isEmpty());
}

QTEST_MAIN(NetworkShareTest)
#include "tst_e2e_networkshare.moc"
