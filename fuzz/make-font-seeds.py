#!/usr/bin/env python3
"""Writes the font target's seeds into fuzz/corpus/font/: a TrueType font of a few
hundred bytes (an empty .notdef, a square drawn for every printable ASCII character and
a composite of two squares for U+00E9), and the same font cut short. The shipped font is
too large to be a quick seed; this one reaches the same tables."""
import os
import struct


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def simple_glyph(x0, y0, x1, y1):
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    deltas, last = [], (0, 0)
    for x, y in points:
        deltas.append((x - last[0], y - last[1]))
        last = (x, y)
    data = struct.pack(">hhhhh", 1, x0, y0, x1, y1) + struct.pack(">HH", 3, 0)
    data += bytes([0x01] * 4)  # on-curve, both coordinates as 16-bit deltas
    data += b"".join(struct.pack(">h", dx) for dx, _ in deltas)
    data += b"".join(struct.pack(">h", dy) for _, dy in deltas)
    return data


def composite_glyph():
    more, words_xy = 0x0020, 0x0003  # MORE_COMPONENTS; ARG_1_AND_2_ARE_WORDS | ARGS_ARE_XY_VALUES
    data = struct.pack(">hhhhh", -1, 50, 0, 650, 700)
    data += struct.pack(">HHhh", more | words_xy, 1, 0, 0)
    data += struct.pack(">HHhh", words_xy, 1, 300, 100)
    return data


def font():
    glyphs = [b"", simple_glyph(50, 0, 350, 600), composite_glyph()]
    glyf, loca = b"", []
    for glyph in glyphs:
        glyph += b"\0" * (len(glyph) % 2)
        loca.append(len(glyf) // 2)
        glyf += glyph
    loca.append(len(glyf) // 2)

    first, last = 0x20, 0x7E
    segments = [(first, last, 0, None), (0xE9, 0xE9, 2 - 0xE9, 0), (0xFFFF, 0xFFFF, 1, 0)]
    count = len(segments)
    ends = b"".join(struct.pack(">H", s[1]) for s in segments)
    starts = b"".join(struct.pack(">H", s[0]) for s in segments)
    deltas = b"".join(struct.pack(">h", s[2] if s[2] < 0x8000 else s[2] - 0x10000) for s in segments)
    # The first segment reads its glyphs from the glyph array right after the offsets.
    offsets = struct.pack(">H", 2 * count) + struct.pack(">HH", 0, 0)
    glyph_ids = struct.pack(">%dH" % (last - first + 1), *([1] * (last - first + 1)))
    body = struct.pack(">HHHH", count * 2, 2, 0, count * 2 - 2) + ends + b"\0\0" + starts + deltas + offsets + glyph_ids
    subtable = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable

    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                       0, 0, 650, 800, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihhh" + "H" + "hhh" + "hhh" + "hhhh" + "hH", 0x00010000, 800, -200, 0, 700, 0, 50, 650,
                       1, 0, 0, 0, 0, 0, 0, 0, len(glyphs))
    maxp = struct.pack(">IH" + "H" * 13, 0x00010000, len(glyphs), 4, 1, 8, 2, 2, 0, 0, 0, 0, 0, 0, 2, 1)
    hmtx = b"".join(struct.pack(">Hh", advance, 50) for advance in (500, 400, 700))
    tables = {b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
              b"loca": struct.pack(">%dH" % len(loca), *loca), b"maxp": maxp}

    directory_size = 12 + 16 * len(tables)
    records, data = b"", b""
    for tag in sorted(tables):
        table = tables[tag]
        records += tag + struct.pack(">III", checksum(table), directory_size + len(data), len(table))
        data += table + b"\0" * (-len(table) % 4)
    header = struct.pack(">IHHHH", 0x00010000, len(tables), 64, 2, 16 * len(tables) - 64)
    whole = bytearray(header + records + data)
    head_offset = directory_size + data.index(head)
    struct.pack_into(">I", whole, head_offset + 8, (0xB1B0AFBA - checksum(bytes(whole))) & 0xFFFFFFFF)
    return bytes(whole)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "font")
os.makedirs(here, exist_ok=True)
made = font()
with open(os.path.join(here, "squares.ttf"), "wb") as out:
    out.write(made)
with open(os.path.join(here, "cut-short.ttf"), "wb") as out:
    out.write(made[:len(made) * 2 // 3])
