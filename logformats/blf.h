#ifndef BLF_H
#define BLF_H

// Binary logging files (.blf), as python-can reads and writes them and the
// tools of the field exchange them. Numbers are little-endian; sizes are in
// bytes.
//
// The file header, 144 bytes as written (a reader takes the size it gives):
//    0 "LOGG"                      4 header size (u32)
//    8 application: id, major, minor, build (u8 each)
//   12 format version: major, minor, build, patch (u8 each)
//   16 file size (u64)            24 uncompressed size (u64): header and containers, unpacked
//   32 object count (u32): the objects inside the containers
//   36 objects read (u32, 0)
//   40 start time, 56 stop time: SYSTEMTIME, 8 u16 (year, month, day of the
//      week from Sunday 0, day, hour, minute, second, millisecond), in local
//      time, as python-can writes and reads it; all zero for none
//
// Then objects, each followed by its size modulo 4 bytes of padding. An
// object's header:
//    0 "LOBJ"   4 header size (u16)   6 header version (u16)
//    8 object size, header included (u32)   12 type (u32)
// and for version 1 another 16 bytes: flags (u32), client index (u16),
// object version (u16), timestamp (u64); for version 2 another 24: flags
// (u32), timestamp status (u8), one byte, object version (u16), timestamp
// (u64), original timestamp (u64). The timestamp counts from the start
// time, in 10 µs units when the flags are 1, else in nanoseconds.
//
// LOG_CONTAINER (type 10) has the 16 bytes alone, then the compression
// method (u16: 0 stored, 2 zlib), 6 bytes, the unpacked size (u32), 4
// bytes, and the data: inner objects, each with a version 1 or 2 header,
// found up to 4 bytes on from the end of the one before (padding). An inner
// object may run on into the next container, as python-can splits them.
//
// CAN_MESSAGE (1) and CAN_MESSAGE2 (86), after the header: channel (u16,
// from 1, channelNumber), flags (u8: 0x01 sent, 0x80 remote), DLC (u8), ID
// (u32, bit 31 set for an extended ID), 8 data bytes; CAN_MESSAGE2 has more
// after them, not read. Other objects are skipped.
//
// The writer writes CAN_MESSAGE objects with version 1 headers in
// nanoseconds, in zlib containers, as python-can does. It cannot seek back
// before finish(): until then the header has the start time, zero counts,
// and the start time for the stop time, which python-can and this reader
// take as they are.

#include "logformats/logformat.h"

#include <QtGlobal>

#include <memory>

class BlfReader : public LogReader
{
public:
    // Objects passed over that are no frame: markers, error frames, CAN FD
    // frames and the like.
    virtual qint64 skippedObjects() const = 0;
};

// A damaged or cut-off file, or one with a container packed in another way,
// reads up to there and then gives one Unreadable item, its lineNumber the
// byte offset of the container (or the header) that could not be read, and
// ends. No size the file gives is taken beyond what is left of it, nor
// beyond 16 MiB for a container.
std::unique_ptr<BlfReader> openBlf(QIODevice &device);
std::unique_ptr<LogReader> blfReader(QIODevice &device);
std::unique_ptr<LogWriter> blfWriter();

#endif // BLF_H
