#ifndef TRC_H
#define TRC_H

// TRC trace files, the text format of a CAN interface maker's monitor, as
// python-can reads and writes them. Version 2.1 is written; 2.1, 2.0 and 1.1
// are read, told apart by $FILEVERSION:
//
//   ;$FILEVERSION=2.1
//   ;$STARTTIME=45244.926157407407
//   ;$COLUMNS=N,O,T,B,I,d,R,L,D
//   ;   (comments)
//         1         0.000 DT 7      0123 Rx -  8    11 22 33 44 55 66 77 88
//         2         1.234 RR 1  1ABCDEF0 Tx -  4
//
//   ;$FILEVERSION=1.1
//        1)         0.0  Rx         0123  8  11 22 33 44 55 66 77 88
//        2)         1.2  Tx     1ABCDEF0  4  RTR
//
// Lines beginning with ; are comments, and settings where they begin ;$.
// $STARTTIME is local time in days since 30 December 1899, the fraction the
// part of the day gone; 0, or none, starts at the epoch. Each frame's offset
// from it is in milliseconds, to the microsecond in 2.1 and to 0.1 ms in
// 1.1. A writer starts at its first frame, the start written to twelve
// decimals (below a microsecond).
// Version 2 lays its columns out as $COLUMNS says: N the message's number,
// O the offset, T the type (DT a data frame, RR a remote frame asking for L
// bytes), B the bus, numbered by channelNumber(), I the ID in hex (4 digits
// standard, 8 extended; more than 4 is extended), d Rx or Tx, R reserved,
// L the length code, l the length, D the bytes. Version 1.1 has a single
// bus, read as bus 1, with Rx or Tx as the type. CAN FD frames, status,
// error counter, error and event lines (1.1's warnings and errors) are
// passed over; lines of files of other versions or of none are unreadable.
// python-can 4.1 writes a start of no meaning (the time of writing plus the
// first frame's seconds since the epoch, its fraction milliseconds): its
// files' offsets hold, their start does not. It reads bus n as channel n.

#include "logformats/logformat.h"

#include <memory>

std::unique_ptr<LogReader> trcReader(QIODevice &device);
std::unique_ptr<LogWriter> trcWriter();

#endif // TRC_H
