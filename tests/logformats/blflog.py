#!/usr/bin/env python3
"""python-can's side of the binary log tests, one frame a line:
time in microseconds, python-can's channel (from 0), ID in hex, extended
(0/1), remote (0/1), DLC, data in hex or -, direction (R/T).

  blflog.py write FILE MAX_CONTAINER LEVEL  the frames of stdin with can.BLFWriter,
                                            and a marker after the first
  blflog.py read FILE                       what can.BLFReader reads: first the header's
                                            object count, file size, start and stop
                                            times (microseconds), then the frames
"""
import sys

import can


def write(path, max_container, level):
    writer = can.BLFWriter(path, compression_level=level, max_container_size=max_container)
    for n, line in enumerate(sys.stdin.read().split("\n")):
        if not line.strip():
            continue
        time_us, channel, can_id, ext, remote, dlc, data, direction = line.split()
        writer.on_message_received(can.Message(
            timestamp=int(time_us) / 1e6, channel=int(channel), arbitration_id=int(can_id, 16),
            is_extended_id=ext == "1", is_remote_frame=remote == "1", dlc=int(dlc),
            data=b"" if data == "-" else bytes.fromhex(data), is_rx=direction == "R"))
        if n == 0:
            writer.log_event("after the first frame")
    writer.stop()


def read(path):
    reader = can.BLFReader(path)
    print(reader.object_count, reader.file_size, round(reader.start_timestamp * 1e6),
          round(reader.stop_timestamp * 1e6))
    for msg in reader:
        data = bytes(msg.data).hex().upper() if msg.data and not msg.is_remote_frame else "-"
        print(round(msg.timestamp * 1e6), msg.channel, "%X" % msg.arbitration_id, int(msg.is_extended_id),
              int(msg.is_remote_frame), msg.dlc, data, "R" if msg.is_rx else "T")


if sys.argv[1] == "write":
    write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
else:
    read(sys.argv[2])
