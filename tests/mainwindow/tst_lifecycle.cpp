#include "app/presentation.h"
#include "support/hubfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

// The window right after construction, and what the program adds to it.
class LifecycleTest : public QObject
{
    Q_OBJECT

private slots:
    void presented_hasTitleAndIcon();
    void constructed_widgetsAtInitialValues();
    void constructed_stateAtInitialValues();
};

void LifecycleTest::presented_hasTitleAndIcon()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("MainWindow"));
    presentMainWindow(window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Rivevo V1.0"));
    QVERIFY(!window.windowIcon().isNull());

    const QImage icon(QStringLiteral(":/image/font6.png"));
    QCOMPARE(icon.size(), QSize(242, 235));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(window.size(), QSize(818, 716));
}

void LifecycleTest::constructed_widgetsAtInitialValues()
{
    MainWindow window;
    const auto box = [&](const char *name) { return window.findChild<QComboBox *>(QLatin1String(name)); };

    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("sendButton"))->isEnabled());
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("openButton"))->text(), QStringLiteral("打开串口"));
    QCOMPARE(box("BaudBox")->currentText(), QStringLiteral("9600"));
    QCOMPARE(box("StopBox")->currentText(), QStringLiteral("1"));
    for (const char *name : {"Can0Br", "Can1Br", "Can2Br", "Can3Br", "Can4Br", "UartBr", "FrameFormat", "FrameType",
                             "CheckMode", "enquireBox", "TransSwitch", "TransFrameType"}) {
        QCOMPARE(box(name)->currentIndex(), 0);
        QCOMPARE(box(name)->currentText(), QStringLiteral("NO"));
    }
    QCOMPARE(box("BitNumBox")->currentText(), QStringLiteral("8"));
    QCOMPARE(box("ParityBox")->currentText(), QStringLiteral("0"));

    const auto checkBoxes = window.findChildren<QCheckBox *>();
    QCOMPARE(checkBoxes.size(), 30 + 5 + 1);
    for (QCheckBox *c : checkBoxes)
        QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));
}

void LifecycleTest::constructed_stateAtInitialValues()
{
    MainWindow window;
    MainWindowTestAccess s(window);
    for (int k = 0; k < ChannelCount; ++k) {
        QCOMPARE(s.channelFrame(k), QByteArray(FrameBufferSize, 0));
        QVERIFY(!s.channelReplyPending(k));
    }
    QCOMPARE(s.txFrame(), QByteArray(TxFrameSize, 0));
    QCOMPARE(s.queryFrame(), QByteArray(FrameBufferSize, 0));
    QCOMPARE(s.transSetFrame(), QByteArray(FrameBufferSize, 0));
    QCOMPARE(s.transFrame(), QByteArray(FrameBufferSize, 0));
    QCOMPARE(s.transFrameLength(), 0);
    QVERIFY(s.resetFrame().isEmpty() && s.rxBuffer().isEmpty() && s.transRxBuffer().isEmpty());
    QVERIFY(s.lastCommand() == nullptr);
    QVERIFY(!s.forwardSaved() && !s.transReplyPending() && !s.versionReplyPending() && !s.queryReplyPending());
    QVERIFY(!s.resetReplyPending() && !s.channelSaveActive() && !s.transparentOn());
    QVERIFY(s.transparentOff() && s.receiveDisplayOn());
    QCOMPARE(s.configStep(), 0);
    QCOMPARE(s.frameCount(), 0u);
    QCOMPARE(s.logRow(), 0);
    QCOMPARE(s.transIdOffset(), 0);
    QVERIFY(s.sentRecord().frame == nullptr && s.sentRecord().frameId.isEmpty());
    QVERIFY(s.receivedRecord().frame.isEmpty() && s.transRxFrame().bytes.isEmpty());
    QVERIFY(!s.rxTimer().isActive());
    QVERIFY(s.serial() == nullptr);
}

QTEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
