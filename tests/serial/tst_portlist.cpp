#include "support/hubfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QSerialPortInfo>
#include <QTest>
#include <QWheelEvent>

#include <memory>

// PortBox is rebuilt from the system's port list on a left press, and on
// nothing else.
class PortListTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void leftPress_rebuildsListAndOpensPopup();
    void otherInput_keepsList_data();
    void otherInput_keepsList();

private:
    QStringList items() const;
    std::unique_ptr<HubFixture> f;
    QComboBox *box = nullptr;
};

static const QStringList fakePorts = {"fake-port-a", "fake-port-b"};

void PortListTest::init()
{
    f.reset(new HubFixture);
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    box = f->find<QComboBox>("PortBox");
    box->clear();
    box->addItems(fakePorts);
}

void PortListTest::cleanup()
{
    box->hidePopup();
    f.reset();
}

QStringList PortListTest::items() const
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

void PortListTest::leftPress_rebuildsListAndOpensPopup()
{
    QStringList system;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        system << info.portName();

    QTest::mousePress(box, Qt::LeftButton);

    QCOMPARE(items(), system);
    QCOMPARE(box->currentIndex(), system.isEmpty() ? -1 : 0);
    // The press was not swallowed: the box went on to open its popup.
    QTRY_VERIFY(box->view()->isVisible());
}

void PortListTest::otherInput_keepsList_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("right press") << "right";
    QTest::newRow("middle press") << "middle";
    QTest::newRow("wheel") << "wheel";
    QTest::newRow("keyboard") << "keyboard";
}

void PortListTest::otherInput_keepsList()
{
    QFETCH(QString, input);

    if (input == QLatin1String("right")) {
        QTest::mousePress(box, Qt::RightButton);
        QTest::mouseRelease(box, Qt::RightButton);
    } else if (input == QLatin1String("middle")) {
        QTest::mousePress(box, Qt::MiddleButton);
        QTest::mouseRelease(box, Qt::MiddleButton);
    } else if (input == QLatin1String("wheel")) {
        const QPoint at = box->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(box->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), 1);
    } else {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 1);
    }
    QCOMPARE(items(), fakePorts);
}

QTEST_MAIN(PortListTest)
#include "tst_portlist.moc"
