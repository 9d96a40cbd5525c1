#!/usr/bin/env python3
"""Draws Orvane's fifteen pictures with ImageMagick: resources/pictures/<number>.png.

Each picture is drawn at eight times its size from shapes given in final pixels, then scaled down, so the
edges come out smooth. Run it again after changing a drawing and commit the PNGs.
"""
import os
import subprocess

K = 8  # drawing scale
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pictures")

BLUE = "#2F6FD6"
DARK_BLUE = "#1D4FA3"


def s(v):
    return f"{v * K:g}"


def pt(x, y):
    return f"{s(x)},{s(y)}"


def circle(cx, cy, r, fill, stroke="none", width=0):
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", s(width),
            "-draw", f"circle {pt(cx, cy)} {pt(cx + r, cy)}"]


def rrect(x0, y0, x1, y1, r, fill, stroke="none", width=0):
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", s(width),
            "-draw", f"roundrectangle {pt(x0, y0)} {pt(x1, y1)} {s(r)},{s(r)}"]


def polygon(points, fill, stroke="none", width=0):
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", s(width),
            "-draw", "polygon " + " ".join(pt(x, y) for x, y in points)]


def line(x0, y0, x1, y1, stroke, width):
    return ["-fill", "none", "-stroke", stroke, "-strokewidth", s(width), "-draw", f"line {pt(x0, y0)} {pt(x1, y1)}"]


def path(d, fill, stroke="none", width=0):
    # d uses final pixels; numbers are scaled here.
    out = []
    for token in d.split():
        if "," in token:
            x, y = token.split(",")
            out.append(pt(float(x), float(y)))
        else:
            try:
                out.append(s(float(token)))
            except ValueError:
                out.append(token)
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", s(width), "-draw", "path '" + " ".join(out) + "'"]


def logo(size, face, ring, background=None):
    u = size / 32  # the logo is drawn on a 32-pixel grid
    ops = []
    if background:
        ops += rrect(0, 0, size, size, 0, background)
    ops += polygon([(9 * u, 22 * u), (5 * u, 30 * u), (15 * u, 25 * u)], face)
    ops += circle(16 * u, 15 * u, 13 * u, face)
    ops += circle(16 * u, 15 * u, 6.5 * u, "none", ring, 3.2 * u)
    ops += circle(21.5 * u, 9.5 * u, 1.8 * u, ring)
    return ops


def indicator(colour, rim):
    return circle(8, 8, 6.5, colour, rim, 1) + ["-fill", "#FFFFFF80", "-stroke", "none",
                                                "-draw", f"ellipse {pt(6.3, 5.6)} {s(2.6)},{s(1.6)} 0,360"]


def graph(filled, colour):
    ops = line(2, 19.5, 20, 19.5, "#555555", 1)
    for i, (x, h) in enumerate([(3, 5), (9, 10), (15, 15)]):
        fill = colour if i < filled else "#C8C8C8"
        ops += rrect(x, 19 - h, x + 4, 19, 0.6, fill)
    return ops


PICTURES = [
    # number, size, transparent, drawing
    (168, 32, True, logo(32, BLUE, "#FFFFFF")),
    (169, 32, False, logo(32, "#8FB8FF", "#1E2228", background="#1E2228")),
    (170, 22, True, rrect(8, 3, 20, 12, 3, "#9BB7E0")
     + polygon([(16, 11), (19, 15), (13, 11)], "#9BB7E0")
     + polygon([(4, 15), (3, 20), (9, 15)], BLUE)
     + rrect(2, 7, 15, 16.5, 3, BLUE)
     + line(5, 10.5, 12, 10.5, "#FFFFFF", 1) + line(5, 13, 10, 13, "#FFFFFF", 1)),
    (171, 22, True, rrect(2, 4, 20, 18, 1.5, "#EAF3FF", "#555555", 1.2)
     + polygon([(3.5, 16.8), (8.5, 9.5), (12.5, 14), (14.8, 11.5), (18.5, 16.8)], "#3A9A4A")
     + circle(15, 8, 2, "#F5B700")),
    (172, 16, True, path("M 4.6,8 L 4.6,5.5 A 3.4 3.4 0 0 1 11.4,5.5 L 11.4,8", "none", "#555555", 1.8)
     + rrect(2.8, 7, 13.2, 15, 1.5, "#D9A520", "#7A5A00", 0.8)
     + circle(8, 10.4, 1.2, "#5A4000") + rrect(7.4, 10.6, 8.6, 13, 0.3, "#5A4000")),
    (173, 32, True, path("M 3,17 A 13 13 0 0 1 29,17 Z", "#C8384F")
     + path("M 3,17 A 13 13 0 0 1 29,17", "none", "#8E2136", 1)
     + line(16, 5, 16, 26, "#444444", 2)
     + path("M 16,26 A 3 3 0 0 0 22,26", "none", "#444444", 2)),
    (174, 32, True, polygon([(16, 2), (27, 13), (16, 26), (5, 13)], "#2BA39A", "#1A6E68", 1)
     + line(16, 2.5, 16, 25.5, "#FFFFFF", 1) + line(5.5, 13, 26.5, 13, "#FFFFFF", 1)
     + path("M 16,26 Q 13,28 16,29.5 Q 19,31 16,31.5", "none", "#E08A1E", 1.2)),
    (175, 20, True, rrect(8, 2, 12, 10, 0.5, BLUE)
     + polygon([(4, 8.5), (16, 8.5), (10, 14.5)], BLUE)
     + path("M 3,13.5 L 3,17.5 L 17,17.5 L 17,13.5", "none", "#555555", 2)),
    (176, 16, True, indicator("#2DB84C", "#1B7A31")),
    (177, 16, True, indicator("#E0303A", "#92161E")),
    (178, 16, True, indicator("#F39A1E", "#A86008")),
    (179, 22, True, graph(1, "#2DB84C")),
    (180, 22, True, graph(2, "#F39A1E")),
    (181, 22, True, graph(3, "#E0303A")),
    (183, 128, True, rrect(4, 4, 124, 124, 26, "#EAF1FC", "#B5C8E8", 2) + logo(128, BLUE, "#FFFFFF")),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, size, transparent, ops in PICTURES:
        target = os.path.join(OUT, f"{number}.png")
        cmd = ["convert", "-size", f"{size * K}x{size * K}", "xc:none"] + ops
        cmd += ["-resize", f"{size}x{size}"]
        if transparent:
            cmd += ["-strip", "-define", "png:exclude-chunks=date,time", f"PNG32:{target}"]
        else:
            cmd += ["-background", "#1E2228", "-flatten", "-alpha", "off", "-strip",
                    "-define", "png:exclude-chunks=date,time", f"PNG24:{target}"]
        subprocess.run(cmd, check=True)


if __name__ == "__main__":
    main()
