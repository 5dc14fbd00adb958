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

void LogFormatsTest::candumpReader_framesUnreadableLinesAndRewind()
{
    QByteArray text = "(1700000000.000001) can0 123#1122 T\n"
                      "\n"
                      "no log line\n"
                      "(1700000000.500000) vcan0 12345678#R\n";
    QBuffer device(&text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const std::unique_ptr<LogReader> reader = formatForPath(QStringLiteral("x.log")).reader(device);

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
    QCOMPARE(reader->next().kind, LogReader::Item::End);

    QVERIFY(reader->rewind());
    item = reader->next();
    QCOMPARE(item.kind, LogReader::Item::Frame);
    QCOMPARE(item.entry.frame.id, 0x123u);
    QCOMPARE(reader->next().lineNumber, 3); // counted from the start again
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
