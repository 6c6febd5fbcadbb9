#!/usr/bin/env python3
"""Writes the seeds that the project neither ships nor generates into fuzz/corpus/: a few small PNGs and
JPEGs of each kind stb_image reads, and a settings store as the game writes it. The shipped content, the
generated sounds and models and the test fixtures are added as seeds by fuzz/run.sh itself."""
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "corpus")


def png(width, height, colour_type, bits, pixels, palette=None):
    raw = b"".join(b"\0" + pixels[y * len(pixels) // height:(y + 1) * len(pixels) // height] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bits, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def put(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


put("texture", "rgba8.png", png(3, 2, 6, 8, bytes(range(0, 240, 10))))
put("texture", "rgba16.png", png(2, 2, 6, 16, bytes(range(32))))
put("texture", "grey8.png", png(4, 2, 0, 8, bytes([0, 60, 120, 250] * 2)))
put("texture", "rgb8.png", png(2, 2, 2, 8, bytes(range(12))))
put("texture", "palette.png", png(4, 1, 3, 2, bytes([0b00011011]), palette=bytes(range(12))))

# JPEGs through stb_image_write, the writer the project links anyway.
with tempfile.TemporaryDirectory() as tmp:
    src = os.path.join(tmp, "jpeg.c")
    with open(src, "w") as f:
        f.write('#include <stb_image_write.h>\n'
                'int main(int c, char** v) { unsigned char px[8 * 8 * 3];\n'
                '  for (int i = 0; i < 8 * 8 * 3; ++i) px[i] = (unsigned char)(i * 7);\n'
                '  return !(stbi_write_jpg(v[1], 8, 8, 3, px, 90) && stbi_write_jpg(v[2], 8, 8, 1, px, 50)); }\n')
    exe = os.path.join(tmp, "jpeg")
    subprocess.run(["cc", src, "-I/usr/include/stb", "-lstb", "-o", exe], check=True)
    out = os.path.join(CORPUS, "texture")
    subprocess.run([exe, os.path.join(out, "rgb.jpg"), os.path.join(out, "grey.jpg")], check=True)

# A settings store as Settings::Open leaves it, with one value of each type.
with tempfile.TemporaryDirectory() as tmp:
    db = os.path.join(tmp, "settings.db")
    con = sqlite3.connect(db)
    con.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID")
    con.executemany("INSERT INTO settings VALUES (?, ?)", [("volume", 0.5), ("level", 3), ("name", "Ash")])
    con.commit()
    con.close()
    with open(db, "rb") as f:
        put("settings", "settings.db", f.read())
print("seeds written", file=sys.stderr)
