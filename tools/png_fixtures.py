#!/usr/bin/env python3
"""Writes small PNGs of every colour type, depth and interlacing into a folder:
tests/fixtures/png (the reader's tests and the PNG fuzzer's seed corpus).

    tools/fuzz_pictures.py DIR
"""
import struct
import sys
import zlib
from pathlib import Path

W, H = 13, 7
# Adam7's passes: (x start, y start, x step, y step).
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def pack(samples, depth):
    """A row of samples as bytes (depths below 8 packed into bytes)."""
    if depth >= 8:
        return b"".join(s.to_bytes(depth // 8, "big") for s in samples)
    bits, out = "".join(format(s, f"0{depth}b") for s in samples), bytearray()
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def png(colour, depth, channels, interlaced, extra=b""):
    top = (1 << depth) - 1

    def pixel(x, y):
        return [(x * 37 + y * 11 + c * 53) % (top + 1) for c in range(channels)]

    raw = bytearray()
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, W, dx), range(y0, H, dy)
        if not xs or not ys:
            continue
        for y in ys:
            raw += b"\0" + pack([s for x in xs for s in pixel(x, y)], depth)
    ihdr = struct.pack(">IIBBBBB", W, H, depth, colour, 0, 0, 1 if interlaced else 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    palette = chunk(b"PLTE", bytes((i * 17) % 256 for i in range(16 * 3))) + chunk(b"tRNS", bytes(range(0, 256, 32)))
    kinds = {"gray1": (0, 1, 1, b""), "gray8": (0, 8, 1, b""), "gray16": (0, 16, 1, b""),
             "gray_trns": (0, 8, 1, chunk(b"tRNS", b"\0\x05")), "gray_alpha": (4, 8, 2, b""),
             "rgb": (2, 8, 3, b""), "rgb16": (2, 16, 3, b""), "rgba": (6, 8, 4, b""), "rgba16": (6, 16, 4, b""),
             "palette4": (3, 4, 1, palette)}
    for name, (colour, depth, channels, extra) in kinds.items():
        for interlaced in (False, True):
            (out / f"{name}{'_adam7' if interlaced else ''}.png").write_bytes(png(colour, depth, channels, interlaced, extra))


if __name__ == "__main__":
    main()
