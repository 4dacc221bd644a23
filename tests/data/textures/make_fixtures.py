#!/usr/bin/env python3
"""Writes the small PNG files the image decoder tests read, one per colour layout.

Run from this directory: python3 make_fixtures.py. Pure standard library, so that the
files can be remade anywhere; the tests hold the expected pixel values.
"""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, bit_depth, color_type, rows, extra=b"", interlace=0, ihdr=None):
    header = ihdr or struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def pack_bits(values, depth):
    """Packs sub-byte samples from the left, as PNG rows store them."""
    out, acc, used = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        used += depth
        if used == 8:
            out.append(acc)
            acc, used = 0, 0
    if used:
        out.append(acc << (8 - used))
    return bytes(out)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# Palette, 8-bit, 3x1: red opaque, green half transparent (tRNS), blue with no tRNS entry.
palette = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])
write("palette-trns.png", png(3, 1, 8, 3, [bytes([0, 1, 2])],
                              chunk(b"PLTE", palette) + chunk(b"tRNS", bytes([255, 128]))))
# Palette, 2-bit, 4x1: indices 2, 0, 1, 2.
write("palette-2bit.png", png(4, 1, 2, 3, [pack_bits([2, 0, 1, 2], 2)], chunk(b"PLTE", palette)))
# Grey, 1-bit, 3x1: white, black, white.
write("grey-1bit.png", png(3, 1, 1, 0, [pack_bits([1, 0, 1], 1)]))
# Grey, 8-bit, 2x1, grey level 100 made transparent by tRNS: (200), (100 -> alpha 0).
write("grey-trns.png", png(2, 1, 8, 0, [bytes([200, 100])], chunk(b"tRNS", struct.pack(">H", 100))))
# Grey + alpha, 8-bit, 2x1: (200, a 128), (50, a 255).
write("grey-alpha.png", png(2, 1, 8, 4, [bytes([200, 128, 50, 255])]))
# RGB, 8-bit, 2x1, no alpha: (10, 20, 30), (250, 240, 230).
write("rgb.png", png(2, 1, 8, 2, [bytes([10, 20, 30, 250, 240, 230])]))
# RGBA, 16-bit, 1x1: (0xFFFF, 0x8080, 0x0000, alpha 0x8080).
write("rgba16.png", png(1, 1, 16, 6, [struct.pack(">HHHH", 0xFFFF, 0x8080, 0x0000, 0x8080)]))


def adam7(width, height, pixel):
    """Interlaced RGBA 8-bit image data: the seven passes, each a filtered sub-image."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        for y in range(y0, height, dy):
            if len(xs):
                raw += b"\x00" + b"".join(pixel(x, y) for x in xs)
    return raw


def interlaced(width, height, pixel):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(adam7(width, height, pixel))) + chunk(b"IEND", b""))


# RGBA, interlaced, 9x9: pixel (x, y) = (x * 20, y * 20, 7, 255).
write("interlaced.png", interlaced(9, 9, lambda x, y: bytes([x * 20, y * 20, 7, 255])))

# Headers no decoder should act on: sides above our limit, and a legal size whose pixel
# data could not fit in the file.
write("huge-side.png", png(20000, 1, 8, 6, [bytes(4)]))
write("short-for-size.png", png(16000, 16000, 8, 6, [bytes(4)]))
# A correct file whose IDAT checksum was damaged.
good = bytearray(png(2, 1, 8, 2, [bytes([10, 20, 30, 250, 240, 230])]))
idat = good.index(b"IDAT")
length = struct.unpack(">I", good[idat - 4:idat])[0]
good[idat + 4 + length] ^= 0xFF
write("bad-crc.png", bytes(good))
