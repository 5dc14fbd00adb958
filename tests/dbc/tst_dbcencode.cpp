#include "dbc/dbcdecode.h"
#include "dbc/dbcencode.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

const QByteArray Messages = "BO_ 100 Engine: 8 Ecu\n"
                            " SG_ Speed : 0|16@1+ (0.125,0) [0|8000] \"rpm\" Dash\n"
                            " SG_ Temp : 23|8@0- (0.5,-40) [-104|23.5] \"degC\" Dash\n"
                            " SG_ Gear : 24|4@1- (1,0) [0|0] \"\" Dash\n"
                            " SG_ Mode : 28|4@1+ (1,0) [0|0] \"\" Dash\n"
                            " SG_ Level : 39|8@0+ (1,0) [0|0] \"\" Dash\n"
                            " SG_ Ratio : 40|24@1- (1,0) [0|0] \"\" Dash\n"
                            "BO_ 101 Muxed: 4 Ecu\n"
                            " SG_ Page M : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
                            " SG_ A m1 : 8|16@1+ (1,0) [0|0] \"\" Dash\n"
                            " SG_ B m2 : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
                            " SG_ Sub m3M : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
                            " SG_ Deep m7 : 16|8@1+ (1,0) [0|0] \"\" Dash\n"
                            "BO_ 102 Floats: 8 Ecu\n"
                            " SG_ F : 7|32@0- (1,0) [0|0] \"\" Dash\n"
                            " SG_ G : 32|32@1- (0.5,0) [-10|10] \"\" Dash\n"
                            "BO_ 103 Started: 3 Ecu\n"
                            " SG_ Counter : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
                            " SG_ Signed : 8|8@1- (1,0) [0|0] \"\" Dash\n"
                            " SG_ Plain : 16|8@1+ (1,0) [0|0] \"\" Dash\n"
                            "SIG_VALTYPE_ 102 F : 1;\n"
                            "SIG_VALTYPE_ 102 G : 1;\n"
                            "SG_MUL_VAL_ 101 Deep Sub 7-9;\n"
                            "VAL_ 100 Gear -1 \"Reverse\" 0 \"Neutral\" 1 \"First\";\n"
                            "VAL_ 100 Mode 15 \"Not available\";\n"
                            "VAL_ 100 Level 5 \"3\" 6 \"Six\";\n"
                            "BA_ \"GenSigStartValue\" SG_ 103 Counter 200;\n"
                            "BA_ \"GenSigStartValue\" SG_ 103 Signed -2;\n";

DbcDatabase database()
{
    const DbcLoad load = DbcDatabase::parse(Messages, QStringLiteral("test.dbc"));
    if (!load.ok() || !load.warnings.isEmpty())
        qWarning("the test's DBC text does not load cleanly");
    return load.database;
}

QVector<DbcSignalValue> assignments(const QStringList &texts)
{
    QVector<DbcSignalValue> values;
    for (const QString &t : texts)
        values.append(*parseSignalAssignment(t));
    return values;
}

const quint8 *bytes(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

} // namespace

// Signal values into data bytes: each byte order and value type, value texts,
// initial values, multiplexing, values refused, and the way back through the
// decoder.
class DbcEncodeTest : public QObject
{
    Q_OBJECT

private slots:
    void encode_valuesToBytes_data();
    void encode_valuesToBytes();
    void encode_refusedWithReason_data();
    void encode_refusedWithReason();
    void roundTrip_decodedValuesEncodeToTheSameBits();
    void assignment_splitsAtTheFirstEquals();
};

void DbcEncodeTest::encode_valuesToBytes_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("all unset") << 100u << QStringList() << QByteArray::fromHex("0000000000000000");
    QTest::newRow("Intel, factor") << 100u << QStringList{"Speed=8000"} << QByteArray::fromHex("00fa000000000000");
    QTest::newRow("Motorola, signed, offset")
        << 100u << QStringList{"Temp=-104"} << QByteArray::fromHex("0000800000000000");
    QTest::newRow("rounded to the nearest step")
        << 100u << QStringList{"Speed=0.19"} << QByteArray::fromHex("0200000000000000");
    QTest::newRow("value texts, a negative one")
        << 100u << QStringList{"Gear=Reverse", "Mode=Not available"} << QByteArray::fromHex("000000ff00000000");
    QTest::newRow("a number, though a value text reads the same")
        << 100u << QStringList{"Level=3"} << QByteArray::fromHex("0000000003000000");
    QTest::newRow("a value text of a Motorola signal")
        << 100u << QStringList{"Level=Six"} << QByteArray::fromHex("0000000006000000");
    QTest::newRow("Motorola next to Intel")
        << 100u << QStringList{"Level=171", "Ratio=-1"} << QByteArray::fromHex("00000000abffffff");
    QTest::newRow("multiplexor and its page") << 101u << QStringList{"Page=1", "A=4660"}
                                              << QByteArray::fromHex("01341200");
    QTest::newRow("nested multiplexor") << 101u << QStringList{"Page=3", "Sub=8", "Deep=9"}
                                        << QByteArray::fromHex("03080900");
    QTest::newRow("float in both orders")
        << 102u << QStringList{"F=10.504411697387695", "G=-2"} << QByteArray::fromHex("41281212000080c0");
    QTest::newRow("initial values where unset")
        << 103u << QStringList{"Plain=1"} << QByteArray::fromHex("c8fe01");
    QTest::newRow("initial values overridden")
        << 103u << QStringList{"Counter=0", "Signed=5"} << QByteArray::fromHex("000500");
}

void DbcEncodeTest::encode_valuesToBytes()
{
    QFETCH(quint32, id);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, data);
    const DbcDatabase db = database();
    const DbcEncoding encoded = encodeMessage(*db.message(id, false), assignments(values));
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    QCOMPARE(encoded.data.toHex(), data.toHex());
}

void DbcEncodeTest::encode_refusedWithReason_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("error");

    QTest::newRow("above the file's range")
        << 100u << QStringList{"Speed=8000.125"} << "Speed：8000.125超出范围[0, 8000]";
    QTest::newRow("below the file's range") << 100u << QStringList{"Temp=-104.5"} << "Temp：-104.5超出范围[-104, 23.5]";
    QTest::newRow("beyond the bits") << 100u << QStringList{"Gear=8"} << "Gear：8超出范围[-8, 7]";
    QTest::newRow("negative for unsigned") << 100u << QStringList{"Mode=-1"} << "Mode：-1超出范围[0, 15]";
    QTest::newRow("not a number") << 100u << QStringList{"Speed=fast"} << "Speed：“fast”不是数";
    QTest::newRow("no such value text")
        << 100u << QStringList{"Gear=Second"} << "Gear：“Second”既不是数也不是Gear的值名称";
    QTest::newRow("no such signal") << 100u << QStringList{"Rpm=1"} << "Engine中没有信号Rpm";
    QTest::newRow("another page's signal") << 101u << QStringList{"Page=2", "A=1"} << "A不在复用器的这个值下";
    QTest::newRow("float beyond the file's range") << 102u << QStringList{"G=11"} << "G：11超出范围[-10, 10]";
}

void DbcEncodeTest::encode_refusedWithReason()
{
    QFETCH(quint32, id);
    QFETCH(QStringList, values);
    QFETCH(QString, error);
    const DbcDatabase db = database();
    const DbcEncoding encoded = encodeMessage(*db.message(id, false), assignments(values));
    QVERIFY(!encoded.ok());
    QCOMPARE(encoded.error, error);
}

// Random frames of the reference file decoded, their values encoded again
// and decoded once more: the same raw value for each signal there. (Values
// beyond 53 bits do not pass through a double whole.)
void DbcEncodeTest::roundTrip_decodedValuesEncodeToTheSameBits()
{
    QFile file(QStringLiteral(REFERENCE_DBC));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const DbcLoad load = DbcDatabase::parse(file.readAll() + Messages, QStringLiteral("reference.dbc"));
    QVERIFY(load.ok());
    QRandomGenerator random(40);
    constexpr int FramesPerMessage = 200;
    constexpr int ExactBits = 53;
    int compared = 0;
    for (const DbcMessage &m : load.database.messages()) {
        for (int n = 0; n < FramesPerMessage; ++n) {
            QByteArray data(m.length, '\0');
            for (char &c : data)
                c = char(random.bounded(256));
            QVector<DbcSignalValue> values;
            const QVector<DecodedSignal> first = decodeSignals(m, bytes(data), int(data.size()));
            for (const DecodedSignal &d : first) {
                if (!d.outOfRange && d.signal->length <= ExactBits && std::isfinite(d.physical))
                    values.append({d.signal->name, QString::number(d.physical, 'g', 17)});
            }
            const DbcEncoding encoded = encodeMessage(m, values);
            QVERIFY2(encoded.ok(), qPrintable(m.name + QLatin1Char(' ') + encoded.error));
            const QVector<DecodedSignal> again = decodeSignals(m, bytes(encoded.data), int(encoded.data.size()));
            for (const DbcSignalValue &v : values) {
                const auto same = [&](const DecodedSignal &d) { return d.signal->name == v.signal; };
                const auto a = std::find_if(first.begin(), first.end(), same);
                const auto b = std::find_if(again.begin(), again.end(), same);
                QVERIFY2(b != again.end(), qPrintable(m.name + QLatin1Char(' ') + v.signal));
                QCOMPARE(b->rawBits, a->rawBits);
                ++compared;
            }
        }
    }
    QVERIFY(compared > 1000);
}

void DbcEncodeTest::assignment_splitsAtTheFirstEquals()
{
    const std::optional<DbcSignalValue> v = parseSignalAssignment(QStringLiteral("Mode = a=b "));
    QVERIFY(v);
    QCOMPARE(v->signal, QStringLiteral("Mode"));
    QCOMPARE(v->value, QStringLiteral("a=b"));
    QVERIFY(!parseSignalAssignment(QStringLiteral("Mode")));
    QVERIFY(!parseSignalAssignment(QStringLiteral("=1")));
}

QTEST_GUILESS_MAIN(DbcEncodeTest)
#include "tst_dbcencode.moc"
