# Fixtures and the independent reader for the render tests, run by the system
# python with python3-mido:
#
#   render_tool.py phrase P|B|H|P3 OUT.mid  a phrase (format 1, division 480, notes on track 1, channel 0;
#                                          P3 is P on channel 3)
#   render_tool.py kfmap OUT.mid          the core map as a MIDI file of KF events (division 240)
#   render_tool.py notes FILE.mid         one line per note: "channel start end pitch velocity"
#   render_tool.py events FILE.mid        every other event: "tick kind bytes..." (hex)
#   render_tool.py head FILE.mid          "type tracks division"
#   render_tool.py zero FILE.mid...       one line per note that ends in the tick it starts:
#                                          "file tick channel key"
import sys

import mido


def phrase(name):
    channel = 3 if name == 'P3' else 0
    name = 'P' if name == 'P3' else name
    notes = {
        'P': [(n, i * 240, 240) for i, n in enumerate([60, 62, 64, 65, 67, 69, 71, 72])],
        'B': [(36, 0, 120), (40, 120, 120), (43, 240, 240), (38, 480, 240), (45, 960, 240)],
        'H': [(67, 0, 1920)],
    }[name]
    events = []
    for n, at, length in notes:
        events.append((at, 1, mido.Message('note_on', channel=channel, note=n, velocity=100)))
        events.append((at + length, 0, mido.Message('note_off', channel=channel, note=n, velocity=0)))
    events.sort(key=lambda e: (e[0], e[1]))
    f = mido.MidiFile(type=1, ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
    conductor.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    f.tracks.append(conductor)
    t = mido.MidiTrack()
    now = 0
    for at, _, m in events:
        t.append(m.copy(time=at - now))
        now = at
    f.tracks.append(t)
    return f


def kf(root_byte, chord_type, bass_byte=0x7F, bass_type=0x7F):
    return [0x43, 0x7B, 0x01, root_byte, chord_type, bass_byte, bass_type]


def kfmap():
    f = mido.MidiFile(type=0, ticks_per_beat=240)
    t = mido.MidiTrack()
    bar = 960
    timed = [
        (0, mido.MetaMessage('time_signature', numerator=4, denominator=4)),
        (0, mido.MetaMessage('set_tempo', tempo=500000)),
        (0, mido.MetaMessage('marker', text='Main A')),
        (0, mido.MetaMessage('sequencer_specific', data=kf(0x34, 0))),
        (bar, mido.MetaMessage('sequencer_specific', data=kf(0x35, 19))),
        (2 * bar, mido.MetaMessage('marker', text='Main A')),
        (2 * bar, mido.MetaMessage('sequencer_specific', data=kf(0x36, 8))),
        (3 * bar, mido.MetaMessage('sequencer_specific', data=kf(0x41, 2, 0x34, 0x7F))),
        (4 * bar, mido.MetaMessage('marker', text='EndOfSection')),
    ]
    now = 0
    for at, m in timed:
        t.append(m.copy(time=at - now))
        now = at
    t.append(mido.MetaMessage('end_of_track', time=0))
    f.tracks.append(t)
    return f


def absolute(path):
    f = mido.MidiFile(path)
    for track in f.tracks:
        now = 0
        for m in track:
            now += m.time
            yield now, m


def notes(path):
    held = {}
    out = []
    for now, m in absolute(path):
        if m.type == 'note_on' and m.velocity > 0:
            held.setdefault((m.channel, m.note), []).append((now, m.velocity))
        elif m.type in ('note_on', 'note_off'):
            starts = held.get((m.channel, m.note))
            if starts:
                at, v = starts.pop(0)
                out.append((m.channel, at, now, m.note, v))
    for (ch, n), starts in held.items():
        for at, v in starts:
            out.append((ch, at, -1, n, v))
    for line in sorted(out):
        print(*line)


def zero_length(paths):
    # A note end in the same tick as the latest note-on of its channel and
    # key ends that note before it sounds (a synthesiser ends the key).
    for path in paths:
        struck = {}
        for now, m in absolute(path):
            if m.type == 'note_on' and m.velocity > 0:
                struck[(m.channel, m.note)] = now
            elif m.type in ('note_on', 'note_off') and struck.get((m.channel, m.note)) == now:
                print(path, now, m.channel, m.note)


def events(path):
    for now, m in absolute(path):
        if m.type in ('note_on', 'note_off'):
            continue
        if m.is_meta:
            if m.type == 'marker':
                print(now, 'marker', m.text)
            elif m.type == 'set_tempo':
                print(now, 'tempo', m.tempo)
            elif m.type == 'time_signature':
                print(now, 'time_signature', m.numerator, m.denominator)
            elif m.type == 'sequencer_specific':
                print(now, 'kf', ' '.join('%02X' % b for b in m.data))
            elif m.type == 'end_of_track':
                print(now, 'end_of_track')
            else:
                print(now, m.type)
        else:
            print(now, m.type, ' '.join('%02X' % b for b in m.bytes()))


def main():
    cmd = sys.argv[1]
    if cmd == 'phrase':
        phrase(sys.argv[2]).save(sys.argv[3])
    elif cmd == 'kfmap':
        kfmap().save(sys.argv[2])
    elif cmd == 'notes':
        notes(sys.argv[2])
    elif cmd == 'events':
        events(sys.argv[2])
    elif cmd == 'zero':
        zero_length(sys.argv[2:])
    elif cmd == 'head':
        f = mido.MidiFile(sys.argv[2])
        print(f.type, len(f.tracks), f.ticks_per_beat)


main()
