#include "support/hubtestcase.h"
#include "session/receivetiming.h"
#include "support/hubfixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

// Bytes from the hub reach the receive window in runs: one per quiet period
// of the line, and never later than a bound while the line stays busy.
class ReceiveDebounceTest : public HubTestCase
{
    Q_OBJECT

public:
    ReceiveDebounceTest() : HubTestCase(Port::Open) {}

private slots:
    void bursts_groupedByQuietGaps_data();
    void bursts_groupedByQuietGaps();
    void reopenedPort_oneRunPerQuietPeriod();
    void steadyStream_shownWithinBound();
    void startOrstopTwice_restoresDisplay();

private:
    QStringList displayLines() const;
};

static const QString rxPrefix = QStringLiteral("接收←");

// Runs the event loop for the given time, without relying on timers.
static void runFor(qint64 us)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < us * 1000) {
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
}

QStringList ReceiveDebounceTest::displayLines() const
{
    QStringList lines = f->receiveLines();
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QString &l) { return !l.startsWith(rxPrefix); }),
                lines.end());
    return lines;
}

void ReceiveDebounceTest::bursts_groupedByQuietGaps_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("2 ms gaps: one run") << 2 << QStringList{"接收←01 02 03 04 05 06 "};
    QTest::newRow("60 ms gaps: a run each") << 60 << QStringList{"接收←01 02 ", "接收←03 04 ", "接收←05 06 "};
}

void ReceiveDebounceTest::bursts_groupedByQuietGaps()
{
    QFETCH(int, gapMs);
    QFETCH(QStringList, shown);

    for (const char *burst : {"01 02", "03 04", "05 06"}) {
        f->hub.send(hex(burst));
        runFor(gapMs * 1000);
    }
    QTRY_COMPARE(displayLines(), shown);
}

// A second connection of the timers would run Read_Data again on the same
// expiry, a read of nothing.
void ReceiveDebounceTest::reopenedPort_oneRunPerQuietPeriod()
{
    for (int i = 0; i < 3; ++i) {
        f->closePort();
        QVERIFY(f->openPort());
    }

    int reads = 0;
    QObject::connect(&f->session.reader(), &PortReader::bytesRead, [&reads] { ++reads; });
    QStringList shown;
    for (int period = 0; period < 3; ++period) {
        f->hub.send(hex("55 aa"));
        shown << QStringLiteral("接收←55 aa ");
        QTRY_COMPARE(displayLines(), shown);
        QCOMPARE(reads, period + 1);
    }
}

// One byte every 5 ms never leaves the line quiet for 10 ms; the runs come
// from the bound alone. Each run's delay is measured from the moment its
// first byte was sent to the moment its line appeared.
void ReceiveDebounceTest::steadyStream_shownWithinBound()
{
    QVector<qint64> sentAtMs;
    QVector<qint64> delaysMs;
    int shownBytes = 0;
    QElapsedTimer clock;
    clock.start();

    const auto collectRuns = [&] {
        const QStringList lines = displayLines();
        for (int run = delaysMs.size(); run < lines.size(); ++run) {
            delaysMs << clock.elapsed() - sentAtMs.value(shownBytes);
            shownBytes += (lines[run].size() - rxPrefix.size()) / 3;
        }
        return shownBytes;
    };

    // Runs are watched closely, not at QTRY's pace, so that each is timed
    // when its line appears.
    const auto watchFor = [&](qint64 us) {
        const qint64 until = clock.nsecsElapsed() / 1000 + us;
        while (clock.nsecsElapsed() / 1000 < until) {
            QCoreApplication::processEvents();
            collectRuns();
            QThread::usleep(200);
        }
    };
    while (clock.elapsed() < 2000) {
        sentAtMs << clock.elapsed();
        f->hub.send(QByteArray(1, char(sentAtMs.size())));
        watchFor(5000);
    }
    for (int waited = 0; collectRuns() < sentAtMs.size() && waited < 5000; ++waited)
        watchFor(1000);
    QCOMPARE(collectRuns(), sentAtMs.size());

    // Without the bound the whole stream is one run, two seconds late. The
    // margin over the bound allows for a loaded machine.
    const qint64 latest = *std::max_element(delaysMs.begin(), delaysMs.end());
    const QString seen = QStringLiteral("%1 runs, latest %2 ms").arg(delaysMs.size()).arg(latest);
    QVERIFY2(delaysMs.size() >= 4, qPrintable(seen));
    QVERIFY2(latest <= RxMaxWaitMs + 150, qPrintable(seen));
}

void ReceiveDebounceTest::startOrstopTwice_restoresDisplay()
{
    f->click("startOrstop");
    f->hub.send(hex("01 02"));
    QTRY_COMPARE(f->state.rxBuffer, hex("01 02"));
    QCOMPARE(displayLines(), QStringList());

    f->click("startOrstop");
    f->hub.send(hex("03 04"));
    QTRY_COMPARE(displayLines(), QStringList{"接收←03 04 "});
    QCOMPARE(f->find<QAbstractButton>("startOrstop")->text(), QStringLiteral("开始/停止"));
}

QTEST_MAIN(ReceiveDebounceTest)
#include "tst_receivedebounce.moc"
