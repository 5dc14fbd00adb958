/*
 * Presses the Enquiry, FirmwareVision and systemReset buttons and checks the exact request bytes,
 * the flag marking the reply as awaited and where lastCommand points. The Awaits value in a data
 * row selects the flag and the storage through two helpers, so one test body serves the three
 * buttons. Further tests cover an enquiry with nothing chosen and presses with the port closed,
 * where state and window text must stay as they were.
 */
#include "support/hubtestcase.h"

#include <QTest>

#include <memory>

namespace {

// Which reply a request marks as awaited, and so where lastCommand must point.
enum class Awaits { Query, Version, Reset };

// Returns a reference so that the test can clear the flag before a press as well as read it
// afterwards. Reset takes the default branch.
bool &awaitedFlag(HubFixture &f, Awaits awaits)
{
    switch (awaits) {
    case Awaits::Query:
        return f.state.queryReplyPending;
    case Awaits::Version:
        return f.state.versionReplyPending;
    default:
        return f.state.resetReplyPending;
    }
}

// Ask for this after the press: resetFrame is a QByteArray, and its data pointer can change when a
// new request is stored in it. The version request has one shared frame instead of storage in the
// state.
const quint8 *requestStorage(HubFixture &f, Awaits awaits)
{
    switch (awaits) {
    case Awaits::Query:
        return f.state.queryFrame;
    case Awaits::Version:
        return versionFrame;
    default:
        return reinterpret_cast<const quint8 *>(f.state.resetFrame.constData());
    }
}

const QString earlierLine = QStringLiteral("转发通道设置保存成功");
const QString openPortMessage = QStringLiteral("Please open the serial port");

} // namespace

// Needed for Awaits to be a data column; it stands outside the unnamed namespace because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(Awaits)

// The three buttons that send one request each and leave the answer to the
// receive path.
class RequestsTest : public HubTestCase
{
    Q_OBJECT

private slots:
    void press_writesRequestEachTime_data();
    void press_writesRequestEachTime();
    void enquiry_entryNo_showsErrorAndSendsNothing();
    void portClosed_changesNothing_data();
    void portClosed_changesNothing();

private:
};

void RequestsTest::press_writesRequestEachTime_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<Awaits>("awaits");
    QTest::addColumn<bool>("echoed");

    // The channel number is the last payload byte, with 05 for the UART, and the byte before aa is
    // the XOR of those ahead of it: 55^01^32^01^01^03 = 65 for CAN3. The last entry uses another
    // command and has no payload, so its length byte is 00.
    const struct { const char *entry; const char *frame; } queries[] = {
        {"CAN0", "55 01 32 01 01 00 66 aa"}, {"CAN1", "55 01 32 01 01 01 67 aa"},
        {"CAN2", "55 01 32 01 01 02 64 aa"}, {"CAN3", "55 01 32 01 01 03 65 aa"},
        {"CAN4", "55 01 32 01 01 04 62 aa"}, {"UART", "55 01 32 01 01 05 63 aa"},
        {"透传配置查询", "55 01 52 01 00 07 aa"},
    };
    for (const auto &q : queries)
        QTest::addRow("Enquiry %s", q.entry)
            << "Enquiry" << QString::fromUtf8(q.entry) << hex(q.frame) << Awaits::Query << true;
    // These two requests are not echoed in the receive window, unlike the enquiries.
    QTest::newRow("FirmwareVision") << "FirmwareVision" << QString() << hex("55 01 c2 01 00 97 aa") << Awaits::Version
                                    << false;
    QTest::newRow("systemReset") << "systemReset" << QString()
                                 << hex("55 01 d1 01 09 53 59 53 5f 52 45 53 45 54 de aa") << Awaits::Reset << false;
}

// Each press writes the whole request again and marks its reply as awaited
// again, whatever an earlier press left.
void RequestsTest::press_writesRequestEachTime()
{
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(QByteArray, request);
    QFETCH(Awaits, awaits);
    QFETCH(bool, echoed);

    QVERIFY(f->openPort());
    if (!entry.isEmpty())
        f->choose("enquireBox", entry);
    f->window.receiveView().appendStatusLine(earlierLine);

    QString text = earlierLine;
    // The second press shows that nothing from the first blocks or shortens the request. The flag
    // is cleared by hand because no reply is sent here, and would otherwise still be set.
    for (int press = 0; press < 2; ++press) {
        awaitedFlag(*f, awaits) = false;
        f->click(qPrintable(button));

        // Compared as spaced hex so that a mismatch is readable in the test output.
        QCOMPARE(f->hub.waitForWritten(request.size()).toHex(' '), request.toHex(' '));
        QVERIFY(f->hub.staysSilent(100));
        QVERIFY(awaitedFlag(*f, awaits));
        QVERIFY(f->state.lastCommand == requestStorage(*f, awaits));
        // The echo is a line of its own, after a line that the echo before
        // it ended; the window shows CR LF as one line end.
        if (echoed)
            text += (text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"))
                + hexText(request) + QLatin1Char('\n');
        QCOMPARE(f->receiveText(), text);
    }
    QVERIFY2(f->boxes.boxes.isEmpty(), qPrintable(f->boxes.onlyText()));
    // queryFrame is a fixed buffer longer than the request, so its start is compared; resetFrame
    // holds the request and nothing more.
    if (awaits == Awaits::Query)
        QCOMPARE(bytesOf(f->state.queryFrame).left(request.size()), request);
    if (awaits == Awaits::Reset)
        QCOMPARE(f->state.resetFrame, request);
}

void RequestsTest::enquiry_entryNo_showsErrorAndSendsNothing()
{
    QVERIFY(f->openPort());
    // A known pointer set beforehand shows that the refused press leaves lastCommand alone.
    f->state.lastCommand = versionFrame;
    f->window.receiveView().appendStatusLine(earlierLine);

    f->click("Enquiry");

    QCOMPARE(f->boxes.onlyText(), QStringLiteral("请选择查询内容"));
    QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
    QVERIFY(f->hub.staysSilent());
    QVERIFY(!f->state.queryReplyPending);
    QVERIFY(f->state.lastCommand == versionFrame);
    QCOMPARE(f->receiveText(), earlierLine);
}

void RequestsTest::portClosed_changesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message"); // empty: no box at all
    QTest::newRow("Enquiry") << "Enquiry" << openPortMessage;
    QTest::newRow("systemReset") << "systemReset" << openPortMessage;
    // This button gives no message when the port is closed, unlike the other two.
    QTest::newRow("FirmwareVision silent") << "FirmwareVision" << QString();
}

void RequestsTest::portClosed_changesNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, message);

    // With an entry chosen, the closed port is the only reason left for Enquiry to be refused.
    f->choose("enquireBox", QStringLiteral("CAN3"));

    f->click(qPrintable(button));

    if (message.isEmpty()) {
        QVERIFY2(f->boxes.boxes.isEmpty(), qPrintable(f->boxes.onlyText()));
    } else {
        QCOMPARE(f->boxes.onlyText(), message);
        QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
        QCOMPARE(f->boxes.boxes.first().buttonCount, 1);
    }
    QVERIFY(!f->state.queryReplyPending);
    QVERIFY(!f->state.versionReplyPending);
    QVERIFY(!f->state.resetReplyPending);
    // Still null, so no request was recorded as the last command.
    QVERIFY(f->state.lastCommand == nullptr);
    QCOMPARE(bytesOf(f->state.queryFrame), QByteArray(FrameBufferSize, 0));
    QCOMPARE(f->state.resetFrame, QByteArray());
    QCOMPARE(f->receiveText(), QString());
}

QTEST_MAIN(RequestsTest)
#include "tst_requests.moc"
