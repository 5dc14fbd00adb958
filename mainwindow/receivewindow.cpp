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

// Each piece of at most ReceivedBytesPerLine bytes as one "接收←" line.
QString receivedLines(const QByteArray &read)
{
    static const QString prefix = QStringLiteral("接收←");
    const auto *bytes = reinterpret_cast<const quint8 *>(read.constData());
    QString text;
    text.reserve(read.size() * 3 + (read.size() / ReceivedBytesPerLine + 1) * (prefix.size() + 1));
    for (int at = 0; at < read.size(); at += ReceivedBytesPerLine) {
        text += prefix;
        text += hexText(bytes + at, qMin(ReceivedBytesPerLine, read.size() - at));
        text += QLatin1Char('\n');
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
    view->append(line);
    trim();
}

void ReceiveWindow::showReceivedBytes(const QByteArray &read)
{
    appendEcho(receivedLines(read));
}

// A status line before it would otherwise run into the bytes.
void ReceiveWindow::appendEcho(const QString &text)
{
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
    view->clear();
}
