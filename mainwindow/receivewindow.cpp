#include "mainwindow/receivewindow.h"

#include "mainwindow/screenmetrics.h"
#include "mainwindow/unshapedfont.h"
#include "protocol/linkframe.h"
#include "session/receivetiming.h"
#include "widgets/steadyscrollbar.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int ProbeRange = 100;  // scroll steps of the bar probed for opaqueness
constexpr int ProbeLength = 200; // pixels

// Where the oldest lines end that a trim removes; 0 while within the bounds.
int trimPosition(const QTextDocument &doc, int lines)
{
    int cut = 0;
    if (lines > ReceiveWindowMaxLines)
        cut = lineStart(doc, lines - ReceiveWindowKeptLines);
    const int chars = doc.characterCount();
    if (chars > ReceiveWindowMaxChars) {
        // Whole lines only: the first line that starts inside the kept part.
        cut = qMax(cut, nextLineStart(doc, chars - ReceiveWindowKeptChars));
    }
    return cut;
}

// Whether `widget`'s style paints every pixel of it, so that what is behind
// it need not repaint with it.
bool paintsEveryPixel(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// A scroll bar paints over the box behind it; where its style fills all of
// it, as Fusion does, it is marked opaque and the box no longer repaints on
// every read. Probed on a bar of its own: the real one is not laid out yet.
void markOpaqueIfFilled(QScrollBar &bar)
{
    QScrollBar probe(bar.orientation());
    probe.setStyle(bar.style());
    probe.setPalette(bar.palette());
    probe.setRange(0, ProbeRange);
    probe.resize(probe.sizeHint().width(), ProbeLength);
    if (paintsEveryPixel(probe))
        bar.setAttribute(Qt::WA_OpaquePaintEvent);
}

} // namespace

void keepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, MappedBlockBytes);
    // Fixing one threshold fixes this one too, at glibc's starting 128 KiB.
    mallopt(M_TRIM_THRESHOLD, KeptHeapTopBytes);
#endif
}

ReceiveWindow::ReceiveWindow(QTextEdit *view, const QList<QWidget *> &alsoHeld, QObject *parent)
    : QObject(parent)
    , view(view)
    , held(alsoHeld)
    , layoutMetrics(new ScreenMetrics(
          view->viewport(), [doc = view->document()] { doc->markContentsDirty(0, doc->characterCount()); },
          view->document()))
    , hexShaping(view->document()->defaultFont())
{
    // An undo step per read would keep every line ever shown.
    view->document()->setUndoRedoEnabled(false);
    // What it shows is what the hub sent: typing into it would be saved as
    // received text. Selecting and copying stay.
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    keepLargeBlocksMapped();
    view->document()->documentLayout()->setPaintDevice(layoutMetrics);
    // Left to right as the window is: else the layout searches every line
    // for the direction of its first letter, each time it lays one out.
    QTextOption option = view->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    view->document()->setDefaultTextOption(option);
    // Not held: it repaints only when its slider moves, and at the bottom
    // of a long scrollback the slider stays put while reads come in.
    useSteadyVerticalBar(*view);
    // Unless the scroll bar is opaque, the box behind it repaints with it.
    markOpaqueIfFilled(*view->verticalScrollBar());
    held.prepend(view->viewport());
    followNewestLines();
    displayRefresh.setSingleShot(true);
    // A coarse timer may fire 5 % late: 10 ms of a held repaint's 200.
    displayRefresh.setTimerType(Qt::PreciseTimer);
    connect(&displayRefresh, &QTimer::timeout, this, &ReceiveWindow::refresh);
}

// At a cost that does not grow with the window's content. Like a
// terminal's, the view follows the newest line only while the user has not
// scrolled up to read older ones.
void ReceiveWindow::appendToLastLine(const QString &text)
{
    insertHeldText();
    insertAtEnd(text);
    frameTailMayFollow = false; // a frame's tail must not join text after it
}

void ReceiveWindow::insertAtEnd(const QString &text)
{
    layoutMetrics->refresh();
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    hexShaping.insert(cursor, text);
    lineBreaks += int(text.count(ReceivedLineBreak));
    trim();
}

// The text edit often lays out what goes in only later, and a narrower
// window wraps every line anew: the scroll bar's range grows after the
// insert, and a bar left at the old bottom stopped following for good. So
// the view follows each growth of the range while the user leaves the bar
// at the bottom.
void ReceiveWindow::followNewestLines()
{
    QScrollBar *bar = view->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followingNewest)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followingNewest = value >= bar->maximum(); });
}

void ReceiveWindow::appendStatusLine(const QString &line)
{
    insertHeldText();
    frameTailMayFollow = false;
    layoutMetrics->refresh();
    view->append(line);
    // append() takes the format of the text before.
    QTextCursor cursor(view->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.setCharFormat(statusFormat);
    trim();
}

// A frame cut between two reads of one burst (the first was taken because
// its bytes had waited their longest, not because the line went quiet)
// shows on one line.
void ReceiveWindow::showReceivedBytes(const QByteArray &read)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(read.constData());
    const int n = int(read.size());
    int joined = 0;
    if (frameTailMayFollow && lastLineBytes < ReceivedBytesPerLine && n > 0 && bytes[0] != StartByte) {
        joined = receivedLineEnd(read, 0, ReceivedBytesPerLine - lastLineBytes);
        // Only the tail of a frame joins: bytes without a frame end stay apart.
        if (bytes[joined - 1] != EndByte)
            joined = 0;
    }
    if (joined > 0)
        removeLastLineEnd();
    else if (heldText.isEmpty() && !view->document()->lastBlock().text().isEmpty())
        heldText += QLatin1Char('\n'); // a status line before would otherwise run into the bytes
    const int lastStart = appendReceivedLines(heldText, read, joined);
    if (!displayHeld || heldText.size() > HeldTextChars)
        insertHeldText();
    // The bytes the last line holds now.
    lastLineBytes = joined == n ? lastLineBytes + n : n - lastStart;
    frameTailMayFollow = currentReadCut && n > 0 && bytes[n - 1] != EndByte;
}

// The line before ended with its line feed: the tail goes before it.
void ReceiveWindow::removeLastLineEnd()
{
    if (!heldText.isEmpty()) {
        heldText.chop(1);
        return;
    }
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void ReceiveWindow::insertHeldText()
{
    if (heldText.isEmpty())
        return;
    QString text;
    text.swap(heldText);
    insertAtEnd(text);
}

// A status line before it would otherwise run into the bytes.
void ReceiveWindow::appendEcho(const QString &text)
{
    insertHeldText();
    const bool lastLineEmpty = view->document()->lastBlock().text().isEmpty();
    appendToLastLine(lastLineEmpty ? text : QLatin1Char('\n') + text);
}

int ReceiveWindow::lineCount() const
{
    return view->document()->blockCount() + lineBreaks;
}

void ReceiveWindow::trim()
{
    QTextDocument *doc = view->document();
    const int cut = trimPosition(*doc, lineCount());
    if (cut == 0)
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
    lineBreaks -= int(cursor.selectedText().count(ReceivedLineBreak));
    cursor.removeSelectedText();
}

void ReceiveWindow::setUpdates(bool on)
{
    for (QWidget *widget : qAsConst(held))
        widget->setUpdatesEnabled(on);
}

// The first read after a quiet spell repaints at once; the reads after it
// within DisplayRefreshMs wait for one repaint at its end, but never so long
// that bytes reach the screen later than the longest wait of a read.
void ReceiveWindow::holdRepaint(int waitedMs)
{
    currentReadCut = waitedMs >= RxDeadlineMs;
    const int left = qBound(0, RxDeadlineMs - waitedMs, DisplayRefreshMs);
    if (!displayRefresh.isActive() || left == 0) {
        release();
        displayRefresh.start(DisplayRefreshMs);
        return;
    }
    if (displayRefresh.remainingTime() > left)
        displayRefresh.start(left);
    if (displayHeld)
        return;
    displayHeld = true;
    setUpdates(false);
}

// What was held back goes in before the views repaint.
void ReceiveWindow::release()
{
    if (!displayHeld)
        return;
    displayHeld = false;
    insertHeldText();
    emit repaintDue();
    setUpdates(true);
}

void ReceiveWindow::refresh()
{
    if (!displayHeld)
        return;
    release();
    displayRefresh.start(DisplayRefreshMs);
}

void ReceiveWindow::clear()
{
    heldText.clear();
    lineBreaks = 0;
    frameTailMayFollow = false;
    view->clear();
}
