#include "support/hubfixture.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

// The README's route with two programs: canhub-sim on its pseudo-terminal,
// the window given that path as canhub's argument.
class TwoProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void namedSimPort_opensAndReadsVersion();
};

void TwoProcessTest::namedSimPort_opensAndReadsVersion()
{
    QProcess sim;
    sim.start(QStringLiteral(CANHUB_SIM), {"--firmware-version", "V7.1"});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 10000);
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 10000);
    const QString command = QString::fromLocal8Bit(sim.readLine()).trimmed();
    // What the user is told to type ends in the window program and the path.
    QVERIFY2(command.endsWith(QStringLiteral("canhub ") + path), qPrintable(command));

    HubFixture f;
    f.window.listPortsFirst({path});
    QCOMPARE(f.find<QComboBox>("PortBox")->currentText(), path);
    f.click("openButton");
    QCOMPARE(f.find<QPushButton>("openButton")->text(), QStringLiteral("关闭串口"));
    QCOMPARE(f.boxes.boxes.size(), 0);

    f.click("FirmwareVision");
    QTRY_COMPARE_WITH_TIMEOUT(f.find<QLabel>("FirmwareV")->text(), QStringLiteral("V7.1"), 10000);
    QVERIFY(!f.state.versionReplyPending);

    f.closePort();
    sim.kill();
    sim.waitForFinished();
}

QTEST_MAIN(TwoProcessTest)
#include "tst_e2e_twoprocess.moc"
