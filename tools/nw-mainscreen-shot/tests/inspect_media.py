"""Reads the tool's output files with the standard library only.

  inspect_media.py rms FILE.wav          the RMS level of all samples, in dBFS
                                         ("-inf" for digital silence)
  inspect_media.py png FILE.png X Y W H  the picture's width and height, then the
                                         number of distinct colours inside the region
"""
import math
import struct
import sys
import wave
import zlib


def rms_dbfs(path):
    with wave.open(path, 'rb') as w:
        if w.getsampwidth() != 2:
            raise SystemExit('only 16-bit WAVE files are read here')
        frames = w.readframes(w.getnframes())
    count = len(frames) // 2
    if count == 0:
        raise SystemExit('no samples')
    total = 0
    for (v,) in struct.iter_unpack('<h', frames):
        total += v * v
    rms = math.sqrt(total / count) / 32768.0
    return '-inf' if rms == 0 else '%.2f' % (20 * math.log10(rms))


def png_rows(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise SystemExit('not a PNG file')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4, 0: 1, 4: 2}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise SystemExit('unsupported PNG layout')
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, p = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def region_colours(path, x, y, w, h):
    width, height, channels, rows = png_rows(path)
    colours = set()
    for row in rows[max(0, y):min(height, y + h)]:
        for col in range(max(0, x), min(width, x + w)):
            colours.add(row[col * channels:(col + 1) * channels])
    return width, height, len(colours)


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'rms':
        print(rms_dbfs(sys.argv[2]))
    elif len(sys.argv) == 7 and sys.argv[1] == 'png':
        print(*region_colours(sys.argv[2], *map(int, sys.argv[3:7])))
    else:
        raise SystemExit(__doc__)
