#include "mainwindow/mainwindow.h"
#include "serial/receivetiming.h"
#include "serial/receivewindow.h"

#include "ui_mainwindow.h"

#include <QScrollBar>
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

// Text continues the last line in place, at a cost that does not grow with
// the window's content; the newest line stays in view.
void MainWindow::appendToLastLine(const QString &text)
{
    QTextCursor cursor(ui->textEdit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    trimReceiveWindow();
    QScrollBar *bar = ui->textEdit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void MainWindow::appendStatusLine(const QString &line)
{
    ui->textEdit->append(line);
    trimReceiveWindow();
}

// A read starts a line of its own, so that a line is always one read or one
// part of it.
void MainWindow::showReceivedBytes(const QByteArray &read)
{
    const bool lastLineEmpty = ui->textEdit->document()->lastBlock().text().isEmpty();
    appendToLastLine(lastLineEmpty ? receivedLines(read) : QLatin1Char('\n') + receivedLines(read));
}

void MainWindow::trimReceiveWindow()
{
    QTextDocument *doc = ui->textEdit->document();
    const int cut = trimPosition(*doc);
    if (cut == 0)
        return;
    QTextCursor cursor(doc);
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// What reads change on screen: the receive window's text and scroll bar (the
// bar is not opaque, so the box behind it repaints too) and the log's cells.
void MainWindow::setDisplayUpdates(bool on)
{
    ui->textEdit->viewport()->setUpdatesEnabled(on);
    ui->textEdit->verticalScrollBar()->setUpdatesEnabled(on);
    ui->table->viewport()->setUpdatesEnabled(on);
}

// The first read after a quiet spell repaints at once; the reads after it
// within DisplayRefreshMs wait for one repaint at its end, but never so long
// that bytes reach the screen later than the longest wait of a read.
void MainWindow::holdDisplayRepaint()
{
    const int left = qBound(0, RxMaxWaitMs - readWaitedMs, DisplayRefreshMs);
    if (!displayRefresh.isActive() || left == 0) {
        if (displayHeld) {
            displayHeld = false;
            setDisplayUpdates(true);
        }
        displayRefresh.start(DisplayRefreshMs);
        return;
    }
    if (displayRefresh.remainingTime() > left)
        displayRefresh.start(left);
    if (displayHeld)
        return;
    displayHeld = true;
    setDisplayUpdates(false);
}

void MainWindow::refreshDisplay()
{
    if (!displayHeld)
        return;
    displayHeld = false;
    setDisplayUpdates(true);
    displayRefresh.start(DisplayRefreshMs);
}

void MainWindow::echoFrame(const quint8 *frame, int length)
{
    appendToLastLine(hexText(frame, length) + QStringLiteral("\r\n"));
}

void MainWindow::on_clearButton_clicked()
{
    ui->textEdit->clear();
}

void MainWindow::on_startOrstop_clicked()
{
    receiveDisplayOn = !receiveDisplayOn;
}
