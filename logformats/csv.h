#ifndef CSV_H
#define CSV_H

// python-can's CSV log files: a header line, then one frame a line, the
// time in seconds since the epoch, the ID in hex, the flags 1 or 0, the
// length and the data in base64:
//
//   timestamp,arbitration_id,extended,remote,error,dlc,data
//   1700000000.123456,0x123,0,0,0,3,AQID
//   1700000000.5,0x1abcdef,1,1,0,4,
//
// Times are written with six decimals and read to the microsecond, in
// python-can's notation too (1e-06). A remote frame's length is the one it
// asks for. The file names no channel and no direction: every frame reads as
// received on the hub's interface, as the log seam takes a log that says
// nothing of them: a recording's received frames come back as they were,
// its sent frames as received too, a line for each interface they went to,
// and a replay routes them all as it is told to route the hub's traffic.
// Error frames are passed over.

#include "logformats/logformat.h"

#include <memory>

std::unique_ptr<LogReader> csvReader(QIODevice &device);
std::unique_ptr<LogWriter> csvWriter();

#endif // CSV_H
