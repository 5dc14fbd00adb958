"""python-can's socketcand client on one bus, driven a line at a time.

Usage: pythoncan_client.py HOST PORT CHANNEL. Prints "ready" once the bus is
open, then obeys its standard input: "recv N" prints the next N frames as
ID#DATA (the ID as the server wrote it, without a length), "send ID#DATA"
sends one (8 ID digits: extended), "quit" ends.
"""
import sys

import can

host, port, channel = sys.argv[1], int(sys.argv[2]), sys.argv[3]
bus = can.Bus(interface="socketcand", host=host, port=port, channel=channel)
print("ready", flush=True)
for command in sys.stdin:
    word, _, argument = command.strip().partition(" ")
    if word == "recv":
        for _ in range(int(argument)):
            msg = bus.recv(10)
            print("none" if msg is None else f"{msg.arbitration_id:X}#{msg.data.hex().upper()}", flush=True)
    elif word == "send":
        can_id, _, data = argument.partition("#")
        bus.send(can.Message(arbitration_id=int(can_id, 16), data=bytes.fromhex(data), is_extended_id=len(can_id) == 8))
        print("sent", flush=True)
    elif word == "quit":
        break
bus.shutdown()
