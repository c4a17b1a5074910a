#!/usr/bin/env python3
"""Writes the hardware instruments' voice lists (hardware-1.json ... hardware-7.json)
into a folder: our own small lists, General MIDI program names sorted into three
categories over two banks; instrument 6 has one unnamed bank (no bank list).

usage: generate.py OUT_FOLDER
"""
import json
import os
import sys
import tempfile

GM = [
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavinet",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
    "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1",
    "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
]

CATEGORIES = [
    {"name": "Keyboard", "subCategories": ["Piano", "Chromatic Perc.", "Organ"]},
    {"name": "Guitar", "subCategories": ["Acoustic", "Electric"]},
    {"name": "Bass", "subCategories": ["Acoustic & Electric", "Synth"]},
]


def place(gm):
    """The (category, sub-category) of a General MIDI program number."""
    if gm < 8:
        return 0, 0
    if gm < 16:
        return 0, 1
    if gm < 24:
        return 0, 2
    if gm < 26:
        return 1, 0
    if gm < 32:
        return 1, 1
    return 2, 0 if gm < 38 else 1


def voices(programs, group):
    out = []
    for index, gm in enumerate(programs):
        category, sub = place(gm)
        # Sixteen voices a group: A01..A16, B01..
        out.append({"name": GM[gm], "category": category, "subCategory": sub,
                    "group": "%s%02d" % (chr(ord(group) + index // 16), index % 16 + 1)})
    return out


def instrument_list(device):
    # Bank A: the keyboards; bank B: guitars and basses, then four pianos again,
    # so that a category gathers voices of both banks.
    bank_a = {"name": "PRESET", "number": 0x3F00 + (device - 1) * 0x10,
              "voices": voices(list(range(0, 24)), "A")}
    bank_b = {"name": "GM", "number": 0x3F02, "voices": voices(list(range(24, 40)) + [0, 1, 2, 3], "C")}
    if device == 6:
        return {"hasBanks": False, "categories": CATEGORIES,
                "banks": [{"name": "", "number": 0x3F00, "voices": voices(list(range(0, 40)), "A")}]}
    return {"hasBanks": True, "categories": CATEGORIES, "banks": [bank_a, bank_b]}


def main(argv):
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(argv) != 2:
        print("usage: generate.py OUT_FOLDER", file=sys.stderr)
        return 2
    folder = argv[1]
    try:
        os.makedirs(folder, exist_ok=True)
        for device in range(1, 8):
            target = os.path.join(folder, "hardware-%d.json" % device)
            fd, tmp = tempfile.mkstemp(dir=folder, prefix=".hardware-")
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                json.dump(instrument_list(device), f, indent=1, ensure_ascii=False)
                f.write("\n")
            os.replace(tmp, target)
    except OSError as e:
        print("generate.py: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
