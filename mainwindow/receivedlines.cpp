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

void appendReceivedLines(QString &text, const QByteArray &read)
{
    const QString &ReceivedPrefix = receivedPrefix();
    const auto *bytes = reinterpret_cast<const quint8 *>(read.constData());
    const int n = int(read.size());
    text.reserve(text.size() + n * 3 + (n / ReceivedBytesPerLine + 1) * (ReceivedPrefix.size() + 1));
    for (int at = 0; at < n; at += ReceivedBytesPerLine) {
        const int end = qMin(n, at + ReceivedBytesPerLine);
        text += ReceivedPrefix;
        text += hexText(bytes + at, end - at);
        text += end < n ? ReceivedLineBreak : QChar(QLatin1Char('\n'));
    }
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
