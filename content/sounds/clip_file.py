"""The one way the sound scripts here write a clip: 16-bit mono 22050 Hz WAV, scaled so its loudest sample
reaches peak (of 32767)."""
import os
import struct
import wave

RATE = 22050  # samples per second
HERE = os.path.dirname(os.path.abspath(__file__))


def write_clip(name, samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(peak * s / top)) for s in samples))
