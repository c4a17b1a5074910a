"""Checks filter words against independent designs.

stdin: one case a line: "MODE KIND RATE FREQ GAIN Q NS DS B0 B1 B2 A1 A2" (form-2 words).
MODE "shape": the decoded filter's impulse response, measured at DC, the corner
and Nyquist, must match the kind's analog shape (TOL dB; "0" means below -40 dB).
MODE "sox": sox's own biquad of the same design (its effect named in FREQ's place
by the caller's table) must agree within 0.5 % of the peak gain, 20 Hz - 20 kHz.
Prints one line per failing case and "ok N" at the end.
"""
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

N = 16384


def impulse_response(words, ns, ds):
    b0, b1, b2, a1, a2 = words
    sn, sd = (16 >> ns) * 2048, (16 >> ds) * 2048
    b = np.array([b0, b1, b2], dtype=float) / sn
    a1, a2 = a1 / sd, a2 / sd
    h = np.zeros(N)
    y1 = y2 = 0.0
    x = np.zeros(N + 2)
    x[2] = 1.0
    for n in range(N):
        y = b[0] * x[n + 2] + b[1] * x[n + 1] + b[2] * x[n] + a1 * y1 + a2 * y2
        h[n] = y
        y2, y1 = y1, y
    return h


def response_at(h, rate, f):
    n = np.arange(len(h))
    return abs(np.sum(h * np.exp(-2j * math.pi * f / rate * n)))


def shape(kind, g, q):
    G = 10 ** ((g - 64) / 20)
    Q = q / 10
    boost = g >= 64
    s1 = math.sqrt((1 + G * G) / 2) if boost else G * math.sqrt(2 / (1 + G * G))
    s2 = (1 + G) / 2 if boost else 2 * G / (1 + G)
    return {0: (G, G / math.sqrt(2), 0), 1: (0, G / math.sqrt(2), G), 2: (G, s1, 1), 3: (1, s1, G),
            4: (G, G * Q, 0), 5: (0, G * Q, G), 6: (G, s2, 1), 7: (1, s2, G), 8: (0, 1, 0),
            9: (1, 0, 1), 10: (1, G, 1), 11: (G, G, G)}.get(kind, (0, 0, 0))


def check_shape(fields, tol, failures):
    kind, rate, freq, g, q, ns, ds = fields[:7]
    h = impulse_response(fields[7:12], ns, ds)
    points = (1e-9, freq, rate / 2)
    for name, f, want in zip(("dc", "corner", "nyquist"), points, shape(kind, g, q)):
        got = response_at(h, rate, f)
        if want == 0:
            ok = got < 0.01
        else:
            ok = got > 0 and abs(20 * math.log10(got / want)) <= tol
        if not ok:
            failures.append(f"kind {kind} rate {rate} f {freq} g {g} q {q} {name}: got {got:.5f} want {want:.5f}")


def check_sox(effect, fields, failures):
    kind, rate, freq, g, q, ns, ds = fields[:7]
    h = impulse_response(fields[7:12], ns, ds)
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.f32"), os.path.join(tmp, "out.f32")
        x = np.zeros(N, dtype="<f4")
        x[0] = 0.25  # headroom for boosts; scaled back below
        x.tofile(src)
        fmt = ["-t", "f32", "-r", str(rate), "-c", "1"]
        subprocess.run(["sox", "-D", "-V1"] + fmt + [src] + fmt + [dst] + effect.split(), check=True)
        hs = np.fromfile(dst, dtype="<f4").astype(float) / 0.25
    H, Hs = np.abs(np.fft.rfft(h)), np.abs(np.fft.rfft(hs[:N], n=N))
    f = np.fft.rfftfreq(N, 1 / rate)
    band = (f >= 20) & (f <= 20000)
    err = np.max(np.abs(H[band] - Hs[band]))
    peak = np.max(H[band])
    if err > 0.005 * peak:
        failures.append(f"sox '{effect}' rate {rate} kind {kind} g {g}: max diff {err:.5f} peak {peak:.5f}")


def main():
    failures, count = [], 0
    for line in sys.stdin:
        parts = line.split("|")
        head = parts[0].split()
        if not head:
            continue
        mode = head[0]
        fields = [float(v) if "." in v else int(v) for v in head[1:]]
        if mode == "shape":
            check_shape(fields[1:], fields[0], failures)
        else:
            check_sox(parts[1].strip(), fields, failures)
        count += 1
    for f in failures:
        print(f)
    print(f"ok {count - len(failures)} of {count}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
