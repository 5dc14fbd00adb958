#!/usr/bin/python3
"""Decodes a table of frames with our decoder (dbcdump) and with canmatrix and
fails on any signal whose raw or physical value, value text or presence
differs.

usage: compare_canmatrix.py DBCDUMP FILE.dbc FRAMES

Where canmatrix reads a DBC file otherwise than we do (none of it is in
reference.dbc; we keep to the DBC convention):
- it decodes only frames exactly as long as the BO_ says; we decode any
  length and give the signals past the data as missing;
- it computes physical values in Decimal; we in double, hence the epsilon;
- it renames messages and signals by their SystemMessageLongSymbol and
  SystemSignalLongSymbol attributes; we read no attributes and keep the names
  of BO_ and SG_;
- it reads mNM (multiplexing in levels, with SG_MUL_VAL_); we take it as mN;
- it reads the file as Latin-1; we as UTF-8, or Latin-1 where that fails;
- its named_value looks the VAL_ texts up by the physical value; VAL_ gives
  raw values, as we read them, so its table is looked up here by the raw value
  (reference.dbc's Temp, with a factor and offset, shows the difference).
"""
import subprocess
import sys

import canmatrix
import canmatrix.formats

PHYSICAL_EPSILON = 1e-9  # relative, beyond double rounding of raw * factor + offset


def frames_of(path):
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith("#"):
                ident, data = line.split("#")
                yield number, int(ident, 16), len(ident) == 8, bytes.fromhex(data)


def ours(dump, dbc, frames):
    out = subprocess.run([dump, dbc, frames], check=True, capture_output=True, text=True).stdout
    decoded = {}
    for line in out.splitlines():
        number, name, raw, physical, text = line.split("\t")
        decoded.setdefault(int(number), {})[name] = (int(raw), float(physical), text)
    return decoded


def theirs(dbc, frames):
    matrix = canmatrix.formats.loadp_flat(dbc)
    decoded = {}
    for number, ident, extended, data in frames_of(frames):
        frame = matrix.frame_by_id(canmatrix.ArbitrationId(id=ident, extended=extended))
        if frame is None:
            sys.exit(f"canmatrix has no frame {ident:X} (line {number})")
        decoded[number] = {name: (int(s.raw_value), float(s.phys_value), s.signal.values.get(s.raw_value, ""))
                           for name, s in frame.decode(data).items()}
    return decoded


def main():
    dump, dbc, frames = sys.argv[1:4]
    a, b = ours(dump, dbc, frames), theirs(dbc, frames)
    differences = 0
    compared = 0
    for number in sorted(set(a) | set(b)):
        mine, other = a.get(number, {}), b.get(number, {})
        for name in sorted(set(mine) | set(other)):
            compared += 1
            if name not in mine or name not in other:
                print(f"line {number} {name}: listed by {'us' if name in mine else 'canmatrix'} only")
                differences += 1
                continue
            (raw, physical, text), (raw2, physical2, text2) = mine[name], other[name]
            close = abs(physical - physical2) <= PHYSICAL_EPSILON * max(1.0, abs(physical2))
            if raw != raw2 or not close or text != text2:
                print(f"line {number} {name}: ours raw {raw} physical {physical!r} text {text!r}, "
                      f"canmatrix raw {raw2} physical {physical2!r} text {text2!r}")
                differences += 1
    print(f"{compared} signal values of {len(b)} frames compared, {differences} differ")
    return 1 if differences or not compared else 0


if __name__ == "__main__":
    sys.exit(main())
