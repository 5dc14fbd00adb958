"""One frame each way through canhub-cli's slcan bridge, with python-can."""
import sys

import can

bus = can.Bus(interface="slcan", channel=sys.argv[1], bitrate=500000, sleep_after_open=0)
print("open", flush=True)
msg = bus.recv(timeout=10)
print("none" if msg is None else "%X %s" % (msg.arbitration_id, msg.data.hex()), flush=True)
bus.send(can.Message(arbitration_id=0x321, data=[1, 2, 3], is_extended_id=False))
bus.send(can.Message(arbitration_id=0x1ABCDEF0, data=[], is_extended_id=True, is_remote_frame=True, dlc=2))
bus.shutdown()
