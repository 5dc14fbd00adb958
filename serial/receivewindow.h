#ifndef RECEIVEWINDOW_H
#define RECEIVEWINDOW_H

// The receive window is a scrollback like a terminal's. Removing its oldest
// lines makes the document lay out every line after them again, so it is
// trimmed in batches, in one edit, once it has passed a bound by a tenth.
constexpr int ReceiveWindowMaxLines = 110000;  // lines; one more starts a trim
constexpr int ReceiveWindowKeptLines = 100000; // newest lines a trim leaves

// Long lines cost by their characters: the window lays out and stores text,
// and at some millions of characters every read got slow.
constexpr int ReceiveWindowMaxChars = 4400000;  // characters; one more starts a trim
constexpr int ReceiveWindowKeptChars = 4000000; // at most this many are left

// A longer read shows as several lines, each a line of its own "接收←".
constexpr int ReceivedBytesPerLine = 64; // bytes

#endif // RECEIVEWINDOW_H
