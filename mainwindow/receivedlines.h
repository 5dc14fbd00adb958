#ifndef RECEIVEDLINES_H
#define RECEIVEDLINES_H

#include <QByteArray>
#include <QString>

class QTextDocument;

// A longer read shows as several lines, each a line of its own "接收←".
constexpr int ReceivedBytesPerLine = 64; // bytes

// The lines of one read are one paragraph of the receive window, apart by
// line separators: a paragraph per line cost the text edit most of its
// time, and its text, a copy and a save show the separators as line ends.
constexpr QChar ReceivedLineBreak = QChar(QChar::LineSeparator);

// The read as "接收←" lines appended to `text`, the last one ending its
// paragraph.
void appendReceivedLines(QString &text, const QByteArray &read);

// Where line `number` (from 0) of `doc` starts, counting the lines within
// its paragraphs.
int lineStart(const QTextDocument &doc, int number);

// The first place at or after `position` where a line starts; the start of
// the last paragraph when no line starts there.
int nextLineStart(const QTextDocument &doc, int position);

#endif // RECEIVEDLINES_H
