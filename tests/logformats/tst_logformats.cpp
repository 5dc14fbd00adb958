/*
 * Checks how a log format is chosen and how candump text is read and written. A path and a format
 * name have to lead to the same format object, and channel numbers are taken from interface names
 * and back again. The candump reader runs twice over one text in memory with a rewind between the
 * passes, which shows that its position and line count start afresh. Single lines go round from
 * parseLogLine to logLine and through parseLogLine again, and a second table holds lines the
 * parser must refuse.
 */
#include "logformats/candump.h"
#include "logformats/logformat.h"

#include <QBuffer>
#include <QTest>

namespace {

// The whole literal, NULs and all.
template <size_t N> QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL that ends the literal, hence N - 1. Without a length, QByteArray would stop
    // at the first NUL, and "u\0art" would arrive as "u".
    return QByteArray(text, int(N - 1));
}

} // namespace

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
    void candumpLine_readsAndIsWrittenBack_data();
    void candumpLine_readsAndIsWrittenBack();
    void candumpLine_refused_data();
    void candumpLine_refused();
};

void LogFormatsTest::formatForPath_bySuffix_data()
{
    // Plain string literals streamed into a row are stored as QString, so these columns have to be
    // QString; QByteArray columns need their values spelled out as QByteArray.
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
    // Compares addresses, so a second object with equal contents would not pass.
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
    // Over five million digits in one line: it must come back as a single unreadable line, and the
    // numbers after it must still be right.
    text += "(1.000000) can0 123#" + QByteArray(5 * 1024 * 1024, '1') + "\n"; // line 8
    // 9300000000000 seconds are 9.3e18 µs, more than the 9.22e18 a signed 64-bit value holds, so
    // the line is refused although it is well formed.
    text += "(9300000000000.000000) can0 123#11\n"                           // line 9
            "(2.000000) can0 124#22\n";
    QBuffer device(&text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const std::unique_ptr<LogReader> reader = formatForPath(QStringLiteral("x.log")).reader(device);

    // The second pass expects the same items and line numbers as the first, so rewind has to reset
    // the line count as well as the position, and to work after End.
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
        // The digits after the point are a decimal fraction, not a count of microseconds: "1.5" is
        // 1500000 µs, not 1000005.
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

// The number is the position counted from 1, with uart and hub following can4 as 6 and 7. A name
// from outside the table doesn't survive the way back: vcan0 becomes 1, which reads as can0.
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

void LogFormatsTest::candumpLine_readsAndIsWrittenBack_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("written"); // as the writer spells it

    // The IDs need their u suffix, since a value streamed into a row must have the very type of
    // its column, here quint32.
    QTest::newRow("as written") << QByteArray("(1700000000.123456) can0 123#1122334455667788 T") << qint64(1700000000123456)
                                << QByteArray("can0") << 0x123u << QByteArray::fromHex("1122334455667788")
                                << QByteArray("(1700000000.123456) can0 123#1122334455667788 T\n");
    // The written form has capital digits and a direction: a line that names none counts as
    // received.
    QTest::newRow("lowercase, no direction") << QByteArray("(0.000001) hub 7ff#aabb") << qint64(1) << QByteArray("hub") << 0x7ffu
                                             << QByteArray::fromHex("aabb") << QByteArray("(0.000001) hub 7FF#AABB R\n");
    // The ID keeps its eight digits, because it is their number that marks it extended, while the
    // zeros ahead of the seconds and the carriage return are dropped.
    QTest::newRow("leading zeros") << QByteArray("(0001.000000) uart 00000001# T\r\n") << qint64(1000000) << QByteArray("uart")
                                   << 0x1u << QByteArray() << QByteArray("(1.000000) uart 00000001# T\n");
    QTest::newRow("remote asking for 4") << QByteArray("(1.000000) can1 1ABCDEF0#R4 T") << qint64(1000000)
                                         << QByteArray("can1") << 0x1ABCDEF0u << QByteArray(4, '\0')
                                         << QByteArray("(1.000000) can1 1ABCDEF0#R4 T\n");
    // A remote frame of length 0 is written as a bare R, without a digit.
    QTest::newRow("remote of no length") << QByteArray("(1.000000) can1 7FF#R") << qint64(1000000) << QByteArray("can1")
                                         << 0x7FFu << QByteArray() << QByteArray("(1.000000) can1 7FF#R R\n");
    // The last second every microsecond of which 64 bits hold.
    QTest::newRow("the latest time") << QByteArray("(9223372036853.999999) can4 000# R") << qint64(9223372036853999999)
                                     << QByteArray("can4") << 0x0u << QByteArray()
                                     << QByteArray("(9223372036853.999999) can4 000# R\n");
}

void LogFormatsTest::candumpLine_readsAndIsWrittenBack()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, timeUs);
    QFETCH(QByteArray, interface);
    QFETCH(quint32, id);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, written);

    // The round trip has two halves: the parsed fields are held against the row first, then the
    // line written from them is held against its expected spelling and parsed again.
    const std::optional<LogEntry> entry = parseLogLine(line);
    QVERIFY(entry);
    QCOMPARE(entry->frame.timeUs, timeUs);
    QCOMPARE(entry->interface, interface);
    QCOMPARE(entry->frame.id, id);
    QCOMPARE(entry->frame.data, data);

    LoggedFrame logged = loggedFrame(entry->frame);
    // The pointer leads into entry, which has to stay alive until logLine has run.
    logged.interface = entry->interface.constData();
    QCOMPARE(logLine(logged), written);
    const std::optional<LogEntry> again = parseLogLine(written);
    QVERIFY(again);
    // Time and direction get checks of their own, so a loss of either shows whatever the frame's
    // equality covers.
    QVERIFY(again->frame == entry->frame);
    QCOMPARE(again->frame.timeUs, entry->frame.timeUs);
    QCOMPARE(again->frame.isReceived(), entry->frame.isReceived());
}

// Lines that are no candump lines, among them what the writer could not
// give back as it was read.
void LogFormatsTest::candumpLine_refused_data()
{
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("no log line") << QByteArray("no log line");
    QTest::newRow("no time") << QByteArray("can0 123#11 R");
    // Three digits make it a standard ID, and 0x800 is one above the highest, 0x7FF.
    QTest::newRow("a standard ID out of range") << QByteArray("(1.000000) can0 800#11 R");
    QTest::newRow("nine data bytes") << QByteArray("(1.000000) can0 123#112233445566778899 R");
    QTest::newRow("an odd digit of data") << QByteArray("(1.000000) can0 123#112 R");
    QTest::newRow("a remote length of 9") << QByteArray("(1.000000) can0 123#R9 R");
    QTest::newRow("no such direction") << QByteArray("(1.000000) can0 123#11 X");
    QTest::newRow("a fifth field") << QByteArray("(1.000000) can0 123#11 R R");
    // The writer takes the interface as a C string, and the time as microseconds in 64 bits.
    QTest::newRow("a NUL in the interface") << bytes("(1629999998.999999) u\0art 1FFFFFFF#R8 T");
    // Fields are separated by spaces, so a tab would otherwise pass as part of the name.
    QTest::newRow("a tab in the interface") << QByteArray("(1.000000) can\t0 123#11 R");
    // A conversion that treats the text as a C string would stop at the NUL and take the seconds
    // as 17.
    QTest::newRow("seconds a NUL ends") << bytes("(17\0\0.500000) vcan0 12345678#R");
    // The largest signed 64-bit value is 9223372036854775807, so 9223372036854.775807 is the last
    // time that fits.
    QTest::newRow("one microsecond beyond 64 bits") << QByteArray("(9223372036854.775808) can0 123# R");
    // Ten times the largest signed 64-bit value: the seconds are too large by themselves, before
    // any conversion to microseconds.
    QTest::newRow("seconds beyond 64 bits") << QByteArray("(92233720368547758070.000000) can0 123# R");
    // "-00001" has the six characters of a proper fraction, so a check of the length alone would
    // let it through to a number parser that accepts a sign.
    QTest::newRow("negative microseconds") << QByteArray("(0.-00001) can0 123# R");
    QTest::newRow("a sign") << QByteArray("(+1.000000) can0 123# R");
    // Common number parsers skip white space in front, so the tab has to be refused apart from the
    // conversion.
    QTest::newRow("a tab in the time") << QByteArray("(\t1.000000) can0 123# R");
}

void LogFormatsTest::candumpLine_refused()
{
    QFETCH(QByteArray, line);
    const std::optional<LogEntry> entry = parseLogLine(line);
    // The line is expected to give no entry, and the conditional keeps the message from reaching
    // into an empty optional. If one was read after all, the message shows how the writer would
    // spell it.
    QVERIFY2(!entry, entry ? logLine(loggedFrame(entry->frame)).constData() : "");
}

QTEST_GUILESS_MAIN(LogFormatsTest)
#include "tst_logformats.moc"
