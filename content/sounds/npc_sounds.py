#!/usr/bin/env python3
"""Writes the NPC voice, footstep and gunshot clips next to this script: 16-bit mono 22050 Hz WAV.

The clips are made, not recorded: a voice is a buzzing pitch glide through two vowel-like resonances, a
footstep a short thud of filtered noise, a shot a loud crack with a falling tail. Run it again after a change;
the noise is seeded, so the files come out byte for byte the same.
"""
import math
import random

from clip_file import RATE, write_clip

PEAK = 32000  # of 32767


def write(name, samples):
    write_clip(name, samples, PEAK)


def envelope(i, n, attack=0.02, release=0.2):
    t = i / n
    return min(1.0, t / attack) * min(1.0, (1.0 - t) / release)


def voice(seconds, f_start, f_end, vowels, rng):
    n = int(seconds * RATE)
    out, phase, lp1, lp2 = [], 0.0, 0.0, 0.0
    for i in range(n):
        f = f_start + (f_end - f_start) * i / n
        phase += f / RATE
        buzz = (phase % 1.0) * 2.0 - 1.0 + 0.05 * (rng.random() - 0.5)
        a, b = vowels[min(len(vowels) - 1, i * len(vowels) // n)]
        lp1 += a * (buzz - lp1)  # two one-pole smoothings stand in for the mouth's resonances
        lp2 += b * (lp1 - lp2)
        out.append((lp1 - 0.6 * lp2) * envelope(i, n))
    return out


def noise_burst(seconds, smooth, decay, rng):
    n = int(seconds * RATE)
    out, lp = [], 0.0
    for i in range(n):
        lp += smooth * ((rng.random() * 2.0 - 1.0) - lp)
        out.append(lp * math.exp(-decay * i / RATE) * envelope(i, n, attack=0.002, release=0.1))
    return out


def main():
    rng = random.Random(14)
    write("npc_shot", noise_burst(0.35, 0.7, 14.0, rng))
    write("npc_step1", noise_burst(0.12, 0.08, 30.0, rng))
    write("npc_step2", noise_burst(0.12, 0.1, 34.0, rng))
    write("npc_alert", voice(0.45, 220, 330, [(0.3, 0.05), (0.5, 0.1)], rng))
    write("npc_taunt", voice(0.6, 180, 140, [(0.4, 0.08), (0.2, 0.04), (0.45, 0.1)], rng))
    write("npc_follow", voice(0.4, 170, 200, [(0.35, 0.06), (0.5, 0.12)], rng))
    write("npc_stay", voice(0.35, 190, 150, [(0.5, 0.1), (0.3, 0.05)], rng))
    write("npc_move", voice(0.5, 160, 210, [(0.3, 0.06), (0.45, 0.1), (0.35, 0.07)], rng))
    write("npc_joke", voice(0.9, 200, 260, [(0.4, 0.1), (0.25, 0.05), (0.5, 0.12), (0.3, 0.06)], rng))
    write("boss_roar", voice(0.9, 90, 60, [(0.2, 0.04), (0.35, 0.07)], rng))


if __name__ == "__main__":
    main()
