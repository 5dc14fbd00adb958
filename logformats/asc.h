#ifndef ASC_H
#define ASC_H

// ASC log files, the text format of the CAN analysers of the automotive
// trade, as python-can reads and writes them: a header, then the frames of
// a trigger block, each at its time in seconds since the block's start.
//
//   date Tue Nov 14 10:13:20.123 PM 2023
//   base hex  timestamps absolute
//   internal events logged
//   Begin Triggerblock Tue Nov 14 10:13:20.123 PM 2023
//      0.000000 Start of measurement
//      0.001234 1  123             Rx   d 8 11 22 33 44 55 66 77 88
//      0.002000 7  1ABCDEFx        Tx   r 4
//   End TriggerBlock
//
// Dates are local time with milliseconds. The start of a block's times is
// its own date where it has one (python-can writes the header's as the time
// of writing), else the header's, else the epoch. A writer starts at the
// first frame's millisecond, so that six decimals keep every microsecond.
// The channel is channelNumber()'s; x marks an extended ID; d is a data
// frame with its length and bytes, r a remote frame with the length it asks
// for; numbers are hex unless the header says "base dec". Error frames,
// CAN FD frames, transmit requests (TxRq), events, statistics and comments
// are passed over. "timestamps relative" is read as python-can reads it,
// from the start like "absolute".

#include "logformats/logformat.h"

#include <memory>

std::unique_ptr<LogReader> ascReader(QIODevice &device);
std::unique_ptr<LogWriter> ascWriter();

#endif // ASC_H
