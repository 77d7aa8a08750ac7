#!/usr/bin/env python3
"""Writes the door clips next to this script: 16-bit mono 22050 Hz WAV.

Made, not recorded: a hinge is a creak (a rasping pitch wobble) over a soft knock, a locked door a rattle of
short clacks, a sliding door and the hangar door a rumble of low filtered noise rising or falling with a clunk at
its end. The noise is seeded, so the files come out byte for byte the same.
"""
import math
import os
import random
import struct
import wave

RATE = 22050  # samples per second
PEAK = 30000  # of 32767


def write(name, samples):
    top = max(1e-9, max(abs(s) for s in samples))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(PEAK * s / top)) for s in samples))


def knock(n, at, rng, pitch=90.0, decay=40.0):
    out = [0.0] * n
    start = int(at * RATE)
    for i in range(start, n):
        t = (i - start) / RATE
        out[i] = math.exp(-decay * t) * (math.sin(2 * math.pi * pitch * t) + 0.3 * rng.uniform(-1, 1))
    return out


def rumble(seconds, rising, rng):
    n = int(seconds * RATE)
    out, level = [], 0.0
    for i in range(n):
        level += 0.02 * (rng.uniform(-1, 1) - level)
        t = i / n
        swell = min(1.0, t / 0.1) * min(1.0, (1.0 - t) / 0.2)
        hum = math.sin(2 * math.pi * (45 + (20 if rising else -10) * t) * i / RATE)
        out.append(swell * (6 * level + 0.4 * hum))
    return [a + 0.8 * b for a, b in zip(out, knock(n, seconds - 0.15, rng, 70.0, 25.0))]


def main():
    rng = random.Random(15)
    n = int(0.7 * RATE)
    creak = []
    for i in range(n):
        t = i / RATE
        f = 380 + 120 * math.sin(2 * math.pi * 3.0 * t)
        raspy = 1.0 if math.sin(2 * math.pi * f * t) > 0.6 else -0.2
        creak.append(0.5 * raspy * min(1.0, t / 0.05) * max(0.0, 1.0 - t / 0.6))
    write("door_swing", [a + b for a, b in zip(creak, knock(n, 0.55, rng))])
    n = int(0.45 * RATE)
    rattle = [0.0] * n
    for at in (0.0, 0.12, 0.22, 0.3):
        rattle = [a + b for a, b in zip(rattle, knock(n, at, rng, 240.0, 70.0))]
    write("door_rattle", rattle)
    write("door_slide", rumble(0.9, True, rng))
    write("hangar_open", rumble(1.0, True, rng))
    write("hangar_close", rumble(1.0, False, rng))


if __name__ == "__main__":
    main()
