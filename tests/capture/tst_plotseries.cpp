/*
 * Follows a plotted signal from CAN frames to the points drawn. decimateMinMax() is compared with
 * a slow reference that scans each point, SignalSeries is checked for the values it takes from a
 * TraceStore, and SeriesSet for sharing series and filling them from a log. makeSeries() supplies
 * the data of the first part, testMessage() and frameAt() the message and frames of the others.
 * The expected values belong to the exact frames each test appends, so the two must be changed
 * together.
 */
#include "capture/decimate.h"
#include "capture/plotseries.h"
#include "capture/tracestore.h"
#include "protocol/canframe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

// Lets a PlotSource be a column of the test data; it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(PlotSource)

namespace {

using Points = std::vector<PlotPoint>;

// Per column, by scanning every point: the first lowest and the first
// highest value, in time order; the neighbours outside the span.
Points bruteForce(const std::vector<qint64> &t, const std::vector<double> &v, qint64 from, qint64 to, int columns,
                  bool edges)
{
    // Holds indexes instead of points, so that time order can be told from them later.
    std::vector<std::vector<size_t>> inColumn(static_cast<size_t>(columns));
    std::optional<size_t> before;
    std::optional<size_t> after;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] < from) {
            // Overwritten until the span begins, so the last point ahead of it remains. The one
            // behind the span is set once and stays the first.
            before = i;
        } else if (t[i] > to) {
            if (!after)
                after = i;
        } else {
            // With 10 columns from 0 to 100, time 30 gives 3 and falls in column 3. A span of one
            // instant would divide by zero, so its points go to column 0.
            const long double share = to == from ? 0 : (long double)(t[i] - from) * columns / (to - from);
            // Time 100 in that example gives 10, one past the end; the limit puts it in column 9
            // together with 90.
            inColumn[size_t(std::min<long double>(std::floor(share), columns - 1))].push_back(i);
        }
    }
    Points out;
    if (edges && before)
        out.push_back({t[*before], v[*before]});
    for (const std::vector<size_t> &column : inColumn) {
        if (column.empty())
            continue;
        size_t low = column.front();
        size_t high = column.front();
        // Strict comparisons keep the first of equal values. In a flat column low and high stay
        // the same index, and one point comes out instead of two.
        for (size_t i : column) {
            if (v[i] < v[low])
                low = i;
            if (v[i] > v[high])
                high = i;
        }
        // The smaller index goes first, so the output stays in time order whether the low or the
        // high came first.
        out.push_back({t[std::min(low, high)], v[std::min(low, high)]});
        if (low != high)
            out.push_back({t[std::max(low, high)], v[std::max(low, high)]});
    }
    if (edges && after)
        out.push_back({t[*after], v[*after]});
    return out;
}

// Series of each shape the plot meets: smooth, flat, spiky, with gaps,
// on the column boundaries, and noise.
void makeSeries(const QString &shape, int count, std::vector<qint64> &t, std::vector<double> &v)
{
    // A fixed start value gives the same noise in each run, so a failure can be repeated.
    quint32 noise = 12345;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps around at 32 bits, which is well defined.
        noise = noise * 1103515245u + 12345u;
        if (shape == QLatin1String("sine")) {
            t.push_back(i * 3);
            v.push_back(std::sin(i * 0.05) * 100);
        } else if (shape == QLatin1String("flat")) {
            t.push_back(i);
            v.push_back(7);
        } else if (shape == QLatin1String("spike")) {
            t.push_back(i);
            // With 999 points the high spike is at index 499 and the low one at 333; decimation
            // must lose neither.
            v.push_back(i == count / 2 ? 1e6 : (i == count / 3 ? -1e6 : 1));
        } else if (shape == QLatin1String("bursts")) {
            // Index 23 gets the time 2003.
            t.push_back((i / 10) * 1000 + i % 10); // ten points, then a long silence
            v.push_back(i % 4);
        } else if (shape == QLatin1String("tens")) {
            t.push_back(i * 10);
            v.push_back(i % 3);
        } else {
            // The noise adds 0 to 7 to a step of 7, so two neighbours may share a time but time
            // does not run backwards.
            t.push_back(qint64(i) * 7 + (noise >> 29));
            v.push_back(double(noise >> 16));
        }
    }
}

// ID 291 is 0x123. OilTemp and Boost share byte 4, and the low half of byte 3, Mode, tells which
// of them is there. The tests pick signals by position, so their order here matters.
DbcMessage testMessage()
{
    const DbcLoad load = DbcDatabase::parse(R"(BO_ 291 Engine: 8 Hub
 SG_ Speed : 0|16@1+ (0.25,0) [0|8000] "rpm" Hub
 SG_ Coolant : 16|8@1- (1,40) [0|0] "degC" Hub
 SG_ Mode M : 24|4@1+ (1,0) [0|0] "" Hub
 SG_ OilTemp m1 : 32|8@1+ (1,0) [0|0] "degC" Hub
 SG_ Boost m2 : 32|8@1+ (0.1,0) [0|0] "bar" Hub
VAL_ 291 Mode 1 "Oil" 2 "Turbo" ;
)",
                                            QStringLiteral("test.dbc"));
    // An unreadable text would give an empty message instead of a crash; the test data checks the
    // number of signals for that reason.
    return load.database.messages().value(0);
}

CanFrame frameAt(qint64 timeUs, quint32 id, const char *hexData, bool extended = false, bool remote = false)
{
    CanFrame frame = makeCanFrame(id, extended, remote, QByteArray::fromHex(hexData));
    frame.timeUs = timeUs;
    return frame;
}

// The log in seriesSet_readsALog() writes the same instant in seconds.
const qint64 T0 = 1767175200000000; // microseconds since the epoch

} // namespace

class PlotSeriesTest : public QObject
{
    Q_OBJECT

private slots:
    void decimate_matchesBruteForce_data();
    void decimate_matchesBruteForce();
    void series_takesItsValuesFromTheTrace_data();
    void series_takesItsValuesFromTheTrace();
    void series_catchesUpOnlyWithNewFramesAndKeepsWhatTheStoreDropped();
    void seriesSet_sharesASourceWhileAViewHoldsIt();
    void seriesSet_readsALog();
    void seriesSet_logThatCannotBeReadSaysWhy();
    void valueText_namesTheValueText();
};

void PlotSeriesTest::decimate_matchesBruteForce_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("edges");

    QTest::newRow("sine, few columns") << "sine" << 1000 << qint64(0) << qint64(2997) << 7 << true;
    // 100 points cannot fill 400 columns, so this is mostly about empty ones.
    QTest::newRow("sine, more columns than points") << "sine" << 100 << qint64(0) << qint64(297) << 400 << true;
    QTest::newRow("flat: one point a column") << "flat" << 500 << qint64(0) << qint64(499) << 33 << true;
    QTest::newRow("spikes kept") << "spike" << 999 << qint64(0) << qint64(998) << 10 << true;
    QTest::newRow("bursts and empty columns") << "bursts" << 200 << qint64(0) << qint64(19009) << 64 << true;
    // A column is 10 wide, so points fall on the starts, and the one at 100 falls on the end of
    // the span and belongs to the last column.
    QTest::newRow("points on column starts") << "tens" << 11 << qint64(0) << qint64(100) << 10 << true;
    // Columns are 23.3 wide: the points 0 to 20, 30 to 40 and 50 to 70 share one each.
    QTest::newRow("span no multiple of columns") << "tens" << 50 << qint64(0) << qint64(70) << 3 << true;
    // Both ends are multiples of 3, so a point sits on each and counts as inside. In the next row
    // both ends fall between points.
    QTest::newRow("inside the data, with edges") << "sine" << 1000 << qint64(750) << qint64(2250) << 50 << true;
    QTest::newRow("inside the data, no edges") << "sine" << 1000 << qint64(751) << qint64(2249) << 50 << false;
    // Nothing lies in the span, so the result is the first point behind it; in the next row it is
    // the last point ahead of it.
    QTest::newRow("before all data") << "sine" << 100 << qint64(-500) << qint64(-1) << 20 << true;
    QTest::newRow("after all data") << "sine" << 100 << qint64(5000) << qint64(6000) << 20 << true;
    // The point at 50 with its neighbours at 40 and 60.
    QTest::newRow("one instant") << "tens" << 20 << qint64(50) << qint64(50) << 100 << true;
    QTest::newRow("one column") << "noise" << 5000 << qint64(0) << qint64(40000) << 1 << true;
    QTest::newRow("noise, screen wide") << "noise" << 100000 << qint64(1234) << qint64(650000) << 1920 << true;
    QTest::newRow("noise, odd width") << "noise" << 100000 << qint64(0) << qint64(700000) << 997 << true;
    // No points at all must give no points, edges or not.
    QTest::newRow("empty series") << "sine" << 0 << qint64(0) << qint64(100) << 10 << true;
}

void PlotSeriesTest::decimate_matchesBruteForce()
{
    QFETCH(QString, shape);
    QFETCH(int, count);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(int, columns);
    QFETCH(bool, edges);
    std::vector<qint64> t;
    std::vector<double> v;
    makeSeries(shape, count, t, v);

    const Points got = decimateMinMax(t.data(), v.data(), t.size(), from, to, columns, edges);
    const Points expected = bruteForce(t, v, from, to, columns, edges);
    // Compared first, so the loop below does not index past the end of the expected points.
    QCOMPARE(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == expected[i], qPrintable(QStringLiteral("point %1: %2 %3, expected %4 %5")
                                                       .arg(i)
                                                       .arg(got[i].timeUs)
                                                       .arg(got[i].value)
                                                       .arg(expected[i].timeUs)
                                                       .arg(expected[i].value)));
    // At most a low and a high for each column and the two neighbours: 7 columns give no more than
    // 16 points.
    QVERIFY(got.size() <= size_t(2 * columns + 2));
}

void PlotSeriesTest::series_takesItsValuesFromTheTrace_data()
{
    QTest::addColumn<PlotSource>("source");
    QTest::addColumn<QVector<double>>("values");
    const DbcMessage m = testMessage();
    // Guards the positions used below.
    QVERIFY(m.signalList.size() == 5);

    // Of the frames below, the intact standard data frames of ID 123 are
    // the first, third, seventh and eighth; the last two have 7 bytes, and
    // the eighth's Mode is 2.
    QTest::newRow("scaled") << PlotSource::dbcSignal(m, m.signalList[0]) << QVector<double>{4, 1000.25, 0.25, 16383.75};
    // Byte 2 as a signed number plus 40: 0x00 gives 40, 0xFF is -1 and gives 39, 0x80 is -128 and
    // gives -88, 0xF0 is -16 and gives 24.
    QTest::newRow("signed, offset") << PlotSource::dbcSignal(m, m.signalList[1]) << QVector<double>{40, 39, -88, 24};
    // Byte 4 of the three frames whose Mode is 1: 0xC8, 0x00 and 0x07. The eighth frame adds no
    // point, not a zero.
    QTest::newRow("multiplexed: only frames of its mode") << PlotSource::dbcSignal(m, m.signalList[3])
                                                          << QVector<double>{200, 0, 7};
    QTest::newRow("the other mode") << PlotSource::dbcSignal(m, m.signalList[4]) << QVector<double>{0.5};
    QTest::newRow("a byte") << PlotSource::rawBits(0x123, false, 8, 8) << QVector<double>{0, 15, 0, 255};
    // Bits count from the lowest of byte 0: the upper half of 0xA1 and the lower half of 0x0F make
    // 0xFA.
    QTest::newRow("bits across bytes") << PlotSource::rawBits(0x123, false, 4, 8) << QVector<double>{1, 0xFA, 0, 0xFF};
    // Bits 56 to 63 are byte 7, which the two frames of 7 bytes do not have, so they add no point.
    QTest::newRow("past a short frame's data") << PlotSource::rawBits(0x123, false, 56, 8) << QVector<double>{9, 8};
    // The same number as a standard ID is a different source.
    QTest::newRow("an extended ID") << PlotSource::rawBits(0x123, true, 0, 8) << QVector<double>{0x42};
}

void PlotSeriesTest::series_takesItsValuesFromTheTrace()
{
    QFETCH(PlotSource, source);
    QFETCH(QVector<double>, values);
    TraceStore store;
    store.append(frameAt(T0, 0x123, "10000001c8000009"));
    store.append(frameAt(T0 + 10, 0x124, "ffff"));
    store.append(frameAt(T0 + 20, 0x123, "a10fff0100000008"));
    store.append(frameAt(T0 + 30, 0x123, "42", true));
    store.append(frameAt(T0 + 35, 0x123, "", false, true));
    // Differs from a wanted frame only in its damaged mark; if it were taken, the rows for
    // standard IDs would show an extra value.
    store.append(frameAt(T0 + 38, 0x123, "ffffffffffffffff"), true);
    store.append(frameAt(T0 + 40, 0x123, "01008001070000"));
    store.append(frameAt(T0 + 50, 0x123, "fffff002050000"));
    // Made after the frames were stored, so catching up has to begin with the oldest one kept.
    SignalSeries series(source);
    series.catchUp(store);

    const std::vector<double> got = series.values();
    QCOMPARE(QVector<double>(got.begin(), got.end()), values);
    QCOMPARE(series.timesUs().size(), size_t(values.size()));
    QVERIFY(std::is_sorted(series.timesUs().begin(), series.timesUs().end()));
}

void PlotSeriesTest::series_catchesUpOnlyWithNewFramesAndKeepsWhatTheStoreDropped()
{
    TraceStore store(4, 1); // keeps 4 frames, drops 2 at a time
    SignalSeries series(PlotSource::rawBits(0x10, false, 0, 8));
    auto send = [&store](int from, int to) {
        // The data byte of frame k is k itself, so a value can be compared directly with the
        // serial number of its frame.
        for (int k = from; k < to; ++k)
            store.append(frameAt(T0 + k, 0x10, QByteArray::number(k, 16).rightJustified(2, '0').constData()));
    };
    send(0, 3);
    series.catchUp(store);
    // A second call with nothing new must not add the same points again.
    series.catchUp(store);
    send(3, 5);
    series.catchUp(store);
    // Five values, though the store keeps no more than four frames: the series holds on to what it
    // has read.
    QCOMPARE(series.values(), (std::vector<double>{0, 1, 2, 3, 4}));
    send(5, 20); // frames 5 to 13 are dropped before the series sees them
    QVERIFY(store.firstSerial() > 5);
    series.catchUp(store);
    // Behind the gap the series goes on with whatever the store still has, so the expected values
    // are taken from firstSerial().
    std::vector<double> expected{0, 1, 2, 3, 4};
    for (quint64 s = store.firstSerial(); s < 20; ++s)
        expected.push_back(double(s));
    QCOMPARE(series.values(), expected);
    // indexAt() finds the last point at or before a time: -1 ahead of the first point, and the
    // last index for any time past the end.
    QCOMPARE(series.indexAt(T0 - 1), qsizetype(-1));
    QCOMPARE(series.indexAt(T0 + 2), qsizetype(2));
    QCOMPARE(series.indexAt(T0 + 100), qsizetype(expected.size() - 1));
}

void PlotSeriesTest::seriesSet_sharesASourceWhileAViewHoldsIt()
{
    SeriesSet set;
    TraceStore store;
    store.append(frameAt(T0, 0x10, "01"));
    std::shared_ptr<SignalSeries> a = set.series(PlotSource::rawBits(0x10, false, 0, 8));
    std::shared_ptr<SignalSeries> b = set.series(PlotSource::rawBits(0x10, false, 0, 8));
    // The same ID and start bit but only 4 bits long, hence a source of its own.
    std::shared_ptr<SignalSeries> other = set.series(PlotSource::rawBits(0x10, false, 0, 4));
    QCOMPARE(a.get(), b.get());
    QVERIFY(other.get() != a.get());
    set.catchUp(store);
    QCOMPARE(a->size(), size_t(1));
    QCOMPARE(other->size(), size_t(1));
    // Both holders must let go; while one remained, the old series with its point would be handed
    // out again.
    a.reset();
    b.reset();
    std::shared_ptr<SignalSeries> again = set.series(PlotSource::rawBits(0x10, false, 0, 8));
    QCOMPARE(again->size(), size_t(0)); // made anew: nobody held the old one
}

void PlotSeriesTest::seriesSet_readsALog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drive.log"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two frames of ID 123 on different channels, one of another ID, a line that is no frame and a
    // remote frame. The bad line must not end the reading, and only the two data frames of 123
    // give points.
    file.write("(1767175200.000000) can0 123#1000000001\n"
               "(1767175200.100000) can0 124#FF\n"
               "this is no frame\n"
               "(1767175200.200000) can1 123#A10FFF0100\n"
               "(1767175200.300000) can0 123#R\n");
    file.close();
    const DbcMessage m = testMessage();
    SeriesSet set;
    // Both series are requested before the log is read, and one reading fills them together.
    std::shared_ptr<SignalSeries> speed = set.series(PlotSource::dbcSignal(m, m.signalList[0]));
    std::shared_ptr<SignalSeries> byte4 = set.series(PlotSource::rawBits(0x123, false, 32, 8));
    QString reason;
    QVERIFY2(set.takeLog(path, &reason), qPrintable(reason));
    // The first two bytes, low byte first: 0x0010 is 16 and gives 4, 0x0FA1 is 4001 and gives
    // 1000.25.
    QCOMPARE(speed->values(), (std::vector<double>{4, 1000.25}));
    // The 0.2 seconds between the two frames are 200000 microseconds.
    QCOMPARE(speed->timesUs(), (std::vector<qint64>{T0, T0 + 200000}));
    QCOMPARE(byte4->values(), (std::vector<double>{1, 0}));
}

void PlotSeriesTest::seriesSet_logThatCannotBeReadSaysWhy()
{
    SeriesSet set;
    QString reason;
    QVERIFY(!set.takeLog(QStringLiteral("/nonexistent/drive.log"), &reason));
    QVERIFY(!reason.isEmpty());
}

void PlotSeriesTest::valueText_namesTheValueText()
{
    const DbcMessage m = testMessage();
    const SignalSeries mode(PlotSource::dbcSignal(m, m.signalList[2]));
    QCOMPARE(mode.valueText(2), QStringLiteral("Turbo (2)"));
    // 3 has no text in the VAL_ line and Mode has no unit, so the bare number is shown.
    QCOMPARE(mode.valueText(3), QStringLiteral("3"));
    const SignalSeries speed(PlotSource::dbcSignal(m, m.signalList[0]));
    // Without value texts the number is followed by the signal's unit.
    QCOMPARE(speed.valueText(1000.25), QStringLiteral("1000.25 rpm"));
}

QTEST_GUILESS_MAIN(PlotSeriesTest)
#include "tst_plotseries.moc"
