/*
 * Checks the text messages between server and client in both directions, working on byte arrays
 * alone, with no socket. Qt Test runs the `_data` slot of a test first and then the test once for
 * each of its rows. Incoming bytes are covered in two steps: ClientMessages cuts a stream into
 * messages, and parseClientLine turns one message into a command with its frame and period, or
 * into an error text. The last two tests cover frames written out as text, the final one by
 * feeding that text back into parseClientLine.
 */
#include "server/socketcandline.h"

#include <QTest>

// addColumn and QFETCH carry values in a QVariant, which needs this for the enum.
Q_DECLARE_METATYPE(ClientLine::Kind)

// The client's messages read into values, what is refused and why, and the
// messages to the client as python-can and socketcand's own tools read them.
class SocketcandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void goodMessage_readsItsValues_data();
    void goodMessage_readsItsValues();
    void badMessage_namesWhatIsWrong_data();
    void badMessage_namesWhatIsWrong();
    void stream_cutIntoMessagesHoweverReadsCutIt_data();
    void stream_cutIntoMessagesHoweverReadsCutIt();
    void frame_isOneHexBlockWithMicroseconds_data();
    void frame_isOneHexBlockWithMicroseconds();
    void sendMessage_readsBackAsTheSameFrame();
};

// The number of id digits decides the frame type: 123 is standard, while 00000123 is the same id
// but extended. Commands without a frame expect id 0, no data and period 0, so the defaults are
// checked as well.
void SocketcandLineTest::goodMessage_readsItsValues_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<ClientLine::Kind>("kind");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("periodUs");

    using K = ClientLine::Kind;
    // The single digit 1 stands for a whole byte, 0x01, and lower-case hex is accepted.
    QTest::newRow("python-can's send") << QByteArray("< send 123 2 1 f1 >") << K::Send << 0x123u << false
                                       << QByteArray("\x01\xf1", 2) << qint64(0);
    QTest::newRow("8 digits are extended") << QByteArray("< send 00000123 0 >") << K::Send << 0x123u << true
                                           << QByteArray() << qint64(0);
    QTest::newRow("beyond a standard id") << QByteArray("< send 1AAAAAAA 1 FF >") << K::Send << 0x1AAAAAAAu << true
                                          << QByteArray("\xff") << qint64(0);
    QTest::newRow("no spaces at the ends") << QByteArray("<send 7FF 0>") << K::Send << 0x7FFu << false
                                           << QByteArray() << qint64(0);
    // After add come seconds, then microseconds: 0 and 20000 give 20000. Byte 0x42 is the letter
    // B, hence BBBB.
    QTest::newRow("add every 20 ms") << QByteArray("< add 0 20000 123 4 42 42 42 42 >") << K::Add << 0x123u << false
                                     << QByteArray("BBBB") << qint64(20000);
    // 1 * 1000000 + 500000 = 1500000, which shows that the seconds are scaled before the two are
    // added.
    QTest::newRow("add every 1.5 s") << QByteArray("< add 1 500000 321 0 >") << K::Add << 0x321u << false
                                     << QByteArray() << qint64(1500000);
    QTest::newRow("update") << QByteArray("< update 123 3 11 22 33 >") << K::Update << 0x123u << false
                            << QByteArray("\x11\x22\x33") << qint64(0);
    QTest::newRow("delete") << QByteArray("< delete 12345678 >") << K::Delete << 0x12345678u << true << QByteArray()
                            << qint64(0);
    QTest::newRow("echo") << QByteArray("< echo >") << K::Echo << 0u << false << QByteArray() << qint64(0);
    QTest::newRow("rawmode") << QByteArray("< rawmode >") << K::RawMode << 0u << false << QByteArray() << qint64(0);
}

void SocketcandLineTest::goodMessage_readsItsValues()
{
    QFETCH(QByteArray, message);
    QFETCH(ClientLine::Kind, kind);
    QFETCH(quint32, id);
    QFETCH(bool, extended);
    QFETCH(QByteArray, data);
    QFETCH(qint64, periodUs);

    const ParsedClientLine parsed = parseClientLine(message);
    // A refused message leaves line empty, so this has to come before the dereferences below. The
    // parser's own error becomes the failure text.
    QVERIFY2(parsed.line, parsed.error.constData());
    QCOMPARE(parsed.line->kind, kind);
    QCOMPARE(parsed.line->frame.id, id);
    QCOMPARE(parsed.line->frame.extended, extended);
    QCOMPARE(parsed.line->frame.data, data);
    QCOMPARE(parsed.line->periodUs, periodUs);
}

// The error text is compared exactly, so rewording one in the parser means changing its row here.
void SocketcandLineTest::badMessage_namesWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("unknown") << QByteArray("< hello >") << QByteArray("unknown command");
    QTest::newRow("empty") << QByteArray("<  >") << QByteArray("empty message");
    QTest::newRow("id of 9 digits") << QByteArray("< send 123456789 0 >") << QByteArray("bad id");
    // 0x20000000 is 2^29, one past the largest extended id 0x1FFFFFFF. It has the permitted 8
    // digits, so counting digits is not enough to refuse it.
    QTest::newRow("id beyond 29 bits") << QByteArray("< send 20000000 0 >") << QByteArray("bad id");
    QTest::newRow("0x before the id") << QByteArray("< send 0x12 0 >") << QByteArray("bad id");
    QTest::newRow("no length") << QByteArray("< send 123 >") << QByteArray("missing id or length");
    // Nine bytes do follow, so length and data agree and only the limit of 8 is broken.
    QTest::newRow("length 9") << QByteArray("< send 123 9 1 2 3 4 5 6 7 8 9 >") << QByteArray("bad length");
    QTest::newRow("fewer bytes than said") << QByteArray("< send 123 2 11 >") << QByteArray("length and data differ");
    QTest::newRow("more bytes than said") << QByteArray("< send 123 0 11 >") << QByteArray("length and data differ");
    // 100 is valid hex, but 0x100 does not fit into a byte.
    QTest::newRow("byte of 3 digits") << QByteArray("< send 123 1 100 >") << QByteArray("bad data");
    QTest::newRow("byte no hex") << QByteArray("< send 123 1 xz >") << QByteArray("bad data");
    // A whole second belongs in the first number, so 1000000 is out of range for the second one.
    QTest::newRow("usecs of a second") << QByteArray("< add 1 1000000 123 0 >") << QByteArray("bad interval");
    QTest::newRow("negative interval") << QByteArray("< add -1 0 123 0 >") << QByteArray("bad interval");
    QTest::newRow("add without frame") << QByteArray("< add 0 10 >") << QByteArray("missing id or length");
    QTest::newRow("statistics too often") << QByteArray("< statistics 5 >")
                                          << QByteArray("statistics takes 0 or 100 to 3600000 ms");
    QTest::newRow("rawmode with words") << QByteArray("< rawmode now >") << QByteArray("takes no arguments");
    QTest::newRow("open two buses") << QByteArray("< open can0 can1 >") << QByteArray("open takes a bus");
    QTest::newRow("bus name too long") << QByteArray("< open can0123456789abcdef >")
                                       << QByteArray("open takes a bus");
    // The padding alone fills LongestClientLine, and the 7 other characters put the message over
    // it. Shorter, it would be a valid echo.
    QTest::newRow("longer than any message") << QByteArray("< echo" + QByteArray(LongestClientLine, ' ') + ">")
                                             << QByteArray("line too long");
}

void SocketcandLineTest::badMessage_namesWhatIsWrong()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, error);

    const ParsedClientLine parsed = parseClientLine(message);
    QVERIFY(!parsed.line);
    QCOMPARE(parsed.error, error);
}

// Errors as "error: TEXT".
QList<QByteArray> piecesOf(ClientMessages &messages)
{
    QList<QByteArray> pieces;
    // Runs until next() has nothing more to give, so that buffered() afterwards counts only bytes
    // of an unfinished message.
    while (const std::optional<ClientMessages::Piece> piece = messages.next())
        pieces.append(piece->message.isEmpty() ? "error: " + piece->error : piece->message);
    return pieces;
}

void SocketcandLineTest::stream_cutIntoMessagesHoweverReadsCutIt_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("held"); // bytes of a message not yet whole

    // The brackets come on top, so this is LongestClientLine + 2 bytes.
    const QByteArray longLine = "<" + QByteArray(LongestClientLine, 'a') + ">";
    QTest::newRow("back to back") << QByteArray("<echo>< rawmode >") << QList<QByteArray>{"<echo>", "< rawmode >"} << 0;
    QTest::newRow("spaces and line ends between")
        << QByteArray(" < open can0 >\r\n\t< echo >\n") << QList<QByteArray>{"< open can0 >", "< echo >"} << 0;
    // The stray text gives one error, even when its 8 bytes arrive in 8 reads, and the message
    // behind it is not lost.
    QTest::newRow("text before a message")
        << QByteArray("hi there< echo >") << QList<QByteArray>{"error: not a message", "< echo >"} << 0;
    // The rest of the long message, its closing bracket included, must not come out as a second
    // error.
    QTest::newRow("a message too long, then one")
        << longLine + "< echo >" << QList<QByteArray>{"error: line too long", "< echo >"} << 0;
    // The 5 bytes held are `< sen`, kept until the rest arrives.
    QTest::newRow("the last one not whole") << QByteArray("< echo >< sen") << QList<QByteArray>{"< echo >"} << 5;
    // One byte over the limit and still no end: the bytes are reported once and dropped, so
    // nothing stays held.
    QTest::newRow("unended and too long")
        << QByteArray(LongestClientLine + 1, '<') << QList<QByteArray>{"error: line too long"} << 0;
}

// Whole, and a byte a read: the same pieces, and never more held than a message.
void SocketcandLineTest::stream_cutIntoMessagesHoweverReadsCutIt()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, held);

    ClientMessages whole;
    whole.append(stream);
    QCOMPARE(piecesOf(whole), pieces);
    QCOMPARE(whole.buffered(), held);

    ClientMessages byByte;
    QList<QByteArray> taken;
    for (const char c : stream) {
        byByte.append(QByteArray(1, c));
        taken += piecesOf(byByte);
        // Checked after the pieces are taken out: a message that never ends must not make the
        // buffer grow past the limit.
        QVERIFY(byByte.buffered() <= LongestClientLine);
    }
    QCOMPARE(taken, pieces);
    QCOMPARE(byByte.buffered(), held);
}

void SocketcandLineTest::frame_isOneHexBlockWithMicroseconds_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<QByteArray>("message");

    // 23424242 microseconds split into 23 seconds and a remainder of 424242.
    QTest::newRow("standard") << 0x123u << false << QByteArray("\x11\x22\x33\x44") << qint64(23424242)
                              << QByteArray("< frame 123 23.424242 11223344 >");
    // The remainder 1 is padded to 000001, as .1 would read as 100000 microseconds. The id is
    // padded to 8 digits, which marks it as extended.
    QTest::newRow("extended, leading zeros") << 0x1Fu << true << QByteArray("\xab") << qint64(1767175200000001)
                                             << QByteArray("< frame 0000001F 1767175200.000001 AB >");
    // The hex block is empty but the spaces on both sides of it stay, hence two before the
    // bracket.
    QTest::newRow("no data") << 0x7u << false << QByteArray() << qint64(5000000)
                             << QByteArray("< frame 007 5.000000  >");
}

void SocketcandLineTest::frame_isOneHexBlockWithMicroseconds()
{
    QFETCH(quint32, id);
    QFETCH(bool, extended);
    QFETCH(QByteArray, data);
    QFETCH(qint64, timeUs);
    QFETCH(QByteArray, message);

    CanFrame frame = makeCanFrame(id, extended, false, data);
    frame.timeUs = timeUs;
    QCOMPARE(frameMessage(frame), message);
}

void SocketcandLineTest::sendMessage_readsBackAsTheSameFrame()
{
    // These ids sit at the edges: lowest and highest standard, highest extended with a full 8
    // bytes, and a small extended one that needs its leading zeros to read back as extended. The
    // zero byte is built by size, since "\0" as a C string would give an empty array.
    for (const CanFrame &frame : {makeCanFrame(0x0, false, false, {}), makeCanFrame(0x7FF, false, false, "\x01\x02"),
                                  makeCanFrame(0x1FFFFFFF, true, false, QByteArray(8, '\xee')),
                                  makeCanFrame(0x5, true, false, QByteArray(1, '\0'))}) {
        const ParsedClientLine parsed = parseClientLine(sendMessage(frame));
        QVERIFY2(parsed.line, sendMessage(frame).constData());
        QCOMPARE(parsed.line->frame, frame);
    }
}

// Creates no application object, so nothing tested here may depend on one.
QTEST_APPLESS_MAIN(SocketcandLineTest)
#include "tst_socketcandline.moc"
