/*
 * Checks the frame store, the filter language and the table models over them, without a window or
 * a port. Frames are built by hand with times counted from T0 and appended to a store, and the
 * tests read back serials, intervals and cell texts. A model takes in what the store gained or
 * dropped when catchUp is called or a filter is set, so the checks of rows come after one of
 * these. Several tests give a frame an ID equal to its serial, so that the ID read back tells
 * which frame it is.
 */
#include "trace/overviewmodel.h"
#include "trace/tracefilter.h"
#include "trace/tracemodel.h"
#include "capture/tracestore.h"

#include <QBrush>
#include <QTest>

namespace {

constexpr qint64 T0 = 1767175200000000; // microseconds since the epoch

// Direction and channels stay as makeCanFrame leaves them; the models show such a frame as
// received on hub.
CanFrame received(quint32 id, bool extended, const QByteArray &data = {}, qint64 timeUs = T0, bool remote = false)
{
    // makeCanFrame takes remote before the data, while received takes it last so that callers can
    // leave it out.
    CanFrame f = makeCanFrame(id, extended, remote, data);
    f.timeUs = timeUs;
    return f;
}

// Bit k of targets stands for channel can k, and no bit at all for uart: 0x0A is can1,can3. The
// cell texts show the fixed data as 01 02.
CanFrame sent(quint32 id, bool extended, quint8 targets, qint64 timeUs = T0)
{
    CanFrame f = makeCanFrame(id, extended, false, QByteArray("\x01\x02", 2));
    f.direction = CanFrame::Direction::Sent;
    f.channels = targets;
    f.timeUs = timeUs;
    return f;
}

// The frames every filter of the table is tried on, by name.
const QList<QPair<QString, CanFrame>> &sampleFrames()
{
    // Static, so that the returned reference stays valid after the call. The order counts: the
    // expected lists name the frames in this order.
    static const QList<QPair<QString, CanFrame>> frames = {
        {"rx 123", received(0x123, false)},
        {"rx 124", received(0x124, false)},
        {"rx 7FF", received(0x7FF, false)},
        {"rx x00000123", received(0x123, true)},
        {"rx x12345678", received(0x12345678, true)},
        {"tx 123 can0", sent(0x123, false, 0x01)},
        {"tx 200 can1,can3", sent(0x200, false, 0x0A)},
        {"tx 300 uart", sent(0x300, false, 0x00)},
    };
    return frames;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without that ending.
class TraceStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void filter_passesFrames_data();
    void filter_passesFrames();
    void filter_unreadableTermSaysWhy_data();
    void filter_unreadableTermSaysWhy();
    void store_keepsTheNewestAndDropsTheOldestInBatches();
    void store_intervalsPerIdAndChannel();
    void model_rowsFollowTheStoreAndItsDrops_data();
    void model_rowsFollowTheStoreAndItsDrops();
    void model_cellTexts();
    void overview_countsPeriodAndMarksChangedBytes();
    void overview_sentFrameCountsOnEachTargetAndDamagedNowhere();
};

void TraceStoreTest::filter_passesFrames_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("passed");
    // Taken from the samples themselves, so a frame added there joins the rows that expect
    // everything.
    const QStringList all = [] {
        QStringList names;
        for (const auto &f : sampleFrames())
            names << f.first;
        return names;
    }();
    QTest::newRow("empty") << "" << all;
    // Separators without a term between them make an empty filter, not an unreadable one.
    QTest::newRow("spaces only") << "  , " << all;
    QTest::newRow("one standard ID, both directions") << "123" << QStringList{"rx 123", "tx 123 can0"};
    QTest::newRow("lower case hex") << "7ff" << QStringList{"rx 7FF"};
    // The number of digits picks the ID type: 123 means the standard ID, 00000123 the extended one
    // of the same value.
    QTest::newRow("extended ID by its digits") << "00000123" << QStringList{"rx x00000123"};
    // 0x123 and 0x124 both give 0x120 under the mask 0x7F0, while 0x7FF gives 0x7F0. The extended
    // 0x123 would match by its bits but is of the other type.
    QTest::newRow("mask") << "120:7F0" << QStringList{"rx 123", "rx 124", "tx 123 can0"};
    QTest::newRow("mask on extended") << "12345600:1FFFFF00" << QStringList{"rx x12345678"};
    QTest::newRow("alternatives") << "123,7FF" << QStringList{"rx 123", "rx 7FF", "tx 123 can0"};
    // With nothing but a removing term the filter starts from all frames. The extended 0x123
    // stays, since 123 names the standard ID.
    QTest::newRow("remove one") << "~123" << QStringList{"rx 124", "rx 7FF", "rx x00000123", "rx x12345678",
                                                          "tx 200 can1,can3", "tx 300 uart"};
    // 0x123 and 0x124 are removed because they give 0x100 under 0x700. The sent 0x200 and 0x300
    // get past the ID term and fall to rx.
    QTest::newRow("remove masked, pass rx") << "~100:700 rx" << QStringList{"rx 7FF", "rx x00000123", "rx x12345678"};
    QTest::newRow("tx") << "TX" << QStringList{"tx 123 can0", "tx 200 can1,can3", "tx 300 uart"};
    QTest::newRow("rx and tx") << "rx tx" << all;
    // One matching target is enough: the frame went to can1 as well.
    QTest::newRow("channel of a multi-target frame") << "can3" << QStringList{"tx 200 can1,can3"};
    QTest::newRow("uart") << "uart" << QStringList{"tx 300 uart"};
    QTest::newRow("hub is every received frame") << "hub" << QStringList{"rx 123", "rx 124", "rx 7FF", "rx x00000123",
                                                                       "rx x12345678"};
    QTest::newRow("kinds combine") << "123 tx" << QStringList{"tx 123 can0"};
    // can0 alone would let tx 123 through and can1 tx 200; the ID then leaves the second.
    QTest::newRow("channels are alternatives, ID narrows") << "can0 can1 200" << QStringList{"tx 200 can1,can3"};
    // Every ID gives 0 under the mask 0, yet the extended frames stay out, as the short digits
    // name standard IDs.
    QTest::newRow("mask zero passes every ID of its type") << "0:0" << QStringList{"rx 123", "rx 124", "rx 7FF",
                                                                                  "tx 123 can0", "tx 200 can1,can3",
                                                                                  "tx 300 uart"};
}

void TraceStoreTest::filter_passesFrames()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, passed);
    QString error;
    const std::optional<TraceFilter> f = TraceFilter::parse(filter, &error);
    // Has to come before f is dereferenced: a filter that did not parse leaves the optional empty,
    // and the message then says why.
    QVERIFY2(f, qPrintable(error));
    // Collected in sample order, so that one comparison finds frames wrongly passed as well as
    // wrongly held back.
    QStringList got;
    for (const auto &frame : sampleFrames()) {
        if (f->passes(traceRecord(frame.second, false)))
            got << frame.first;
    }
    QCOMPARE(got, passed);
}

void TraceStoreTest::filter_unreadableTermSaysWhy_data()
{
    // The term the error message has to quote, which need not be the whole filter text.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("named");
    // A readable term in front does not save the filter: parse gives no result at all.
    QTest::newRow("word") << "123 engine" << "engine";
    QTest::newRow("tilde alone") << "~" << "~";
    QTest::newRow("mask not hex") << "123:7G0" << "123:7G0";
    QTest::newRow("empty mask") << "123:" << "123:";
    QTest::newRow("two masks") << "1:2:3" << "1:2:3";
    // Three digits mean a standard ID, whose largest value is 7FF.
    QTest::newRow("standard too large") << "800" << "800";
    // One above the largest 29-bit ID, 1FFFFFFF.
    QTest::newRow("extended too large") << "20000000" << "20000000";
    // The value 0x123 would fit; it is the digit count that is refused.
    QTest::newRow("nine digits") << "000000123" << "000000123";
    QTest::newRow("unknown channel") << "can5" << "can5";
}

void TraceStoreTest::filter_unreadableTermSaysWhy()
{
    QFETCH(QString, filter);
    QFETCH(QString, named);
    QString error;
    QVERIFY(!TraceFilter::parse(filter, &error));
    // The quotation marks are part of the check, so that a short term such as ~ cannot match by
    // chance elsewhere in the message.
    QVERIFY2(error.contains(QStringLiteral("“%1”").arg(named)), qPrintable(error));
}

// A store of 10 frames in batches of 4: it never holds fewer than the 10
// newest, and drops 4 at a time.
void TraceStoreTest::store_keepsTheNewestAndDropsTheOldestInBatches()
{
    TraceStore store(10, 2);
    store.portOpened(T0);
    // 13 is the most this store holds: 10 to keep plus 3 that do not yet fill a batch.
    for (int i = 0; i < 13; ++i)
        store.append(received(quint32(i), false, {}, T0 + i));
    QCOMPARE(store.firstSerial(), quint64(0));
    QCOMPARE(store.size(), 13);
    // The 14th frame completes a batch beyond the 10 to keep, so serials 0 to 3 go and 10 remain.
    store.append(received(13, false, {}, T0 + 13));
    QCOMPARE(store.droppedFrames(), quint64(4));
    QCOMPARE(store.size(), 10);
    for (int i = 14; i < 100; ++i) {
        // Opened a second time midway, so that the store has two origins to tell apart.
        if (i == 50)
            store.portOpened(T0 + 1000);
        store.append(received(quint32(i), false, {}, T0 + 1000 + i));
        QVERIFY(store.size() >= 10 && store.size() < 14);
        // Whole batches leave, so the oldest serial stays a multiple of 4.
        QCOMPARE(store.firstSerial() % 4, quint64(0));
    }
    QCOMPARE(store.endSerial(), quint64(100));
    // Frame i was given ID i, so this proves that a serial still finds its own frame after the
    // drops.
    for (quint64 s = store.firstSerial(); s < store.endSerial(); ++s)
        QCOMPARE(store.at(s).id, quint32(s));
    // Serial 88 is the oldest by now (100 frames, 12 held), which is past frame 50 and so belongs
    // to the second opening.
    QCOMPARE(store.originUs(store.firstSerial()), T0 + 1000);
}

void TraceStoreTest::store_intervalsPerIdAndChannel()
{
    TraceStore store;
    store.append(received(0x100, false, {}, T0));
    store.append(received(0x200, false, {}, T0 + 500));
    // 10000 µs after serial 0; the 0x200 in between has a history of its own.
    store.append(received(0x100, false, {}, T0 + 10000));
    store.append(received(0x100, true, {}, T0 + 11000)); // another ID: extended
    store.append(sent(0x100, false, 0x01, T0 + 12000));  // another channel
    store.append(received(0x100, false, {}, T0 + 12500), true); // damaged: no interval, not counted
    store.append(received(0x100, false, {}, T0 + 30000));
    QCOMPARE(store.at(0).intervalUs, NoInterval);
    QCOMPARE(store.at(1).intervalUs, NoInterval);
    QCOMPARE(store.at(2).intervalUs, 10000u);
    QCOMPARE(store.at(3).intervalUs, NoInterval);
    QCOMPARE(store.at(4).intervalUs, NoInterval);
    QCOMPARE(store.at(5).intervalUs, NoInterval);
    // Counted from serial 2: 30000 - 10000. The damaged frame at 12500 does not become the new
    // starting point.
    QCOMPARE(store.at(6).intervalUs, 20000u);
}

void TraceStoreTest::model_rowsFollowTheStoreAndItsDrops_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("everyNth"); // the filter passes every n-th frame
    QTest::newRow("no filter") << "" << 1;
    // Mask 1 looks at the lowest bit alone, so the even IDs pass.
    QTest::newRow("every other ID") << "0:1" << 2;
}

// The rows are the passing frames the store still holds, oldest first,
// whether they came before the filter was set, while caught up, or while
// paused (drops only).
void TraceStoreTest::model_rowsFollowTheStoreAndItsDrops()
{
    QFETCH(QString, filter);
    QFETCH(int, everyNth);
    TraceStore store(8, 2);
    TraceModel model(store);
    for (int i = 0; i < 6; ++i)
        store.append(received(quint32(i), false));
    QString error;
    // Setting the filter fills the rows from what the store already holds; no catchUp is needed
    // before the first check.
    model.setFilter(*TraceFilter::parse(filter, &error));
    // Compares the rows with the passing serials in from..to, to excluded. IDs equal serials here,
    // so the ID text, read as hex, gives the serial back.
    const auto expectRows = [&](quint64 from, quint64 to) {
        QList<quint32> want, got;
        for (quint64 s = from; s < to; ++s)
            if (s % quint64(everyNth) == 0)
                want << quint32(s);
        for (int r = 0; r < model.rowCount(); ++r)
            got << model.index(r, TraceIdColumn).data().toString().toUInt(nullptr, 16);
        QCOMPARE(got, want);
    };
    expectRows(0, 6);

    for (int i = 6; i < 11; ++i)
        store.append(received(quint32(i), false));
    // catchUp returns the number of rows it removed. With 11 frames in a store of 8 and batches of
    // 4, nothing has been dropped yet.
    QCOMPARE(model.catchUp(), 0);
    expectRows(0, 11);

    for (int i = 11; i < 13; ++i)
        store.append(received(quint32(i), false));
    QCOMPARE(store.firstSerial(), quint64(4));
    // With true, rows of dropped frames go but no new ones come: 11 and 12 stay out until the
    // plain catchUp below.
    const int dropped = model.catchUp(true);
    // Serials 0 to 3 were dropped: four rows without a filter, two (0 and 2) with every other ID.
    QCOMPARE(dropped, 4 / everyNth);
    expectRows(4, 11);
    model.catchUp();
    expectRows(4, 13);

    // Paused through more than the whole store: nothing stale is left.
    for (int i = 13; i < 40; ++i)
        store.append(received(quint32(i), false));
    model.catchUp(true);
    // The store now starts at serial 32, beyond the last row the model had, 12.
    QCOMPARE(model.rowCount(), 0);
    model.catchUp();
    expectRows(store.firstSerial(), 40);
}

void TraceStoreTest::model_cellTexts()
{
    TraceStore store;
    // Times are shown from the opening of the port, so a frame at T0 reads 1.500000 seconds.
    store.portOpened(T0 - 1500000);
    store.append(received(0x12, false, QByteArray("\x0a\xff", 2), T0));
    // A remote frame with one byte of data, marked damaged: the length is shown as 1, the data
    // column stays empty.
    store.append(received(0x1ABCDEF0, true, QByteArray(1, 3), T0 + 2250, true));
    store.append(sent(0x12, false, 0x05, T0 + 12345));
    // Twelve bytes, more than the eight the data column writes out: it ends in an ellipsis, while
    // the length column still says 12.
    CanFrame tooLong = received(0x7ff, false, QByteArray(12, '\x11'), T0 + 20000);
    store.append(tooLong, true);
    TraceModel model(store);
    // Brings in the frames appended before the model existed; a default filter passes them all.
    model.setFilter(TraceFilter());
    const auto row = [&model](int r) {
        QStringList cells;
        // The message column is left out, so the expected lists have eight cells.
        for (int c = 0; c < TraceColumnCount; ++c)
            if (c != TraceMessageColumn)
                cells << model.index(r, c).data().toString();
        return cells;
    };
    QCOMPARE(row(0), QStringList({"1.500000", "接收", "hub", "012", "标准数据帧", "2", "0A FF", ""}));
    QCOMPARE(row(1), QStringList({"1.502250", "接收", "hub", "1ABCDEF0", "扩展远程帧", "1", "", ""}));
    QCOMPARE(row(2), QStringList({"1.512345", "发送", "can0,can2", "012", "标准数据帧", "2", "01 02", ""}));
    QCOMPARE(row(3), QStringList({"1.520000", "接收", "hub", "7FF", "标准数据帧（损坏）", "12",
                                  "11 11 11 11 11 11 11 11 …", ""}));
    QVERIFY(model.index(3, TraceIdColumn).data(Qt::ForegroundRole).value<QBrush>().style() != Qt::NoBrush);
    QVERIFY(!model.index(3, TraceIdColumn).data(Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(!model.index(0, TraceIdColumn).data(Qt::ForegroundRole).isValid());
    store.append(received(0x12, false, {}, T0 + 31000));
    model.catchUp();
    // In milliseconds, from row 0 at T0: the sent 012 in between is on other channels and does not
    // count.
    QCOMPARE(model.index(4, TraceIntervalColumn).data().toString(), QStringLiteral("31.000"));
}

void TraceStoreTest::overview_countsPeriodAndMarksChangedBytes()
{
    TraceStore store;
    OverviewModel model(store);
    qint64 now = T0;
    // The model reads the time through this reference, so setting now moves its clock without any
    // waiting.
    model.setClock([&now] { return now; });
    const auto cell = [&model](int column) { return model.index(0, column); };
    const auto marked = [&](int byte) {
        return cell(OverviewFirstByteColumn + byte).data(Qt::BackgroundRole).value<QBrush>().style() != Qt::NoBrush;
    };

    store.append(received(0x321, false, QByteArray("\x01\x02\x03", 3), T0));
    now = T0 + 1000;
    model.catchUp();
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(cell(OverviewChannelColumn).data().toString(), QStringLiteral("hub"));
    QCOMPARE(cell(OverviewIdColumn).data().toString(), QStringLiteral("321"));
    QCOMPARE(cell(OverviewCountColumn).data().toULongLong(), 1ull);
    QCOMPARE(cell(OverviewPeriodColumn).data().toString(), QString());
    // A first frame has nothing to differ from, so no byte is marked.
    QVERIFY(!marked(0) && !marked(1) && !marked(2));

    // 10 ms apart, then 20 ms: the mean of the two; byte 1 changed and a fourth came.
    store.append(received(0x321, false, QByteArray("\x01\x02\x03", 3), T0 + 10000));
    store.append(received(0x321, false, QByteArray("\x01\x22\x03\x04", 4), T0 + 30000));
    // 1 ms before the marks run out; they last ChangedMarkUs from the time of the frame.
    now = T0 + 30000 + ChangedMarkUs - 1000;
    model.catchUp();
    QCOMPARE(cell(OverviewCountColumn).data().toULongLong(), 3ull);
    QCOMPARE(cell(OverviewPeriodColumn).data().toString(), QStringLiteral("15.0"));
    QCOMPARE(cell(OverviewFirstByteColumn + 1).data().toString(), QStringLiteral("22"));
    // Past the four bytes of the last frame the cell is empty.
    QCOMPARE(cell(OverviewFirstByteColumn + 4).data().toString(), QString());
    QVERIFY(!marked(0));
    QVERIFY(marked(1));
    QVERIFY(!marked(2));
    QVERIFY(marked(3));

    now = T0 + 30000 + ChangedMarkUs + 1000;
    // No frame came, but catchUp is still needed for the marks to go by the clock.
    model.catchUp();
    QVERIFY(!marked(1) && !marked(3));

    // The period is that of the last frames only.
    for (int i = 1; i <= PeriodFrames; ++i)
        store.append(received(0x321, false, QByteArray("\x01\x22\x03\x04", 4), T0 + 30000 + i * 100000));
    model.catchUp();
    QCOMPARE(cell(OverviewPeriodColumn).data().toString(), QStringLiteral("100.0"));
}

void TraceStoreTest::overview_sentFrameCountsOnEachTargetAndDamagedNowhere()
{
    TraceStore store;
    // Bits 0 and 4: one frame that makes two entries, can0 and can4.
    store.append(sent(0x55, false, 0x11));
    store.append(sent(0x55, false, 0x00));
    store.append(received(0x55, false), true);
    store.append(received(0x55, true));
    const std::vector<IdOverviewEntry> &entries = store.overview().entries();
    QCOMPARE(entries.size(), size_t(4));
    QCOMPARE(int(entries[0].interface), int(0));
    QCOMPARE(int(entries[1].interface), int(4));
    QCOMPARE(int(entries[2].interface), int(UartInterface));
    QCOMPARE(int(entries[3].interface), int(HubInterface));
    QVERIFY(entries[3].extended);

    // Sorted by a number, not by its text.
    OverviewModel model(store);
    OverviewFilterProxy proxy(store);
    proxy.setSourceModel(&model);
    // Together with the one above, ten frames on the extended hub entry, against one on the
    // others.
    for (int i = 0; i < 9; ++i)
        store.append(received(0x55, true));
    model.catchUp();
    proxy.sort(OverviewCountColumn, Qt::DescendingOrder);
    QCOMPARE(proxy.index(0, OverviewCountColumn).data().toULongLong(), 10ull);
    QString error;
    // ~55:0 removes every standard ID, as the mask 0 compares no bit. The extended entry that
    // remains was received, so tx takes it away too.
    proxy.setTraceFilter(*TraceFilter::parse(QStringLiteral("tx ~55:0 can4 uart"), &error));
    QCOMPARE(proxy.rowCount(), 0);
    proxy.setTraceFilter(*TraceFilter::parse(QStringLiteral("tx can4 uart"), &error));
    // The entries can4 and uart. can0 is left out although the same frame went there: the filter
    // looks at the channel of the row.
    QCOMPARE(proxy.rowCount(), 2);
}

QTEST_MAIN(TraceStoreTest)
#include "tst_tracestore.moc"
