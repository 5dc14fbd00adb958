/*
 * Builds main windows directly, with no fixture and no translation, and checks what they hold
 * before anyone touches them. The first test covers what presentMainWindow() adds, the second the
 * start values of the widgets, the third how the session's state follows them. Each test has a
 * window of its own, so none depends on another's changes.
 */
#include "app/presentation.h"
#include "support/hubfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

// The window right after construction, and what the program adds to it.
class LifecycleTest : public QObject
{
    Q_OBJECT

private slots:
    void presented_hasTitleAndIcon();
    void constructed_widgetsAtInitialValues();
    void constructed_sessionSeesTheWidgets();
};

void LifecycleTest::presented_hasTitleAndIcon()
{
    MainWindow window;
    // The title before the call, so the next comparison proves that presentMainWindow() sets it.
    QCOMPARE(window.windowTitle(), QStringLiteral("MainWindow"));
    presentMainWindow(window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Rivevo V1.0"));
    QVERIFY(!window.windowIcon().isNull());

    // Loaded apart from the window to check its size and transparency. A missing resource would
    // give a null image of size 0 x 0 and fail here.
    const QImage icon(QStringLiteral(":/image/font6.png"));
    QCOMPARE(icon.size(), QSize(242, 235));
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(window.size(), QSize(818, 716));
}

void LifecycleTest::constructed_widgetsAtInitialValues()
{
    MainWindow window;
    // Gives null for an unknown name, and the checks below use the result unchecked, so a renamed
    // box stops the test with a crash.
    const auto box = [&](const char *name) { return window.findChild<QComboBox *>(QLatin1String(name)); };

    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("sendButton"))->isEnabled());
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("openButton"))->text(), QStringLiteral("打开串口"));
    QCOMPARE(box("BaudBox")->currentText(), QStringLiteral("9600"));
    QCOMPARE(box("StopBox")->currentText(), QStringLiteral("1"));
    for (const char *name : {"Can0Br", "Can1Br", "Can2Br", "Can3Br", "Can4Br", "UartBr", "FrameFormat", "FrameType",
                             "CheckMode", "enquireBox", "TransSwitch", "TransFrameType"}) {
        // Index 0 rules out a box with nothing selected, which would have index -1.
        QCOMPARE(box(name)->currentIndex(), 0);
        QCOMPARE(box(name)->currentText(), QStringLiteral("NO"));
    }
    QCOMPARE(box("BitNumBox")->currentText(), QStringLiteral("8"));
    QCOMPARE(box("ParityBox")->currentText(), QStringLiteral("0"));

    const auto checkBoxes = window.findChildren<QCheckBox *>();
    // 36 in all. The fixed count keeps the loop below from passing over a box that went missing.
    QCOMPARE(checkBoxes.size(), 30 + 5 + 1);
    for (QCheckBox *c : checkBoxes)
        QVERIFY2(!c->isChecked(), qPrintable(c->objectName()));
}

// The receive path obeys these widgets; the session must see what they show
// from the start and after every change.
void LifecycleTest::constructed_sessionSeesTheWidgets()
{
    MainWindow window;
    // Taken once and read again after each change: the state must follow the widgets through this
    // same reference.
    const HubState &s = window.session().state();
    QVERIFY(!window.session().isPortOpen());
    // An empty send window does not count as blank here; below, one space does and two spaces do
    // not.
    QVERIFY(s.receiveDisplayOn && !s.sendWindowBlank);
    QCOMPARE(s.transFrameType, IdChoice::NotChosen);
    QCOMPARE(s.transSwitch, TransSwitchChoice::NotChosen);

    window.findChild<QComboBox *>(QStringLiteral("TransFrameType"))->setCurrentText(QStringLiteral("extended"));
    window.findChild<QComboBox *>(QStringLiteral("TransSwitch"))->setCurrentText(QStringLiteral("TransOff"));
    auto *sendWindow = window.findChild<QTextEdit *>(QStringLiteral("textEdit_2"));
    sendWindow->setPlainText(QStringLiteral(" "));
    // No events are processed since the changes, so the state must be updated within the widgets'
    // own signals.
    QCOMPARE(s.transFrameType, IdChoice::Extended);
    QCOMPARE(s.transSwitch, TransSwitchChoice::Off);
    QVERIFY(s.sendWindowBlank);
    sendWindow->setPlainText(QStringLiteral("  "));
    QVERIFY(!s.sendWindowBlank);
    window.findChild<QPushButton *>(QStringLiteral("startOrstop"))->click();
    QVERIFY(!s.receiveDisplayOn);
}

QTEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
