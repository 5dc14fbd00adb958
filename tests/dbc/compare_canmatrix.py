#!/usr/bin/python3
"""Decodes and encodes frames of a DBC file with ours (dbcdump) and with
canmatrix, and fails on any signal whose raw or physical value, value text or
presence differs, or any frame the two encode differently.

usage: compare_canmatrix.py DBCDUMP FILE.dbc [FRAMES]

The frames are those of FRAMES (one ID#DATA a line, an 8-digit ID extended)
and, for every message of the file, one of zeros, one of ones and random
ones. Each frame is encoded again from its decoded values: ours from the
physical values we decoded, canmatrix's from the raw values it decoded.

Where canmatrix reads a DBC file otherwise than we do, by faults of its own:
- it reads every text as Latin-1: texts in UTF-8 or Windows-1252 that we
  read right are compared through that misreading;
- a BO_ whose ID fits no CAN frame it keeps (and merges into others); we
  warn and leave it out, so frames are made only of IDs that fit;
- it computes physical values in Decimal; we in double, hence the epsilon;
- its named_value looks the VAL_ texts up by the physical value; VAL_ gives
  raw values, as we read them, so its table is looked up here by the raw
  value;
- a signal longer than 64 bits it reads; we warn and leave it out;
- a VAL_ without its closing ';' it reads over; we read its texts;
- it encodes no frame of extended multiplexing (SG_MUL_VAL_): those are
  compared in decoding only.
Nor are frames encoded whose scaled signals are longer than a double holds
whole (53 bits): their physical values cannot name every raw value; nor
those with a value beyond the file's range, which we refuse to encode, or a
NaN, whose bits its text does not carry. NaN values compare equal.
"""
import math
import random
import subprocess
import sys
import tempfile

import canmatrix
import canmatrix.formats

PHYSICAL_EPSILON = 1e-9  # relative, beyond double rounding of raw * factor + offset
RANDOM_FRAMES = 50       # of each message
STANDARD_ID_MAX = 0x7FF
EXTENDED_ID_MAX = 0x1FFFFFFF
EXACT_BITS = 53          # of an integer in a double
SIGNAL_BITS_MAX = 64


def as_we_read(text):
    """A text canmatrix read as Latin-1, read as we do: UTF-8, else Windows-1252."""
    raw = text.encode("latin-1", errors="replace")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


def frames_of(path):
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                ident, data = line.split("#")
                yield int(ident, 16), len(ident) == 8, bytes.fromhex(data)


def made_frames(matrix, seed):
    generator = random.Random(seed)
    for frame in matrix.frames:
        ident, extended = frame.arbitration_id.id, frame.arbitration_id.extended
        if frame.size == 0 or ident > (EXTENDED_ID_MAX if extended else STANDARD_ID_MAX):
            continue
        yield ident, extended, bytes(frame.size)
        yield ident, extended, bytes([0xFF] * frame.size)
        for _ in range(RANDOM_FRAMES):
            yield ident, extended, bytes(generator.randrange(256) for _ in range(frame.size))


def frame_text(ident, extended, data):
    return f"{ident:08X}#{data.hex()}" if extended else f"{ident:03X}#{data.hex()}"


def number(text):
    try:
        return int(text)
    except ValueError:
        return float(text)


def our_decoding(dump, dbc, frames):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
        f.write("".join(frame_text(*frame) + "\n" for frame in frames))
        f.flush()
        out = subprocess.run([dump, dbc, f.name], check=True, capture_output=True, text=True).stdout
    decoded = {}
    for line in out.splitlines():
        line_number, name, raw, physical, text = line.split("\t")
        decoded.setdefault(int(line_number) - 1, {})[name] = (number(raw), float(physical), text)
    return decoded


def their_frame(matrix, ident, extended):
    return matrix.frame_by_id(canmatrix.ArbitrationId(id=ident, extended=extended))


def their_decoding(matrix, frames):
    decoded = {}
    for index, (ident, extended, data) in enumerate(frames):
        frame = their_frame(matrix, ident, extended)
        if frame is None:
            sys.exit(f"canmatrix has no frame {ident:X}")
        decoded[index] = {as_we_read(name): (s.raw_value, float(s.phys_value),
                                             as_we_read(s.signal.values.get(s.raw_value, "")), bool(s.signal.values))
                          for name, s in frame.decode(data).items() if s.signal.size <= SIGNAL_BITS_MAX}
    return decoded


def compare_decoding(ours, theirs, frames):
    differences = compared = 0
    for index in sorted(set(ours) | set(theirs)):
        mine, other = ours.get(index, {}), theirs.get(index, {})
        for name in sorted(set(mine) | set(other)):
            compared += 1
            where = frame_text(*frames[index])
            if name not in mine or name not in other:
                print(f"{where} {name}: listed by {'us' if name in mine else 'canmatrix'} only")
                differences += 1
                continue
            (raw, physical, text), (raw2, physical2, text2, has_texts) = mine[name], other[name]
            close = abs(physical - physical2) <= PHYSICAL_EPSILON * max(1.0, abs(physical2))
            both_nan = math.isnan(physical) and math.isnan(physical2)
            same_raw = raw == raw2 or both_nan
            if not same_raw or not (close or both_nan) or (text != text2 and has_texts):
                print(f"{where} {name}: ours raw {raw} physical {physical!r} text {text!r}, "
                      f"canmatrix raw {raw2} physical {physical2!r} text {text2!r}")
                differences += 1
    return compared, differences


def in_range(signal, physical):
    low, high = float(signal.min), float(signal.max)
    return (low == 0 and high == 0) or low - PHYSICAL_EPSILON <= physical <= high + PHYSICAL_EPSILON


def compare_encoding(dump, dbc, matrix, frames, ours, theirs):
    requests, expected = [], {}
    for index, (ident, extended, data) in enumerate(frames):
        frame = their_frame(matrix, ident, extended)
        if frame.is_complex_multiplexed:
            continue
        raws = {s.signal.name: s.raw_value for s in frame.decode(data).values()}
        expected[index] = frame.encode(raws).hex()
        if any(s.size > SIGNAL_BITS_MAX or (s.size > EXACT_BITS and (s.factor != 1 or s.offset != 0))
               for s in frame.signals):
            continue
        mine = ours.get(index, {})
        if any(math.isnan(physical) or not in_range(frame.signal_by_name(name), physical)
               for name, (_, physical, _) in mine.items()):
            continue
        values = [f"{name}={raw if isinstance(raw, int) and float(raw) == physical else repr(physical)}"
                  for name, (raw, physical, _) in mine.items()]
        requests.append("\t".join([str(index), f"{ident:X}", "1" if extended else "0"] + values))
    out = subprocess.run([dump, "--encode", dbc], input="\n".join(requests) + "\n", check=True,
                         capture_output=True, text=True).stdout
    differences = 0
    for line in out.splitlines():
        index, data = line.split("\t")
        if data != expected[int(index)]:
            print(f"{frame_text(*frames[int(index)])}: encoded ours {data}, canmatrix {expected[int(index)]}")
            differences += 1
    return len(expected), differences


def main():
    dump, dbc = sys.argv[1:3]
    matrix = canmatrix.formats.loadp_flat(dbc)
    frames = list(frames_of(sys.argv[3])) if len(sys.argv) > 3 else []
    frames += list(made_frames(matrix, dbc))
    ours = our_decoding(dump, dbc, frames)
    compared, differences = compare_decoding(ours, their_decoding(matrix, frames), frames)
    encoded, encode_differences = compare_encoding(dump, dbc, matrix, frames, ours, None)
    print(f"{compared} signal values of {len(frames)} frames compared, {differences} differ; "
          f"{encoded} frames encoded, {encode_differences} differ")
    return 1 if differences or encode_differences or not compared or not encoded else 0


if __name__ == "__main__":
    sys.exit(main())
