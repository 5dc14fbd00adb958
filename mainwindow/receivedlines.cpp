#include "mainwindow/receivedlines.h"

#include "protocol/linkframe.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Translated on first use, once the program's translators are installed.
const QString &receivedPrefix()
{
    static const QString prefix = QCoreApplication::translate("ReceiveWindow", "接收←");
    return prefix;
}

} // namespace

int receivedLineEnd(const QByteArray &read, int from, int bound)
{
    const auto *bytes = reinterpret_cast<const quint8 *>(read.constData());
    const int n = int(read.size());
    const int last = qMin(n, from + bound);
    for (int i = from; i < last; ++i)
        if (bytes[i] == EndByte && (i + 1 == n || bytes[i + 1] == StartByte))
            return i + 1;
    return last;
}

int appendReceivedLines(QString &text, const QByteArray &read, int joined)
{
    const QString &ReceivedPrefix = receivedPrefix();
    const auto *bytes = reinterpret_cast<const quint8 *>(read.constData());
    const int n = int(read.size());
    text.reserve(text.size() + n * 3 + (n / FrameOverhead + 1) * (ReceivedPrefix.size() + 1));
    int at = 0;
    int lastStart = 0;
    int end = joined > 0 ? joined : receivedLineEnd(read, 0, ReceivedBytesPerLine);
    while (at < n) {
        lastStart = at;
        const int next = end < n ? receivedLineEnd(read, end, ReceivedBytesPerLine) : n;
        if (at > 0 || joined == 0)
            text += ReceivedPrefix;
        text += hexText(bytes + at, end - at);
        text += end < n && next < n ? ReceivedLineBreak : QChar(QLatin1Char('\n'));
        at = end;
        end = next;
    }
    return lastStart;
}

int lineStart(const QTextDocument &doc, int number)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        int at = 0;
        for (; number > 0; --number) {
            const int next = int(text.indexOf(ReceivedLineBreak, at));
            if (next < 0)
                break;
            at = next + 1;
        }
        if (number == 0)
            return block.position() + at;
        --number; // the paragraph's last line
    }
    return doc.lastBlock().position();
}

int nextLineStart(const QTextDocument &doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    const int offset = position - block.position();
    if (offset <= 0)
        return block.position();
    const int next = int(block.text().indexOf(ReceivedLineBreak, offset - 1));
    if (next >= 0)
        return block.position() + next + 1;
    return block.next().isValid() ? block.next().position() : block.position();
}
