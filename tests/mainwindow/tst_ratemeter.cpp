/*
 * Feeds RateMeter with times and running counts and compares the rate it reports, then checks how
 * a rate is written. The times are made up, so the tests need no clock, no waiting and no
 * application object.
 */
#include "mainwindow/ratemeter.h"

#include <QTest>

#include <utility>
#include <vector>

using Samples = std::vector<std::pair<qint64, quint64>>; // milliseconds, count so far
// Lets QTest carry the samples in a data column. The alias is needed, since the macro would take
// the comma inside the pair for a second argument.
Q_DECLARE_METATYPE(Samples)

// The status bar's rate: steady on a slow bus, with a decimal below ten a second.
class RateMeterTest : public QObject
{
    Q_OBJECT

private slots:
    void rate_data();
    void rate();
    void text_data();
    void text();
};

// Counts as the status bar takes them, every 250 ms for `seconds`, of a
// frame every `periodMs` from the start.
static Samples everyQuarterSecond(int seconds, int periodMs)
{
    Samples samples;
    // The end is included, so 20 seconds give 81 samples. The division rounds down: with a period
    // of 2000 ms the count is 0 up to 1750 ms and 1 from 2000 ms.
    for (qint64 ms = 0; ms <= seconds * 1000; ms += 250)
        samples.push_back({ms, quint64(ms / periodMs)});
    return samples;
}

void RateMeterTest::rate_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("nothing yet") << Samples{} << 0.0 << 0.0;
    QTest::newRow("one look") << Samples{{0, 5}} << 0.0 << 0.0;
    QTest::newRow("one frame in 2 s, long run") << everyQuarterSecond(60, 2000) << 0.5 << 0.1;
    QTest::newRow("one frame in 2 s, just after one came") << everyQuarterSecond(30, 2000) << 0.5 << 0.1;
    // Whole-number division: 1000 / 600 + 1 is 2 ms between frames, hence 500 a second.
    QTest::newRow("600 a second") << everyQuarterSecond(20, 1000 / 600 + 1) << 500.0 << 1.0;
    QTest::newRow("stopped 10 s ago") << Samples{{0, 0}, {5000, 50}, {15000, 50}, {15250, 50}} << 0.0 << 0.0;
    QTest::newRow("half the window") << Samples{{0, 0}, {5000, 10}} << 2.0 << 0.0;
    // The fall from 100 to 3 starts the measurement afresh: 5 - 3 = 2 frames in the one second
    // after it.
    QTest::newRow("count reset") << Samples{{0, 0}, {1000, 100}, {2000, 3}, {3000, 5}} << 2.0 << 0.0;
}

void RateMeterTest::rate()
{
    QFETCH(Samples, samples);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    RateMeter meter;
    for (const auto &[ms, count] : samples)
        meter.add(ms, count);
    // A tolerance of 0.0 asks for the exact value.
    QVERIFY2(qAbs(meter.rate() - expected) <= tolerance, qPrintable(QString::number(meter.rate())));
}

void RateMeterTest::text_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << "0.0";
    QTest::newRow("one in 2 s") << 0.5 << "0.5";
    // Below ten one decimal is kept; from ten on the rate is rounded to a whole number, so 1234.6
    // becomes 1235.
    QTest::newRow("just below ten") << 9.94 << "9.9";
    QTest::newRow("ten") << 10.0 << "10";
    QTest::newRow("line rate") << 1234.6 << "1235";
}

void RateMeterTest::text()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(RateMeter::text(rate), text);
}

QTEST_APPLESS_MAIN(RateMeterTest)
#include "tst_ratemeter.moc"
