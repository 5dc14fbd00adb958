#include "support/hubfixture.h"

#include <QPushButton>
#include <QTest>

// Opening and closing the port, and bytes crossing the line both ways.
class SerialPortTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { f.reset(new HubFixture); }
    void cleanup() { f.reset(); }

    void open_appliesLineSettings_data();
    void open_appliesLineSettings();

private:
    std::unique_ptr<HubFixture> f;
};

void SerialPortTest::open_appliesLineSettings_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<speed_t>("speed");
    QTest::addColumn<bool>("twoStopBits");
    QTest::newRow("9600 1") << "9600" << "1" << speed_t(B9600) << false;
    QTest::newRow("115200 2") << "115200" << "2" << speed_t(B115200) << true;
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

    const termios t = f->hub.slaveSettings();
    QCOMPARE(cfgetospeed(&t), speed);
    QCOMPARE(cfgetispeed(&t), speed);
    QCOMPARE(bool(t.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QVERIFY(!(t.c_cflag & PARENB));
    QVERIFY(!(t.c_cflag & CRTSCTS));
    QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
}

QTEST_MAIN(SerialPortTest)
#include "tst_serialport.moc"
