#include "app/language.h"
#include "mainwindow/windowstatus.h"
#include "support/eventcount.h"
#include "support/hubfixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

// The window on the screen: the receive window shows a whole frame line at
// the start size and takes the extra width, and a short screen still
// reaches every control. CTest runs it on the default screen and on the
// screens of tests/mainwindow/CMakeLists.txt (sizes and scale factors).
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
    void thisScreen_windowOnScreenAndEveryControlReached_data();
    void thisScreen_windowOnScreenAndEveryControlReached();
    void statusField_resizedOnlyWhenMoreThanDigitsChange_data();
    void statusField_resizedOnlyWhenMoreThanDigitsChange();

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

Q_DECLARE_METATYPE(Language)

// A desktop's title bar above the window, which the offscreen screens lack.
constexpr int TitleBarHeight = 30; // pixels
// The narrowest screen on which the status bar shows its English texts whole.
constexpr int StatusBarScreenWidth = 1024; // pixels

void WindowFitTest::thisScreen_windowOnScreenAndEveryControlReached_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<bool>("maximised");

    QTest::newRow("Chinese, start size") << Language::Chinese << false;
    QTest::newRow("Chinese, maximised") << Language::Chinese << true;
    QTest::newRow("English, start size") << Language::English << false;
    QTest::newRow("English, maximised") << Language::English << true;
}

// The window at its start size, or maximised below a title bar, lies on the
// screen, and every control of the form scrolls fully into view.
void WindowFitTest::thisScreen_windowOnScreenAndEveryControlReached()
{
    QFETCH(Language, language);
    QFETCH(bool, maximised);
    // The window's texts are those of the language from its start on.
    f.reset();
    LanguageChoice choice;
    choice.language = language;
    const Translations translations(choice);
    f = std::make_unique<HubFixture>();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize room = screen.size() - QSize(0, TitleBarHeight);
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    // As a desktop maximises it: below the title bar, the rest of the screen.
    if (maximised)
        f->window.setGeometry(QRect(screen.topLeft() + QPoint(0, TitleBarHeight), room));

    const QString size = QStringLiteral("window %1x%2 on a screen of %3x%4 (%5x scale)")
                             .arg(f->window.width())
                             .arg(f->window.height())
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(QGuiApplication::primaryScreen()->devicePixelRatio());
    if (maximised) {
        QTRY_COMPARE(f->window.size(), room);
    } else {
        // Its frame and the title bar above it on the screen.
        const QRect frame = f->window.frameGeometry();
        QVERIFY2(frame.width() <= screen.width() && frame.height() + TitleBarHeight <= screen.height(), qPrintable(size));
    }

    auto *scroll = qobject_cast<QScrollArea *>(f->window.centralWidget());
    QVERIFY(scroll);
    QList<QWidget *> controls;
    for (QWidget *w : scroll->widget()->findChildren<QWidget *>()) {
        if (w->isVisibleTo(&f->window) && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                                           || qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w)))
            controls << w;
    }
    QVERIFY(controls.size() > 40);
    for (QWidget *control : controls) {
        // The whole control in the middle of the view, not only a text
        // field's cursor as ensureWidgetVisible() shows.
        const QPoint inForm = control->mapTo(scroll->widget(), QPoint());
        const QSize view = scroll->viewport()->size();
        scroll->horizontalScrollBar()->setValue(inForm.x() - qMax(0, view.width() - control->width()) / 2);
        scroll->verticalScrollBar()->setValue(inForm.y() - qMax(0, view.height() - control->height()) / 2);
        // A text field larger than the view fills it.
        const QRect place(control->mapTo(scroll->viewport(), QPoint()), control->size());
        const QRect shown = scroll->viewport()->rect() & place;
        QVERIFY2(shown.size() == control->size().boundedTo(scroll->viewport()->size()),
                 qPrintable(control->objectName() + QStringLiteral(" out of view, ") + size));
    }
    // No text is cut: each button and label is as wide as its text needs
    // (the English ones are longer than the Chinese). The status bar's
    // English line needs a screen wider than the offscreen default of 800.
    const QWidget *bar = f->find<QWidget>("statusBar");
    QList<QWidget *> texts = scroll->widget()->findChildren<QWidget *>();
    if (screen.width() >= StatusBarScreenWidth)
        texts += bar->findChildren<QWidget *>();
    for (QWidget *w : texts) {
        if (w->isVisibleTo(&f->window) && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)))
            QVERIFY2(w->sizeHint().width() <= w->width(),
                     qPrintable(QStringLiteral("%1 %2 px wide for a text of %3 px, ")
                                    .arg(w->objectName()).arg(w->width()).arg(w->sizeHint().width()) + size));
    }
    QVERIFY2(f->window.rect().contains(QRect(bar->mapTo(&f->window, QPoint()), bar->size())), qPrintable(size));
}

namespace {

bool digitsEquallyWide(const QFontMetrics &metrics)
{
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != metrics.horizontalAdvance(QLatin1Char('0')))
            return false;
    }
    return true;
}

} // namespace

void WindowFitTest::statusField_resizedOnlyWhenMoreThanDigitsChange_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("fontScale");
    QTest::addColumn<bool>("laidOutAgain"); // where every digit is as wide as every other
    QTest::newRow("digits only") << "接收 12 帧，0 帧/秒" << "接收 47 帧，9 帧/秒" << 1 << false;
    QTest::newRow("a digit more") << "接收 99 帧" << "接收 100 帧" << 1 << true;
    QTest::newRow("a digit less") << "接收 100 帧" << "接收 99 帧" << 1 << true;
    QTest::newRow("other words") << "显示：开" << "显示：关（仍在记录）" << 1 << true;
    QTest::newRow("the same text") << "未记录" << "未记录" << 1 << false;
    QTest::newRow("digits only, in a larger font") << "接收 12 帧" << "接收 47 帧" << 2 << true;
}

// A field of the status bar is as large as its text needs, and has the
// window laid out again only where it must change its size for it.
void WindowFitTest::statusField_resizedOnlyWhenMoreThanDigitsChange()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, fontScale);
    QFETCH(bool, laidOutAgain);
    QMainWindow window;
    QStatusBar *bar = window.statusBar();
    StatusField field(bar, QStringLiteral("field"));
    auto *label = bar->findChild<QLabel *>(QStringLiteral("field"));
    QVERIFY(label);
    field.show(before);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (!digitsEquallyWide(label->fontMetrics()))
        laidOutAgain = before != after;
    const QSize sizeBefore = label->size();
    QCOMPARE(sizeBefore, label->sizeHint());

    EventCount requests(bar, QEvent::LayoutRequest);
    if (fontScale != 1) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * fontScale);
        label->setFont(font);
    }
    QCoreApplication::processEvents();
    requests.count = 0;
    field.show(after);
    QCoreApplication::processEvents();
    QCOMPARE(label->text(), after);
    QCOMPARE(requests.count > 0, laidOutAgain);
    QCOMPARE(label->size(), laidOutAgain ? label->sizeHint() : sizeBefore);
    QVERIFY(label->width() >= label->sizeHint().width());
}

QTEST_MAIN(WindowFitTest)
#include "tst_windowfit.moc"
