/*
 * Tests how the combo box PortBox is filled: by a left press, by ports named through
 * listPortsFirst and by probePorts. Each test starts from two made-up entries, so a list that was
 * rebuilt can be told from one that was left alone. Expected lists are worked out in the test,
 * from QSerialPortInfo where system ports matter, and compared with the box's entries in order.
 * The probe test also reads the receive window, where ports left out of the list are explained.
 */
#include "support/hubtestcase.h"
#include "support/portblock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QTest>
#include <QWheelEvent>

#include <memory>


// PortBox is rebuilt from the system's port list on a left press, and on
// nothing else.
class PortListTest : public HubTestCase
{
    Q_OBJECT

private slots:
    void leftPress_rebuildsListAndOpensPopup();
    void otherInput_keepsList_data();
    void otherInput_keepsList();
    void namedPorts_listedFirstAndKeptOnRebuild_data();
    void namedPorts_listedFirstAndKeptOnRebuild();
    void probe_leftOutPortsNamedOnceWithReason_data();
    void probe_leftOutPortsNamedOnceWithReason();

private:
    void prepare() override;
    // A left press leaves the popup open, so it is closed before the fixture goes.
    void finish() override { box->hidePopup(); }
    QStringList items() const;
    static QStringList systemPorts();
    QComboBox *box = nullptr;
};

static const QStringList fakePorts = {"fake-port-a", "fake-port-b"};

// Filling an empty combo box selects its first entry, so tests start at index 0; the wheel and
// keyboard cases count on that when they expect index 1.
void PortListTest::prepare()
{
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    box = f->find<QComboBox>("PortBox");
    box->clear();
    box->addItems(fakePorts);
}

QStringList PortListTest::items() const
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

QStringList PortListTest::systemPorts()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}

void PortListTest::leftPress_rebuildsListAndOpensPopup()
{
    // Read before the press, so the comparison holds only while no port is plugged in or removed
    // during the test.
    const QStringList system = systemPorts();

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
        // An angle delta of -120 is one wheel notch downwards, which moves the selection from
        // entry 0 to entry 1.
        QWheelEvent wheel(QPointF(at), QPointF(box->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        // The moved selection proves that the box handled the wheel; without it, an unchanged list
        // could just mean that the event never arrived.
        QCOMPARE(box->currentIndex(), 1);
    } else {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 1);
    }
    QCOMPARE(items(), fakePorts);
}

void PortListTest::namedPorts_listedFirstAndKeptOnRebuild_data()
{
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("a path and a name") << QStringList{"/dev/pts/77", "COM5"} << QStringList{"/dev/pts/77", "COM5"};
    // The first mention sets a port's place and the later COM5 is dropped, giving COM5, then
    // /dev/pts/77.
    QTest::newRow("named twice") << QStringList{"COM5", "/dev/pts/77", "COM5"} << QStringList{"COM5", "/dev/pts/77"};
    // Naming an entry already in the box moves it up without doubling it: fake-port-b, then
    // fake-port-a. After the press it must still be there, though the system does not report it.
    QTest::newRow("a listed one") << QStringList{"fake-port-b"} << QStringList{"fake-port-b"};
}

// The command line's ports come first, selected, and a press keeps them.
void PortListTest::namedPorts_listedFirstAndKeptOnRebuild()
{
    QFETCH(QStringList, named);
    QFETCH(QStringList, listed);

    f->window.listPortsFirst(named);

    QStringList atStart = listed;
    for (const QString &port : fakePorts) {
        if (!atStart.contains(port))
            atStart << port;
    }
    QCOMPARE(items(), atStart);
    QCOMPARE(box->currentIndex(), 0);

    // Moves the selection off the first entry, so that index 0 after the press shows the rebuild
    // selected it anew.
    box->setCurrentIndex(box->count() - 1);
    QTest::mousePress(box, Qt::LeftButton);

    QStringList rebuilt = listed;
    for (const QString &port : systemPorts()) {
        if (!rebuilt.contains(port))
            rebuilt << port;
    }
    QCOMPARE(items(), rebuilt);
    QCOMPARE(box->currentIndex(), rebuilt.isEmpty() ? -1 : 0);
}

void PortListTest::probe_leftOutPortsNamedOnceWithReason_data()
{
    QTest::addColumn<QStringList>("probed"); // "hub" is the test bench's pseudo-terminal
    QTest::addColumn<Blocker>("blocker");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("reasons"); // in the one line; none: no line
    QTest::newRow("all open") << QStringList{"hub"} << Blocker::None << QStringList{"hub"} << QStringList{};
    // Two ports are missing around one that opens: both reasons must share a single line, and the
    // good port is still listed.
    QTest::newRow("missing") << QStringList{"/dev/no-such-port-a", "hub", "/dev/no-such-port-b"} << Blocker::None
                             << QStringList{"hub"}
                             << QStringList{"找不到端口 /dev/no-such-port-a", "找不到端口 /dev/no-such-port-b"};
    QTest::newRow("held") << QStringList{"hub"} << Blocker::HeldElsewhere << QStringList{}
                          << QStringList{"hub 正被其他程序占用"};
    QTest::newRow("not permitted") << QStringList{"hub"} << Blocker::ModeCleared << QStringList{}
                                   << QStringList{"没有打开端口 hub 的权限", "dialout"};
}

// A user who may open no port sees why the list is empty.
void PortListTest::probe_leftOutPortsNamedOnceWithReason()
{
    QFETCH(QStringList, probed);
    QFETCH(Blocker, blocker);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, reasons);

    const QString hubPath = f->hub.slavePath();
    // The rows say hub because the pseudo-terminal's path is known only from the running fixture.
    // Word boundaries keep the replacement to the whole word.
    const QRegularExpression hub(QStringLiteral("\\bhub\\b"));
    probed.replaceInStrings(hub, hubPath);
    listed.replaceInStrings(hub, hubPath);
    reasons.replaceInStrings(hub, hubPath);
    // A named local, so that it lives until the test ends and spans the probe below.
    const PortBlock block(blocker, hubPath);
    if (block.uselessForRoot())
        QSKIP("root opens a device whatever its mode");
    QVERIFY(block.inPlace());
    // Box and receive window are both emptied, so that whatever they hold afterwards comes from
    // the probe.
    box->clear();
    f->click("clearButton");

    f->window.probePorts(probed);

    QCOMPARE(items(), listed);
    QStringList lines = f->receiveLines();
    // Only lines with text count, so empty strings from line ends do not upset the count below.
    lines.removeAll(QString());
    if (reasons.isEmpty()) {
        QCOMPARE(lines, QStringList());
        return;
    }
    QCOMPARE(lines.size(), 1);
    for (const QString &reason : reasons)
        QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    // The group hint belongs to the permission case alone; a missing or busy port must not bring
    // it up.
    QCOMPARE(lines.first().contains(QStringLiteral("dialout")), blocker == Blocker::ModeCleared);
}

QTEST_MAIN(PortListTest)
#include "tst_portlist.moc"
