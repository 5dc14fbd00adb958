#ifndef RECEIVEDLINES_H
#define RECEIVEDLINES_H

#include <QByteArray>
#include <QString>

class QTextDocument;

// A read shows as a line per link frame; bytes that are no frame as lines of
// at most this many, each a line of its own "接收←".
constexpr int ReceivedBytesPerLine = 64; // bytes

// The lines of one read are one paragraph of the receive window, apart by
// line separators: a paragraph per frame cost the text edit most of its
// time, and its text, a copy and a save show the separators as line ends.
// Its last line is a paragraph of its own: the tail of a frame cut there
// joins it from the next read, and only that short paragraph lays out again
// (joined to the whole read's, paragraphs grew over a busy line's reads).
constexpr QChar ReceivedLineBreak = QChar(QChar::LineSeparator);

// Where the line that begins at `from` ends: after a link frame's end byte
// (0xAA before a 0x55 or the read's end), and after `bound` bytes at the most.
int receivedLineEnd(const QByteArray &read, int from, int bound);

// The read as "接收←" lines appended to `text`, the last one ending its
// paragraph; the first `joined` bytes continue the line before, without a
// prefix of their own. Gives where in `read` the last line starts.
int appendReceivedLines(QString &text, const QByteArray &read, int joined);

// Where line `number` (from 0) of `doc` starts, counting the lines within
// its paragraphs.
int lineStart(const QTextDocument &doc, int number);

// The first place at or after `position` where a line starts; the start of
// the last paragraph when no line starts there.
int nextLineStart(const QTextDocument &doc, int position);

#endif // RECEIVEDLINES_H
