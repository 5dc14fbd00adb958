#include "mainwindow/receivewindow.h"

#include "protocol/linkframe.h"
#include "session/receivetiming.h"

#include <QScrollBar>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const QString ReceivedPrefix = QStringLiteral("接收←");

// Where the line that begins at `from` ends: after a link frame's end byte
// (0xAA before a 0x55 or the read's end), and after ReceivedBytesPerLine
// bytes at the most.
int lineEnd(const quint8 *bytes, int n, int from, int bound)
{
    const int last = qMin(n, from + bound);
    for (int i = from; i < last; ++i)
        if (bytes[i] == EndByte && (i + 1 == n || bytes[i + 1] == StartByte))
            return i + 1;
    return last;
}

// The read as "接收←" lines, one per frame; the first `joined` bytes
// continue the line before, without a prefix of their own.
QString receivedLines(const QByteArray &read, int joined)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(read.constData());
    const int n = int(read.size());
    QString text;
    text.reserve(n * 3 + (n / FrameOverhead + 1) * (ReceivedPrefix.size() + 1));
    int at = 0;
    if (joined > 0) {
        text += hexText(bytes, joined);
        text += QLatin1Char('\n');
        at = joined;
    }
    while (at < n) {
        const int end = lineEnd(bytes, n, at, ReceivedBytesPerLine);
        text += ReceivedPrefix;
        text += hexText(bytes + at, end - at);
        text += QLatin1Char('\n');
        at = end;
    }
    return text;
}

// Where the oldest lines end that a trim removes; 0 while within the bounds.
int trimPosition(const QTextDocument &doc)
{
    int cut = 0;
    const int lines = doc.blockCount();
    if (lines > ReceiveWindowMaxLines)
        cut = doc.findBlockByNumber(lines - ReceiveWindowKeptLines).position();
    const int chars = doc.characterCount();
    if (chars > ReceiveWindowMaxChars) {
        // Whole lines only: the first line that starts inside the kept part.
        const int keepFrom = chars - ReceiveWindowKeptChars;
        QTextBlock first = doc.findBlock(keepFrom);
        if (first.position() < keepFrom && first.next().isValid())
            first = first.next();
        cut = qMax(cut, first.position());
    }
    return cut;
}

} // namespace

void keepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, MappedBlockBytes);
#endif
}

ReceiveWindow::ReceiveWindow(QTextEdit *view, const QList<QWidget *> &alsoHeld, QObject *parent)
    : QObject(parent)
    , view(view)
    , held(alsoHeld)
{
    // An undo step per read would keep every line ever shown.
    view->document()->setUndoRedoEnabled(false);
    // What it shows is what the hub sent: typing into it would be saved as
    // received text. Selecting and copying stay.
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    keepLargeBlocksMapped();
    // The scroll bar is not opaque, so the box behind it repaints too.
    held.prepend(view->verticalScrollBar());
    held.prepend(view->viewport());
    displayRefresh.setSingleShot(true);
    connect(&displayRefresh, &QTimer::timeout, this, &ReceiveWindow::refresh);
}

// At a cost that does not grow with the window's content. Like a
// terminal's, the view follows the newest line only while the user has not
// scrolled up to read older ones.
void ReceiveWindow::appendToLastLine(const QString &text)
{
    QScrollBar *bar = view->verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    trim();
    if (following)
        bar->setValue(bar->maximum());
}

void ReceiveWindow::appendStatusLine(const QString &line)
{
    lastLineReceived = false;
    view->append(line);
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
    if (lastLineReceived && cutMidFrame && previousReadCut && n > 0 && bytes[0] != StartByte) {
        joined = lineEnd(bytes, n, 0, ReceivedBytesPerLine - lastLineBytes);
        // Only the tail of a frame joins: bytes without a frame end stay apart.
        if (bytes[joined - 1] != EndByte)
            joined = 0;
    }
    if (joined > 0) {
        // The line before ended with its line feed: the tail goes before it.
        QTextCursor cursor(view->document());
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        appendToLastLine(receivedLines(read, joined));
    } else {
        appendEcho(receivedLines(read, 0));
    }
    // The bytes the last line holds now.
    int lastStart = joined;
    for (int at = joined; at < n; at = lineEnd(bytes, n, at, ReceivedBytesPerLine))
        lastStart = at;
    lastLineBytes = lastStart == joined && joined == n ? lastLineBytes + n : n - lastStart;
    cutMidFrame = n > 0 && bytes[n - 1] != EndByte;
    lastLineReceived = true;
    previousReadCut = currentReadCut;
}

void ReceiveWindow::noteRead(int waitedMs)
{
    currentReadCut = waitedMs >= RxMaxWaitMs;
}

// A status line before it would otherwise run into the bytes.
void ReceiveWindow::appendEcho(const QString &text)
{
    lastLineReceived = false;
    const bool lastLineEmpty = view->document()->lastBlock().text().isEmpty();
    appendToLastLine(lastLineEmpty ? text : QLatin1Char('\n') + text);
}

void ReceiveWindow::trim()
{
    QTextDocument *doc = view->document();
    const int cut = trimPosition(*doc);
    if (cut == 0)
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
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
    const int left = qBound(0, RxMaxWaitMs - waitedMs, DisplayRefreshMs);
    if (!displayRefresh.isActive() || left == 0) {
        if (displayHeld) {
            displayHeld = false;
            setUpdates(true);
        }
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

void ReceiveWindow::refresh()
{
    if (!displayHeld)
        return;
    displayHeld = false;
    setUpdates(true);
    displayRefresh.start(DisplayRefreshMs);
}

void ReceiveWindow::clear()
{
    lastLineReceived = false;
    view->clear();
}
