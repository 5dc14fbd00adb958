#ifndef RECEIVEWINDOW_H
#define RECEIVEWINDOW_H

// The receive window is a scrollback like a terminal's. Removing its oldest
// lines makes the document lay out every line after them again, so it is
// trimmed in batches, in one edit, once it has passed a bound by a tenth.
constexpr int ReceiveWindowMaxLines = 110000;  // lines; one more starts a trim
constexpr int ReceiveWindowKeptLines = 100000; // newest lines a trim leaves

// Once its text lays out taller than about 21 million pixels, every read
// makes the text edit lay out the whole document again (seconds, not
// microseconds). Even where a row held a single "xx " of hex, about 20
// pixels for 3 characters, this bound keeps the text below that height.
constexpr int ReceiveWindowMaxChars = 3000000;  // characters; one more starts a trim
constexpr int ReceiveWindowKeptChars = 2700000; // at most this many are left

// While reads keep coming, the receive window and the frame log repaint at
// most this often: a repaint lays out the text of every visible cell again.
constexpr int DisplayRefreshMs = 200; // milliseconds

// Blocks from this size up are mapped on their own and given back to the
// system when freed. Below it are the text layout's buffers of a read's
// lines, some hundred KiB each, taken and freed again for every read: mapped
// afresh each time, every page of them faulted in anew.
constexpr int MappedBlockBytes = 1024 * 1024; // bytes
// How much free memory the heap keeps at its top: as much again, for those
// buffers to come back to pages already there.
constexpr int KeptHeapTopBytes = 1024 * 1024; // bytes

// The receive window frees and allocates buffers of megabytes all day.
// glibc raises its mapping threshold to the largest block freed, after which
// such buffers come from the heap, whose freed pages it keeps: the process
// grew by a seventh after the window first trimmed. Fixing the threshold
// keeps them mapped. Does nothing elsewhere.
void keepLargeBlocksMapped();

// A read shows as lines of its own; see receivedlines.h.
#include "mainwindow/receivedlines.h"
#include "mainwindow/unshapedfont.h"

// While repaints are held, the lines of the reads are kept and go into the
// document in one insert when it repaints: each insert has the text edit
// lay out and measure anew. Past this size they go in at once, so that a
// flood holds no more than this back.
constexpr int HeldTextChars = 64 * 1024; // characters

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTimer>

class QTextEdit;
class QWidget;
class ScreenMetrics;

// The receive window: the hub's bytes as hex lines, the session's status
// lines and the echoes of requests, kept like a terminal's scrollback. While
// reads keep coming its repaints, and those of the other views reads change,
// are held back to at most one every DisplayRefreshMs.
class ReceiveWindow : public QObject
{
    Q_OBJECT

public:
    // `alsoHeld`: the other widgets that reads repaint.
    ReceiveWindow(QTextEdit *view, const QList<QWidget *> &alsoHeld, QObject *parent = nullptr);

    // Text that continues the last line, in place, the newest line in view.
    void appendToLastLine(const QString &text);
    void appendStatusLine(const QString &line);
    // The echo of a request sent, on a line of its own.
    void appendEcho(const QString &text);
    // A read starts a line of its own, so that a line is always one read or
    // one part of it, but for the tail of a frame cut between two reads.
    void showReceivedBytes(const QByteArray &read);
    // Called as each read is handled; its first byte waited `waitedMs`.
    void holdRepaint(int waitedMs);
    void clear();

signals:
    // The held views repaint now: what they hold back goes in first.
    void repaintDue();

private:
    void trim();
    void setUpdates(bool on);
    void release();
    void refresh();
    void insertAtEnd(const QString &text);
    void followNewestLines();
    void insertHeldText();
    int lineCount() const;
    void removeLastLineEnd();

    QTextEdit *view;
    QList<QWidget *> held;
    // Ends a pause of the display's repaints.
    QTimer displayRefresh;
    bool displayHeld = false;
    // Received lines not yet in the document, while repaints are held.
    QString heldText;
    // Line separators in the document: its lines are its paragraphs and these.
    int lineBreaks = 0;
    // The text lays out with what the viewport's screen says, asked anew
    // only when that may have changed.
    ScreenMetrics *layoutMetrics;
    // Hex goes in unshaped where that draws the same; status lines as they are.
    HexShaping hexShaping;
    QTextCharFormat statusFormat;
    // The user has left the scroll bar at the bottom.
    bool followingNewest = true;
    // For a frame whose tail comes in the next read: the last line is a
    // read's, cut inside a frame at its deadline, and holds this many bytes.
    bool frameTailMayFollow = false;
    int lastLineBytes = 0;
    bool currentReadCut = false; // the read being shown was taken before the line went quiet
};

#endif // RECEIVEWINDOW_H
