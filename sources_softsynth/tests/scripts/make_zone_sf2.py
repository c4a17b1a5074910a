"""Writes a one-preset SoundFont (bank 0, program 0, one zone over a looped
sine) whose zone sets the generators given as NUMBER=AMOUNT arguments.

usage: make_zone_sf2.py OUT.sf2 [--no-samples] [GEN=AMOUNT ...]
With --no-samples the sample chunk is empty (the headers still name the sine).
"""
import math
import struct
import sys


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def riff_list(tag, body):
    return chunk(b"LIST", tag + body)


def name20(s):
    return s.encode("ascii")[:19].ljust(20, b"\0")


def main():
    out = sys.argv[1]
    no_samples = "--no-samples" in sys.argv[2:]
    gens = [tuple(int(x) for x in a.split("=")) for a in sys.argv[2:] if a != "--no-samples"]
    frames = 1000
    samples = [int(12000 * math.sin(2 * math.pi * i * 441 / 44100)) for i in range(frames)]
    smpl = b"" if no_samples else struct.pack("<%dh" % frames, *samples) + b"\0\0" * 46
    info = riff_list(b"INFO", chunk(b"ifil", struct.pack("<HH", 2, 1)) + chunk(b"isng", b"EMU8000\0") +
                     chunk(b"INAM", b"zone fixture\0\0"))
    sdta = riff_list(b"sdta", chunk(b"smpl", smpl))
    phdr = (name20("Zone") + struct.pack("<HHHIII", 0, 0, 0, 0, 0, 0) +
            name20("EOP") + struct.pack("<HHHIII", 0, 0, 1, 0, 0, 0))
    pbag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 1, 0)
    pmod = b"\0" * 10
    pgen = struct.pack("<Hh", 41, 0) + struct.pack("<Hh", 0, 0)
    inst = name20("Zone") + struct.pack("<H", 0) + name20("EOI") + struct.pack("<H", 1)
    igen_list = [(g, a) for g, a in gens] + [(54, 1), (53, 0)]
    ibag = struct.pack("<HH", 0, 0) + struct.pack("<HH", len(igen_list), 0)
    imod = b"\0" * 10
    igen = b"".join(struct.pack("<Hh", g, a) for g, a in igen_list) + struct.pack("<Hh", 0, 0)
    shdr = (name20("sine") + struct.pack("<IIIIIBbHH", 0, frames, 100, 900, 44100, 60, 0, 0, 1) +
            name20("EOS") + struct.pack("<IIIIIBbHH", 0, 0, 0, 0, 0, 0, 0, 0, 0))
    pdta = riff_list(b"pdta", chunk(b"phdr", phdr) + chunk(b"pbag", pbag) + chunk(b"pmod", pmod) +
                     chunk(b"pgen", pgen) + chunk(b"inst", inst) + chunk(b"ibag", ibag) +
                     chunk(b"imod", imod) + chunk(b"igen", igen) + chunk(b"shdr", shdr))
    with open(out, "wb") as f:
        f.write(chunk(b"RIFF", b"sfbk" + info + sdta + pdta))


if __name__ == "__main__":
    main()
