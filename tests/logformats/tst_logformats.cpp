#include "logformats/candump.h"
#include "logformats/logformat.h"

#include <QBuffer>
#include <QTest>

// The format of a file is the one of its suffix; the candump reader names
// what it cannot read by its line and goes on.
class LogFormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void formatForPath_bySuffix_data();
    void formatForPath_bySuffix();
    void candumpReader_framesUnreadableLinesAndRewind();
    void channelNumbers_oneTableBothWays_data();
    void channelNumbers_oneTableBothWays();
};

void LogFormatsTest::formatForPath_bySuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("format");
    QTest::newRow("candump") << "/tmp/capture.log" << "candump";
    QTest::newRow("suffix in capitals") << "CAPTURE.LOG" << "candump";
    QTest::newRow("asc") << "capture.asc" << "asc";
    QTest::newRow("trc") << "capture.TRC" << "trc";
    QTest::newRow("csv") << "/tmp/capture.csv" << "csv";
    // Tools of the field read a text log whatever its name.
    QTest::newRow("a suffix no format claims") << "capture.txt" << "candump";
    QTest::newRow("no suffix") << "capture" << "candump";
}

void LogFormatsTest::formatForPath_bySuffix()
{
    QFETCH(QString, path);
    QFETCH(QString, format);
    QCOMPARE(QLatin1String(formatForPath(path).name), format);
    QCOMPARE(formatNamed(format), &formatForPath(path));
}

// Lines are read whole, however long; error frames and CAN FD frames are
// candump's too, passed over without being called unreadable.
void LogFormatsTest::candumpReader_framesUnreadableLinesAndRewind()
{
    QByteArray text = "(1700000000.000001) can0 123#1122 T\n"
                      "\n"
                      "no log line\n"
                      "(1700000000.500000) vcan0 12345678#R\n"
                      "(1.5) can0 321#01\n"
                      "(1700000000.000002) can0 20000080#0000000000000000\n"
                      "(1700000000.000003) can0 123##1112233\n";
    text += "(1.000000) can0 123#" + QByteArray(5 * 1024 * 1024, '1') + "\n"; // line 8
    text += "(9300000000000.000000) can0 123#11\n"                           // line 9
            "(2.000000) can0 124#22\n";
    QBuffer device(&text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const std::unique_ptr<LogReader> reader = formatForPath(QStringLiteral("x.log")).reader(device);

    for (int pass = 0; pass < 2; ++pass) {
        LogReader::Item item = reader->next();
        QCOMPARE(item.kind, LogReader::Item::Frame);
        QCOMPARE(item.entry.interface, QByteArray("can0"));
        QCOMPARE(item.entry.frame.id, 0x123u);
        QCOMPARE(item.entry.frame.timeUs, qint64(1700000000000001));
        QVERIFY(!item.entry.frame.isReceived());

        item = reader->next();
        QCOMPARE(item.kind, LogReader::Item::Unreadable);
        QCOMPARE(item.lineNumber, 3);
        QCOMPARE(item.text, QByteArray("no log line"));

        item = reader->next();
        QCOMPARE(item.kind, LogReader::Item::Frame);
        QCOMPARE(item.entry.interface, QByteArray("vcan0"));
        QVERIFY(item.entry.frame.extended && item.entry.frame.remote);

        item = reader->next();
        QCOMPARE(item.kind, LogReader::Item::Frame);
        QCOMPARE(item.entry.frame.timeUs, qint64(1500000));

        QCOMPARE(reader->next().lineNumber, 8);
        QCOMPARE(reader->next().lineNumber, 9);
        item = reader->next();
        QCOMPARE(item.kind, LogReader::Item::Frame);
        QCOMPARE(item.entry.frame.id, 0x124u);
        QCOMPARE(reader->next().kind, LogReader::Item::End);
        QVERIFY(reader->rewind()); // and the same again, counted from the top
    }
}

void LogFormatsTest::channelNumbers_oneTableBothWays_data()
{
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("readBack");
    QTest::newRow("can0") << QByteArray("can0") << 1 << QByteArray("can0");
    QTest::newRow("can4") << QByteArray("can4") << 5 << QByteArray("can4");
    QTest::newRow("uart") << QByteArray("uart") << 6 << QByteArray("uart");
    QTest::newRow("hub") << QByteArray("hub") << 7 << QByteArray("hub");
    QTest::newRow("another tool's interface") << QByteArray("vcan0") << 1 << QByteArray("can0");
}

void LogFormatsTest::channelNumbers_oneTableBothWays()
{
    QFETCH(QByteArray, interface);
    QFETCH(int, number);
    QFETCH(QByteArray, readBack);
    QCOMPARE(channelNumber(interface), number);
    QCOMPARE(interfaceOfChannel(number), readBack);
    QCOMPARE(interfaceOfChannel(9), QByteArray("can8")); // beyond the table, numbered on
}

QTEST_GUILESS_MAIN(LogFormatsTest)
#include "tst_logformats.moc"
