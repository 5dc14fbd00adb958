#include "support/hubtestcase.h"
#include "protocol/linkframe.h"
#include "session/receivetiming.h"
#include "mainwindow/receivewindow.h"
#include "mainwindow/unshapedfont.h"
#include "support/eventcount.h"
#include "support/hubfixture.h"
#include "support/onscreen.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>

#include <memory>

// The receive window is only ever added to at its end, yet must look as if
// it were rebuilt from its whole text on every line, as the tool always did.
class ReceiveWindowTest : public HubTestCase
{
    Q_OBJECT

private slots:
    void helpers_showWhatRebuildingShows_data();
    void helpers_showWhatRebuildingShows();
    void continuedLine_followsOnlyFromTheBottom();
    void followingView_followsThroughARewrap();
    void scrollBar_opaqueWhereItsStyleFillsIt_data();
    void scrollBar_opaqueWhereItsStyleFillsIt();
    void scrollBar_repaintsOnlyWhenItsSliderMoves();
    void typing_leavesTheTextAsReceived();
    void trim_keepsNewestLinesInOrder_data();
    void trim_keepsNewestLinesInOrder();
    void trim_countsEveryLineOfARead_data();
    void trim_countsEveryLineOfARead();
    void read_showsLinesOfBoundedLength_data();
    void read_showsLinesOfBoundedLength();
    void clearButton_afterTrim_startsAfresh();
    void clearButton_emptiesReceiveWindowOnly();
    void readsInARow_holdRepaintUntilTheyPause();
    void frameCutBetweenReads_joinedWithinABurst_data();
    void frameCutBetweenReads_joinedWithinABurst();
    void cutRead_joinsOnlyAFramesTail_data();
    void cutRead_joinsOnlyAFramesTail();
    void framesCutReadAfterRead_paragraphsStayAsLongAsARead();
    void unshapedFont_drawsAsShaped_data();
    void unshapedFont_drawsAsShaped();
    void unshapedFont_hexOnly();
    void hexSpans_coverTheBytesGiven_data();
    void hexSpans_coverTheBytesGiven();
    void layout_measuresAsItsScreenSays();

private:
    QTextEdit *receiveWindow() const { return f->find<QTextEdit>("textEdit"); }
};

// One step of a sequence: "line:" text continuing the last line, "status:" a
// new paragraph, "echo:" hex bytes echoed as a sent frame, "clear" the button.
static void applyToWindow(HubFixture &f, const QString &step)
{
    const QString arg = step.section(QLatin1Char(':'), 1);
    if (step.startsWith(QLatin1String("line:")))
        f.window.receiveView().appendToLastLine(arg);
    else if (step.startsWith(QLatin1String("status:")))
        f.window.receiveView().appendStatusLine(arg);
    else if (step.startsWith(QLatin1String("echo:")))
        f.window.receiveView().appendToLastLine(hexText(hex(qPrintable(arg))) + QStringLiteral("\r\n"));
    else
        f.click("clearButton");
}

// The same step done the old way on a plain text edit.
static void applyRebuilding(QTextEdit &edit, const QString &step)
{
    const QString arg = step.section(QLatin1Char(':'), 1);
    const auto continueLastLine = [&edit](const QString &text) {
        const QString all = edit.toPlainText() + text;
        edit.clear();
        edit.append(all);
    };
    if (step.startsWith(QLatin1String("line:")))
        continueLastLine(arg);
    else if (step.startsWith(QLatin1String("status:")))
        edit.append(arg);
    else if (step.startsWith(QLatin1String("echo:"))) {
        QString text;
        for (char byte : hex(qPrintable(arg)))
            text += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0'));
        continueLastLine(text + QStringLiteral("\r\n"));
    }
    else
        edit.clear();
}

void ReceiveWindowTest::helpers_showWhatRebuildingShows_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("status lines on an empty window")
        << QStringList{"status:Can0配置成功\r\n", "status:系统复位成功\n", "status:转发通道设置保存成功"};
    QTest::newRow("received lines then status lines")
        << QStringList{"line:接收←55 01 c2 01 00 97 aa \n", "status:读取固件版本成功\n", "line:接收←01 02 \n",
                       "status:数据透传设置成功\r\n", "line:接收←03 \n"};
    QTest::newRow("echo continues a non-empty last line")
        << QStringList{"status:转发通道设置保存成功", "echo:55 01 c2 01 00 97 aa", "echo:55 01 52 01 00 07 aa",
                       "line:接收←55 01 52 01 00 07 aa \n"};
    QTest::newRow("echo and received line on an empty window")
        << QStringList{"echo:55 01 32 01 01 00 66 aa", "line:接收←55 \n", "status:Can0配置失败\r\n"};
    QTest::newRow("text without line end is continued")
        << QStringList{"line:接收←", "line:55 aa \n", "status:数据透传打开\r\n", "line:\n", "line:abc",
                       "status:数据透传关闭\r\n", "echo:01"};
    QTest::newRow("cleared between lines")
        << QStringList{"line:接收←01 \n", "clear", "echo:55 01 c2 01 00 97 aa", "status:系统复位失败\n", "clear",
                       "status:数据透传设置失败\r\n", "clear", "line:接收←02 \n"};
    QTest::newRow("empty texts") << QStringList{"line:", "status:", "line:", "status:", "echo:"};
}

void ReceiveWindowTest::helpers_showWhatRebuildingShows()
{
    QFETCH(QStringList, steps);
    QTextEdit reference;
    for (const QString &step : qAsConst(steps)) {
        applyToWindow(*f, step);
        applyRebuilding(reference, step);
        QCOMPARE(f->receiveText(), reference.toPlainText());
    }
}

// As in a terminal: scrolled up to read, the view holds still while lines
// arrive; back at the bottom, it follows them again.
void ReceiveWindowTest::continuedLine_followsOnlyFromTheBottom()
{
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    for (int i = 0; i < 200; ++i)
        f->window.receiveView().appendToLastLine(QStringLiteral("接收←%1 \n").arg(i));
    QScrollBar *bar = receiveWindow()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(10);
    f->window.receiveView().appendToLastLine(QStringLiteral("接收←fe \n"));
    f->session.processReceived(hex("01 02"));
    QCOMPARE(bar->value(), 10);

    bar->setValue(bar->maximum());
    f->window.receiveView().appendToLastLine(QStringLiteral("接收←ff \n"));
    f->session.processReceived(hex("03 04"));
    QCOMPARE(bar->value(), bar->maximum());
}

// Narrower, the text wraps anew and lays out taller after its lines went
// in: a view at the bottom stays there, and follows the next read.
void ReceiveWindowTest::followingView_followsThroughARewrap()
{
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    const QByteArray read(64, '\x11');
    for (int i = 0; i < 100; ++i)
        f->session.processReceived(read);
    QScrollBar *bar = receiveWindow()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    const int wide = bar->maximum();

    receiveWindow()->setLineWrapMode(QTextEdit::FixedPixelWidth);
    receiveWindow()->setLineWrapColumnOrWidth(receiveWindow()->viewport()->width() / 2);
    QTRY_VERIFY(bar->maximum() > wide);
    QTRY_COMPARE(bar->value(), bar->maximum());
    const int narrow = bar->maximum();
    f->session.processReceived(read);
    QTRY_VERIFY(bar->maximum() > narrow);
    QCOMPARE(bar->value(), bar->maximum());
}

namespace {

// Paints a scroll bar's upper half only, the rest left transparent.
class HalfPaintedBars : public QProxyStyle
{
public:
    HalfPaintedBars()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QRect upper = option->rect;
        upper.setHeight(upper.height() / 2);
        painter->fillRect(upper, Qt::gray);
    }
};

} // namespace

void ReceiveWindowTest::scrollBar_opaqueWhereItsStyleFillsIt_data()
{
    QTest::addColumn<bool>("halfPainted");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("Fusion fills it") << false << true;
    QTest::newRow("a style that leaves part of it transparent") << true << false;
}

// An opaque widget that leaves pixels unpainted shows what was there before.
void ReceiveWindowTest::scrollBar_opaqueWhereItsStyleFillsIt()
{
    QFETCH(bool, halfPainted);
    QFETCH(bool, opaque);
    std::unique_ptr<QStyle> style(halfPainted ? new HalfPaintedBars : QStyleFactory::create(QStringLiteral("Fusion")));
    QTextEdit edit;
    edit.verticalScrollBar()->setStyle(style.get());
    ReceiveWindow window(&edit, {});
    QCOMPARE(edit.verticalScrollBar()->testAttribute(Qt::WA_OpaquePaintEvent), opaque);
}

// Lines coming in at the bottom of a long scrollback leave the slider where
// it is; the bar does not repaint for them, yet always shows where the view is.
void ReceiveWindowTest::scrollBar_repaintsOnlyWhenItsSliderMoves()
{
    QTextEdit edit;
    ReceiveWindow receive(&edit, {});
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QScrollBar *bar = edit.verticalScrollBar();
    EventCount barPaints(bar, QEvent::Paint);
    EventCount textPaints(edit.viewport(), QEvent::Paint);
    receive.appendToLastLine(QStringLiteral("接收←01 02 \n").repeated(3000));
    QTRY_VERIFY(bar->isVisible() && bar->value() == bar->maximum());
    QTRY_COMPARE(onScreen(bar), paintedNow(bar));

    barPaints.count = textPaints.count = 0;
    const int maximum = bar->maximum();
    receive.appendToLastLine(QStringLiteral("接收←03 04 \n"));
    QTRY_VERIFY(textPaints.count > 0);
    QVERIFY(bar->maximum() > maximum);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(barPaints.count, 0);
    QCOMPARE(onScreen(bar), paintedNow(bar));

    bar->setValue(bar->maximum() / 2);
    QTRY_VERIFY(barPaints.count > 0);
    QTRY_COMPARE(onScreen(bar), paintedNow(bar));
}

// What the window shows is what the hub sent and the session said; a save
// of it must not hold what a user typed.
void ReceiveWindowTest::typing_leavesTheTextAsReceived()
{
    f->session.processReceived(hex("01 02"));
    const QString before = f->receiveText();
    receiveWindow()->setFocus();
    QTest::keyClicks(receiveWindow(), QStringLiteral("typed"));
    QTest::keyClick(receiveWindow(), Qt::Key_Backspace);
    QCOMPARE(f->receiveText(), before);
    QVERIFY(receiveWindow()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// Line i of a trim test: its number, zero-padded to `length` characters.
static QString numberedLine(int i, int length)
{
    return QString::number(i).rightJustified(length, QLatin1Char('0'));
}

static QString numberedLines(int from, int to, int length)
{
    QString text;
    for (int i = from; i < to; ++i)
        text += numberedLine(i, length) + QLatin1Char('\n');
    return text;
}

// The empty line after the last line feed counts as one of the window's
// lines, so a bound of B lines holds B - 1 lines of text.
void ReceiveWindowTest::trim_keepsNewestLinesInOrder_data()
{
    QTest::addColumn<int>("length");   // characters of each line, its line feed not counted
    QTest::addColumn<int>("filled");   // lines put in with one insert
    QTest::addColumn<int>("added");    // lines then added one insert each
    QTest::addColumn<int>("kept");     // newest lines of text expected to remain
    const int lineBound = ReceiveWindowMaxLines - 1;
    const int lineKept = ReceiveWindowKeptLines - 1;
    QTest::newRow("just below the line bound") << 8 << lineBound << 0 << lineBound;
    QTest::newRow("one line past the line bound") << 8 << lineBound << 1 << lineKept;
    QTest::newRow("far past the line bound at once") << 8 << lineBound + 5000 << 0 << lineKept;
    // Trims at 110,000 lines of text twice: after the first 10,001 and the
    // next 10,001 lines, leaving 99,999 + 9,998.
    QTest::newRow("a long run of single lines") << 8 << lineKept << 30000 << lineKept + 9998;
    // Each line with its line feed is 400 characters; the document counts
    // one more for its end.
    const int charBound = (ReceiveWindowMaxChars - 1) / 400;
    const int charKept = (ReceiveWindowKeptChars - 1) / 400;
    QTest::newRow("just below the character bound") << 399 << charBound << 0 << charBound;
    QTest::newRow("one line past the character bound") << 399 << charBound << 1 << charKept;
}

void ReceiveWindowTest::trim_keepsNewestLinesInOrder()
{
    QFETCH(int, length);
    QFETCH(int, filled);
    QFETCH(int, added);
    QFETCH(int, kept);
    QTextDocument *doc = receiveWindow()->document();
    f->window.receiveView().appendToLastLine(numberedLines(0, filled, length));
    bool boundReached = doc->blockCount() >= ReceiveWindowKeptLines;
    for (int i = filled; i < filled + added; ++i) {
        f->window.receiveView().appendToLastLine(numberedLine(i, length) + QLatin1Char('\n'));
        QVERIFY2(doc->blockCount() <= ReceiveWindowMaxLines, qPrintable(QString::number(i)));
        QVERIFY2(doc->characterCount() <= ReceiveWindowMaxChars, qPrintable(QString::number(i)));
        boundReached = boundReached || doc->blockCount() >= ReceiveWindowKeptLines;
        if (boundReached)
            QVERIFY2(doc->blockCount() >= ReceiveWindowKeptLines, qPrintable(QString::number(i)));
    }

    QCOMPARE(doc->blockCount(), kept + 1);
    const int total = filled + added;
    int expected = total - kept;
    for (QTextBlock block = doc->firstBlock(); block != doc->lastBlock(); block = block.next(), ++expected) {
        if (block.text() != numberedLine(expected, length))
            QFAIL(qPrintable(QStringLiteral("line %1 is %2").arg(expected).arg(block.text().left(20))));
    }
    QCOMPARE(doc->lastBlock().text(), QString());
}

void ReceiveWindowTest::trim_countsEveryLineOfARead_data()
{
    QTest::addColumn<int>("reads"); // of LinesPerRead lines each
    QTest::newRow("below the line bound") << 109;
    QTest::newRow("past it, trimmed twice") << 125;
}

// A read's lines are one paragraph; the line bound counts each of them, and
// a trim cuts at a line's start, inside a paragraph too.
void ReceiveWindowTest::trim_countsEveryLineOfARead()
{
    QFETCH(int, reads);
    constexpr int LinesPerRead = 1000;
    // Line n: 55, n in three base-100 digits (the first above 0x01, so that
    // no line is a frame), aa; its end byte before the next 55 ends it.
    const auto line = [](int n) {
        QByteArray bytes;
        bytes.append(char(StartByte));
        bytes.append(char(20 + n / 10000));
        bytes.append(char(n / 100 % 100));
        bytes.append(char(n % 100));
        bytes.append(char(EndByte));
        return bytes;
    };
    for (int r = 0; r < reads; ++r) {
        QByteArray read;
        for (int i = 0; i < LinesPerRead; ++i)
            read += line(r * LinesPerRead + i);
        f->session.processReceived(read);
    }
    QStringList shown;
    for (const QString &text : f->receiveLines())
        if (text.startsWith(QStringLiteral("接收←")))
            shown << text;
    const int total = reads * LinesPerRead;
    QVERIFY(shown.size() <= ReceiveWindowMaxLines);
    QVERIFY(shown.size() >= qMin(total, ReceiveWindowKeptLines));
    for (int k = 0; k < shown.size(); ++k) {
        const int n = total - int(shown.size()) + k;
        if (shown[k] != QStringLiteral("接收←") + hexText(line(n)))
            QFAIL(qPrintable(QStringLiteral("line %1 is %2").arg(n).arg(shown[k])));
    }
}

void ReceiveWindowTest::read_showsLinesOfBoundedLength_data()
{
    QTest::addColumn<QStringList>("statusLines"); // shown before the read
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QStringList>("lines");

    QByteArray bytes;
    for (int i = 0; i < 130; ++i)
        bytes.append(char(i + 0x80)); // no 0x55: the dispatcher only holds them
    const auto shownAs = [](const QByteArray &part) { return QStringLiteral("接收←") + hexText(part); };

    QTest::newRow("one byte") << QStringList() << bytes.left(1) << QStringList{shownAs(bytes.left(1)), ""};
    QTest::newRow("a full line") << QStringList() << bytes.left(64) << QStringList{shownAs(bytes.left(64)), ""};
    QTest::newRow("one byte more than a line")
        << QStringList() << bytes.left(65) << QStringList{shownAs(bytes.left(64)), shownAs(bytes.mid(64, 1)), ""};
    QTest::newRow("three lines in order") << QStringList() << bytes
                                          << QStringList{shownAs(bytes.left(64)), shownAs(bytes.mid(64, 64)),
                                                         shownAs(bytes.mid(128)), ""};
    QTest::newRow("after a status line without line end")
        << QStringList{"正常通信状态"} << bytes.left(2) << QStringList{"正常通信状态", shownAs(bytes.left(2)), ""};
    QTest::newRow("after a status line with line end")
        << QStringList{"系统复位成功\n"} << bytes.left(2) << QStringList{"系统复位成功", shownAs(bytes.left(2)), ""};
    const QByteArray frame1 = makeFrame(Command::CanFrame, hex("00 00 01 23 11 22"));
    const QByteArray frame2 = makeFrame(Command::CanFrame, hex("80 00 12 34 56 78"));
    QTest::newRow("a line per frame") << QStringList() << frame1 + frame2
                                      << QStringList{shownAs(frame1), shownAs(frame2), ""};
    // A frame's end byte ends a line only where the next frame starts.
    const QByteArray frameThenJunk = frame1 + bytes.left(70);
    QTest::newRow("a frame, then bytes that are none")
        << QStringList() << frameThenJunk << QStringList{shownAs(frameThenJunk.left(64)), shownAs(frameThenJunk.mid(64)), ""};
    QTest::newRow("a long read after a status line")
        << QStringList{"Can0配置成功\r\n", "正常通信状态"} << bytes.left(100)
        << QStringList{"Can0配置成功", "", "正常通信状态", shownAs(bytes.left(64)), shownAs(bytes.mid(64, 36)), ""};
}

void ReceiveWindowTest::read_showsLinesOfBoundedLength()
{
    QFETCH(QStringList, statusLines);
    QFETCH(QByteArray, read);
    QFETCH(QStringList, lines);
    for (const QString &line : qAsConst(statusLines))
        f->window.receiveView().appendStatusLine(line);
    f->session.processReceived(read);
    QCOMPARE(f->receiveLines(), lines);
}

void ReceiveWindowTest::clearButton_afterTrim_startsAfresh()
{
    f->window.receiveView().appendToLastLine(numberedLines(0, ReceiveWindowMaxLines, 8));
    QCOMPARE(receiveWindow()->document()->blockCount(), ReceiveWindowKeptLines);

    f->click("clearButton");
    QCOMPARE(f->receiveText(), QString());
    f->session.processReceived(hex("55 01"));
    QCOMPARE(f->receiveLines(), QStringList({QStringLiteral("接收←55 01 "), QString()}));
    // Undo stays off: every read would be kept in it.
    QVERIFY(!receiveWindow()->document()->isUndoRedoEnabled());
}

void ReceiveWindowTest::clearButton_emptiesReceiveWindowOnly()
{
    f->window.receiveView().appendToLastLine(QStringLiteral("接收←55 aa \n"));
    f->window.receiveView().appendStatusLine(QStringLiteral("系统复位成功\n"));
    f->setText("textEdit_2", QStringLiteral("11 22"));
    auto *table = f->find<QTableWidget>("table");
    table->setRowCount(qMax(table->rowCount(), 1));
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
    f->state.rxBuffer = hex("55 01");
    f->state.transRxBuffer = hex("01 02");
    f->state.receiveDisplayOn = false;

    f->click("clearButton");

    QCOMPARE(f->receiveText(), QString());
    QCOMPARE(f->find<QTextEdit>("textEdit_2")->toPlainText(), QStringLiteral("11 22"));
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(f->state.rxBuffer, hex("55 01"));
    QCOMPARE(f->state.transRxBuffer, hex("01 02"));
    QVERIFY(!f->state.receiveDisplayOn);
}

// A stream repaints the receive window and the frame log at most every so
// often; what matters is that they always repaint once the reads pause.
void ReceiveWindowTest::readsInARow_holdRepaintUntilTheyPause()
{
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    QWidget *text = receiveWindow()->viewport();
    QWidget *log = f->find<QTableWidget>("table")->viewport();
    const QByteArray frame = makeFrame(Command::CanFrame, hex("00 00 01 23 11 22 33 44 55 66 77 88"));

    f->session.processReceived(frame);
    QVERIFY(text->updatesEnabled()); // the first read after a pause shows at once
    f->session.processReceived(frame);
    QVERIFY(!text->updatesEnabled());
    QVERIFY(!log->updatesEnabled());

    QTRY_VERIFY(text->updatesEnabled());
    QVERIFY(log->updatesEnabled());
    QVERIFY(receiveWindow()->verticalScrollBar()->updatesEnabled());

    // Bytes that waited as long as a read may wait are shown at once.
    f->session.processReceived(frame);
    QVERIFY(!text->updatesEnabled());
    f->session.processReceived(frame, RxMaxWaitMs);
    QVERIFY(text->updatesEnabled());
    QVERIFY(log->updatesEnabled());
    QCOMPARE(f->state.frameCount, 4u);
}

void ReceiveWindowTest::frameCutBetweenReads_joinedWithinABurst_data()
{
    QTest::addColumn<int>("firstWaitedMs");
    QTest::addColumn<bool>("joined");
    // Taken at the deadline: the line was still busy, the rest follows.
    QTest::newRow("one burst") << RxMaxWaitMs << true;
    // Taken after the line went quiet: the rest is a read of its own.
    QTest::newRow("after a quiet gap") << 0 << false;
}

// Two frames cut into two reads at every place between their bytes.
void ReceiveWindowTest::frameCutBetweenReads_joinedWithinABurst()
{
    QFETCH(int, firstWaitedMs);
    QFETCH(bool, joined);
    const QByteArray frame1 = makeFrame(Command::CanFrame, hex("00 00 01 23 11 22 33"));
    const QByteArray frame2 = makeFrame(Command::CanFrame, hex("00 00 01 24 44"));
    const QByteArray stream = frame1 + frame2;
    const auto shown = [](const QByteArray &bytes) { return QStringLiteral("接收←") + hexText(bytes); };
    for (int cut = 1; cut < stream.size(); ++cut) {
        f->click("clearButton");
        const quint32 logged = f->state.frameCount;
        f->session.processReceived(stream.left(cut), firstWaitedMs);
        f->session.processReceived(stream.mid(cut));
        QStringList expected{shown(frame1), shown(frame2), ""};
        if (!joined && cut < frame1.size())
            expected = QStringList{shown(frame1.left(cut)), shown(frame1.mid(cut)), shown(frame2), ""};
        else if (!joined && cut > frame1.size())
            expected = QStringList{shown(frame1), shown(stream.mid(frame1.size(), cut - frame1.size())),
                                   shown(stream.mid(cut)), ""};
        QVERIFY2(f->receiveLines() == expected, qPrintable(QStringLiteral("cut at %1: ").arg(cut)
                                                           + f->receiveLines().join(QLatin1Char('|'))));
        QCOMPARE(f->state.frameCount - logged, 2u);
    }
}

void ReceiveWindowTest::cutRead_joinsOnlyAFramesTail_data()
{
    QTest::addColumn<QByteArray>("first"); // taken at the deadline
    QTest::addColumn<QString>("between");  // a step of applyToWindow, if any
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QStringList>("lines");
    const auto shown = [](const QByteArray &bytes) { return QStringLiteral("接收←") + hexText(bytes); };
    const QByteArray filler(ReceivedBytesPerLine, '\x11');
    QTest::newRow("the line before already full")
        << filler << QString() << hex("01 aa") << QStringList{shown(filler), shown(hex("01 aa")), ""};
    QTest::newRow("no frame end within the bound")
        << hex("55 01 41") << QString() << filler + hex("11 aa")
        << QStringList{shown(hex("55 01 41")), shown(filler), shown(hex("11 aa")), ""};
    QTest::newRow("a status line between") << hex("55 01 41") << QStringLiteral("status:正常通信状态") << hex("00 aa")
                                           << QStringList{shown(hex("55 01 41")), "", "正常通信状态", shown(hex("00 aa")), ""};
    QTest::newRow("text continuing the last line between")
        << hex("55 01 41") << QStringLiteral("line:55 01 32 aa") << hex("00 aa")
        << QStringList{shown(hex("55 01 41")), "55 01 32 aa", shown(hex("00 aa")), ""};
    QTest::newRow("the next read starts a frame")
        << hex("55 01 41") << QString() << hex("55 01 aa") << QStringList{shown(hex("55 01 41")), shown(hex("55 01 aa")), ""};
}

void ReceiveWindowTest::cutRead_joinsOnlyAFramesTail()
{
    QFETCH(QByteArray, first);
    QFETCH(QString, between);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, lines);
    f->session.processReceived(first, RxMaxWaitMs);
    if (!between.isEmpty())
        applyToWindow(*f, between);
    f->session.processReceived(second, RxMaxWaitMs);
    QCOMPARE(f->receiveLines(), lines);
}

// A busy line's reads are cut inside a frame one after another: the joins
// leave each read's lines in paragraphs of their own, which do not grow.
void ReceiveWindowTest::framesCutReadAfterRead_paragraphsStayAsLongAsARead()
{
    constexpr int Reads = 50;
    constexpr int FramesPerRead = 20;
    QByteArray stream;
    for (int k = 0; k < Reads * FramesPerRead; ++k)
        stream += makeFrame(Command::CanFrame, hex("00 00 01") + QByteArray(1, char(k)) + hex("11 22"));
    const int readBytes = int(stream.size()) / Reads;
    for (int at = 3; at < stream.size(); at += readBytes)
        f->session.processReceived(stream.mid(at, readBytes), RxMaxWaitMs);
    // The first frame's tail, the other frames, and the empty last line.
    QCOMPARE(f->receiveLines().size(), Reads * FramesPerRead + 1);
    int longest = 0;
    QTextDocument *doc = receiveWindow()->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        longest = qMax(longest, int(block.text().count(QChar::LineSeparator)) + 1);
    QVERIFY2(longest <= FramesPerRead + 1, qPrintable(QString::number(longest)));
}

void ReceiveWindowTest::unshapedFont_drawsAsShaped_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shapedBytes"); // as hex
    // The Latin font every desktop has and the Chinese one the package
    // recommends, each taking the other's letters as its fallback.
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    const QString wenQuanYi = QStringLiteral("WenQuanYi Micro Hei");
    const QString prefix = QStringLiteral("接收←");
    // DejaVu Sans draws "ff" as one glyph, shaped.
    QTest::newRow("DejaVu Sans, every byte") << dejaVu << receivedHexSample() << "ff";
    QTest::newRow("DejaVu Sans, runs of ff across lines")
        << dejaVu << prefix + QStringLiteral("ff ff 0f ff\u2028") + prefix + QStringLiteral("ff fe ff") << "ff";
    QTest::newRow("WenQuanYi Micro Hei, every byte") << wenQuanYi << receivedHexSample() << "";
    QTest::newRow("WenQuanYi Micro Hei, a status line")
        << wenQuanYi << QStringLiteral("Can0配置成功 集线器2秒内没有应答：固件版本 V1.0") << "";
}

// Hex goes in unshaped but for the bytes the check finds lay out otherwise;
// it must then draw as the shaped text does, pixel for pixel, in a grab of
// the text edit.
void ReceiveWindowTest::unshapedFont_drawsAsShaped()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(QString, shapedBytes);
    if (QFontInfo(QFont(family)).family() != family)
        QSKIP("font not installed");
    const QFont font(family, 9);
    const HexShaping shaping(font);
    ByteSet expected;
    for (const char byte : hex(qPrintable(shapedBytes)))
        expected.set(quint8(byte));
    QCOMPARE(QString::fromStdString(shaping.shapedBytes().to_string()), QString::fromStdString(expected.to_string()));

    // `insert` null: the text as one shaped run.
    const auto grab = [&](const HexShaping *insert, QFont::StyleStrategy strategy = QFont::PreferDefault) {
        QTextEdit edit;
        QFont styled = font;
        styled.setStyleStrategy(strategy);
        edit.setFont(styled);
        edit.setLineWrapMode(QTextEdit::NoWrap);
        edit.setCursorWidth(0); // the caret stands where the text went in
        if (insert) {
            QTextCursor cursor(edit.document());
            insert->insert(cursor, text);
        } else {
            edit.setPlainText(text);
        }
        edit.resize(edit.fontMetrics().horizontalAdvance(text) + 40, 60);
        edit.show();
        return QTest::qWaitForWindowExposed(&edit) ? edit.viewport()->grab().toImage() : QImage();
    };
    const QImage shaped = grab(nullptr);
    QVERIFY(!shaped.isNull());
    QVERIFY(shaped != QImage(shaped.size(), shaped.format())); // text drawn at all
    QCOMPARE(grab(&shaping), shaped);
    // The grab sees what shaping changes.
    QCOMPARE(grab(nullptr, QFont::PreferNoShaping) == shaped, expected.none());
}

void ReceiveWindowTest::hexSpans_coverTheBytesGiven_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("spans");
    QTest::newRow("one byte") << QStringLiteral("接收←55 ff aa") << QList<int>{6, 8};
    QTest::newRow("a run apart by spaces is one") << QStringLiteral("ff ff ff 01") << QList<int>{0, 8};
    QTest::newRow("two spaces part a run") << QStringLiteral("ff  ff") << QList<int>{0, 2, 4, 6};
    QTest::newRow("a line end parts a run") << QStringLiteral("ff\u2028ff\nff") << QList<int>{0, 2, 3, 5, 6, 8};
    QTest::newRow("only two digits alone are a byte") << QStringLiteral("fff ff0 0ff ff") << QList<int>{12, 14};
    QTest::newRow("none") << QStringLiteral("00 fe ef") << QList<int>{};
}

// Where the hex of the bytes to shape stands: whole bytes, and runs of them
// as one span.
void ReceiveWindowTest::hexSpans_coverTheBytesGiven()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, spans);
    ByteSet ff;
    ff.set(0xff);
    const QVector<int> found = hexSpans(text, ff);
    QCOMPARE(QList<int>(found.begin(), found.end()), spans);
    QVERIFY(hexSpans(text, ByteSet()).isEmpty());
}

// In such a font the window's hex lines go in unshaped, its status lines not.
void ReceiveWindowTest::unshapedFont_hexOnly()
{
    const std::unique_ptr<HubFixture> inFont = fixtureInFont(QStringLiteral("WenQuanYi Micro Hei"));
    if (!inFont)
        QSKIP("font not installed");
    HubFixture &fixture = *inFont;
    fixture.window.receiveView().appendStatusLine(QStringLiteral("正常通信状态"));
    fixture.session.processReceived(makeFrame(Command::CanFrame, hex("00 00 01 23 11")));
    fixture.window.receiveView().appendStatusLine(QStringLiteral("系统复位成功"));
    QTextDocument *doc = fixture.find<QTextEdit>("textEdit")->document();
    QStringList lines;
    QList<bool> unshaped;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::NextCharacter);
        lines << block.text();
        unshaped << bool(cursor.charFormat().font().styleStrategy() & QFont::PreferNoShaping);
    }
    const QString prefix = QStringLiteral("接收←");
    QCOMPARE(lines, QStringList({"正常通信状态", prefix + hexText(makeFrame(Command::CanFrame, hex("00 00 01 23 11"))), "系统复位成功"}));
    QCOMPARE(unshaped, QList<bool>({false, true, false}));
}

// The text lays out as it would measured by its viewport itself: on the
// screen the window starts on, after it moves to a screen of another
// resolution (given two, as the Qt 6 run of this test has), and after
// "清空接收区".
void ReceiveWindowTest::layout_measuresAsItsScreenSays()
{
    QTextEdit *view = receiveWindow();
    const auto laidOutByViewport = [view] {
        std::unique_ptr<QTextDocument> copy(view->document()->clone());
        copy->documentLayout()->setPaintDevice(view->viewport());
        copy->setPageSize(view->document()->pageSize());
        return copy->size();
    };
    const auto receive = [this] {
        f->window.receiveView().appendStatusLine(QStringLiteral("正常通信状态"));
        for (int i = 0; i < 20; ++i)
            f->session.processReceived(makeFrame(Command::CanFrame, hex("00 00 01 23 11 22 33")));
    };
    f->window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
    receive();
    QCOMPARE(view->document()->size(), laidOutByViewport());

    QScreen *first = f->window.screen();
    QScreen *other = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->logicalDotsPerInchY() != first->logicalDotsPerInchY())
            other = screen;
    }
    if (other) {
        const QSizeF before = view->document()->size();
        f->window.windowHandle()->setScreen(other);
        f->window.move(other->geometry().topLeft());
        QTRY_COMPARE(f->window.screen(), other);
        QTRY_VERIFY(view->document()->size() != before);
        QCOMPARE(view->document()->size(), laidOutByViewport());
    }
    f->click("clearButton");
    receive();
    QCOMPARE(view->document()->size(), laidOutByViewport());
    if (!other)
        QSKIP("one screen, or all of one resolution: the move to another is not tried");
}

QTEST_MAIN(ReceiveWindowTest)
#include "tst_receivewindow.moc"
