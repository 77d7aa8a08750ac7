#!/usr/bin/env python3
"""Writes the bundled meshes (content/meshes) and textures (content/textures): small models and pictures made
from code, so that every byte of them can be read and remade. Standard library only.

    python3 scripts/make_meshes.py [CONTENT_DIR]

glTF's own frame: y up, the model's front facing +Z. Faces wind counter-clockwise seen from outside."""

import base64
import json
import math
import struct
import sys
import zlib
from pathlib import Path

# -- geometry -----------------------------------------------------------------------------------------------------


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def unit(a):
    n = math.sqrt(dot(a, a))
    return [c / n for c in a]


class Part:
    """One primitive: flat-shaded polygons in one material."""

    def __init__(self, material):
        self.material = material
        self.positions, self.normals, self.uvs, self.indices = [], [], [], []

    def polygon(self, corners, outward, uvs=None):
        # Turned so that it winds counter-clockwise seen from the outward side.
        if dot(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])), outward) < 0:
            corners = corners[::-1]
            uvs = uvs[::-1] if uvs else None
        n = unit(outward)
        base = len(self.positions)
        for i, c in enumerate(corners):
            self.positions.append(c)
            self.normals.append(n)
            self.uvs.append(uvs[i] if uvs else [0.0, 0.0])
        for i in range(1, len(corners) - 1):
            self.indices += [base, base + i, base + i + 1]

    def box(self, center, size):
        cx, cy, cz = center
        hx, hy, hz = (s / 2 for s in size)
        quad_uv = [[0, 1], [1, 1], [1, 0], [0, 0]]
        for axis in range(3):
            for sign in (-1, 1):
                n = [0.0, 0.0, 0.0]
                n[axis] = float(sign)
                u, v = [(axis + 1) % 3, (axis + 2) % 3]
                corners = []
                for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    p = [0.0, 0.0, 0.0]
                    p[axis] = sign * [hx, hy, hz][axis]
                    p[u] = du * [hx, hy, hz][u]
                    p[v] = dv * [hx, hy, hz][v]
                    corners.append([p[0] + cx, p[1] + cy, p[2] + cz])
                self.polygon(corners, n, quad_uv)
        return self


# -- glTF ---------------------------------------------------------------------------------------------------------


def gltf_document(materials, meshes, nodes, roots):
    """meshes: lists of Parts; nodes: dicts of glTF node fields. Returns the JSON document and its one buffer."""
    blob = bytearray()
    views, accessors = [], []

    def add(data, fmt, count, gltf_type, component, target, bounds=False):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        accessor = {"bufferView": len(views) - 1, "componentType": component, "count": count, "type": gltf_type}
        if bounds:
            accessor["min"] = [min(p[i] for p in fmt) for i in range(3)]
            accessor["max"] = [max(p[i] for p in fmt) for i in range(3)]
        accessors.append(accessor)
        return len(accessors) - 1

    gltf_meshes = []
    for parts in meshes:
        primitives = []
        for part in parts:
            flat = lambda rows: [x for r in rows for x in r]
            pos = add(struct.pack("<%df" % (3 * len(part.positions)), *flat(part.positions)), part.positions,
                      len(part.positions), "VEC3", 5126, 34962, bounds=True)
            nrm = add(struct.pack("<%df" % (3 * len(part.normals)), *flat(part.normals)), None, len(part.normals),
                      "VEC3", 5126, 34962)
            uv = add(struct.pack("<%df" % (2 * len(part.uvs)), *flat(part.uvs)), None, len(part.uvs), "VEC2", 5126,
                     34962)
            idx = add(struct.pack("<%dH" % len(part.indices), *part.indices), None, len(part.indices), "SCALAR", 5123,
                      34963)
            primitives.append({"attributes": {"POSITION": pos, "NORMAL": nrm, "TEXCOORD_0": uv}, "indices": idx,
                               "material": part.material, "mode": 4})
        gltf_meshes.append({"primitives": primitives})
    while len(blob) % 4:
        blob.append(0)
    doc = {
        "asset": {"version": "2.0", "generator": "fieldops scripts/make_meshes.py"},
        "scene": 0,
        "scenes": [{"nodes": roots}],
        "nodes": nodes,
        "meshes": gltf_meshes,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    return doc, bytes(blob)


def write_gltf(path, doc, blob):
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(blob).decode("ascii")
    path.write_text(json.dumps(doc, separators=(",", ":")) + "\n")


def write_glb(path, doc, blob):
    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    text += b" " * (-len(text) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(blob), b"BIN\0") + blob
    path.write_bytes(struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks)


def material(name, rgba, emissive=None):
    m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": rgba, "metallicFactor": 0.0,
                                               "roughnessFactor": 0.8}}
    if emissive:
        m["emissiveFactor"] = emissive
    return m


def crate():
    """A wooden crate, 1 m a side, resting on its base at the origin: planks on a darker frame."""
    frame, planks = Part(1), Part(0)
    planks.box([0, 0.5, 0], [0.92, 0.92, 0.92])
    edge, length = 0.1, 1.0
    for a in (-1, 1):
        for b in (-1, 1):
            off = (length - edge) / 2
            frame.box([a * off, 0.5, b * off], [edge, length, edge])  # uprights
            frame.box([a * off, 0.5 + b * off, 0], [edge, edge, length])  # rails along z
            frame.box([0, 0.5 + b * off, a * off], [length, edge, edge])  # rails along x
    materials = [material("wood", [0.62, 0.43, 0.22, 1.0]), material("frame", [0.38, 0.25, 0.12, 1.0])]
    return gltf_document(materials, [[planks, frame]], [{"name": "crate", "mesh": 0}], [0])


def briefcase():
    """A briefcase standing on its base, its face toward +Z; the handle is a child node set on top."""
    case, trim, handle = Part(0), Part(1), Part(1)
    case.box([0, 0.18, 0], [0.5, 0.34, 0.12])
    for x in (-0.15, 0.15):
        trim.box([x, 0.33, 0.062], [0.05, 0.03, 0.01])  # clasps on the front
    handle.box([0, 0.045, 0], [0.16, 0.025, 0.03])
    for x in (-0.07, 0.07):
        handle.box([x, 0.015, 0], [0.02, 0.035, 0.03])
    materials = [material("leather", [0.12, 0.09, 0.07, 1.0]), material("brass", [0.85, 0.68, 0.25, 1.0])]
    nodes = [{"name": "briefcase", "mesh": 0, "children": [1]},
             {"name": "handle", "mesh": 1, "translation": [0, 0.35, 0]}]
    return gltf_document(materials, [[case, trim], [handle]], nodes, [0])


def ramp():
    """A wedge 2 m wide and 4 m long rising from the ground at -Z to 1 m at +Z: about 14 degrees."""
    w, l, h = 1.0, 2.0, 1.0
    part = Part(0)
    part.polygon([[-w, 0, -l], [w, 0, -l], [w, 0, l], [-w, 0, l]], [0, -1, 0])  # base
    part.polygon([[-w, 0, l], [w, 0, l], [w, h, l], [-w, h, l]], [0, 0, 1])  # high end
    part.polygon([[-w, 0, -l], [w, 0, -l], [w, h, l], [-w, h, l]], [0, 2 * l, -h])  # slope
    for x in (-w, w):
        part.polygon([[x, 0, -l], [x, 0, l], [x, h, l]], [x, 0, 0])  # sides
    materials = [material("concrete", [0.55, 0.55, 0.58, 1.0])]
    return gltf_document(materials, [[part]], [{"name": "ramp", "mesh": 0}], [0])


# -- PNG ----------------------------------------------------------------------------------------------------------


def write_png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a) bytes; y runs down from the top row."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8 bits, RGBA
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                     chunk(b"IEND", b""))


def logo(x, y, size=128):
    """An orange target ring on a dark disc, crossed by a white chevron."""
    c = (size - 1) / 2
    dx, dy = (x - c) / c, (y - c) / c
    r = math.hypot(dx, dy)
    if r > 1.0:
        return (0, 0, 0, 0)
    if abs(dy + 0.1 - abs(dx) * 0.8) < 0.12 and abs(dx) < 0.6:
        return (245, 245, 240, 255)
    if 0.72 < r < 0.9:
        return (240, 130, 30, 255)
    return (28, 34, 40, 255)


def crosshair(x, y, size=32):
    """Four white ticks with a dark edge around an open centre; transparent elsewhere."""
    c = size // 2
    dx, dy = abs(x - c + 0.5), abs(y - c + 0.5)
    tick = (dx < 1.0 and 4 <= dy <= 12) or (dy < 1.0 and 4 <= dx <= 12)
    edge = (dx < 2.0 and 3 <= dy <= 13) or (dy < 2.0 and 3 <= dx <= 13)
    if tick:
        return (255, 255, 255, 230)
    if edge:
        return (0, 0, 0, 140)
    return (0, 0, 0, 0)


def main():
    content = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "content"
    meshes, textures = content / "meshes", content / "textures"
    meshes.mkdir(parents=True, exist_ok=True)
    textures.mkdir(parents=True, exist_ok=True)
    write_gltf(meshes / "crate.gltf", *crate())
    write_gltf(meshes / "briefcase.gltf", *briefcase())
    write_glb(meshes / "ramp.glb", *ramp())
    write_png(textures / "logo.png", 128, 128, logo)
    write_png(textures / "crosshair.png", 32, 32, crosshair)


if __name__ == "__main__":
    main()
