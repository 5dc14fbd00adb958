/*
 * Checks that a press of forwardDate writes the checked FwCan boxes as a bit mask into the
 * transmit frame kept in the fixture's state, without sending anything to the hub. The frame
 * starts out filled with 0xEE, so an untouched, a partly written and a fully saved frame can be
 * told apart. The tests compare the whole buffer after presses with the port open and closed.
 */
#include "support/hubtestcase.h"
#include "settingswidgets.h"

#include <QTest>

// "数据转发设置": the channels typed frames go out on, kept in the transmit
// frame until the next save.
class ForwardingTest : public HubTestCase
{
    Q_OBJECT

private slots:
    void save_storesTargetMaskOfCheckedBoxes_data();
    void save_storesTargetMaskOfCheckedBoxes();
    void save_targetsHoldUntilNextSave();
    void save_portClosed_showsMessageAndChangesNothing();

private:
    void prepare() override
    {
        // Whatever an earlier send left in the frame.
        std::fill(f->state.txFrame, f->state.txFrame + TxFrameSize, quint8(0xEE));
    }
};

namespace {

// Header in bytes 0 to 3, mask in byte 6 and zeros elsewhere, which requires a save to clear the
// old content. Mask bit n is FwCan n: FwCan0 with FwCan4 gives 0x01 | 0x10 = 0x11.
QByteArray savedTxFrame(int targetMask)
{
    QByteArray frame(TxFrameSize, 0);
    frame.replace(0, 4, hex("55 01 41 01"));
    frame[6] = char(targetMask);
    return frame;
}

const QString savedLine = QStringLiteral("转发通道设置保存成功");

} // namespace

void ForwardingTest::save_storesTargetMaskOfCheckedBoxes_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("targetMask");

    QTest::newRow("none") << QStringList() << 0x00;
    for (int n = 0; n < 5; ++n)
        QTest::addRow("FwCan%d", n) << QStringList{QStringLiteral("FwCan%1").arg(n)} << (1 << n);
    QTest::newRow("FwCan0 and FwCan1") << QStringList{"FwCan0", "FwCan1"} << 0x03;
    QTest::newRow("all") << QStringList{"FwCan0", "FwCan1", "FwCan2", "FwCan3", "FwCan4"} << 0x1F;
}

void ForwardingTest::save_storesTargetMaskOfCheckedBoxes()
{
    QFETCH(QStringList, boxes);
    QFETCH(int, targetMask);

    QVERIFY(f->openPort());
    // Text already in the window shows that the status line is added below it and does not replace
    // it.
    f->setText("textEdit", QStringLiteral("earlier"));
    applySettings(*f, boxes);
    f->click("forwardDate");

    QCOMPARE(f->boxes.boxes.size(), 0);
    QCOMPARE(bytesOf(f->state.txFrame), savedTxFrame(targetMask));
    QVERIFY(f->state.forwardSaved);
    QCOMPARE(f->receiveLines(), (QStringList{QStringLiteral("earlier"), savedLine}));
    QVERIFY(f->hub.staysSilent());
}

void ForwardingTest::save_targetsHoldUntilNextSave()
{
    QVERIFY(f->openPort());
    applySettings(*f, {"FwCan2"});
    f->click("forwardDate");
    QCOMPARE(bytesOf(f->state.txFrame), savedTxFrame(0x04));

    // Changing the boxes must not reach the frame until the button is pressed.
    applySettings(*f, {"!FwCan2", "FwCan0", "FwCan4"});
    QCOMPARE(bytesOf(f->state.txFrame), savedTxFrame(0x04));

    // A press with the port closed is refused, and the mask 0x04 and forwardSaved from the last
    // good save stay, also after reopening.
    f->closePort();
    f->click("forwardDate");
    QCOMPARE(f->boxes.onlyText(), QStringLiteral("请打开串口"));
    QCOMPARE(bytesOf(f->state.txFrame), savedTxFrame(0x04));
    QVERIFY(f->state.forwardSaved);

    QVERIFY(f->openPort());
    QCOMPARE(bytesOf(f->state.txFrame), savedTxFrame(0x04));
    f->click("forwardDate");
    QCOMPARE(bytesOf(f->state.txFrame), savedTxFrame(0x11));
}

void ForwardingTest::save_portClosed_showsMessageAndChangesNothing()
{
    applySettings(*f, {"FwCan1"});
    f->click("forwardDate");

    QCOMPARE(f->boxes.onlyText(), QStringLiteral("请打开串口"));
    QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
    QCOMPARE(bytesOf(f->state.txFrame), QByteArray(TxFrameSize, char(0xEE)));
    QVERIFY(!f->state.forwardSaved);
    QCOMPARE(f->receiveText(), QString());
}

QTEST_MAIN(ForwardingTest)
#include "tst_forwarding.moc"
