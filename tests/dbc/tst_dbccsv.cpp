/*
 * Checks the CSV text of decoded CAN signals byte for byte. A message comes from DBC text through
 * parsed() or is built by hand; rowOf() decodes a frame's bytes against it, and appendDbcCsvRows()
 * writes one CSV line per listed signal. The expected strings pin down quoting, the time format,
 * the digits of a value and the optional wall clock column. The last test runs a single
 * DbcCsvWriter over a series of frames and compares it with frames written one by one, so that
 * nothing kept between frames changes the output.
 */
#include "dbc/dbccsv.h"

#include <QTest>

namespace {

// An error is only logged: QVERIFY ends in a bare return, which a function with a return value
// can't hold. The database comes back even then, and the tests look up messages that their own
// text defines.
DbcDatabase parsed(const QByteArray &text)
{
    const DbcLoad load = DbcDatabase::parse(text, QStringLiteral("test.dbc"));
    if (!load.ok())
        qWarning("%s", qPrintable(load.error->text()));
    return load.database;
}

// The decoded signals point at the DbcSignal entries of m, so m has to outlive the row.
// wallClockUs stays at its default, which gives rows without the wall clock column.
DbcCsvRow rowOf(const DbcMessage &m, qint64 timeUs, const QByteArray &data)
{
    DbcCsvRow row;
    row.timeUs = timeUs;
    row.id = m.id;
    row.extended = m.extended;
    row.message = m.name;
    row.decoded = decodeSignals(m, reinterpret_cast<const quint8 *>(data.constData()), int(data.size()));
    return row;
}

} // namespace

// Decoded signals written as CSV, one signal a row.
class DbcCsvTest : public QObject
{
    Q_OBJECT

private slots:
    void rows_oneSignalEachWithTimeIdAndUnit();
    // Qt Test calls the slot with the _data suffix first, to fill the table, and then runs the
    // slot of the same name once for each row. The two names must match.
    void fields_quotedWhereNeeded_data();
    void fields_quotedWhereNeeded();
    void time_secondsWithSixDecimals_data();
    void time_secondsWithSixDecimals();
    void value_everyDigitItHolds_data();
    void value_everyDigitItHolds();
    void writer_framesAfterFramesAsEachAlone_data();
    void writer_framesAfterFramesAsEachAlone();
};

void DbcCsvTest::rows_oneSignalEachWithTimeIdAndUnit()
{
    // In a DBC file bit 31 of the ID marks an extended frame: 2566844926 is 0x98FEF1FE, looked up
    // below as 0x18FEF1FE with extended set.
    const DbcDatabase db = parsed("BO_ 2566844926 Ccvs: 8 Ecu\n"
                                  " SG_ WheelSpeed : 8|16@1+ (0.00390625,0) [0|250] \"km/h\" Dash\n"
                                  " SG_ Brake : 28|2@1+ (1,0) [0|3] \"\" Dash\n"
                                  "BO_ 291 Short: 2 Ecu\n"
                                  " SG_ First : 0|8@1- (1,-40) [0|0] \"degC\" Dash\n"
                                  " SG_ Later : 16|8@1+ (1,0) [0|0] \"\" Dash\n"
                                  "BO_ 292 Fine: 2 Ecu\n"
                                  " SG_ Tenths : 0|16@1+ (0.1,0) [0|0] \"V\" Dash\n"
                                  "VAL_ 2566844926 Brake 1 \"Pressed, \\\"hard\\\"\" 2 \"Error\";\n");
    QByteArray csv = dbcCsvHeader();
    // WheelSpeed takes bytes 1 and 2, low byte first: 0x5757 is 22359, and 22359 / 256 is
    // 87.33984375. Brake takes bits 4 and 5 of byte 3, 0x10, so it is 1, whose text holds a comma
    // and quotes and must be quoted, with the inner quotes doubled.
    appendDbcCsvRows(csv, rowOf(*db.message(0x18FEF1FE, true), 1767175200123456, QByteArray::fromHex("0057571000000000")));
    // One byte only: First is -1 - 40 = -41, while Later needs byte 2 and has no value. It still
    // gets a row, with value and text empty.
    appendDbcCsvRows(csv, rowOf(*db.message(0x123, false), 2500000, QByteArray::fromHex("ff")));
    appendDbcCsvRows(csv, rowOf(*db.message(0x124, false), 0, QByteArray::fromHex("0300")));
    appendDbcCsvRows(csv, rowOf(*db.message(0x124, false), 0, QByteArray::fromHex("0100")));
    // Values with the digits the double holds, not its rounding noise: 3 * 0.1 is 0.3.
    QCOMPARE(csv, QByteArray("time,id,message,signal,value,unit,text\r\n"
                             "1767175200.123456,18FEF1FE,Ccvs,WheelSpeed,87.33984375,km/h,\r\n"
                             "1767175200.123456,18FEF1FE,Ccvs,Brake,1,,\"Pressed, \"\"hard\"\"\"\r\n"
                             "2.500000,123,Short,First,-41,degC,\r\n"
                             "2.500000,123,Short,Later,,,\r\n"
                             "0.000000,124,Fine,Tenths,0.3,V,\r\n"
                             "0.000000,124,Fine,Tenths,0.1,V,\r\n"));

    // Times since another start, with the wall clock in a last column.
    DbcCsvRow sinceOpen = rowOf(*db.message(0x123, false), 2500000, QByteArray::fromHex("ff"));
    // The row's wallClockUs adds the last field, the header's argument adds its title. The two are
    // set separately, so a caller must keep them in step.
    sinceOpen.wallClockUs = 1767175200000001;
    QByteArray withWallClock = dbcCsvHeader(true);
    appendDbcCsvRows(withWallClock, sinceOpen);
    QCOMPARE(withWallClock, QByteArray("time,id,message,signal,value,unit,text,wallclock\r\n"
                                       "2.500000,123,Short,First,-41,degC,,1767175200.000001\r\n"
                                       "2.500000,123,Short,Later,,,,1767175200.000001\r\n"));
}

void DbcCsvTest::fields_quotedWhereNeeded_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QByteArray>("field");

    QTest::newRow("plain") << QStringLiteral("km/h") << QByteArray("km/h");
    QTest::newRow("comma") << QStringLiteral("m,s") << QByteArray("\"m,s\"");
    QTest::newRow("quote") << QStringLiteral("in\"") << QByteArray("\"in\"\"\"");
    QTest::newRow("line break") << QStringLiteral("a\nb") << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("\"a\rb\"");
    QTest::newRow("space stays bare") << QStringLiteral("N m") << QByteArray("N m");
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // \xB0 escape.
    QTest::newRow("not latin, UTF-8") << QStringLiteral("°C") << QByteArray("\xC2\xB0" "C");
}

void DbcCsvTest::fields_quotedWhereNeeded()
{
    QFETCH(QString, unit);
    QFETCH(QByteArray, field);
    // Built by hand, so the unit needs no escaping for DBC text. Factor, offset and start bit keep
    // their defaults, with which 0x2a reads as 42.
    DbcMessage m;
    m.id = 0x7ff;
    m.name = QStringLiteral("Msg");
    DbcSignal s;
    s.name = QStringLiteral("Sig");
    s.length = 8;
    s.unit = unit;
    m.signalList.append(s);
    QByteArray csv;
    appendDbcCsvRows(csv, rowOf(m, 0, QByteArray::fromHex("2a")));
    QCOMPARE(csv, "0.000000,7FF,Msg,Sig,42," + field + ",\r\n");
}

void DbcCsvTest::time_secondsWithSixDecimals_data()
{
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("epoch") << qint64(1767175200000001) << QByteArray("1767175200.000001");
    QTest::newRow("since the start") << qint64(61234567) << QByteArray("61.234567");
    QTest::newRow("under a second") << qint64(999) << QByteArray("0.000999");
    // The sign belongs once, before the seconds: in C++ both the quotient and the remainder of
    // -1500000 by 1000000 are negative, -1 and -500000.
    QTest::newRow("before the start") << qint64(-1500000) << QByteArray("-1.500000");
}

void DbcCsvTest::time_secondsWithSixDecimals()
{
    QFETCH(qint64, timeUs);
    QFETCH(QByteArray, text);
    DbcMessage m;
    m.id = 1;
    m.name = QStringLiteral("M");
    DbcSignal s;
    s.name = QStringLiteral("S");
    m.signalList.append(s);
    QByteArray csv;
    appendDbcCsvRows(csv, rowOf(m, timeUs, QByteArray(1, '\1')));
    QCOMPARE(csv, text + ",001,M,S,1,,\r\n");
}

void DbcCsvTest::value_everyDigitItHolds_data()
{
    QTest::addColumn<QByteArray>("signal"); // an SG_ line's text after the name
    QTest::addColumn<QByteArray>("valueType");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("value");

    // 2^64 - 1 has 64 significant bits and a double holds 53, so a detour through one would end in
    // 616 instead of 615. An unscaled integer has to be written from its raw bits.
    QTest::newRow("64 bits unsigned, beyond a double") << QByteArray("0|64@1+ (1,0)") << QByteArray("0")
                                                       << QByteArray::fromHex("ffffffffffffffff")
                                                       << QByteArray("18446744073709551615");
    QTest::newRow("64 bits signed") << QByteArray("0|64@1- (1,0)") << QByteArray("0")
                                    << QByteArray::fromHex("0100000000000080") << QByteArray("-9223372036854775807");
    QTest::newRow("scaled, 15 digits") << QByteArray("0|32@1+ (0.001,-1000)") << QByteArray("0")
                                       << QByteArray::fromHex("ffffffff") << QByteArray("4293967.295");
    QTest::newRow("a step's multiple below zero") << QByteArray("0|8@1- (0.5,0)") << QByteArray("0")
                                                  << QByteArray::fromHex("ff") << QByteArray("-0.5");
    QTest::newRow("no decimal step, 15 digits") << QByteArray("0|8@1+ (0.0123456789012,0)") << QByteArray("0")
                                                << QByteArray::fromHex("03") << QByteArray("0.0370370367036");
    // 0x41281212 needs only eight digits to be told from its neighbours as a float. Printed as the
    // double it widens to, it would be 10.504411697387695.
    QTest::newRow("float, its shortest") << QByteArray("7|32@0- (1,0)") << QByteArray("1")
                                         << QByteArray::fromHex("41281212") << QByteArray("10.504412");
    QTest::newRow("double, its shortest") << QByteArray("0|64@1- (1,0)") << QByteArray("2")
                                          << QByteArray::fromHex("182d4454fb210940") << QByteArray("3.141592653589793");
}

void DbcCsvTest::value_everyDigitItHolds()
{
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, valueType);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, value);
    const DbcDatabase db = parsed("BO_ 1 M: 8 E\n SG_ S : " + signal + " [0|0] \"\" E\nSIG_VALTYPE_ 1 S : " + valueType
                                  + ";\n");
    QByteArray csv;
    appendDbcCsvRows(csv, rowOf(*db.message(1, false), 0, data));
    QCOMPARE(csv, "0.000000,001,M,S," + value + ",,\r\n");
}

void DbcCsvTest::writer_framesAfterFramesAsEachAlone_data()
{
    // "time:data" of the frames in turn, all of one message.
    QTest::addColumn<QByteArray>("frames");

    QTest::newRow("seconds change and come back") << QByteArray("1700000000999999:0005 1700000001000000:0005 "
                                                                "1700000000000001:0005 9:0005");
    // -1 and 0 both give 0 when divided by 1000000, so a seconds text kept from the last frame
    // must also tell the sign.
    QTest::newRow("before the start and after") << QByteArray("-1:0005 0:0005 -2000001:0005 1000000:0005");
    QTest::newRow("a value text, then none") << QByteArray("5:0003 6:0005 7:0103 8:0105");
    // Page 0 lists Low, page 1 High and page 2 neither. 01fa0f gives High 0xfa0, 4000 * 0.1 = 400;
    // the lone 01 selects High but leaves it without a value.
    QTest::newRow("pages alternate") << QByteArray("1:00fa 2:01fa0f 3:00fb 4:01 5:02fa");
    QTest::newRow("shorter and longer frames") << QByteArray("1: 2:01 3:01ff00 4:");
}

// One writer over many frames finds what it keeps of the last ones again:
// its rows are those a writer of each frame alone writes.
void DbcCsvTest::writer_framesAfterFramesAsEachAlone()
{
    QFETCH(QByteArray, frames);
    const DbcDatabase db = parsed("BO_ 2 Multiplex: 8 E\n"
                                  " SG_ Page M : 0|8@1+ (1,0) [0|0] \"\" E\n"
                                  " SG_ Low m0 : 8|8@1- (0.5,-40) [0|0] \"deg\\\"C\" E\n"
                                  " SG_ High m1 : 15|12@0+ (0.1,0) [0|0] \"%,\" E\n"
                                  "VAL_ 2 Page 0 \"Low, \\\"first\\\"\" 1 \"High\" ;\n");
    const DbcMessage *m = db.message(2, false);
    QVERIFY(m);
    DbcCsvWriter writer;
    QByteArray together;
    QByteArray alone;
    for (const QByteArray &frame : frames.split(' ')) {
        const QList<QByteArray> parts = frame.split(':');
        const DbcCsvRow row = rowOf(*m, parts[0].toLongLong(), QByteArray::fromHex(parts[1]));
        writer.append(together, row);
        appendDbcCsvRows(alone, row);
    }
    // Without this check two empty outputs would pass as equal.
    QVERIFY(!together.isEmpty());
    QCOMPARE(together, alone);
}

QTEST_GUILESS_MAIN(DbcCsvTest)
#include "tst_dbccsv.moc"
