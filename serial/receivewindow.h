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
constexpr int DisplayRefreshMs = 100; // milliseconds

// A longer read shows as several lines, each a line of its own "接收←".
constexpr int ReceivedBytesPerLine = 64; // bytes

#endif // RECEIVEWINDOW_H
