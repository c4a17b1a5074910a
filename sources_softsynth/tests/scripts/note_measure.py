"""Measures single notes in two renders of one MIDI file: ours and a reference.

usage: note_measure.py [--drums | --release LENGTH] OURS.wav THEIRS.wav SPACING LEAD NOTE...
Note k starts at LEAD + k x SPACING seconds. For each note one line:
  note f_ours f_theirs onset_ours_ms onset_theirs_ms peak_ours_db peak_theirs_db
with the frequency of the strongest partial within a semitone of the note's
nominal fundamental (FFT of 0.3-0.8 s after the start, Hann window, zero
padding, parabolic peak interpolation; with --drums the strongest partial
from 30 Hz to 10 kHz over the first 200 ms), the first sample above 1/100 of the
note's peak, and the peak in dBFS. With --release (each note held LENGTH
seconds) four more columns: the level 20 ms after the note-off, ours and
theirs, in dB of the note's peak (the loudest 5 ms window, left and right
summed), and the time in ms from the note-off until that level first falls
below -60 dB of the peak (-1 when it never does). A last line "bad N" counts
samples of ours at or beyond full scale, or not finite.
The --choke, --correlate, --levels and --shift forms compare hits (see their
functions).
"""
import struct
import sys

import numpy as np


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(path + ": not a WAV file")
    at, fmt, frames = 12, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            frames = body
        at += 8 + size + (size & 1)
    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        x = np.frombuffer(frames, dtype="<f4").astype(np.float64)
    elif tag == 1 and bits == 16:
        x = np.frombuffer(frames, dtype="<i2").astype(np.float64) / 32768.0
    elif tag == 1 and bits == 32:
        x = np.frombuffer(frames, dtype="<i4").astype(np.float64) / 2147483648.0
    else:
        raise SystemExit(path + ": unsupported sample format")
    x = x[: len(x) // channels * channels].reshape(-1, channels)
    return x, rate


def partial(x, rate, nominal, drums=False):
    if drums:
        first = int(np.argmax(np.abs(x) > np.max(np.abs(x)) / 100))
        seg = x[first:first + int(0.2 * rate)]
    else:
        seg = x[int(0.3 * rate):int(0.8 * rate)]
    n = 1 << 18
    spec = np.abs(np.fft.rfft(seg * np.hanning(len(seg)), n))
    if drums:
        lo, hi = int(30 * n / rate), int(10000 * n / rate)
    else:
        lo, hi = int(nominal * 2 ** (-1 / 12) * n / rate), int(nominal * 2 ** (1 / 12) * n / rate) + 1
    k = lo + int(np.argmax(spec[lo:hi]))
    a, b, c = np.log(spec[k - 1:k + 2] + 1e-30)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n


def onset_ms(x, rate):
    peak = np.max(np.abs(x))
    return float(np.argmax(np.abs(x) > peak / 100)) * 1000.0 / rate if peak > 0 else -1.0


def choke(args):
    """--choke WITH.wav ALONE.wav T: after a hit at T s in both renders (one
    with an earlier hit that it should cut), the largest difference from
    T + 20 ms to T + 300 ms in dB of the earlier hit's peak."""
    a, rate = read_wav(args[0])
    b, _ = read_wav(args[1])
    t = int(float(args[2]) * rate)
    earlier = np.max(np.abs(a[:t]))
    lo, hi = t + int(0.02 * rate), t + int(0.3 * rate)
    diff = np.max(np.abs(a[lo:hi] - b[lo:hi]))
    print("choke", 20 * np.log10(diff / earlier + 1e-30) if earlier > 0 else 0.0)


def correlate(args):
    """--correlate WAV LEN T1 T2 ...: for each pair of hits starting after T1
    and T2 s, the correlation of LEN s of each from its onset."""
    x, rate = read_wav(args[0])
    mono = x.sum(axis=1)
    n = int(float(args[1]) * rate)

    def hit(t):
        seg = mono[int(t * rate):int(t * rate) + 2 * n]
        first = int(np.argmax(np.abs(seg) > np.max(np.abs(seg)) / 100))
        return seg[first:first + n]

    times = [float(v) for v in args[2:]]
    for t1, t2 in zip(times[0::2], times[1::2]):
        a, b = hit(t1), hit(t2)
        print("corr", float(np.corrcoef(a, b)[0, 1]) if np.std(a) > 0 and np.std(b) > 0 else 0.0)


def levels(args):
    """--levels OURS.wav THEIRS.wav LENGTH START...: for each START (s) one line
    "level START ours_db theirs_db", the loudest 50 ms window's RMS (left and
    right power summed) from START for LENGTH s, in dB of full scale."""
    ours, rate = read_wav(args[0])
    theirs, rate2 = read_wav(args[1])
    if rate != rate2:
        raise SystemExit("rates differ")
    length, w = float(args[2]), int(0.05 * rate)

    def loudest(x, start):
        seg = x[int(start * rate):int((start + length) * rate)]
        power = (seg ** 2).sum(axis=1)
        if len(power) < w:
            return -300.0
        mean = np.convolve(power, np.ones(w) / w, mode="valid")
        return float(10 * np.log10(np.max(mean) + 1e-30))

    for start in args[3:]:
        print("level", start, loudest(ours, float(start)), loudest(theirs, float(start)))


def shift(args):
    """--shift OURS.wav THEIRS.wav LENGTH START...: for each START (s) one line
    "shift CENTS", how far ours sits above theirs in pitch: the lag of
    the best match of the two magnitude spectra (LENGTH s from the first
    sample above 1/100 of the peak, Hann window) on a log-frequency axis of
    one-cent steps from 40 Hz to 8 kHz, searched within two octaves either
    way and refined by a parabola. It needs no fundamental: the same sample
    played at another rate moves every partial by the same interval."""
    ours, rate = read_wav(args[0])
    theirs, rate2 = read_wav(args[1])
    if rate != rate2:
        raise SystemExit("rates differ")
    length = float(args[2])
    n = 1 << 17
    grid = 40.0 * 2 ** (np.arange(0, int(1200 * np.log2(8000 / 40.0))) / 1200.0)

    def log_spectrum(x, start):
        seg = x[int(start * rate):int((start + 2 * length) * rate)].sum(axis=1)
        first = int(np.argmax(np.abs(seg) > np.max(np.abs(seg)) / 100))
        seg = seg[first:first + int(length * rate)]
        spec = np.abs(np.fft.rfft(seg * np.hanning(len(seg)), n))
        s = np.interp(grid, np.arange(len(spec)) * rate / n, spec)
        s = np.log(s + 1e-9 * np.max(s))
        return s - np.mean(s)

    span = 2400
    for start in args[3:]:
        a, b = log_spectrum(ours, float(start)), log_spectrum(theirs, float(start))
        m = len(a)
        score = np.array([np.dot(a[max(0, k):m + min(0, k)], b[max(0, -k):m - max(0, k)]) /
                          (m - abs(k)) for k in range(-span, span + 1)])
        k = int(np.argmax(score))
        lag = float(k - span)
        if 0 < k < len(score) - 1:
            p, q, r = score[k - 1:k + 2]
            if p - 2 * q + r != 0:
                lag += 0.5 * (p - r) / (p - 2 * q + r)
        print("shift", lag)


def windows_db(x, rate, peak):
    """dB of the note's peak of each 5 ms window's largest sample."""
    w = int(0.005 * rate)
    n = len(x) // w
    top = np.max(np.abs(x[: n * w]).reshape(n, w), axis=1)
    return 20 * np.log10(top / peak + 1e-30), w


def release(x, rate, off):
    peak = np.max(np.abs(x))
    if peak <= 0:
        return -300.0, -1.0
    db, w = windows_db(x, rate, peak)
    at = off + int(0.02 * rate)
    level = float(20 * np.log10(np.max(np.abs(x[at:at + w])) / peak + 1e-30))
    first = off // w
    below = np.nonzero(db[first:] < -60)[0]
    t60 = float(below[0] * w + first * w - off) * 1000.0 / rate if len(below) else -1.0
    return level, t60


def main():
    args = sys.argv[1:]
    if args[0] == "--choke":
        return choke(args[1:])
    if args[0] == "--correlate":
        return correlate(args[1:])
    if args[0] == "--levels":
        return levels(args[1:])
    if args[0] == "--shift":
        return shift(args[1:])
    drums = args[0] == "--drums"
    if drums:
        args = args[1:]
    held = None
    if args[0] == "--release":
        held, args = float(args[1]), args[2:]
    ours, rate = read_wav(args[0])
    theirs, rate2 = read_wav(args[1])
    if rate != rate2:
        raise SystemExit("rates differ")
    spacing, lead = float(args[2]), float(args[3])
    length = spacing if held is not None else min(1.5, spacing)
    for k, note in enumerate(int(n) for n in args[4:]):
        start, end = int((lead + k * spacing) * rate), int((lead + k * spacing + length) * rate)
        a, b = ours[start:end].sum(axis=1), theirs[start:end].sum(axis=1)
        nominal = 440.0 * 2 ** ((note - 69) / 12)
        pa, pb = np.max(np.abs(a)), np.max(np.abs(b))
        columns = [note, partial(a, rate, nominal, drums), partial(b, rate, nominal, drums), onset_ms(a, rate),
                   onset_ms(b, rate), 20 * np.log10(pa + 1e-30), 20 * np.log10(pb + 1e-30)]
        if held is not None:
            off = int(held * rate)
            (la, ta), (lb, tb) = release(a, rate, off), release(b, rate, off)
            columns += [la, lb, ta, tb]
        print(*columns)
    bad = int(np.sum(~np.isfinite(ours)) + np.sum(np.abs(ours) >= 1.0) + np.sum(ours <= -32767 / 32768))
    print("bad", bad)


main()
