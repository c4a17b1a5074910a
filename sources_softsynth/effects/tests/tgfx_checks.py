"""Checks of the effect blocks through nw-tgfx, measured with numpy.

usage: tgfx_checks.py NW_TGFX CHECK WORKDIR
Each check renders WAV files with nw-tgfx, measures them here and prints
one line per figure; a failed figure exits 1 with the reason.
"""
import math
import os
import subprocess
import sys
import wave

import numpy as np

TOOL, CHECK, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def write_wav(path, rate, left, right=None):
    """16-bit PCM, written by the standard library (not by our code)."""
    chans = 1 if right is None else 2
    data = np.asarray(left, dtype=np.float64)
    if right is not None:
        data = np.stack([data, np.asarray(right, dtype=np.float64)], axis=1).reshape(-1)
    pcm = np.clip(np.round(data * 32767.0), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(chans)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def read_float_wav(path):
    """Reads the float WAV nw-tgfx writes: RIFF chunks parsed here."""
    raw = open(path, 'rb').read()
    assert raw[:4] == b'RIFF' and raw[8:12] == b'WAVE', 'not a WAV'
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], int.from_bytes(raw[pos + 4:pos + 8], 'little')
        body = raw[pos + 8:pos + 8 + size]
        if cid == b'fmt ':
            fmt = body
        elif cid == b'data':
            data = body
        pos += 8 + size + (size & 1)
    tag = int.from_bytes(fmt[0:2], 'little')
    chans = int.from_bytes(fmt[2:4], 'little')
    rate = int.from_bytes(fmt[4:8], 'little')
    bits = int.from_bytes(fmt[14:16], 'little')
    assert tag in (3, 0xFFFE) and bits == 32 and chans == 2, 'not float stereo'
    x = np.frombuffer(data, dtype='<f4').reshape(-1, 2)
    return rate, x[:, 0].astype(np.float64), x[:, 1].astype(np.float64)


def render(block, typ, signal_left, rate, params=(), right=None, tail=0, frames=64, mode=None, name='x'):
    src = os.path.join(WORK, name + '_in.wav')
    dst = os.path.join(WORK, name + '_out.wav')
    write_wav(src, rate, signal_left, right)
    cmd = [TOOL, block, typ, src, dst, '--frames', str(frames), '--tail', str(tail)]
    for n, v in params:
        cmd += ['--param', '%d=%d' % (n, v)]
    if mode is not None:
        cmd += ['--mode', str(mode)]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit('nw-tgfx failed: %s %s' % (' '.join(cmd), r.stderr))
    out_rate, l, rr = read_float_wav(dst)
    assert out_rate == rate
    return l, rr


def impulse(n, amp=1.0):
    x = np.zeros(n)
    x[0] = amp
    return x


def check(name, ok, detail):
    print('%s: %s %s' % ('ok' if ok else 'FAIL', name, detail))
    if not ok:
        failures.append(name)


def first_nonzero(x, thr=0.0):
    idx = np.nonzero(np.abs(x) > thr)[0]
    return int(idx[0]) if len(idx) else -1


# --- reverb -----------------------------------------------------------------

def biquad(x, b, a):
    """Direct form I, one sample at a time (no scipy here)."""
    y = np.zeros(len(x))
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = b
    a1, a2 = a
    for i, v in enumerate(x.tolist()):
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, out
        y[i] = out
    return y


def octave_band(x, rate, fc):
    """An octave band around fc: two band-pass biquads (constant peak gain)."""
    w0 = 2 * math.pi * fc / rate
    q = math.sqrt(2)
    alpha = math.sin(w0) / (2 * q)
    a0 = 1 + alpha
    b = (alpha / a0, 0.0, -alpha / a0)
    a = (-2 * math.cos(w0) / a0, (1 - alpha) / a0)
    return biquad(biquad(x, b, a), b, a)


def t30(x, rate):
    """Schroeder backward integration; T30 from the −5 to −35 dB span."""
    e = np.cumsum((x ** 2)[::-1])[::-1]
    e = e / e[0]
    db = 10 * np.log10(np.maximum(e, 1e-30))
    i5 = np.argmax(db <= -5)
    i35 = np.argmax(db <= -35)
    t = np.arange(i5, i35) / rate
    slope = np.polyfit(t, db[i5:i35], 1)[0]
    return -60.0 / slope


def reverb_arrivals():
    for typ, rate, want in (('1/0', 44100, 560), ('1/0', 48000, 610), ('1/0', 96000, 1219),
                            ('1/0', 22050, 280), ('2/0', 44100, 1115), ('4/0', 44100, 418)):
        l, r = render('reverb', typ, impulse(rate // 4), rate, name='arr')
        check('reverb %s first arrival at %d Hz' % (typ, rate), first_nonzero(l) == want and first_nonzero(r) == want,
              'left %d right %d, want %d' % (first_nonzero(l), first_nonzero(r), want))
    # The variation block's reverbs run the same network on their own registers.
    for typ, want in (('1/0', 560), ('2/0', 1115), ('4/0', 418)):
        l, r = render('variation', typ, impulse(11025), 44100, mode=1, name='varr')
        check('variation reverb %s first arrival' % typ, first_nonzero(l) == want and first_nonzero(r) == want,
              'left %d right %d, want %d' % (first_nonzero(l), first_nonzero(r), want))
    # Diffused echoes: the first echo a few frames after the echo time
    # (0.1..400 ms from parameter 1), then weaker repeats.
    for typ, p1 in (('20/0', 63), ('20/1', 55), ('20/2', 43)):
        t = (int(1 + 3999 * p1 / 127 + 0.5) * 18063) >> 12
        l, _ = render('variation', typ, impulse(4 * t), 44100, mode=1, name='dech')
        got = first_nonzero(l, 1e-3)
        e1, e2 = np.abs(l[got:got + t // 2]).max(), np.abs(l[got + t // 2:got + 3 * t // 2]).max()
        check('diffused echo %s' % typ, t <= got <= t + 16 and 0 < e2 < e1, 'first %d for %d, repeats %.3f %.3f' % (got, t, e1, e2))
    l, r = render('variation', '1/0', impulse(11025), 44100, params=[(10, 127)], name='vard')
    check('variation reverb at dry/wet 127 has no dry', l[0] == 0 and r[0] == 0, 'dry %g' % l[0])
    l, r = render('reverb', '1/0', impulse(11025), 44100, params=[(13, 127)], name='bal')
    check('balance 127 leaves out the first arrival', first_nonzero(l) > 560, 'first %d' % first_nonzero(l))
    l, r = render('reverb', '0/0', impulse(11025), 44100, name='none')
    check('0/0 gives exact zeros', not l.any() and not r.any(), 'peak %g' % np.abs(l).max())


def reverb_rt60():
    results = {}
    for typ, time, want, rate in (('1/0', 18, 1.80, 44100), ('1/0', 50, 5.02, 44100), ('2/0', 5, 0.50, 44100),
                                  ('4/0', 25, 2.49, 44100), ('1/0', 18, None, 48000), ('1/0', 18, None, 96000)):
        secs = int(math.ceil(want or 1.8)) * 2 + 1
        l, _ = render('reverb', typ, impulse(rate // 10, 0.9), rate, params=[(1, time)], tail=secs, name='rt')
        got = t30(octave_band(l, rate, 500.0), rate)
        results[(typ, time, rate)] = got
        if want is not None:
            check('T30 of %s at reverb time %d' % (typ, time), abs(got - want) <= 0.1 * want,
                  '%.3f s, want %.2f ± 10 %%' % (got, want))
    l, _ = render('variation', '1/0', impulse(4410, 0.9), 44100, params=[(1, 18)], tail=5, mode=1, name='vrt')
    got = t30(octave_band(l, 44100, 500.0), 44100)
    check('T30 of the variation block\'s 1/0 at reverb time 18', abs(got - 1.80) <= 0.18, '%.3f s' % got)
    base = results[('1/0', 18, 44100)]
    for rate in (48000, 96000):
        got = results[('1/0', 18, rate)]
        check('T30 of 1/0 at %d Hz' % rate, abs(got - base) <= 0.03 * base, '%.3f s against %.3f s' % (got, base))


def echo_density(x, rate, at):
    w = int(0.02 * rate)
    seg = x[int(at * rate) - w // 2:int(at * rate) + w // 2]
    h = np.hanning(len(seg))
    h = h / h.sum()
    sd = math.sqrt(np.sum(h * seg ** 2))
    return np.sum(h * (np.abs(seg) > sd)) / math.erfc(1 / math.sqrt(2))


def reverb_density_and_stereo():
    ds = []
    for d in range(4):
        l, _ = render('reverb', '1/0', impulse(44100), 44100, params=[(12, d)], name='dens')
        ds.append(echo_density(l, 44100, 0.5))
    check('echo density rises over densities 0..3', all(a < b for a, b in zip(ds, ds[1:])) and ds[0] < 0.1 and ds[3] > 0.6,
          ' '.join('%.3f' % v for v in ds))
    for diff, pred, text in ((10, lambda c: c < 0.2, 'below 0.2'), (0, lambda c: c > 0.99, 'above 0.99')):
        l, r = render('reverb', '1/0', impulse(44100), 44100, params=[(2, diff)], name='st')
        a, b = l[4410:44100], r[4410:44100]
        best = 0.0
        for lag in range(-44, 45):
            x = a[max(0, lag):len(a) + min(0, lag)]
            y = b[max(0, -lag):len(b) + min(0, -lag)]
            c = np.dot(x, y) / math.sqrt(np.dot(x, x) * np.dot(y, y))
            best = max(best, abs(c))
        check('left-right correlation at diffusion %d' % diff, pred(best), '%.3f, want %s' % (best, text))


# --- chorus and flanger -----------------------------------------------------

def analytic(x):
    n = len(x)
    spectrum = np.fft.fft(x)
    h = np.zeros(n)
    h[0] = 1
    h[1:(n + 1) // 2] = 2
    if n % 2 == 0:
        h[n // 2] = 1
    return np.fft.ifft(spectrum * h)


def delay_track(x, rate, f0, ref_phase):
    """The delay in frames of a sine of f0 from its analytic signal's phase."""
    phase = np.unwrap(np.angle(analytic(x)))
    return (ref_phase - phase) * rate / (2 * math.pi * f0)


def lfo_figures(block, typ, rate, params=(), secs=9.0, f0=1000.0):
    n = int(secs * rate)
    t = np.arange(n) / rate
    s = 0.5 * np.sin(2 * math.pi * f0 * t)
    # Stereo input so each channel has its own line (input mode 1); the
    # variation block in mode 1 (full wet) so no dry signal mixes in.
    l, r = render(block, typ, s, rate, params=list(params) + [(15, 1)], right=s, name='lfo',
                  mode=1 if block == 'variation' else None)
    ref = 2 * math.pi * f0 * t - math.pi / 2
    cut = int(0.2 * rate)
    dl = delay_track(l, rate, f0, ref)[cut:-cut]
    dr = delay_track(r, rate, f0, ref)[cut:-cut]
    return dl, dr


def fundamental(d, rate):
    d = d - d.mean()
    n = 1 << (int(math.ceil(math.log2(len(d)))) + 2)
    spectrum = np.abs(np.fft.rfft(d * np.hanning(len(d)), n))
    f = np.fft.rfftfreq(n, 1.0 / rate)
    k = np.argmax(spectrum[1:]) + 1
    # parabolic refinement
    a, b, c = spectrum[k - 1], spectrum[k], spectrum[k + 1]
    p = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + p) * (f[1] - f[0])


def chorus_checks():
    for typ, offset, want in (('65/0', 106, 755), ('65/0', 127, 2205)):
        l, r = render('chorus', typ, impulse(8192), 44100, params=[(2, 0), (4, offset)], name='ci')
        check('chorus %s impulse at delay offset %d' % (typ, offset), first_nonzero(l) == want,
              'first %d, want %d' % (first_nonzero(l), want))
    for rate in (44100, 48000):
        dl, dr = lfo_figures('chorus', '65/0', rate)
        swing = (dl.max() - dl.min()) * 44100.0 / rate
        check('CHORUS 1 swing at %d Hz' % rate, abs(swing - 432) <= 2 + (0 if rate == 44100 else 4.32),
              '%.1f frames (at 44.1 kHz), want 432 ± 2' % swing)
        f = fundamental(dl, rate)
        check('CHORUS 1 LFO period at %d Hz' % rate, abs(1 / f - 3.963) <= 0.005 * 3.963 * (1 if rate == 44100 else 2),
              '%.4f s, want 3.963' % (1 / f))
        # The right channel is half a period behind: its track is the left's
        # mirror around the middle of the swing.
        mid = 0.5 * (dl.max() + dl.min())
        corr = np.corrcoef(dl - mid, dr - mid)[0, 1]
        check('CHORUS 1 right half a period behind at %d Hz' % rate, corr < -0.95, 'correlation %.3f' % corr)
    dl, _ = lfo_figures('chorus', '65/0', 44100, params=[(2, 127)])
    check('CHORUS 1 depth 127 swing', abs((dl.max() - dl.min()) - 1024) <= 4, '%.1f frames, want 1024' % (dl.max() - dl.min()))
    dl, _ = lfo_figures('chorus', '65/0', 44100, params=[(1, 127), (2, 20)], secs=2.0, f0=4000.0)
    f = fundamental(dl, 44100)
    check('CHORUS 1 frequency 127', abs(f - 39.7) <= 0.01 * 39.7, '%.2f Hz, want 39.7' % f)
    dl, _ = lfo_figures('variation', '65/0', 44100)
    f = fundamental(dl, 44100)
    check('variation CHORUS 1 swing and period', abs((dl.max() - dl.min()) - 432) <= 2 and abs(1 / f - 3.963) <= 0.02,
          'swing %.1f, period %.4f s' % (dl.max() - dl.min(), 1 / f))
    for block in ('chorus', 'variation'):
        dl, dr = lfo_figures(block, '67/0', 44100, params=[(3, 64)], secs=6.0)
        f = fundamental(dl, 44100)
        check('%s FLANGER 1 swing and rate' % block,
              abs((dl.max() - dl.min()) - 56) <= 2 and abs(dl.min() - 9) <= 1 and abs(f - 0.589) <= 0.01 * 0.589,
              'swing %.1f from %.1f at %.3f Hz, want 56 from 9 at 0.589' % (dl.max() - dl.min(), dl.min(), f))
    for diff, sign in ((64, 1), (4, -1), (124, -1)):
        dl, dr = lfo_figures('chorus', '67/0', 44100, params=[(14, diff)], secs=4.0)
        corr = np.corrcoef(dl - dl.mean(), dr - dr.mean())[0, 1]
        check('FLANGER 1 phase difference %d' % diff, corr * sign > 0.95, 'correlation %.3f' % corr)
    # Repeats at depth 0 fall by the feedback word each time.
    for fb, ratio in ((127, 370 / 512.0), (1, -371 / 512.0)):
        l, _ = render('chorus', '65/0', impulse(8192), 44100, params=[(2, 0), (3, fb)], name='fb')
        a, b = l[755], l[2 * 755]
        check('chorus repeat ratio at feedback %d' % fb, abs(b / a - ratio) < 2e-3, '%.4f, want %.4f' % (b / a, ratio))
    l, r = render('chorus', '65/0', impulse(8192), 44100, params=[(2, 0), (15, 0)], right=np.zeros(8192), name='mono')
    check('input mode 0 sends a left input to both outputs', abs(l[755]) > 0.1 and abs(r[755]) > 0.1,
          'left %.3f right %.3f' % (l[755], r[755]))
    l, r = render('chorus', '65/0', impulse(8192), 44100, params=[(2, 0), (15, 1)], right=np.zeros(8192), name='st')
    check('input mode 1 leaves the right silent', abs(l[755]) > 0.1 and not r.any(), 'right peak %g' % np.abs(r).max())


# --- delays -----------------------------------------------------------------

def delay_checks():
    for rate, wl, wr in ((44100, 7496, 7849), (48000, 8159, 8544), (22050, 3748, 3924), (96000, 16318, 17087)):
        n = 2 * wr + 16
        l, _ = render('variation', '7/0', impulse(n), rate, right=np.zeros(n), name='echoL')
        _, r = render('variation', '7/0', np.zeros(n), rate, right=impulse(n), name='echoR')
        # The input equaliser's words leave a short dry tail: echoes are
        # the first samples above 1 % after it.
        got_l = first_nonzero(l[64:], 0.01) + 64
        got_r = first_nonzero(r[64:], 0.01) + 64
        check('ECHO at %d Hz' % rate, got_l == wl and got_r == wr, 'left %d right %d, want %d %d' % (got_l, got_r, wl, wr))
    n = 4 * 7496 + 16
    l, _ = render('variation', '7/0', impulse(n, 0.5), 44100, right=np.zeros(n), name='echoRep')
    e1, e2, e3 = l[7496], l[2 * 7496], l[3 * 7496]
    check('ECHO repeats fall by 125/512', abs(e2 / e1 - 125 / 512) < 0.001 * 125 / 512 + 1e-4 and abs(e3 / e2 - 125 / 512) < 1e-3,
          '%.5f %.5f' % (e2 / e1, e3 / e2))
    l, _ = render('variation', '7/0', impulse(n, 0.5), 44100, params=[(5, 5)], right=np.zeros(n), name='damp')
    pair = l[2 * 7496:2 * 7496 + 2]
    check('ECHO high damp 5 makes each repeat a 370:142 pair', abs(pair[0] / pair[1] - 370 / 142) < 0.02 * 370 / 142,
          '%.4f, want %.4f' % (pair[0] / pair[1], 370 / 142))
    a, _ = render('variation', '7/0', impulse(n, 0.5), 48000, params=[(5, 5)], right=np.zeros(n), name='d48a')
    b, _ = render('variation', '7/0', impulse(n, 0.5), 48000, params=[(5, 10)], right=np.zeros(n), name='d48b')
    check('high damp changes nothing at 48 kHz', np.array_equal(a, b), 'max difference %g' % np.abs(a - b).max())
    n = 16537 + 64
    l, r = render('variation', '6/0', impulse(n), 44100, right=np.zeros(n), name='dlr')
    got_l = first_nonzero(l[64:], 0.01) + 64
    got_r = first_nonzero(r[64:], 0.01) + 64
    check('DELAY L,R taps', got_l == 11024 and got_r == 16537, 'left %d right %d' % (got_l, got_r))
    l, r = render('variation', '6/0', impulse(n), 44100, params=[(10, 1)], name='dw1')
    check('dry/wet 1 gives no echo', not l[8000:].any() and not r[8000:].any(), 'peak %g' % np.abs(l[8000:]).max())
    l, r = render('variation', '6/0', impulse(n), 44100, params=[(10, 127)], name='dw127')
    check('dry/wet 127 gives no dry', l[0] == 0 and r[0] == 0, 'dry %g' % l[0])


# --- equalisers --------------------------------------------------------------

FREQS = [20, 22, 25, 28, 32, 36, 40, 45, 50, 56, 63, 70, 80, 90, 100, 110, 125, 140, 160, 180, 200, 225, 250,
         280, 315, 355, 400, 450, 500, 560, 630, 700, 800, 900, 1000, 1100, 1200, 1400, 1600, 1800, 2000, 2200,
         2500, 2800, 3200, 3600, 4000, 4500, 5000, 5600, 6300, 7000, 8000, 9000, 10000, 11000, 12000, 14000,
         16000, 18000, 20000]


def first_order_rounded(b0, b1, a1):
    """The 10-bit words of a first-order section: b at 1/128 and a1 at 1/512,
    b0 + b1 kept within half a unit."""
    near = lambda x: int(x - 0.5) if x < 0 else int(x + 0.5)
    w0, w1, w2 = near(128 * b0), near(128 * b1), near(512 * a1)
    e0, e1 = w0 - 128 * b0, w1 - 128 * b1
    if e0 + e1 < -0.5:
        if e0 <= e1:
            w0 += 1
        else:
            w1 += 1
    elif e0 + e1 > 0.5:
        if e0 > e1:
            w0 -= 1
        else:
            w1 -= 1
    sgn = lambda w: (w & 0x3FF) - 1024 if (w & 0x3FF) > 512 else (w & 0x3FF)
    return sgn(w0) / 128.0, sgn(w1) / 128.0, sgn(w2) / 512.0


def shelf_words(rate, kind, index, g):
    """First-order shelf words as the filter designer must give them:
    prewarped frequency and gain as 32-bit floats, the formulas in double,
    b words at 1/128 and a1 at 1/512, b0 + b1 kept within half a unit."""
    f = min(FREQS[index], 11000 if rate == 22050 else 5000 if rate == 11025 else 1e9)
    K = float(np.float32(math.tan(math.pi * f / rate)))
    G = lambda x: float(np.float32(10 ** ((x - 64) / 20.0)))
    if g >= 64:
        A = G(g)
        if kind in (2, 18, 19):
            b0, b1 = (K * A + 1) / (K + 1), (K * A - 1) / (K + 1)
        else:
            b0, b1 = (K + A) / (K + 1), (K - A) / (K + 1)
        a1 = (1 - K) / (1 + K)
    else:
        C = G(128 - g)
        if kind in (2, 18, 19):
            b0, b1, a1 = (K + 1) / (K * C + 1), (K - 1) / (K * C + 1), (1 - K * C) / (K * C + 1)
        else:
            b0, b1, a1 = (K + 1) / (K + C), (K - 1) / (K + C), (C - K) / (K + C)
    if kind in (18, 19):
        b0, b1 = b0 * 1.4142, b1 * 1.4142
    return first_order_rounded(b0, b1, a1)


def first_order_words(rate, kind, index, g):
    """First-order low-pass (0) and high-pass (1) words with gain, rounded
    as the shelves are; other kinds are the shelves."""
    if kind not in (0, 1):
        return shelf_words(rate, kind, index, g)
    f = min(FREQS[index], 11000 if rate == 22050 else 5000 if rate == 11025 else 1e9)
    K = float(np.float32(math.tan(math.pi * f / rate)))
    A = float(np.float32(10 ** ((g - 64) / 20.0)))
    if kind == 0:
        b0 = b1 = K * A / (1 + K)
    else:
        b0 = A / (1 + K)
        b1 = -b0
    a1 = (1 - K) / (1 + K)
    return first_order_rounded(b0, b1, a1)


def shelf_response(words, rate, freqs):
    b0, b1, a1 = words
    z = np.exp(-2j * np.pi * np.asarray(freqs) / rate)
    return np.abs((b0 + b1 * z) / (1 - a1 * z))


def measured_response(x, rate, freqs):
    n = len(x)
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(n, 1.0 / rate)
    return np.interp(freqs, f, np.abs(spectrum))


def equaliser_checks():
    freqs = np.geomspace(20, 16000, 200)
    for rate in (44100, 48000):
        n = rate
        for g in (None, 52, 76):
            # Two-band equaliser 77/0: parameters 1-4 are low frequency, low
            # gain, high frequency, high gain (defaults 28 70 46 70).
            lf, lg, hf, hg = 28, 70 if g is None else g, 46, 70 if g is None else g
            l, _ = render('variation', '77/0', impulse(n, 0.5), rate, params=[(2, lg), (4, hg)], name='eq2')
            got = measured_response(l / (16384 / 32767.0), rate, freqs)
            want = shelf_response(shelf_words(rate, 2, lf, lg), rate, freqs) * \
                shelf_response(shelf_words(rate, 3, hf, hg), rate, freqs)
            err = np.max(np.abs(20 * np.log10(got / want)))
            check('two-band equaliser at %d Hz, gains %d/%d' % (rate, lg, hg), err <= 0.05, 'worst %.3f dB' % err)
            # The chorus block's EQ (low 6/7, high 8/9), seen through a still
            # tap (depth 0, no feedback) 755 frames later at 504/512.
            lg, hg = (64, 64) if g is None else (g, g)
            l, _ = render('chorus', '65/0', impulse(n, 0.5), rate, params=[(2, 0), (3, 64), (7, lg), (9, hg)],
                          right=impulse(n, 0.5), name='eqc')
            got = measured_response(l / (16384 / 32767.0) / (504 / 512.0), rate, freqs)
            want = shelf_response(shelf_words(rate, 18, 28, lg), rate, freqs) * \
                shelf_response(shelf_words(rate, 3, 46, hg), rate, freqs)
            err = np.max(np.abs(20 * np.log10(got / want)))
            check('chorus EQ at %d Hz, gains %d/%d' % (rate, lg, hg), err <= 0.05, 'worst %.3f dB' % err)
    l, _ = render('variation', '77/0', impulse(44100, 0.5), 44100, params=[(2, 64), (4, 64)], name='flat')
    got = 20 * np.log10(measured_response(l / (16384 / 32767.0), 44100, freqs))
    check('two-band equaliser at gains 64 is flat', np.max(np.abs(got)) <= 0.3, 'worst %.3f dB' % np.max(np.abs(got)))
    # Three-band 76/0: a mono sum (each input at 256/512) of both channels.
    l, r = render('variation', '76/0', impulse(44100, 0.5), 44100, params=[(1, 64), (3, 64), (5, 64)],
                  right=impulse(44100, 0.5), name='flat3')
    got = 20 * np.log10(measured_response(l / (16384 / 32767.0), 44100, freqs))
    check('three-band equaliser at gains 64 is flat', np.max(np.abs(got)) <= 0.5 and np.array_equal(l, r),
          'worst %.3f dB' % np.max(np.abs(got)))


def peaking_coeffs(rate, index, g, qarg, quantise):
    """The peaking filter (kind 10) of the filter designer: exact, or as the
    10-bit words it stores (rounded, balanced, poles kept inside)."""
    K = float(np.float32(math.tan(math.pi * FREQS[index] / rate)))
    q = 1 if (qarg & 0xFF) == 0 else (qarg & 0xFF)
    W = 10 * K / q
    D = K * K + W + 1
    if g >= 64:
        A = float(np.float32(10 ** ((g - 64) / 20.0)))
        c = [(K * K + W * A + 1) / D, (2 * K * K - 2) / D, (K * K - W * A + 1) / D, (2 - 2 * K * K) / D,
             (W - 1 - K * K) / D]
    else:
        C = float(np.float32(10 ** ((128 - g - 64) / 20.0)))
        d = K * K + W * C + 1
        c = [D / d, (2 * K * K - 2) / d, (K * K - W + 1) / d, (2 - 2 * K * K) / d, (W * C - 1 - K * K) / d]
    if not quantise:
        return c
    x = [128 * v for v in c]
    near = lambda v: int(v - 0.5) if v < 0 else int(v + 0.5)
    w = [near(v) for v in x]
    e = [w[i] - x[i] for i in range(5)]
    sb = e[0] + e[1] + e[2]
    if sb < -0.5:
        w[min(range(3), key=lambda i: (e[i], i))] += 1
    elif sb > 0.5:
        w[max(range(3), key=lambda i: (e[i], i))] -= 1
    sa = e[3] + e[4]
    if sa < -0.5:
        w[3 if e[3] <= e[4] else 4] += 1
    elif sa > 0.5:
        w[3 if e[3] > e[4] else 4] -= 1
    while not (w[4] > -128 and abs(w[3]) < 128 - w[4]):
        if w[4] <= -128:
            w[4] += 1
        elif w[3] != 0:
            w[3] += -1 if w[3] > 0 else 1
        else:
            w[4] -= 1
    return [v / 128.0 for v in w]


def biquad_gain_db(c, rate, f):
    z = np.exp(-2j * np.pi * np.asarray(f, dtype=float) / rate)
    b0, b1, b2, a1, a2 = c
    return 20 * np.log10(np.abs((b0 + b1 * z + b2 * z * z) / (1 - a1 * z - a2 * z * z)))


def read_pcm_wav(path):
    with wave.open(path, 'rb') as w:
        n, ch, width = w.getnframes(), w.getnchannels(), w.getsampwidth()
        data = np.frombuffer(w.readframes(n), dtype='<i2' if width == 2 else '<i4').astype(np.float64)
    return data.reshape(-1, ch)[:, 0] / (32768.0 if width == 2 else 2147483648.0)


def three_band_checks():
    freqs = np.geomspace(20, 16000, 200)
    rate = 44100
    for mid, g, qarg in ((34, 76, 20), (34, 52, 20), (30, 70, 60)):
        params = [(1, 64), (2, mid), (3, g), (4, qarg), (5, 64), (6, 8), (7, 58)]
        l, r = render('variation', '76/0', impulse(rate, 0.5), rate, params=params, right=impulse(rate, 0.5),
                      name='eq3')
        got = 20 * np.log10(measured_response(l / (16384 / 32767.0), rate, freqs))
        shelves = shelf_response(shelf_words(rate, 2, 8, 64), rate, freqs) ** 2 * \
            shelf_response(shelf_words(rate, 3, 58, 64), rate, freqs) ** 2
        want = biquad_gain_db(peaking_coeffs(rate, mid, g, qarg, True), rate, freqs) + 20 * np.log10(shelves)
        err = np.max(np.abs(got - want))
        check('three-band equaliser at mid %d, gain %d, Q %d against the words' % (mid, g, qarg), err <= 0.05,
              'worst %.3f dB' % err)
        # sox's peaking equaliser, with its bandwidth given as Q' = Q / 10^(|G|/40).
        f0 = FREQS[mid]
        gain_db = g - 64
        qprime = (qarg / 10.0) / 10 ** (abs(gain_db) / 40.0)
        for f in (f0 / 2, f0, 2 * f0):
            t = np.arange(rate) / rate
            sine = 0.05 * np.sin(2 * math.pi * f * t)
            src = os.path.join(WORK, 'sox_in.wav')
            dst = os.path.join(WORK, 'sox_out.wav')
            write_wav(src, rate, sine)
            res = subprocess.run(['sox', src, '-b', '16', dst, 'equalizer', '%g' % f0, '%gq' % qprime, '%g' % gain_db],
                                 capture_output=True, text=True)
            if res.returncode != 0:
                raise SystemExit('sox failed: ' + res.stderr)
            y = read_pcm_wav(dst)
            x = read_pcm_wav(src)
            seg = slice(rate // 4, rate)
            sox_db = 20 * math.log10(np.sqrt(np.mean(y[seg] ** 2)) / np.sqrt(np.mean(x[seg] ** 2)))
            ours, _ = render('variation', '76/0', sine, rate, params=params, right=sine, name='eq3s')
            ours_db = 20 * math.log10(np.sqrt(np.mean(ours[seg] ** 2)) / np.sqrt(np.mean(x[seg] ** 2)))
            gap = abs(biquad_gain_db(peaking_coeffs(rate, mid, g, qarg, True), rate, [f])[0] -
                      biquad_gain_db(peaking_coeffs(rate, mid, g, qarg, False), rate, [f])[0])
            check('three-band mid band against sox at %g Hz (mid %d, gain %d)' % (f, mid, g),
                  abs(ours_db - sox_db) <= gap + 0.1, 'ours %.3f dB, sox %.3f dB, words gap %.3f dB' % (ours_db, sox_db, gap))


# --- distortion ---------------------------------------------------------------

def thd_and_harmonics(x, rate, f0):
    seg = x[int(0.3 * rate):int(0.3 * rate) + rate]
    spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
    f = np.fft.rfftfreq(len(seg), 1.0 / rate)
    amp = lambda k: spectrum[np.argmin(np.abs(f - k * f0)) - 2:np.argmin(np.abs(f - k * f0)) + 3].max()
    h = [amp(k) for k in range(1, 11)]
    return math.sqrt(sum(v * v for v in h[1:])) / h[0], h


def distortion_checks():
    rate, f0 = 44100, 1000.0
    t = np.arange(int(1.5 * rate)) / rate
    s = 0.01 * np.sin(2 * math.pi * f0 * t)
    thds = []
    for drive in (0, 40, 80, 127):
        l, _ = render('variation', '73/0', s, rate, params=[(1, drive)], name='dist')
        thd, h = thd_and_harmonics(l, rate, f0)
        thds.append(thd)
        if drive == 80:
            h2, h3, h4 = (20 * math.log10(v) for v in (h[1], h[2], h[3]))
            check('DISTORTION drive 80: 2nd and 4th at least 40 dB below the 3rd', h3 - h2 >= 40 and h3 - h4 >= 40,
                  '2nd %.1f dB, 4th %.1f dB below the 3rd' % (h3 - h2, h3 - h4))
    check('DISTORTION THD below 1 % at drive 0', thds[0] < 0.01, '%.4f' % thds[0])
    check('DISTORTION THD rises over drives 40, 80, 127', thds[1] < thds[2] < thds[3] and thds[0] < thds[1],
          ' '.join('%.4f' % v for v in thds))
    # The distortion's filters at drive 0 on a small impulse (the shaper stays
    # linear): the two input filters (high-pass at index 0 and low-pass at 54,
    # both at gain 70), then the low-pass at parameter 4 (gain 67), the mid
    # peaking filter (7, 8, 9) and the low shelf (2, 3). The shaper's gain is
    # not modelled: the responses are compared after removing their mean
    # difference.
    freqs = np.geomspace(20, 16000, 200)
    for frate in (44100, 48000):
        for g in (None, 52, 76):
            low = 72 if g is None else g
            mid = 74 if g is None else g
            params = [(1, 0), (2, 20), (3, low), (4, 53), (7, 43), (8, mid), (9, 10)]
            l, _ = render('variation', '73/0', impulse(frate, 0.01), frate, params=params, mode=1, name='distf')
            got = 20 * np.log10(measured_response(l, frate, freqs))
            chain = [first_order_words(frate, 1, 0, 70), first_order_words(frate, 0, 54, 70),
                     first_order_words(frate, 0, 53, 67), first_order_words(frate, 2, 20, low)]
            want = sum(20 * np.log10(shelf_response(w, frate, freqs)) for w in chain) + \
                biquad_gain_db(peaking_coeffs(frate, 43, mid, 10, True), frate, freqs)
            diff = got - want
            err = np.max(np.abs(diff - np.mean(diff)))
            check('distortion output filters at %d Hz, low shelf %d, mid %d' % (frate, low, mid), err <= 0.05,
                  'worst %.3f dB' % err)
    l, _ = render('variation', '75/0', s, rate, params=[(1, 0), (2, 0)], name='amp')
    thd, _ = thd_and_harmonics(l, rate, f0)
    check('AMP SIMULATOR amp type 0 at drive 0: THD below 1 %', thd < 0.01, '%.4f' % thd)


# --- modulation ---------------------------------------------------------------

def envelope(x):
    return np.abs(analytic(x))


def centroid_track(x, rate, hop):
    """Spectral centroid of 20 ms Hann frames every `hop` frames."""
    win = int(0.02 * rate)
    w = np.hanning(win)
    f = np.fft.rfftfreq(win, 1.0 / rate)
    out = []
    for start in range(0, len(x) - win, hop):
        p = np.abs(np.fft.rfft(x[start:start + win] * w)) ** 2
        out.append(np.sum(f * p) / max(np.sum(p), 1e-30))
    return np.asarray(out)


def repeat_rate(x, rate, near):
    """The rate at which x repeats: the strongest autocorrelation between
    0.8 and 1.25 periods of `near`, refined to a fraction of a frame. The
    modulation may have stronger lines at multiples of it (the rotary
    speaker's three taps a third of a period apart)."""
    x = x - x.mean()
    n = len(x)
    spectrum = np.fft.rfft(x, 2 * n)
    ac = np.fft.irfft(np.abs(spectrum) ** 2)[:n]
    ac /= ac[0]
    lo, hi = int(rate / near / 1.25), int(rate / near / 0.8) + 1
    k = lo + int(np.argmax(ac[lo:hi]))
    a, b, c = ac[k - 1], ac[k], ac[k + 1]
    p = 0.5 * (a - c) / (a - 2 * b + c)
    if b < 0.5:
        return 0.0
    return rate / (k + p)


def modulation_checks():
    rate = 44100
    # The output's modulation repeats at 22050 x of parameter 1's LFO word at
    # the type's defaults (mode 1: all wet).
    for typ, want in (('69/0', 4.54), ('70/0', 4.88), ('71/0', 3.70)):
        secs = 6.0
        t = np.arange(int(secs * rate)) / rate
        s = 0.25 * np.sin(2 * math.pi * 1000.0 * t)
        l, _ = render('variation', typ, s, rate, right=s, mode=1, name='mod')
        hop = 32
        env = envelope(l)[int(0.5 * rate):-int(0.2 * rate)][::hop]
        got = repeat_rate(env, rate / hop, want)
        check('%s envelope of a 1 kHz sine repeats at %.2f Hz' % (typ, want), abs(got / want - 1) <= 0.02,
              '%.3f Hz' % got)
    # The phase modulation of a 1 kHz sine by both LFOs puts sidebands
    # 1000 +- f Hz: the rotary speaker's second LFO runs at twice the first,
    # the three-tap modulation's at eight times (its LFO frequency set to the
    # rotary speaker's default, 4.54 Hz, and its depth at 3 so that the
    # sidebands stay first order).
    for typ, params, multiple in (('69/0', [], 2), ('68/0', [(1, 81), (2, 3)], 8)):
        secs, f1 = 8.0, 4.54
        t = np.arange(int(secs * rate)) / rate
        s = 0.25 * np.sin(2 * math.pi * 1000.0 * t)
        l, _ = render('variation', typ, s, rate, params=params, right=s, mode=1, name='pm')
        seg = l[int(0.5 * rate):]
        spectrum = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
        f = np.fft.rfftfreq(len(seg), 1.0 / rate)
        carrier = spectrum[(f > 999) & (f < 1001)].max()
        level = lambda centre, width: 20 * math.log10(spectrum[(f > centre - width) & (f < centre + width)].max() / carrier)
        lines = []
        for k in (1, multiple):
            for side in (-1, 1):
                got = level(1000 + side * k * f1, 0.02 * k * f1)
                lines.append(got)
                check('%s sideband at 1000 %s %d x %.2f Hz' % (typ, '+-'[side < 0], k, f1), got > -40,
                      '%.1f dB against the carrier' % got)
        # Between the lines there are none (above the first LFO's second
        # harmonic), nor halfway past the last.
        for k in list(range(3, multiple)) + [multiple + 0.5]:
            got = level(1000 + k * f1, 0.2) - level(1000 + multiple * f1, 0.02 * multiple * f1)
            check('%s no line at 1000 + %g x %.2f Hz' % (typ, k, f1), got < -20,
                  '%.1f dB below the line at %d x' % (-got, multiple))
    rng = np.random.default_rng(7)
    for typ, want, secs in (('72/0', 0.336, 24.0), ('78/0', 3.20, 6.0)):
        noise = 0.25 * rng.uniform(-1, 1, int(secs * rate))
        l, _ = render('variation', typ, noise, rate, right=noise, mode=1, name='modn')
        hop = 441
        c = centroid_track(l[int(0.5 * rate):], rate, hop)
        got = fundamental(c, rate / hop)
        check('%s spectral centroid of white noise repeats at %.3f Hz' % (typ, want), abs(got / want - 1) <= 0.02,
              '%.3f Hz' % got)


def tone_modulation(x, rate, carrier, lo, hi):
    """The strongest component of x's envelope between lo and hi Hz,
    relative to the envelope's mean, and its phase. The envelope is
    smoothed over four carrier periods and taken every 32 frames."""
    hop = 32
    e = envelope(x)
    k = int(4 * rate / carrier)
    e = np.convolve(e, np.ones(k) / k, mode='valid')[::hop]
    t = np.arange(len(e)) * hop / rate
    best = (0.0, 0.0)
    for fq in np.linspace(lo, hi, 201):
        z = np.sum((e - e.mean()) * np.exp(-2j * math.pi * fq * t)) * 2 / len(e)
        if abs(z) > best[0]:
            best = (abs(z), float(np.angle(z)))
    return best[0] / e.mean(), best[1]


def sweep_index(x, rate, win_s=0.25, nfft=2048):
    """How far a sweep moves the spectrum: white noise in, the level of each
    third-octave band from 200 Hz to 6.4 kHz in windows of win_s; the median
    over the bands of each band's range in dB. A still filter leaves the
    estimate's own spread (about 3 dB)."""
    win = int(win_s * rate)
    w = np.hanning(nfft)
    f = np.fft.rfftfreq(nfft, 1.0 / rate)
    edges = 200 * 2 ** (np.arange(0, 16) / 3)
    rows = []
    for start in range(0, len(x) - win, win):
        seg = x[start:start + win]
        p = sum(np.abs(np.fft.rfft(seg[s:s + nfft] * w)) ** 2 for s in range(0, win - nfft, nfft // 2))
        rows.append([10 * math.log10(p[(f >= a) & (f < b)].sum()) for a, b in zip(edges[:-1], edges[1:])])
    rows = np.asarray(rows)
    return float(np.median(rows.max(axis=0) - rows.min(axis=0)))


def modulation_depth_checks():
    rate = 44100
    # The rotary speaker's amplitude modulation, seen on a 100 Hz tone (low
    # enough that the taps' moving delays barely change its phase): the
    # envelope of each side moves at the LFO rate by an amount that follows
    # parameter 2 (four steps of depth a step up to 32), and the right side
    # follows the left a third of a turn later.
    t = np.arange(int(6.0 * rate)) / rate
    tone = 0.25 * np.sin(2 * math.pi * 100.0 * t)
    for p2, lo, hi in ((0, 0.0, 0.005), (8, 0.012, 0.04), (35, 0.08, 0.2)):
        l, r = render('variation', '69/0', tone, rate, params=[(2, p2)], right=tone, mode=1, name='rotam')
        (al, pl), (ar, pr) = (tone_modulation(x[int(1.0 * rate):-int(0.2 * rate)], rate, 100.0, 4.3, 4.8)
                              for x in (l, r))
        for side, a in (('left', al), ('right', ar)):
            check('69/0 depth %d: %s envelope moves by %.3f to %.3f of its mean at 4.54 Hz' % (p2, side, lo, hi),
                  lo <= a <= hi, '%.4f' % a)
        if p2 == 35:
            lag = math.degrees((pr - pl + math.pi) % (2 * math.pi) - math.pi)
            check('69/0: the right envelope lags the left by 120 degrees', abs(lag + 120.0) <= 10.0,
                  '%.1f degrees' % -lag)
    # The phasers' depth (parameter 2) sweeps each side's spectrum: nothing
    # moves at depth 0, more at 32 and most at the default 111 (LFO slowed
    # to 0.083 Hz, parameter 1 = 2, so that a quarter second is still).
    rng = np.random.default_rng(11)
    for typ in ('72/8', '72/0'):
        got = {}
        for depth in (0, 32, 111):
            noise = 0.25 * rng.uniform(-1, 1, int(13.5 * rate))
            l, r = render('variation', typ, noise, rate, params=[(1, 2), (2, depth)], right=noise, name='phd')
            got[depth] = [sweep_index(x[int(1.0 * rate):], rate) for x in (l, r)]
        for i, side in enumerate(('left', 'right')):
            d0, d32, d111 = got[0][i], got[32][i], got[111][i]
            check('%s %s: depth 0 leaves the spectrum still' % (typ, side), d0 < 5.0, '%.1f dB' % d0)
            check('%s %s: depth 32 sweeps it' % (typ, side), d32 > 7.0, '%.1f dB' % d32)
            check('%s %s: depth 111 sweeps it further' % (typ, side), d111 > 15.0 and d111 > d32 + 3.0,
                  '%.1f dB against %.1f dB' % (d111, d32))


CHECKS = {
    'modulation': modulation_checks,
    'modulation_depths': modulation_depth_checks,
    'three_band': three_band_checks,
    'distortion': distortion_checks,
    'equalisers': equaliser_checks,
    'reverb_arrivals': reverb_arrivals,
    'reverb_rt60': reverb_rt60,
    'reverb_density_stereo': reverb_density_and_stereo,
    'chorus': chorus_checks,
    'delays': delay_checks,
}

CHECKS[CHECK]()
if failures:
    print('failed: ' + ', '.join(failures), file=sys.stderr)
    sys.exit(1)
