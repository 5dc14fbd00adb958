/*
 * Checks how the main window treats a port named to it as first choice, here the slave side of a
 * simulated hub. init() builds a new window for each test, while one hub serves them all; the last
 * test attaches to it.
 */
#include "sim/simulatedhub.h"
#include "support/hubfixture.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

// The demo's window finds the simulated hub's port listed and selected.
class DemoPortTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = std::make_unique<MainWindow>();
        box = window->findChild<QComboBox *>(QStringLiteral("PortBox"));
        QVERIFY(box);
        QVERIFY(hub.isValid());
        window->listPortsFirst({hub.slavePath()});
    }

    void cleanup() { window.reset(); }

    void attach_listsPortFirstAndSelects()
    {
        QCOMPARE(box->itemText(0), hub.slavePath());
        QCOMPARE(box->currentText(), hub.slavePath());
    }

    // A left press rebuilds the list from the system's ports, which do not
    // include a pseudo-terminal.
    void rebuiltList_keepsPortFirstAndSelected()
    {
        // Moves the selection off the hub's port, so that finding it selected again is the work of
        // the rebuild.
        box->addItem(QStringLiteral("/dev/ttyS0"));
        box->setCurrentIndex(box->count() - 1);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // Hands the press straight to the filter, without going through the box.
        window->eventFilter(box, &press);

        QCOMPARE(box->itemText(0), hub.slavePath());
        QCOMPARE(box->currentText(), hub.slavePath());
        QCOMPARE(box->findText(hub.slavePath(), Qt::MatchExactly), 0);
    }

    void openButton_connectsToTheHub()
    {
        // Nothing may be attached yet, or the check after the click would prove nothing.
        QVERIFY(!hub.peerAttached());
        window->findChild<QPushButton *>(QStringLiteral("openButton"))->click();
        QTRY_VERIFY(hub.peerAttached());
    }

private:
    SimulatedHub hub;
    std::unique_ptr<MainWindow> window;
    QComboBox *box = nullptr;
};

QTEST_MAIN(DemoPortTest)
#include "tst_demoport.moc"
