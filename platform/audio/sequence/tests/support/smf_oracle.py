# The independent side of the MIDI file tests, on python3-mido.
#   make FORMAT DIVISION PATH  writes a file with mido (running status, velocity-0
#                              note-offs, overlapping notes of one key, meta, F0
#                              and F7 SysEx), then describes it; FORMAT "1s" is
#                              format 1 with everything in one track, as mido
#                              writes a file by default
#   describe PATH              describes a file
# A description is one line per fact: "header TYPE DIVISION", "tempo BEAT US",
# "tempochannel N" (channel messages in chunk 0 of a format-1 file of more
# than one track; a lone track is the music, as in format 0) and, per
# music track K, "K note CH KEY VEL START LENGTH" (notes paired first in first
# out, a note never ended lasting to its track's end), "K meta TYPE HEX BEAT",
# "K sysex HEX BEAT" and "K control STATUS D1 D2 BEAT" (beats, not ticks).
import collections
import sys

import mido


def make(fmt, division, path):
    d = division
    single = fmt == '1s'
    fmt = 1 if single else int(fmt)
    f = mido.MidiFile(type=fmt, ticks_per_beat=d)
    tempo = mido.MidiTrack()
    f.tracks.append(tempo)
    tempo.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    tempo.append(mido.MetaMessage('time_signature', numerator=3, denominator=4, time=0))
    tempo.append(mido.MetaMessage('set_tempo', tempo=400000, time=4 * d))
    music = []
    for ch in (0, 9):
        t = mido.MidiTrack()
        music.append(t)
        t.append(mido.Message('control_change', channel=ch, control=7, value=90, time=0))
        t.append(mido.Message('note_on', channel=ch, note=60, velocity=100, time=0))
        t.append(mido.Message('note_on', channel=ch, note=64, velocity=80, time=0))
        # a second note of key 60 while the first still sounds
        t.append(mido.Message('note_on', channel=ch, note=60, velocity=90, time=d // 2))
        t.append(mido.Message('note_on', channel=ch, note=60, velocity=0, time=d))
        t.append(mido.Message('note_off', channel=ch, note=60, velocity=40, time=d // 4))
        t.append(mido.MetaMessage('marker', text='A%d' % ch, time=0))
        t.append(mido.Message('sysex', data=[0x43, 0x10, 0x4C, 0, 0, 0x7E, 0], time=0))
        t.append(mido.Message('note_on', channel=ch, note=64, velocity=0, time=d // 4))
        t.append(mido.Message('sysex', data=[0x7D, 0x01, ch], time=d))
        t.append(mido.Message('pitchwheel', channel=ch, pitch=100, time=0))
        t.append(mido.Message('program_change', channel=ch, program=5, time=d // 8))
        # never ended: lasts to the end of the track
        t.append(mido.Message('note_on', channel=ch, note=67, velocity=70, time=0))
        t.append(mido.MetaMessage('end_of_track', time=2 * d))
    if fmt == 1 and not single:
        f.tracks.extend(music)
    else:
        merged = mido.merge_tracks([tempo] + music)
        f.tracks[:] = [merged]
    f.save(path)
    # One SysEx becomes an F7 escape (same length, so the file stays valid).
    data = open(path, 'rb').read()
    data = data.replace(bytes([0xF0, 0x04, 0x7D, 0x01, 0x09]), bytes([0xF7, 0x04, 0x7D, 0x01, 0x09]))
    open(path, 'wb').write(data)


def describe(path):
    f = mido.MidiFile(path)
    d = f.ticks_per_beat
    out = ['header %d %d' % (f.type, d)]
    conductor = f.type == 1 and len(f.tracks) > 1
    tracks = f.tracks[1:] if conductor else f.tracks
    if conductor:
        out.append('tempochannel %d' % sum(1 for m in f.tracks[0] if not m.is_meta and m.type != 'sysex'))
        for m in mido.merge_tracks([f.tracks[0]]):
            pass
    for idx, source in enumerate(f.tracks):
        t = 0
        for m in source:
            t += m.time
            if m.type == 'set_tempo':
                out.append('tempo %.6f %d' % (t / d, m.tempo))
    for k, track in enumerate(tracks):
        t = 0
        open_notes = collections.defaultdict(collections.deque)
        notes = []
        for m in track:
            t += m.time
            if m.type == 'note_on' and m.velocity > 0:
                open_notes[(m.channel, m.note)].append(len(notes))
                notes.append([m.channel, m.note, m.velocity, t, None])
            elif m.type in ('note_on', 'note_off'):
                q = open_notes[(m.channel, m.note)]
                if q:
                    notes[q.popleft()][4] = t
            elif m.type == 'marker':
                out.append('%d meta 06 %s %.6f' % (k, m.text.encode().hex(), t / d))
            elif m.type == 'sysex':
                out.append('%d sysex %s %.6f' % (k, bytes(m.data).hex(), t / d))
            elif not m.is_meta:
                b = m.bytes()
                b += [0] * (3 - len(b))
                out.append('%d control %d %d %d %.6f' % (k, b[0], b[1], b[2], t / d))
        for ch, key, vel, start, end in notes:
            end = t if end is None else end
            out.append('%d note %d %d %d %.6f %.6f' % (k, ch, key, vel, start / d, (end - start) / d))
    print('\n'.join(out))


if sys.argv[1] == 'make':
    make(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    describe(sys.argv[4])
else:
    describe(sys.argv[2])
