#!/usr/bin/env python3
"""Writes the door, drawer and radio clips and the HUD's hand icon next to where they belong.

Sounds are 16-bit mono 22050 Hz WAV, made, not recorded: a door is a low rumble with a clunk at its end, a
locked door two dull knocks, a drawer a short wooden slide, the radio a few bars of a wavering tune through a
narrow band. The hand is a white outline of an open hand on a clear 48x48 PNG. The noise is seeded, so the
files come out byte for byte the same on every run.
"""
import math
import os
import random
import struct
import zlib

from clip_file import RATE, write_clip

PEAK = 30000  # of 32767
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples):
    write_clip(name, samples, PEAK)


def noise(n, rng, smooth):
    out, lp = [], 0.0
    for _ in range(n):
        lp += (rng.uniform(-1, 1) - lp) * smooth
        out.append(lp)
    return out


def door(rng):
    n = int(1.1 * RATE)
    rumble = noise(n, rng, 0.04)
    out = []
    for i in range(n):
        t = i / RATE
        hum = 0.5 * math.sin(2 * math.pi * 55 * t) + 0.3 * math.sin(2 * math.pi * 83 * t)
        body = (hum + 2.0 * rumble[i]) * min(1.0, t / 0.08) * max(0.0, 1.0 - t / 1.0)
        clunk = math.sin(2 * math.pi * 70 * (t - 0.95)) * math.exp(-(t - 0.95) * 30) if t > 0.95 else 0.0
        out.append(body + 1.5 * clunk)
    return out


def locked(rng):
    n = int(0.5 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for at in (0.0, 0.22):
            if t >= at:
                u = t - at
                s += math.sin(2 * math.pi * 140 * u) * math.exp(-u * 40) + 0.3 * rng.uniform(-1, 1) * math.exp(-u * 80)
        out.append(s)
    return out


def drawer(rng):
    n = int(0.45 * RATE)
    scrape = noise(n, rng, 0.3)
    return [scrape[i] * math.sin(math.pi * i / n) * (1.0 + 0.5 * math.sin(2 * math.pi * 18 * i / RATE))
            for i in range(n)]


def radio(rng):
    notes = [392, 440, 494, 523, 494, 440, 392, 330, 349, 392, 440, 392]  # Hz, a quarter second each
    beat = int(0.25 * RATE)
    out = []
    for k, f in enumerate(notes):
        for i in range(beat):
            t = (k * beat + i) / RATE
            wobble = 1.0 + 0.004 * math.sin(2 * math.pi * 5 * t)
            tone = math.sin(2 * math.pi * f * wobble * t) + 0.4 * math.sin(4 * math.pi * f * wobble * t)
            out.append(tone * min(1.0, i / 200) * min(1.0, (beat - i) / 600) + 0.08 * rng.uniform(-1, 1))
    return out


def png(path, size, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def hand(x, y):
    # A palm and four fingers with a thumb, as rounded boxes; drawn white with a dark rim.
    def inside(px, py, grow):
        boxes = [(14, 22, 34, 42, 6), (14, 6, 19, 26, 2.5), (20, 3, 25, 26, 2.5), (26, 4, 31, 26, 2.5),
                 (32, 8, 37, 28, 2.5)]
        for x0, y0, x1, y1, r in boxes:
            dx = max(x0 + r - px, 0, px - (x1 - r))
            dy = max(y0 + r - py, 0, py - (y1 - r))
            if math.hypot(dx, dy) <= r + grow:
                return True
        # The thumb leans out to the left.
        u, v = px - 12, py - 28
        return math.hypot(u * 0.8 + v * 0.6, (-u * 0.6 + v * 0.8) * 0.35) <= 4.5 + grow

    cx, cy = x + 0.5, y + 0.5
    if inside(cx, cy, 0):
        return (255, 255, 255, 240)
    if inside(cx, cy, 1.5):
        return (20, 20, 20, 200)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    rng = random.Random(15)
    write("door", door(rng))
    write("door_locked", locked(rng))
    write("drawer", drawer(rng))
    write("radio", radio(rng))
    png(os.path.join(HERE, "..", "textures", "hand.png"), 48, hand)
