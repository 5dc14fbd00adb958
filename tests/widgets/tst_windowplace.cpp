#include "mainwindow/mainwindow.h"
#include "widgets/windowplace.h"

#include <QAction>
#include <QScreen>
#include <QTest>

// Tool windows open beside the main window on its screen, never at (0,0)
// over it, and stay where they were put after that.
class WindowPlaceTest : public QObject
{
    Q_OBJECT

private slots:
    void besideWindow_data();
    void besideWindow();
    void toolWindows_openBesideTheMainWindow_data();
    void toolWindows_openBesideTheMainWindow();
};

void WindowPlaceTest::besideWindow_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("tool");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("room on the right") << QRect(100, 50, 800, 700) << QSize(760, 320) << screen << QPoint(900, 50);
    QTest::newRow("room on the left only")
        << QRect(1000, 50, 800, 700) << QSize(760, 320) << screen << QPoint(240, 50);
    QTest::newRow("room on neither side: over the right edge, inside the screen")
        << QRect(200, 0, 1200, 700) << QSize(1000, 640) << screen << QPoint(920, 0);
    QTest::newRow("wider than the screen: at its left")
        << QRect(0, 0, 800, 700) << QSize(2000, 300) << screen << QPoint(0, 0);
    QTest::newRow("low anchor: raised to fit") << QRect(0, 700, 800, 300) << QSize(600, 640) << screen
                                               << QPoint(800, 440);
    QTest::newRow("second screen, below a top panel")
        << QRect(1920, 10, 800, 700) << QSize(760, 320) << QRect(1920, 30, 1920, 1050) << QPoint(2720, 30);
}

void WindowPlaceTest::besideWindow()
{
    QFETCH(QRect, anchor);
    QFETCH(QSize, tool);
    QFETCH(QRect, available);
    QFETCH(QPoint, place);
    QCOMPARE(::besideWindow(anchor, tool, available), place);
}

void WindowPlaceTest::toolWindows_openBesideTheMainWindow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("tool");
    QTest::newRow("trace") << QStringLiteral("actionShowTrace") << QStringLiteral("traceWindow");
    QTest::newRow("send list") << QStringLiteral("actionShowSendList") << QStringLiteral("sendListWindow");
    QTest::newRow("replay") << QStringLiteral("actionShowReplay") << QStringLiteral("replayWindow");
}

void WindowPlaceTest::toolWindows_openBesideTheMainWindow()
{
    QFETCH(QString, action);
    QFETCH(QString, tool);
    MainWindow window;
    window.move(20, 30);
    window.show();
    window.findChild<QAction *>(action)->trigger();
    auto *shown = window.findChild<QWidget *>(tool);
    QVERIFY(shown && shown->isVisible());
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = shown->frameGeometry();
    QVERIFY2(available.contains(frame.topLeft()), qPrintable(QStringLiteral("at %1,%2").arg(frame.x()).arg(frame.y())));
    // Placed before its first show, it had no frame yet: the frame's
    // margins may stand out of the place worked out for its inner size.
    const QPoint place = ::besideWindow(window.frameGeometry(), shown->size(), available);
    const QSize margins = frame.size() - shown->size();
    QVERIFY2(qAbs(frame.x() - place.x()) <= margins.width() && qAbs(frame.y() - place.y()) <= margins.height(),
             qPrintable(QStringLiteral("at %1,%2, not %3,%4").arg(frame.x()).arg(frame.y()).arg(place.x()).arg(place.y())));
    // Only a screen too small for the two side by side leaves the corner.
    if (available.width() >= window.frameGeometry().width() + frame.width())
        QVERIFY(frame.topLeft() != QPoint(0, 0));

    // Moved by the user, closed and opened again: where the user put it.
    const QPoint moved = frame.topLeft() + QPoint(7, 9);
    shown->move(moved);
    shown->close();
    window.findChild<QAction *>(action)->trigger();
    QCOMPARE(shown->frameGeometry().topLeft(), moved);
}

QTEST_MAIN(WindowPlaceTest)
#include "tst_windowplace.moc"
