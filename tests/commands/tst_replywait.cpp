/*
 * Sends each kind of request and checks what the window does when the hub stays quiet and when it
 * answers. Both tests share one table, which gives the button, the settings it needs, the request
 * length, the reply and the lines to expect. A request is tracked in two places: the session's
 * wait, which leads to the no-answer line, and a pending flag in the state, which outlives that
 * line so that a late reply is still handled.
 */
#include "settingswidgets.h"
#include "support/hubtestcase.h"

#include <QLabel>
#include <QTest>

// Lets Request be used as a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(Request)

// A request the hub leaves unanswered gets one line after the wait; nothing
// else changes, and a late reply is still handled.
class ReplyWaitTest : public HubTestCase
{
    Q_OBJECT

public:
    ReplyWaitTest() : HubTestCase(Port::Open) {}

private slots:
    void unanswered_oneLineThenLateReplyHandled_data();
    void unanswered_oneLineThenLateReplyHandled();
    // Runs the same rows, so a request added to the table is covered both with and without an
    // answer.
    void answered_noLine_data() { unanswered_oneLineThenLateReplyHandled_data(); }
    void answered_noLine();

private:
    bool pending(Request request) const;
    QByteArray sendRequest();
    QByteArray replyTo(const QByteArray &request) const;
    QStringList shownLines() const;
    int count(const QString &line) const;
};

// The waits outlast ReplyWaitMs by far: the machine is shared.
constexpr int LongWaitMs = 20000;

// Maps a request to its flag in the state. ChannelSave looks at channel 0 because its row
// configures Can0 and no other channel; a row for another channel would need another index.
bool ReplyWaitTest::pending(Request request) const
{
    switch (request) {
    case Request::Version:
        return f->state.versionReplyPending;
    case Request::Query:
        return f->state.queryReplyPending;
    case Request::ChannelSave:
        return f->state.channelReplyPending[0];
    case Request::TransparentSetting:
        return f->state.transReplyPending;
    case Request::Reset:
        return f->state.resetReplyPending;
    }
    return false;
}

void ReplyWaitTest::unanswered_oneLineThenLateReplyHandled_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("requestLength");
    QTest::addColumn<QByteArray>("reply"); // empty: the hub echoes the request
    QTest::addColumn<QString>("noAnswerLine");
    QTest::addColumn<QString>("handledLine");

    QTest::newRow("firmware version") << Request::Version << QStringList{} << "FirmwareVision" << 7
                                      << makeFrame(Command::FirmwareVersion, "V2.5") << "集线器2秒内没有应答：固件版本"
                                      << "读取固件版本成功";
    QTest::newRow("query") << Request::Query << QStringList{"enquireBox=透传配置查询"} << "Enquiry" << 7
                           << makeFrame(Command::TransparentQuery, hex("80 00 02"))
                           << "集线器2秒内没有应答：查询配置（透传配置查询）"
                           << "开启透传";
    // The reply column is empty, so replyTo() builds the answer from the bytes actually sent.
    QTest::newRow("channel save step") << Request::ChannelSave << validCan(0) << "CanchannSave" << 13 << QByteArray()
                                       << "集线器2秒内没有应答：保存设置（Can0）"
                                       << "Can0配置成功";
    QTest::newRow("transparent setting")
        << Request::TransparentSetting
        << QStringList{"TransSwitch=TransOpen", "TransFrameType=stdandard", "OffsetBit=02"} << "TransmitSe" << 10
        << QByteArray() << "集线器2秒内没有应答：透传设置"
        << "数据透传设置成功";
    QTest::newRow("reset") << Request::Reset << QStringList{} << "systemReset" << 16 << QByteArray()
                           << "集线器2秒内没有应答：集线器系统复位"
                           << "系统复位成功";
}

// Presses the row's button and takes the request the hub receives.
QByteArray ReplyWaitTest::sendRequest()
{
    // QFETCH reads the row that is running, so this helper and replyTo() work only inside a test
    // that has these columns.
    QFETCH(QStringList, settings);
    QFETCH(QString, button);
    QFETCH(int, requestLength);
    applySettings(*f, settings);
    f->click(button.toLatin1().constData());
    return f->hub.waitForWritten(requestLength);
}

QByteArray ReplyWaitTest::replyTo(const QByteArray &request) const
{
    QFETCH(QByteArray, reply);
    return reply.isEmpty() ? acknowledgement(request) : reply;
}

// The receive window's lines, trimmed, blank ones left out.
QStringList ReplyWaitTest::shownLines() const
{
    QStringList lines;
    for (const QString &line : f->receiveLines()) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// Counts exact matches after trimming, so a repeated line is noticed and a longer line containing
// the text does not count.
int ReplyWaitTest::count(const QString &line) const
{
    int n = 0;
    for (const QString &shown : f->receiveLines())
        n += shown.trimmed() == line;
    return n;
}

void ReplyWaitTest::unanswered_oneLineThenLateReplyHandled()
{
    QFETCH(Request, request);
    QFETCH(int, requestLength);
    QFETCH(QString, noAnswerLine);
    QFETCH(QString, handledLine);

    const QByteArray sent = sendRequest();
    QCOMPARE(sent.size(), requestLength);
    QVERIFY(f->session.awaitingReply(request));
    // Taken right after the request, before the two-second wait can add its line; a later snapshot
    // could already contain it.
    const QStringList before = shownLines();
    const quint8 *last = f->state.lastCommand;

    QTRY_COMPARE_WITH_TIMEOUT(count(noAnswerLine), 1, LongWaitMs);
    // The line is all that changed.
    QCOMPARE(shownLines(), before + QStringList{noAnswerLine});
    QVERIFY(pending(request));
    // The same address as before the wait, so running out of time has not moved lastCommand.
    QVERIFY(f->state.lastCommand == last);
    // Nothing further was written, so the request is not repeated when the wait runs out.
    QVERIFY(f->hub.takeWritten().isEmpty());

    f->hub.send(replyTo(sent));
    QTRY_VERIFY_WITH_TIMEOUT(count(handledLine) > 0, LongWaitMs);
    // The late reply clears the flag, and the earlier no-answer line neither disappears nor comes
    // a second time.
    QVERIFY(!pending(request));
    QCOMPARE(count(noAnswerLine), 1);
}

void ReplyWaitTest::answered_noLine()
{
    QFETCH(Request, request);
    QFETCH(QString, noAnswerLine);
    QFETCH(QString, handledLine);

    const QByteArray sent = sendRequest();
    f->hub.send(replyTo(sent));
    QTRY_VERIFY_WITH_TIMEOUT(count(handledLine) > 0, LongWaitMs);

    // The test does not sit out the two seconds; that the session no longer awaits the reply shows
    // that the wait has ended.
    QVERIFY(!f->session.awaitingReply(request));
    QCOMPARE(count(noAnswerLine), 0);
}

QTEST_MAIN(ReplyWaitTest)
#include "tst_replywait.moc"
