# Describes MIDI files with python3-mido, for the export tests.
#   describe PATH        "header TYPE DIVISION TRACKS", then per track K and
#                        message, at absolute ticks T: "K name TEXT", "K tempo US T",
#                        "K timesig NUM DEN CLOCKS N32 T", "K sysex HEX T",
#                        "K control CH NUM VALUE T", "K program CH NUM T",
#                        "K note CH KEY VEL T LENGTH", "K end T"
#   merged IN OUT        checks that OUT (format 0) holds exactly the messages
#                        of mido's merge_tracks of IN at the same times (end of
#                        track aside) and that every event in OUT carries its
#                        status byte; prints "same" or the first difference
import collections
import sys

import mido


def describe(path):
    f = mido.MidiFile(path)
    print('header %d %d %d' % (f.type, f.ticks_per_beat, len(f.tracks)))
    for k, track in enumerate(f.tracks):
        t = 0
        open_notes = collections.defaultdict(collections.deque)
        for m in track:
            t += m.time
            if m.type == 'track_name':
                print('%d name %s' % (k, m.name))
            elif m.type == 'set_tempo':
                print('%d tempo %d %d' % (k, m.tempo, t))
            elif m.type == 'time_signature':
                print('%d timesig %d %d %d %d %d' % (k, m.numerator, m.denominator, m.clocks_per_click,
                                                    m.notated_32nd_notes_per_beat, t))
            elif m.type == 'sysex':
                print('%d sysex %s %d' % (k, bytes(m.data).hex(), t))
            elif m.type == 'control_change':
                print('%d control %d %d %d %d' % (k, m.channel, m.control, m.value, t))
            elif m.type == 'program_change':
                print('%d program %d %d %d' % (k, m.channel, m.program, t))
            elif m.type == 'note_on' and m.velocity > 0:
                open_notes[(m.channel, m.note)].append((t, m.velocity))
            elif m.type in ('note_on', 'note_off'):
                q = open_notes[(m.channel, m.note)]
                if q:
                    start, vel = q.popleft()
                    print('%d note %d %d %d %d %d' % (k, m.channel, m.note, vel, start, t - start))
            elif m.type == 'end_of_track':
                print('%d end %d' % (k, t))


def absolute(messages):
    t, out = 0, []
    for m in messages:
        t += m.time
        if m.type != 'end_of_track':
            out.append((t, m.copy(time=0)))
    return out


def statuses_present(path):
    data = open(path, 'rb').read()
    assert data[8:10] == b'\x00\x00' and data[14:18] == b'MTrk'
    pos, end = 22, 22 + int.from_bytes(data[18:22], 'big')
    assert end == len(data), 'track length %d, file %d' % (end, len(data))

    def vlq(p):
        v = 0
        while True:
            b = data[p]
            p += 1
            v = v << 7 | (b & 0x7F)
            if b < 0x80:
                return v, p
    while pos < end:
        _, pos = vlq(pos)
        s = data[pos]
        if s < 0x80:
            return 'running status at byte %d' % pos
        pos += 1
        if s == 0xFF:
            pos += 1
            n, pos = vlq(pos)
            pos += n
        elif s in (0xF0, 0xF7):
            n, pos = vlq(pos)
            pos += n
        else:
            pos += 1 if (s & 0xF0) in (0xC0, 0xD0) else 2
    return None


def merged(inp, out):
    a, b = mido.MidiFile(inp), mido.MidiFile(out)
    if b.type != 0 or len(b.tracks) != 1 or b.ticks_per_beat != a.ticks_per_beat:
        print('type %d tracks %d division %d' % (b.type, len(b.tracks), b.ticks_per_beat))
        return
    x, y = absolute(mido.merge_tracks(a.tracks)), absolute(b.tracks[0])
    if len(x) != len(y):
        print('%d messages, expected %d' % (len(y), len(x)))
        return
    for i, (p, q) in enumerate(zip(x, y)):
        if p != q:
            print('message %d: %r, expected %r' % (i, q, p))
            return
    problem = statuses_present(out)
    print(problem or 'same')


if sys.argv[1] == 'describe':
    describe(sys.argv[2])
else:
    merged(sys.argv[2], sys.argv[3])
