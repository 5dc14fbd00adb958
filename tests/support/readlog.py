#!/usr/bin/env python3
"""Prints what python-can reads from a candump log file, one frame a line:
channel, ID in hex, extended (0/1), remote (0/1), data in hex or -,
direction (R/T) and the time in seconds."""
import sys

import can

for msg in can.LogReader(sys.argv[1]):
    data = bytes(msg.data).hex().upper() if msg.data else "-"
    direction = "R" if msg.is_rx else "T"
    print(msg.channel, "%X" % msg.arbitration_id, int(msg.is_extended_id), int(msg.is_remote_frame),
          data, direction, "%.6f" % msg.timestamp)
