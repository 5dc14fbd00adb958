#include "support/hubfixture.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

// The window on the screen: the receive window shows a whole frame line at
// the start size and takes the extra width, and a short screen still
// reaches every control.
class WindowFitTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { f.reset(); }

    void startSize_frameLineOnOneLine_data();
    void startSize_frameLineOnOneLine();
    void widerWindow_receiveWindowTakesExtraWidth();
    void shortScreen_everyButtonScrollsIntoView();

private:
    std::unique_ptr<HubFixture> f;
    QTextEdit *view = nullptr;
};

void WindowFitTest::init()
{
    f = std::make_unique<HubFixture>();
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    view = f->find<QTextEdit>("textEdit");
}

void WindowFitTest::startSize_frameLineOnOneLine_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Each hex digit has a width of its own in a proportional font.
    for (const char digit : QByteArray("0123456789abcdef")) {
        const QByteArray pair = QByteArray(2, digit);
        QTest::newRow(pair.constData()) << QByteArray::fromHex(pair.repeated(21));
    }
    QTest::newRow("extended data frame")
        << makeFrame(Command::CanFrame, hex("88 01 1f ff ee dd 11 22 33 44 55 66 77 88"));
    QTest::newRow("standard data frame") << makeFrame(Command::CanFrame, hex("00 01 07 ff 11 22 33 44 55 66 77 88"));
}

void WindowFitTest::startSize_frameLineOnOneLine()
{
    QFETCH(QByteArray, frame);
    // Enough lines for the vertical scroll bar, which narrows the text.
    for (int i = 0; i < 100; ++i)
        f->window.receiveView().appendStatusLine(QStringLiteral("正常通信状态"));
    f->session.processReceived(frame);
    QTRY_VERIFY(view->verticalScrollBar()->isVisible());

    QTextBlock block = view->document()->lastBlock();
    while (block.isValid() && !block.text().startsWith(QStringLiteral("接收←")))
        block = block.previous();
    QVERIFY(block.isValid());
    QCOMPARE(block.text().trimmed(), QStringLiteral("接收←") + hexText(frame).trimmed());
    QCOMPARE(block.layout()->lineCount(), 1);
    const int textWidth = view->viewport()->width() - 2 * int(view->document()->documentMargin());
    QVERIFY2(QFontMetrics(view->document()->defaultFont()).horizontalAdvance(block.text()) <= textWidth,
             qPrintable(QStringLiteral("%1 px for the text").arg(textWidth)));
}

// From the width at which every column has its preferred size on.
void WindowFitTest::widerWindow_receiveWindowTakesExtraWidth()
{
    auto *central = f->find<QWidget>("centralWidget");
    auto *settings = f->find<QGroupBox>("groupBox");
    f->window.resize(central->sizeHint().width() + 40, f->window.height());
    QTRY_VERIFY(central->width() >= central->sizeHint().width());
    const int centralBefore = central->width();
    const int viewBefore = view->width();
    const int settingsBefore = settings->width();

    f->window.resize(f->window.width() + 300, f->window.height());

    QTRY_COMPARE(central->width(), centralBefore + 300);
    QCOMPARE(view->width(), viewBefore + 300);
    QCOMPARE(settings->width(), settingsBefore);
}

// On a 1366 x 768 laptop the form is taller than the window may be.
void WindowFitTest::shortScreen_everyButtonScrollsIntoView()
{
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    QVERIFY(f->window.minimumSizeHint().height() < screenHeight);

    const int shortHeight = f->window.minimumSizeHint().height();
    f->window.resize(f->window.width(), shortHeight);
    auto *scroll = qobject_cast<QScrollArea *>(f->window.centralWidget());
    QVERIFY(scroll);
    QTRY_COMPARE(f->window.height(), shortHeight);

    for (const char *name : {"openButton", "sendButton", "clearButton", "systemReset", "CanchannSave"}) {
        auto *button = f->find<QPushButton>(name);
        scroll->ensureWidgetVisible(button, 0, 0);
        const QRect shown(button->mapTo(scroll->viewport(), QPoint()), button->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), name);
    }
}

QTEST_MAIN(WindowFitTest)
#include "tst_windowfit.moc"
