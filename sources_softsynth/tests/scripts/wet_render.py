# Renders one python-mido file (piano chords on channel 1, strings on 2, CC 91
# and CC 93 at 64 on both, no System Exclusive) through nw-tgrender with and
# without --dry and through fluidsynth with reverb and chorus on and off, and
# prints, one "name value" a line:
#   ours_ratio, fluid_ratio  E(on - off) / E(off) of each
#   ours_tail_peak           the wet render's peak over its last 0.5 s
#   dry_tail_peak            the same of the dry render
#   ours_longer_s            how much longer the wet render runs (its tail)
#   dry_ratio_vs_fluid_off   E(dry) / E(fluidsynth off), for scale only
#   dry_rate                 the dry render's rate by soxi
# Arguments: TGRENDER SOUNDFONT WORKDIR
import subprocess
import sys
import wave

import mido
import numpy as np

tgrender, soundfont, work = sys.argv[1:4]
mid = work + '/wet.mid'

f = mido.MidiFile(ticks_per_beat=480)
t = mido.MidiTrack()
f.tracks.append(t)
t.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
for ch, program in ((0, 0), (1, 48)):
    t.append(mido.Message('program_change', channel=ch, program=program, time=0))
    t.append(mido.Message('control_change', channel=ch, control=91, value=64, time=0))
    t.append(mido.Message('control_change', channel=ch, control=93, value=64, time=0))
t.append(mido.MetaMessage('marker', text='start', time=240))
for chord in ((60, 64, 67), (57, 60, 64), (53, 57, 60), (55, 59, 62)):
    for i, n in enumerate(chord):
        t.append(mido.Message('note_on', channel=0, note=n, velocity=90, time=0))
        t.append(mido.Message('note_on', channel=1, note=n - 12, velocity=70, time=0))
    t.append(mido.Message('note_off', channel=0, note=chord[0], velocity=0, time=480))
    for i, n in enumerate(chord):
        if i:
            t.append(mido.Message('note_off', channel=0, note=n, velocity=0, time=0))
        t.append(mido.Message('note_off', channel=1, note=n - 12, velocity=0, time=0))
t.append(mido.MetaMessage('end_of_track', time=480))
f.save(mid)


def run(args):
    p = subprocess.run(args, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit('%s failed (%d): %s' % (args[0], p.returncode, p.stderr.strip()))


def read(path):
    out = subprocess.run(['sox', path, '-t', 'f32', '-c', '2', '-'], capture_output=True, check=True).stdout
    return np.frombuffer(out, dtype='<f4').reshape(-1, 2).astype(np.float64)


def ratio(on, off):
    n = max(len(on), len(off))
    on = np.pad(on, ((0, n - len(on)), (0, 0)))
    off = np.pad(off, ((0, n - len(off)), (0, 0)))
    e = np.sum(off ** 2)
    return float(np.sum((on - off) ** 2) / e) if e > 0 else -1.0


paths = {k: work + '/' + k + '.wav' for k in ('wet', 'dry', 'fs_on', 'fs_off')}
run([tgrender, mid, paths['wet']])
run([tgrender, mid, paths['dry'], '--dry'])
for key, fx in (('fs_on', '1'), ('fs_off', '0')):
    run(['fluidsynth', '-ni', '-g', '1', '-r', '44100', '-R', fx, '-C', fx, '-F', paths[key], soundfont, mid])
wet, dry, fs_on, fs_off = (read(paths[k]) for k in ('wet', 'dry', 'fs_on', 'fs_off'))
rate = int(subprocess.run(['soxi', '-r', paths['dry']], capture_output=True, text=True, check=True).stdout)
half = rate // 2
print('ours_ratio %.6f' % ratio(wet, dry))
print('fluid_ratio %.6f' % ratio(fs_on, fs_off))
print('ours_tail_peak %.9f' % np.max(np.abs(wet[-half:])))
print('dry_tail_peak %.9f' % np.max(np.abs(dry[-half:])))
print('ours_longer_s %.4f' % ((len(wet) - len(dry)) / rate))
print('dry_ratio_vs_fluid_off %.6f' % (np.sum(dry ** 2) / max(np.sum(fs_off ** 2), 1e-30)))
print('dry_rate %d' % rate)
