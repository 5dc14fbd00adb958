#include "dbc/dbccsv.h"

#include <QTest>

namespace {

DbcDatabase parsed(const QByteArray &text)
{
    const DbcLoad load = DbcDatabase::parse(text, QStringLiteral("test.dbc"));
    if (!load.ok())
        qWarning("%s", qPrintable(load.error->text()));
    return load.database;
}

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
    void fields_quotedWhereNeeded_data();
    void fields_quotedWhereNeeded();
    void time_secondsWithSixDecimals_data();
    void time_secondsWithSixDecimals();
};

void DbcCsvTest::rows_oneSignalEachWithTimeIdAndUnit()
{
    const DbcDatabase db = parsed("BO_ 2566844926 Ccvs: 8 Ecu\n"
                                  " SG_ WheelSpeed : 8|16@1+ (0.00390625,0) [0|250] \"km/h\" Dash\n"
                                  " SG_ Brake : 28|2@1+ (1,0) [0|3] \"\" Dash\n"
                                  "BO_ 291 Short: 2 Ecu\n"
                                  " SG_ First : 0|8@1- (1,-40) [0|0] \"degC\" Dash\n"
                                  " SG_ Later : 16|8@1+ (1,0) [0|0] \"\" Dash\n");
    QByteArray csv = dbcCsvHeader();
    appendDbcCsvRows(csv, rowOf(*db.message(0x18FEF1FE, true), 1767175200123456, QByteArray::fromHex("0057571000000000")));
    appendDbcCsvRows(csv, rowOf(*db.message(0x123, false), 2500000, QByteArray::fromHex("ff")));
    QCOMPARE(csv, QByteArray("time,id,message,signal,value,unit\r\n"
                             "1767175200.123456,18FEF1FE,Ccvs,WheelSpeed,87.33984375,km/h\r\n"
                             "1767175200.123456,18FEF1FE,Ccvs,Brake,1,\r\n"
                             "2.500000,123,Short,First,-41,degC\r\n"
                             "2.500000,123,Short,Later,,\r\n"));

    // Times since another start, with the wall clock in a last column.
    DbcCsvRow sinceOpen = rowOf(*db.message(0x123, false), 2500000, QByteArray::fromHex("ff"));
    sinceOpen.wallClockUs = 1767175200000001;
    QByteArray withWallClock = dbcCsvHeader(true);
    appendDbcCsvRows(withWallClock, sinceOpen);
    QCOMPARE(withWallClock, QByteArray("time,id,message,signal,value,unit,wallclock\r\n"
                                       "2.500000,123,Short,First,-41,degC,1767175200.000001\r\n"
                                       "2.500000,123,Short,Later,,,1767175200.000001\r\n"));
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
    QTest::newRow("not latin, UTF-8") << QStringLiteral("°C") << QByteArray("\xC2\xB0" "C");
}

void DbcCsvTest::fields_quotedWhereNeeded()
{
    QFETCH(QString, unit);
    QFETCH(QByteArray, field);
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
    QCOMPARE(csv, "0.000000,7FF,Msg,Sig,42," + field + "\r\n");
}

void DbcCsvTest::time_secondsWithSixDecimals_data()
{
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("epoch") << qint64(1767175200000001) << QByteArray("1767175200.000001");
    QTest::newRow("since the start") << qint64(61234567) << QByteArray("61.234567");
    QTest::newRow("under a second") << qint64(999) << QByteArray("0.000999");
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
    QCOMPARE(csv, text + ",001,M,S,1,\r\n");
}

QTEST_GUILESS_MAIN(DbcCsvTest)
#include "tst_dbccsv.moc"
