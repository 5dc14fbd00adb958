#!/usr/bin/env python3
"""Prints what python-can reads from the log file named by the argument,
one frame a line: channel (- for none), ID in hex, extended (0/1),
remote (0/1), length, data in hex or -, direction (R/T) and the time in
seconds; ASC times absolute, from the file's start."""
import sys

import can

path = sys.argv[1]
options = {"relative_timestamp": False} if path.endswith(".asc") else {}
for msg in can.LogReader(path, **options):
    if msg.is_error_frame:
        continue
    data = bytes(msg.data).hex().upper() if msg.data else "-"
    print("-" if msg.channel is None else msg.channel, "%X" % msg.arbitration_id, int(msg.is_extended_id),
          int(msg.is_remote_frame), msg.dlc, data, "R" if msg.is_rx else "T", "%.6f" % msg.timestamp)
