#!/usr/bin/env python3
"""Photographs kept in formats of their own, for subject-quality.sh.
  unpack-photographs.py rcc FOLDER BUNDLE...           the files of Qt resource bundles (GCompris)
  unpack-photographs.py pzl FOLDER JPEGTRAN PUZZLE...  the picture of each jigzo puzzle, as NAME.jpg
"""
import os
import re
import struct
import subprocess
import sys
import zlib

DIRECTORY, ZLIB = 0x2, 0x1


def extract(bundle, folder):
    b = open(bundle, 'rb').read()
    if b[:4] != b'qres':
        sys.exit(f'{bundle}: not a Qt resource bundle')
    version, tree, data, names = struct.unpack('>iiii', b[4:20])
    entry = 14 if version == 1 else 22  # later versions add a time stamp to each entry

    def name(offset):
        length, = struct.unpack('>H', b[names + offset:names + offset + 2])
        return b[names + offset + 6:names + offset + 6 + 2 * length].decode('utf-16-be')

    def walk(index, path):
        at = tree + index * entry
        name_offset, flags = struct.unpack('>iH', b[at:at + 6])
        here = os.path.join(path, name(name_offset)) if index else path
        if flags & DIRECTORY:
            count, first = struct.unpack('>ii', b[at + 6:at + 14])
            for child in range(count):
                walk(first + child, here)
            return
        offset, = struct.unpack('>i', b[at + 10:at + 14])
        size, = struct.unpack('>I', b[data + offset:data + offset + 4])
        blob = b[data + offset + 4:data + offset + 4 + size]
        if flags & ZLIB:
            blob = zlib.decompress(blob[4:])  # after the size it unpacks to
        elif flags & ~ZLIB:
            return  # zstd: none of the bundles read here use it
        target = os.path.join(folder, here)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as out:
            out.write(blob)

    walk(0, '')


def puzzle(path, folder, jpegtran):
    # Named parts, each "NAME\nSIZE\n" and its bytes, a name right after the bytes before it. The
    # last JPEG is the pieces' texture, the picture whole in its top left corner, as large as the
    # "image 0 0 W H" line says.
    b = open(path, 'rb').read()
    size = re.search(rb'\nimage 0 0 ([0-9]+) ([0-9]+) ', b)
    parts = [m for m in re.finditer(rb'([A-Za-z0-9_-]+)\.jpg\n([0-9]+)\n', b) if not m.group(1).endswith(b'-t')]
    if not size or not parts:
        sys.exit(f'{path}: not a jigzo puzzle')
    start = parts[-1].end()
    texture = os.path.join(folder, 'texture.jpg')
    with open(texture, 'wb') as out:
        out.write(b[start:start + int(parts[-1].group(2))])
    name = os.path.splitext(os.path.basename(path))[0] + '.jpg'
    crop = f'{int(size.group(1))}x{int(size.group(2))}+0+0'
    subprocess.run([jpegtran, '-crop', crop, '-outfile', os.path.join(folder, name), texture], check=True)
    os.remove(texture)


if sys.argv[1] == 'rcc':
    for bundle in sys.argv[3:]:
        extract(bundle, sys.argv[2])
else:
    os.makedirs(sys.argv[2], exist_ok=True)
    for p in sys.argv[4:]:
        puzzle(p, sys.argv[2], sys.argv[3])
