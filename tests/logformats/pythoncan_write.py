#!/usr/bin/env python3
"""Writes the frames of stdin to the log file named by the argument with
python-can's writer for its suffix (.asc, .trc, .csv). One frame a line:
time in seconds, channel (- for none), ID in hex, extended (0/1),
remote (0/1), length, data in hex or -, direction (R/T)."""
import sys

import can

WRITERS = {".asc": can.ASCWriter, ".trc": can.TRCWriter, ".csv": can.CSVWriter}

path = sys.argv[1]
writer = WRITERS[path[path.rindex("."):]](path)
for line in sys.stdin:
    if not line.strip():
        continue
    time, channel, can_id, extended, remote, dlc, data, direction = line.split()
    writer.on_message_received(can.Message(
        timestamp=float(time),
        channel=None if channel == "-" else int(channel),
        arbitration_id=int(can_id, 16),
        is_extended_id=extended == "1",
        is_remote_frame=remote == "1",
        dlc=int(dlc),
        data=b"" if data == "-" else bytes.fromhex(data),
        is_rx=direction == "R"))
writer.stop()
