#!/usr/bin/env python3
"""Writes the image fuzz target's starting pictures into fuzz/seeds/image/: small PNGs of the kinds the
picture reader must take apart (interlaced, palette with transparency, 16-bit, grey, text chunks before and
after the pixels, cut short, without the end chunk). Run it again after changing it; the seeds are committed."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "seeds", "image")
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def header(width, height, depth, colour, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace))


def rows(width, height, bytes_per_pixel, pixel):
    """Unfiltered scanlines of the whole picture, `pixel(x, y)` giving each pixel's bytes."""
    out = b""
    for y in range(height):
        out += b"\0" + b"".join(pixel(x, y) for x in range(width))
    return out


def adam7(width, height, pixel):
    """The seven interlace passes' unfiltered scanlines."""
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            out += b"\0" + b"".join(pixel(x, y) for x in xs)
    return out


def picture(head, scanlines, extra_before=b"", extra_after=b""):
    return (SIGNATURE + head + extra_before + chunk(b"IDAT", zlib.compress(scanlines, 9)) + extra_after
            + chunk(b"IEND", b""))


def rgba(x, y):
    return bytes([x * 40 % 256, y * 50 % 256, (x + y) * 20 % 256, 255 if x else 0])


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    seeds["interlaced-rgba.png"] = picture(header(9, 7, 8, 6, interlace=1), adam7(9, 7, rgba))
    palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9]))
    seeds["palette-transparency.png"] = picture(
        header(6, 4, 4, 3), rows(3, 4, 1, lambda x, y: bytes([(x * 2 + y) % 4 * 16 + (x + y) % 4])),
        palette + chunk(b"tRNS", bytes([0, 128, 255])))
    seeds["rgb16.png"] = picture(header(4, 3, 16, 2), rows(4, 3, 6, lambda x, y: struct.pack(">HHH", x * 9000,
                                                                                           y * 20000, 65535)))
    seeds["grey-2bit.png"] = picture(header(8, 2, 2, 0), rows(2, 2, 1, lambda x, y: bytes([0b00011011])))
    texts = (chunk(b"tEXt", b"Title\0seed") + chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"z" * 4096))
             + chunk(b"iTXt", b"Text\0\0\0\0\0words") + chunk(b"iCCP", b"icc\0\0" + zlib.compress(b"\0" * 512))
             + chunk(b"sPLT", b"pal\0\x08" + bytes(6)) + chunk(b"gAMA", struct.pack(">I", 45455)))
    seeds["text-chunks.png"] = picture(header(3, 3, 8, 2), rows(3, 3, 3, lambda x, y: bytes([x * 80, y * 80, 7])),
                                       texts, chunk(b"tEXt", b"After\0the pixels"))
    whole = seeds["interlaced-rgba.png"]
    seeds["cut-short.png"] = whole[: len(whole) // 2]
    seeds["no-end.png"] = whole[:-12]
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
