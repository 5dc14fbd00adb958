#!/usr/bin/python3
"""canhub-cli decode against canmatrix on the same frames, in one run.

usage: decode_vs_canmatrix.py CANHUB_CLI [FRAMES]

A DBC file of 100 messages of seven signals each (both byte orders, scaled,
signed, one with value texts) and a candump log of FRAMES frames (1,000,000
by default) of them are written to a temporary folder. canhub-cli decode
reads the log and writes every signal as CSV; canmatrix decodes the same
frames, already in memory, each to its physical values. Both are timed by
the wall clock; canmatrix on a share of the frames, its time per frame
scaled to all of them.
"""
import os
import random
import subprocess
import sys
import tempfile
import time

import canmatrix
import canmatrix.formats

MESSAGES = 100
CANMATRIX_SHARE = 10  # canmatrix decodes one frame in this many
GOAL = 20             # times faster than canmatrix


def dbc_text():
    lines = ['VERSION ""', "", "NS_ :", "", "BS_:", "", "BU_: Ecu Dash", ""]
    for m in range(MESSAGES):
        ident = 0x100 + m
        lines.append(f"BO_ {ident} Message_{m}: 8 Ecu")
        lines.append(f' SG_ Speed_{m} : 0|16@1+ (0.01,0) [0|655.35] "km/h" Dash')
        lines.append(f' SG_ Temp_{m} : 16|8@1- (0.5,-40) [-104|23.5] "degC" Dash')
        lines.append(f' SG_ Mode_{m} : 24|4@1+ (1,0) [0|15] "" Dash')
        lines.append(f' SG_ Flag_{m} : 28|1@1+ (1,0) [0|1] "" Dash')
        lines.append(f' SG_ Torque_{m} : 39|12@0- (0.25,0) [-512|511.75] "Nm" Dash')
        lines.append(f' SG_ Level_{m} : 43|12@0+ (0.1,0) [0|409.5] "%" Dash')
        lines.append(f' SG_ Counter_{m} : 56|8@1+ (1,0) [0|255] "" Dash')
        lines.append("")
    for m in range(MESSAGES):
        lines.append(f'VAL_ {0x100 + m} Mode_{m} 0 "Off" 1 "Idle" 2 "Run" 15 "Error" ;')
    return "\n".join(lines) + "\n"


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    generator = random.Random(40)
    frames = [(0x100 + generator.randrange(MESSAGES), generator.randbytes(8)) for _ in range(count)]
    with tempfile.TemporaryDirectory() as folder:
        dbc = os.path.join(folder, "car.dbc")
        log = os.path.join(folder, "drive.log")
        csv = os.path.join(folder, "signals.csv")
        with open(dbc, "w") as f:
            f.write(dbc_text())
        with open(log, "w") as f:
            f.writelines(f"({1700000000 + i / 1000:.6f}) can0 {ident:03X}#{data.hex().upper()} R\n"
                         for i, (ident, data) in enumerate(frames))

        start = time.perf_counter()
        with open(csv, "wb") as out:
            subprocess.run([cli, "decode", "--dbc", dbc, log], stdout=out, stderr=subprocess.DEVNULL, check=True)
        ours = (time.perf_counter() - start) / count
        rows = sum(1 for _ in open(csv, "rb")) - 1

        matrix = canmatrix.formats.loadp_flat(dbc)
        by_id = {ident: matrix.frame_by_id(canmatrix.ArbitrationId(id=ident, extended=False))
                 for ident in range(0x100, 0x100 + MESSAGES)}
        share = frames[::CANMATRIX_SHARE]
        start = time.perf_counter()
        for ident, data in share:
            values = {name: s.phys_value for name, s in by_id[ident].decode(data).items()}
        theirs = (time.perf_counter() - start) / len(share)

    print(f"{count} frames, {rows} signal rows: canhub-cli decode {ours * 1e6:.3f} us a frame (CSV written), "
          f"canmatrix {theirs * 1e6:.3f} us a frame (in memory, {len(share)} frames): "
          f"{theirs / ours:.1f} times faster (goal {GOAL})")
    return 0 if theirs / ours >= GOAL and rows == count * 7 else 1


if __name__ == "__main__":
    sys.exit(main())
