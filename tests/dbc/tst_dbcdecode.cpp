/*
 * Checks how a frame's bytes become signal values. The tests build a DbcMessage, with makeSignal()
 * or from DBC text, hand it to decodeSignals() with bytes and a frame length, and compare the
 * DecodedSignal entries, which point back at the signals of the message. The tables cover bit
 * extraction, signals reaching past the frame, scaling with value texts and ranges, floats, and
 * which multiplexed signals are listed. decodeSignalsInto() must give the same result in a vector
 * that held another frame, and formatSignalValue() turns an entry into display text.
 */
#include "dbc/dbcdecode.h"

#include <QTest>

#include <limits>

namespace {

using Order = DbcSignal::ByteOrder;

// Factor, offset, range and value type stay at their defaults, so the bit tests can expect the
// physical value to equal the raw one.
DbcSignal makeSignal(Order order, bool isSigned, int startBit, int length)
{
    DbcSignal s;
    s.name = QStringLiteral("S");
    s.byteOrder = order;
    s.isSigned = isSigned;
    s.startBit = startBit;
    s.length = length;
    return s;
}

// The pointer is good only while data lives and stays unchanged, and it carries no length, so
// callers pass one beside it.
const quint8 *bytes(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

// Gives the first message by value, since load ends with this function. On failure it is an empty
// message, so that at(0) is not called on an empty list and the test fails on the signals it
// expects.
DbcMessage parsedMessage(const QByteArray &text)
{
    const DbcLoad load = DbcDatabase::parse(text, QStringLiteral("test.dbc"));
    if (!load.ok() || load.database.messages().isEmpty()) {
        qWarning("%s", load.error ? qPrintable(load.error->text()) : "no message");
        return DbcMessage();
    }
    return load.database.messages().at(0);
}

QStringList namesOf(const QVector<DecodedSignal> &decoded)
{
    QStringList names;
    for (const DecodedSignal &d : decoded)
        names << d.signal->name;
    return names;
}

// Zero, One and Big share byte 1, so only the page tells which of them it holds. Always sits at
// bit 56 yet is declared first: the expected lists follow the order of the DBC text, not the bit
// positions.
const QByteArray MuxMessage = "BO_ 100 Mux: 8 Ecu\n"
                              " SG_ Always : 56|8@1+ (1,0) [0|0] \"\" Dash\n"
                              " SG_ Page M : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
                              " SG_ Zero m0 : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
                              " SG_ One m1 : 8|16@1+ (1,0) [0|0] \"\" Dash\n"
                              " SG_ OneToo m1 : 24|8@1+ (1,0) [0|0] \"\" Dash\n"
                              " SG_ Big m200 : 8|8@1+ (1,0) [0|0] \"\" Dash\n";

// SIG_VALTYPE_ 1 marks a 32-bit float and 2 a 64-bit double; without it the same bits would be
// read as integers. F fills bytes 0 to 3 high byte first, G bytes 4 to 7 low byte first.
const QByteArray FloatMessages = "BO_ 3 Floats: 8 Ecu\n"
                                 " SG_ F : 7|32@0- (1,0) [0|0] \"\" Dash\n"
                                 " SG_ G : 32|32@1- (2,1) [0|0] \"\" Dash\n"
                                 "BO_ 4 Doubles: 8 Ecu\n"
                                 " SG_ D : 0|64@1- (1,0) [0|0] \"\" Dash\n"
                                 "BO_ 5 DoublesMotorola: 8 Ecu\n"
                                 " SG_ D : 7|64@0- (1,0) [0|0] \"\" Dash\n"
                                 "SIG_VALTYPE_ 3 F : 1;\n"
                                 "SIG_VALTYPE_ 3 G : 1;\n"
                                 "SIG_VALTYPE_ 4 D : 2;\n"
                                 "SIG_VALTYPE_ 5 D : 2;\n";

// Page selects Sub for 1 and 4 to 6; Sub selects Deep for 3 and 7 to 9.
const QByteArray ExtendedMux = "BO_ 100 Mux: 8 Ecu\n"
                               " SG_ Page M : 0|8@1+ (1,0) [0|0] \"\" Dash\n"
                               " SG_ Deep m3 : 16|8@1+ (1,0) [0|0] \"\" Dash\n"
                               " SG_ Sub m1M : 8|8@1+ (1,0) [0|0] \"\" Dash\n"
                               " SG_ Plain m2 : 16|8@1+ (1,0) [0|0] \"\" Dash\n"
                               " SG_ Loop1 m1 : 24|8@1+ (1,0) [0|0] \"\" Dash\n"
                               " SG_ Loop2 m1 : 32|8@1+ (1,0) [0|0] \"\" Dash\n"
                               "SG_MUL_VAL_ 100 Sub Page 1-1, 4-6;\n"
                               "SG_MUL_VAL_ 100 Deep Sub 3-3, 7-9;\n"
                               "SG_MUL_VAL_ 100 Loop1 Loop2 0-255;\n"
                               "SG_MUL_VAL_ 100 Loop2 Loop1 0-255;\n";

} // namespace

// Lets a QVariant carry the byte order, which addColumn() and QFETCH need. The macro specializes a
// Qt template, so it must stand outside the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(DbcSignal::ByteOrder)

// Frames' data read as signals: the bits in both byte orders, raw and
// physical values, value texts, ranges, multiplexing and frames too short.
class DbcDecodeTest : public QObject
{
    Q_OBJECT

private slots:
    void bits_bothByteOrdersAtTheEdges_data();
    void bits_bothByteOrdersAtTheEdges();
    void missing_whenTheSignalRunsPastTheData_data();
    void missing_whenTheSignalRunsPastTheData();
    void physical_factorOffsetTextAndRange_data();
    void physical_factorOffsetTextAndRange();
    void multiplexing_listsOnlyThePagesSignals_data();
    void multiplexing_listsOnlyThePagesSignals();
    void floats_ieee754InBothByteOrders_data();
    void floats_ieee754InBothByteOrders();
    void extendedMultiplexing_byRangesAndChains_data();
    void extendedMultiplexing_byRangesAndChains();
    void format_precisionFromFactor_data();
    void format_precisionFromFactor();
};

void DbcDecodeTest::bits_bothByteOrdersAtTheEdges_data()
{
    QTest::addColumn<Order>("order");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("startBit");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("data");
    // bits is the expected pattern, shifted down to bit 0 and zero-filled; raw is the same value
    // as a qint64, sign-extended from the signal's length when the signal is signed.
    QTest::addColumn<quint64>("bits");
    QTest::addColumn<qint64>("raw");

    const auto row = [](const char *name, Order order, bool isSigned, int start, int length, const char *data,
                        quint64 bits, qint64 raw) {
        QTest::newRow(name) << order << isSigned << start << length << QByteArray::fromHex(data) << bits << raw;
    };
    const qint64 int64Min = std::numeric_limits<qint64>::min();
    // Intel: start bit is the least significant bit, counted up through the bytes.
    row("intel first bit", Order::Intel, false, 0, 1, "01", 1, 1);
    row("intel first bit clear", Order::Intel, false, 0, 1, "fe", 0, 0);
    row("intel last bit of 8", Order::Intel, false, 63, 1, "0000000000000080", 1, 1);
    row("intel across a byte", Order::Intel, false, 7, 2, "8001", 3, 3);
    // Low byte first the two bytes are 0xbca0; dropping the four low bits leaves 0xbca.
    row("intel 12 bits mid-byte", Order::Intel, false, 4, 12, "a0bc", 0xbca, 0xbca);
    row("intel all 64", Order::Intel, false, 0, 64, "0123456789abcdef", 0xefcdab8967452301u,
        qint64(0xefcdab8967452301u));
    // Bits 4 to 67 touch nine bytes, more than one 64-bit word holds: the low four bits come from
    // byte 0, the top four from byte 8. The signal is unsigned, yet raw is -1, which is what 64
    // set bits are as a qint64.
    row("intel 64 over 9 bytes", Order::Intel, false, 4, 64, "f0ffffffffffffff0f", ~quint64(0), -1);
    row("intel signed negative", Order::Intel, true, 8, 8, "00ff", 0xff, -1);
    // 0x0800 has bit 11 set, the sign bit of a 12-bit value, so it is 2048 - 4096 = -2048.
    row("intel signed minimum", Order::Intel, true, 0, 12, "0008", 0x800, -2048);
    row("intel signed positive", Order::Intel, true, 0, 12, "ff07", 0x7ff, 2047);
    // With a length of 1 the only bit is the sign bit, so a set bit means -1.
    row("intel signed one bit", Order::Intel, true, 3, 1, "08", 1, -1);
    row("intel signed 64 minimum", Order::Intel, true, 0, 64, "0000000000000080", quint64(1) << 63, int64Min);
    // Bit 96 begins byte 12, past the 8 bytes of a classic CAN frame; CAN FD frames carry up to
    // 64.
    row("intel beyond 8 bytes", Order::Intel, false, 96, 16, "000000000000000000000000cdab", 0xabcd, 0xabcd);
    // Motorola: start bit is the most significant bit; the signal runs down
    // each byte and on into the next one's bit 7.
    row("motorola msb of byte 0", Order::Motorola, false, 7, 1, "80", 1, 1);
    row("motorola lsb of byte 0", Order::Motorola, false, 0, 1, "01", 1, 1);
    // After bit 0 of byte 0 comes bit 7 of byte 1: the first bit weighs 256 and byte 1 adds 1,
    // giving 0x101.
    row("motorola byte 0 then 1", Order::Motorola, false, 0, 9, "0101", 0x101, 0x101);
    row("motorola 16 from bit 7", Order::Motorola, false, 7, 16, "1234", 0x1234, 0x1234);
    // The low half of byte 0 gives a, byte 1 gives bc, and byte 2 is not touched.
    row("motorola 12 from bit 3", Order::Motorola, false, 3, 12, "0abcd0", 0xabc, 0xabc);
    row("motorola lsb of byte 7", Order::Motorola, false, 56, 1, "0000000000000001", 1, 1);
    row("motorola all 64", Order::Motorola, false, 7, 64, "0123456789abcdef", 0x0123456789abcdefu,
        0x0123456789abcdef);
    row("motorola 64 over 9 bytes", Order::Motorola, false, 3, 64, "0fffffffffffffffff", 0xffffffffffffffffu, -1);
    // Byte 0 gives its low half, 1, bytes 1 to 7 give 23456789abcdef and byte 8 its high half, 1.
    // The differing digits show a half byte put in the wrong place, which the set bits of the row
    // above can't.
    row("motorola 64 over 9 bytes mixed", Order::Motorola, false, 3, 64, "0123456789abcdef10",
        0x123456789abcdef1u, 0x123456789abcdef1);
    row("motorola signed negative", Order::Motorola, true, 15, 12, "00fff0", 0xfff, -1);
    row("motorola signed minimum", Order::Motorola, true, 7, 64, "8000000000000000", quint64(1) << 63, int64Min);
    row("motorola signed positive", Order::Motorola, true, 7, 8, "7f", 0x7f, 127);
}

void DbcDecodeTest::bits_bothByteOrdersAtTheEdges()
{
    QFETCH(Order, order);
    QFETCH(bool, isSigned);
    QFETCH(int, startBit);
    QFETCH(int, length);
    QFETCH(QByteArray, data);
    QFETCH(quint64, bits);
    QFETCH(qint64, raw);
    DbcMessage m;
    m.signalList.append(makeSignal(order, isSigned, startBit, length));
    const QVector<DecodedSignal> decoded = decodeSignals(m, bytes(data), int(data.size()));
    QCOMPARE(decoded.size(), 1);
    QVERIFY(!decoded.at(0).missing);
    QCOMPARE(decoded.at(0).rawBits, bits);
    QCOMPARE(decoded.at(0).raw, raw);
    // Unsigned signals scale from rawBits: with 64 set bits raw is -1, but the physical value has
    // to be about 1.8e19.
    QCOMPARE(decoded.at(0).physical, isSigned ? double(raw) : double(bits));
}

void DbcDecodeTest::missing_whenTheSignalRunsPastTheData_data()
{
    QTest::addColumn<Order>("order");
    QTest::addColumn<int>("startBit");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("frameLength");
    QTest::addColumn<bool>("missing");

    QTest::newRow("intel in the last byte") << Order::Intel << 56 << 8 << 8 << false;
    // The last bit is 57 + 8 - 1 = 64, the first of byte 8, while the frame ends with byte 7. One
    // bit past the end makes the whole signal missing; there is no partial value.
    QTest::newRow("intel one bit past") << Order::Intel << 57 << 8 << 8 << true;
    QTest::newRow("intel in a short frame") << Order::Intel << 8 << 8 << 1 << true;
    QTest::newRow("intel no data") << Order::Intel << 0 << 1 << 0 << true;
    QTest::newRow("intel in a short frame's last byte") << Order::Intel << 8 << 8 << 2 << false;
    // Bits 60 to 67 end in byte 8, which a frame of 9 bytes still has.
    QTest::newRow("intel across the eighth byte") << Order::Intel << 60 << 8 << 9 << false;
    QTest::newRow("motorola in the last byte") << Order::Motorola << 63 << 8 << 8 << false;
    QTest::newRow("motorola into a byte not there") << Order::Motorola << 7 << 16 << 1 << true;
    // Bit 0 is the last of byte 0, so the second bit is bit 7 of byte 1. Adding the length to the
    // start bit gives 2, which seems to fit one byte: the end of a Motorola signal has to be found
    // by its own bit order.
    QTest::newRow("motorola one bit into the next byte") << Order::Motorola << 0 << 2 << 1 << true;
    QTest::newRow("motorola no data") << Order::Motorola << 7 << 1 << 0 << true;
    QTest::newRow("motorola in a short frame's last byte") << Order::Motorola << 23 << 8 << 3 << false;
    QTest::newRow("motorola across the eighth byte") << Order::Motorola << 59 << 8 << 9 << false;
}

void DbcDecodeTest::missing_whenTheSignalRunsPastTheData()
{
    QFETCH(Order, order);
    QFETCH(int, startBit);
    QFETCH(int, length);
    QFETCH(int, frameLength);
    QFETCH(bool, missing);
    // Bytes beyond the frame's length are there but must not be read.
    const QByteArray storage(16, char(0xff));
    DbcMessage m;
    DbcSignal s = makeSignal(order, false, startBit, length);
    // The offset and the text for 0 show whether a missing signal was treated as a raw 0: physical
    // would then be 5 and the text "zero".
    s.offset = 5;
    s.valueTexts.insert(0, QStringLiteral("zero"));
    m.signalList.append(s);
    const QVector<DecodedSignal> decoded = decodeSignals(m, bytes(storage), frameLength);
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded.at(0).missing, missing);
    if (missing) {
        QCOMPARE(decoded.at(0).rawBits, quint64(0));
        QCOMPARE(decoded.at(0).physical, 0.0);
        QCOMPARE(decoded.at(0).valueText, QString());
        QVERIFY(!decoded.at(0).outOfRange);
        QCOMPARE(formatSignalValue(decoded.at(0)), QString());
    } else {
        // The rows that are not missing have a length of 8, so they read 0xff, and 255 + 5 = 260.
        QCOMPARE(decoded.at(0).rawBits, quint64(0xff));
        QCOMPARE(decoded.at(0).physical, 260.0);
    }
}

void DbcDecodeTest::physical_factorOffsetTextAndRange_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<double>("physical");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<bool>("outOfRange");

    // Temp : 0|8@1- (0.5,-40) [-60|20], Gear : 8|4@1+ without range.
    QTest::newRow("at the minimum") << QByteArray::fromHex("d800") << -60.0 << QString() << false;
    // 0xd7 is -41 as a signed byte: -41 * 0.5 - 40 = -60.5, one step under the limit, while -60
    // itself still counts as in range.
    QTest::newRow("below the minimum") << QByteArray::fromHex("d700") << -60.5 << QString() << true;
    QTest::newRow("at the maximum") << QByteArray::fromHex("7800") << 20.0 << QString() << false;
    QTest::newRow("above the maximum") << QByteArray::fromHex("7900") << 20.5 << QString() << true;
    QTest::newRow("negative raw with text") << QByteArray::fromHex("ff00") << -40.5 << "Sensor fault" << false;
    // -128 * 0.5 - 40 = -104. The value text is found even though the value is out of range.
    QTest::newRow("lowest raw with text") << QByteArray::fromHex("8000") << -104.0 << "Not fitted" << true;
}

void DbcDecodeTest::physical_factorOffsetTextAndRange()
{
    QFETCH(QByteArray, data);
    QFETCH(double, physical);
    QFETCH(QString, valueText);
    QFETCH(bool, outOfRange);
    // Value texts are keyed by the signed raw value: the byte 0xff is -1 in Temp and gets "Sensor
    // fault", not the text listed for 255.
    const DbcMessage m = parsedMessage("BO_ 1 A: 2 E\n"
                                       " SG_ Temp : 0|8@1- (0.5,-40) [-60|20] \"degC\" E\n"
                                       " SG_ Gear : 8|4@1+ (1,0) [0|0] \"\" E\n"
                                       "VAL_ 1 Temp -1 \"Sensor fault\" -128 \"Not fitted\" 255 \"never\" ;\n"
                                       "VAL_ 1 Gear 0 \"Neutral\" ;\n");
    const QVector<DecodedSignal> decoded = decodeSignals(m, bytes(data), int(data.size()));
    QCOMPARE(decoded.size(), 2);
    QCOMPARE(decoded.at(0).physical, physical);
    QCOMPARE(decoded.at(0).valueText, valueText);
    QCOMPARE(decoded.at(0).outOfRange, outOfRange);
    // Without a range, nothing is out of it; its value text is found too.
    QCOMPARE(decoded.at(1).physical, 0.0);
    QCOMPARE(decoded.at(1).valueText, QStringLiteral("Neutral"));
    QVERIFY(!decoded.at(1).outOfRange);
}

void DbcDecodeTest::multiplexing_listsOnlyThePagesSignals_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("listed");

    const QString always = QStringLiteral("Always");
    const QString page = QStringLiteral("Page");
    QTest::newRow("page 0") << QByteArray::fromHex("0011223344556677") << QStringList{always, page, "Zero"};
    QTest::newRow("page 1") << QByteArray::fromHex("0111223344556677")
                            << QStringList{always, page, "One", "OneToo"};
    QTest::newRow("page 200") << QByteArray::fromHex("c811223344556677") << QStringList{always, page, "Big"};
    QTest::newRow("page of none") << QByteArray::fromHex("0211223344556677") << QStringList{always, page};
    // Without byte 0 the page is unknown, so no paged signal is listed; Always and Page stay in
    // the list, marked missing.
    QTest::newRow("multiplexor missing") << QByteArray() << QStringList{always, page};
}

void DbcDecodeTest::multiplexing_listsOnlyThePagesSignals()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, listed);
    const DbcMessage m = parsedMessage(MuxMessage);
    const QVector<DecodedSignal> decoded = decodeSignals(m, bytes(data), int(data.size()));
    QCOMPARE(namesOf(decoded), listed);
    for (const DecodedSignal &d : decoded)
        QCOMPARE(d.missing, data.isEmpty());
    // One takes bytes 1 and 2, 0x11 and 0x22, low byte first. It comes third, after Always and
    // Page.
    if (listed.contains(QStringLiteral("One")))
        QCOMPARE(decoded.at(2).rawBits, quint64(0x2211));
    // Decoded into the rows of another page's frame, as a log's frames are:
    // nothing of that frame is left.
    for (const QByteArray &before : {QByteArray::fromHex("01ffffffffffffff"), QByteArray::fromHex("c8")}) {
        // The first frame leaves four rows with values; the second, one byte long, leaves three
        // rows, two of them missing. Reusing them means growing or shrinking the vector and
        // resetting the flags as well as the values.
        QVector<DecodedSignal> reused = decodeSignals(m, bytes(before), int(before.size()));
        decodeSignalsInto(reused, m, bytes(data), int(data.size()));
        QCOMPARE(reused.size(), decoded.size());
        for (int i = 0; i < decoded.size(); ++i) {
            QCOMPARE(reused.at(i).signal, decoded.at(i).signal);
            QCOMPARE(reused.at(i).missing, decoded.at(i).missing);
            QCOMPARE(reused.at(i).rawBits, decoded.at(i).rawBits);
            QCOMPARE(reused.at(i).raw, decoded.at(i).raw);
            QCOMPARE(reused.at(i).physical, decoded.at(i).physical);
            QCOMPARE(reused.at(i).valueText, decoded.at(i).valueText);
            QCOMPARE(reused.at(i).outOfRange, decoded.at(i).outOfRange);
        }
    }
}

void DbcDecodeTest::floats_ieee754InBothByteOrders_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVector<double>>("physical");

    // F is 0x41281212, high byte first. G is 0x215681fb, about 7.27e-19, too small to move 1 in a
    // double, so 1 is expected; in the other byte order it would be about -1.3e36.
    QTest::newRow("float, Motorola and Intel with factor and offset")
        << 3u << QByteArray::fromHex("41281212fb815621") << QVector<double>{double(10.504411697387695f), 1 + 2 * double(7.2678048002985e-19f)};
    QTest::newRow("float zero and negative") << 3u << QByteArray::fromHex("00000000000080bf")
                                             << QVector<double>{0.0, 1 - 2.0};
    QTest::newRow("double, Intel") << 4u << QByteArray::fromHex("0000000000002540") << QVector<double>{10.5};
    QTest::newRow("double, Motorola") << 5u << QByteArray::fromHex("c00921fb54442d18")
                                      << QVector<double>{-3.141592653589793};
}

void DbcDecodeTest::floats_ieee754InBothByteOrders()
{
    QFETCH(quint32, id);
    QFETCH(QByteArray, data);
    QFETCH(QVector<double>, physical);
    const DbcLoad load = DbcDatabase::parse(FloatMessages, QStringLiteral("test.dbc"));
    QVERIFY(load.ok());
    const QVector<DecodedSignal> decoded = decodeSignals(*load.database.message(id, false), bytes(data), 8);
    QCOMPARE(decoded.size(), physical.size());
    // QCOMPARE takes doubles as equal within a small relative tolerance, so the last digits may
    // differ.
    for (int i = 0; i < decoded.size(); ++i)
        QCOMPARE(decoded.at(i).physical, physical.at(i));
}

void DbcDecodeTest::extendedMultiplexing_byRangesAndChains_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("names");

    const QString page = QStringLiteral("Page");
    // Byte 1 holds 3, which would select Deep, but page 0 doesn't select Sub, and Deep depends on
    // Sub being there.
    QTest::newRow("page 0: none") << QByteArray::fromHex("0003000000000000") << QStringList{page};
    QTest::newRow("page 1, sub 3") << QByteArray::fromHex("0103000000000000")
                                   << QStringList{page, QStringLiteral("Deep"), QStringLiteral("Sub")};
    // Page 5 lies in 4-6 and Sub 8 in 7-9: the ranges decide, not the numbers in m1M and m3. Deep
    // is declared and listed before Sub, which selects it, so decoding can't count on having met
    // the multiplexor first.
    QTest::newRow("page 5, sub 8") << QByteArray::fromHex("0508000000000000")
                                   << QStringList{page, QStringLiteral("Deep"), QStringLiteral("Sub")};
    QTest::newRow("page 6, sub 4") << QByteArray::fromHex("0604000000000000") << QStringList{page, QStringLiteral("Sub")};
    QTest::newRow("page 7: sub not there, nor deep") << QByteArray::fromHex("0703000000000000") << QStringList{page};
    // Plain has no SG_MUL_VAL_ line, so its m2 still applies, with Page as the multiplexor.
    QTest::newRow("page 2") << QByteArray::fromHex("0203000000000000") << QStringList{page, QStringLiteral("Plain")};
}

// Loop1 and Loop2 select each other: a loop in the file, neither is there.
void DbcDecodeTest::extendedMultiplexing_byRangesAndChains()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, names);
    // Loop1 and Loop2 accept 0 to 255, every value their 8 bits can take, so only the loop itself
    // keeps them off the list. Following the chain of multiplexors has to end there instead of
    // going round.
    const DbcMessage m = parsedMessage(ExtendedMux);
    QCOMPARE(namesOf(decodeSignals(m, bytes(data), int(data.size()))), names);
}

void DbcDecodeTest::format_precisionFromFactor_data()
{
    QTest::addColumn<QByteArray>("scaling"); // "(factor,offset)"
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("withUnit");
    QTest::addColumn<QString>("plain");

    QTest::newRow("eighths") << QByteArray("(0.125,0)") << QByteArray("rpm") << 6977 << "872.125 rpm" << "872.125";
    QTest::newRow("tenths, no binary noise") << QByteArray("(0.1,0)") << QByteArray("kPa") << 291 << "29.1 kPa"
                                             << "29.1";
    QTest::newRow("integer") << QByteArray("(1,0)") << QByteArray("") << 42 << "42" << "42";
    QTest::newRow("integer with negative offset") << QByteArray("(1,-40)") << QByteArray("degC") << 10
                                                  << "-30 degC" << "-30";
    // The factor 2 has no decimals but the offset 0.25 has two, so both count: 3 * 2 + 0.25 =
    // 6.25.
    QTest::newRow("offset brings decimals") << QByteArray("(2,0.25)") << QByteArray("V") << 3 << "6.25 V" << "6.25";
    QTest::newRow("J1939 256ths") << QByteArray("(0.00390625,0)") << QByteArray("km/h") << 22359
                                  << "87.33984375 km/h" << "87.33984375";
    QTest::newRow("nine decimals") << QByteArray("(1E-9,0)") << QByteArray("s") << 255
                                   << "0.000000255 s" << "0.000000255";
    // A factor of nine decimals still gives plain notation, as in the row above; 1E-12 goes over
    // to exponent form, 255 * 1E-12 = 2.55e-10.
    QTest::newRow("tiny factor, 9 digits") << QByteArray("(1E-12,0)") << QByteArray("s") << 255
                                           << "2.55e-10 s" << "2.55e-10";
    // 3 * 0.3333333333333 is 0.9999999999999, which rounds to 1 at nine significant digits.
    QTest::newRow("no decimal factor") << QByteArray("(0.3333333333333,0)") << QByteArray("") << 3 << "1"
                                       << "1";
    QTest::newRow("unit not latin") << QByteArray("(0.5,0)") << QByteArray("\xE2\x84\x83") << 3
                                    << QString::fromUtf8("1.5 \xE2\x84\x83") << "1.5";
}

void DbcDecodeTest::format_precisionFromFactor()
{
    QFETCH(QByteArray, scaling);
    QFETCH(QByteArray, unit);
    QFETCH(int, raw);
    QFETCH(QString, withUnit);
    QFETCH(QString, plain);
    const DbcMessage m = parsedMessage("BO_ 1 A: 2 E\n SG_ V : 0|16@1+ " + scaling + " [0|0] \"" + unit + "\" E\n");
    // Low byte first, as the 16-bit Intel signal wants it: 6977 is 0x1b41 and becomes 41 1b. raw
    // has to lie in 0 to 65535 to fit.
    const QByteArray data = QByteArray(1, char(raw & 0xff)) + char(raw >> 8);
    const QVector<DecodedSignal> decoded = decodeSignals(m, bytes(data), 2);
    QCOMPARE(decoded.size(), 1);
    // The unit is added by default, after a space; an empty unit adds no space either, so 42 stays
    // "42".
    QCOMPARE(formatSignalValue(decoded.at(0)), withUnit);
    QCOMPARE(formatSignalValue(decoded.at(0), false), plain);
}

// Runs the slots under a QCoreApplication, so no display is needed. The .moc file included after
// it holds the meta-object code through which Qt Test finds the slots; a Q_OBJECT class defined in
// a .cpp file needs that include.
QTEST_GUILESS_MAIN(DbcDecodeTest)
#include "tst_dbcdecode.moc"
