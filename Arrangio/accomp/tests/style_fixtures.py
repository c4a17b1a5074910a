# Style fixtures for the engine's loader tests, run by the system python:
# the MIDI part is written by python3-mido, the CASM chunk family and the
# broken variants are packed here from field values with struct.
#
#   style_fixtures.py OUTDIR            every named fixture as OUTDIR/<name>.sty
#   style_fixtures.py OUTDIR grown N... the capacity style grown to N events
import io
import os
import struct
import sys

import mido


def smf(tracks, division=480, fmt=0):
    f = mido.MidiFile(type=fmt, ticks_per_beat=division)
    for msgs in tracks:
        t = mido.MidiTrack()
        t.extend(msgs)
        f.tracks.append(t)
    b = io.BytesIO()
    f.save(file=b)
    return b.getvalue()


def chunk(cid, body):
    return cid.encode() + struct.pack('>I', len(body)) + body


def ctb2_body(ch, name, part, zone, type_sw0=0x03, ngen_pairs=True, length=None):
    body = struct.pack('>B8sBBH', ch, name.encode(), part, 0, 0x0FFF)
    body += bytes([type_sw0, 0xFF, 0xFF, 0xFF, 0xFF]) + bytes([0, 0])  # chord types, source root C, type Maj
    body += bytes([0, 127]) + bytes(zone) * 3                          # split points, three zones
    body += bytes([0]) + bytes(5) + bytes([0])                         # append root, NGEN-CC, ngen
    if ngen_pairs:
        body += bytes([0, 0]) + bytes([0x80, 0]) * 4
    if length is not None:
        body = (body + bytes(64))[:length]
    return body


def ctab_body(ch, name, part, zone, ngen=0, extra=b''):
    body = struct.pack('>B8sBBH', ch, name.encode(), part, 0, 0x0FFF)
    body += bytes([0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0]) + bytes(zone) + bytes([ngen])
    return body + extra


def casm(csegs):
    return chunk('CASM', b''.join(chunk('CSEG', b''.join(parts)) for parts in csegs))


def sdec(text):
    return chunk('Sdec', text.encode())


M = mido.Message
Meta = mido.MetaMessage


def note(ch, n, at, length, vel=100):
    return [(at, M('note_on', channel=ch, note=n, velocity=vel)),
            (at + length, M('note_off', channel=ch, note=n, velocity=64))]


def timed(events):
    """Absolute-time (tick, message) pairs to a delta-timed list."""
    out, now = [], 0
    for at, m in sorted(events, key=lambda e: e[0]):
        out.append(m.copy(time=at - now))
        now = at
    return out


def style_track(sections, division=480, num=4, den=4, version='DVN2', extra_setup=()):
    """sections: list of (marker, start tick, [(tick, msg)...]); the track ends
    at the last event or marker."""
    head = [Meta('time_signature', numerator=num, denominator=den, time=0),
            Meta('set_tempo', tempo=500000, time=0),
            Meta('marker', text=version, time=0), Meta('marker', text='SInt', time=0)]
    head += list(extra_setup)
    events = []
    for marker, start, evs in sections:
        events.append((start, Meta('marker', text=marker)))
        events += [(start + at, m) for at, m in evs]
    return head + timed(events)


def multi_section():
    bar = 4 * 480
    main_a = (note(8, 36, 0, 240) + note(10, 40, 0, 480) + note(11, 60, 480, 480) + note(14, 72, 960, 240) +
              [(0, M('control_change', channel=10, control=7, value=90)),
               (480, M('pitchwheel', channel=11, pitch=512)),
               (960, M('program_change', channel=14, program=5))])
    main_b = note(8, 38, 0, 240) + note(10, 43, bar, 480) + note(11, 64, bar + 480, 240)
    fill = note(8, 42, 0, 120) + note(8, 42, 480, 120)
    track = style_track([('Main A', 0, main_a), ('Main B', bar, main_b), ('Fill In AA', 3 * bar, fill)])
    track.append(Meta('end_of_track', time=bar - 600))
    zones = {8: [1, 0, 6, 0, 127, 1], 10: [0, 0x81, 3, 28, 127, 4], 11: [0, 2, 7, 0, 127, 3],
             14: [0, 1, 7, 0, 127, 1]}
    names = {8: 'Drums   ', 10: 'Bass    ', 11: 'Chord   ', 14: 'Phrase  '}
    seg1 = [sdec('Main A,Main B')] + [chunk('Ctb2', ctb2_body(c, names[c], c, zones[c])) for c in (8, 10, 11, 14)]
    seg2 = [sdec('Fill In AA'), chunk('Ctb2', ctb2_body(8, 'Drums2  ', 9, zones[8], ngen_pairs=False))]
    return smf([track]), casm([seg1, seg2])


def both_m(extra_setup=()):
    main_a, main_b = m_sections()
    track = style_track([('Main A', 0, main_a), ('Main B', 2 * 4 * 480, main_b)], extra_setup=extra_setup)
    track.append(Meta('end_of_track', time=0))
    return track


def two_main_style(extra_setup=()):
    """M: Main A and Main B of two bars each; drums on channel 8, a bass on 10."""
    return smf([both_m(extra_setup)]) + m_tables('Main A,Main B')


def ended(track, at):
    """The track with its end at absolute tick `at`."""
    now = sum(m.time for m in track)
    return track + [Meta('end_of_track', time=at - now)]


def m_sections():
    bar = 4 * 480
    main_a, main_b = [], []
    for b in range(2):
        for beat in range(4):
            main_a += note(8, 36 if beat % 2 == 0 else 38, b * bar + beat * 480, 60)
            main_a += note(10, 36, b * bar + beat * 480, 240)
            main_b += note(10, 36, b * bar + beat * 480, 240)
        for eighth in range(8):
            main_b += note(8, 42, b * bar + eighth * 240, 60)
    return main_a, main_b


def m_tables(sections):
    return casm([[sdec(sections),
                  chunk('Ctb2', ctb2_body(8, 'Drums   ', 8, [1, 0, 6, 0, 127, 1])),
                  chunk('Ctb2', ctb2_body(10, 'Bass    ', 10, [0, 0x81, 3, 28, 127, 4]))]])


def spread_fixtures(out):
    """M with some of its data given as references to the stored style
    "M.sty" (the tests' catalogue names it)."""
    bar = 4 * 480
    main_a, main_b = m_sections()
    only_a = ended(style_track([('Main A', 0, main_a)]), 2 * bar)
    out['W_main_b'] = (smf([only_a]) + m_tables('Main A') + chunk('Ghst', b'M.sty/Main B/MTrk.gst') +
                       chunk('Ghst', b'M.sty/Main B/CASM.gst'))
    # Main A without its channel-10 notes: track 10's sequence and channel
    # table come from M's Main A.
    no_bass = [e for e in main_a if e[1].channel != 10]
    both = style_track([('Main A', 0, no_bass), ('Main B', 2 * bar, main_b)])
    both.append(Meta('end_of_track', time=0))
    out['W_tr10'] = (smf([both]) + m_tables('Main A,Main B') + chunk('Ghst', b'M.sty/Main A/tr10.gst') +
                     chunk('Ghst', b'M.sty/Main A/ct10.gst'))
    # M's sequences; both sections' channel tables from M's one block.
    out['W_tables'] = (smf([both_m()]) + chunk('Ghst', b'M.sty/Main A/CASM.gst') +
                       chunk('Ghst', b'M.sty/Main B/CASM.gst'))
    # M with revoice data: channel 8's volume 90.
    out['M_rvce'] = two_main_style() + chunk('Rvce', mtrk([(0, M('control_change', channel=8, control=7, value=90))]))
    # Whole-style references: X -> Y -> Z -> M (the tests' catalogue: "X.sty" 2,
    # "Y.sty" 4, "Z.sty" 6, "M.sty" 16).
    out['ref_x'] = chunk('Ghst', b'Presets/X.sty')
    out['ref_y'] = chunk('Ghst', b'Presets/Y.sty')
    out['ref_z'] = chunk('Ghst', b'Presets/Z.sty')
    out['ref_m'] = chunk('Ghst', b'M.sty')


def extended_m():
    """M with every extension chunk: Main B replaced by an Rsec, Main A's
    track 11 built from channel 10 by an Rtrk, a ghost channel table for
    Main A's track 15, revoice and one-touch data, pad data."""
    bar = 4 * 480
    main_b = []
    for b in range(2):
        for eighth in range(8):
            main_b += note(8, 42 if eighth % 2 == 0 else 44, b * bar + eighth * 240, 60)
    rsec = chunk('Rsec', sdec('Main B') + mtrk([(0, Meta('marker', text='Main B'))] + main_b) +
                 casm([[sdec('Main B'), chunk('Ctb2', ctb2_body(8, 'Drums   ', 8, [1, 0, 6, 0, 127, 1]))]]))
    bass = []
    for beat in range(8):
        bass += note(10, 48, beat * 480, 240)
    rtrk = chunk('Rtrk', chunk('Tdec', b'Main A;tr11-tr10') + mtrk([(0, Meta('marker', text='Main A'))] + bass) +
                 casm([[sdec('Main A'), chunk('Ctb2', ctb2_body(10, 'Chord   ', 11, [0, 2, 7, 0, 127, 3]))]]))
    ghost = chunk('Ghst', b'C:/Styles/Other.STY/Main A/ct15.GST')
    rvce = chunk('Rvce', mtrk([(0, M('control_change', channel=8, control=7, value=90))]))
    wex = chunk('WEXc', mtrk([(0, M('program_change', channel=0, program=5))]))
    return two_main_style() + rsec + rtrk + ghost + rvce + wex + chunk('FNRc', bytes(40))


def one_track_style(events, division=480, version='DVN2', num=4, den=4, end=None, extra_setup=()):
    track = style_track([('Main A', 0, events)], division, num, den, version, extra_setup)
    if end is not None:
        track.append(Meta('end_of_track', time=end))
    return smf([track], division)


def mtrk(events):
    """One MTrk chunk of absolute-time (tick, message) pairs."""
    return smf([timed(events) + [Meta('end_of_track', time=0)]])[14:]


def three_main_style():
    bar = 4 * 480
    track = style_track([('Main A', 0, note(0, 60, 0, 240)), ('Main B', bar, note(0, 62, 0, 240)),
                         ('Main C', 2 * bar, note(0, 64, 0, 240))])
    track.append(Meta('end_of_track', time=bar - 240))
    return smf([track]) + casm([[sdec('Main A,Main B,Main C'),
                                 chunk('Ctb2', ctb2_body(8, 'Drums   ', 8, [1, 0, 6, 0, 127, 1]))]])


def sysex(*data):
    return M('sysex', data=list(data))


def extension_fixtures(out):
    base = three_main_style()
    out['ext_base'] = base
    bar = 4 * 480
    # Two markers of other names fill the first two list entries; Main C
    # gets no sequence and leaves the style.
    rsec_track = mtrk([(0, Meta('marker', text='Intro A'))] + note(0, 70, 0, 240) +
                      [(bar, Meta('marker', text='Fill In AA'))] + note(0, 72, bar, 240))
    out['ext_rsec'] = base + chunk('Rsec', sdec('Main A,Main B,Main C') + rsec_track)
    remap_track = mtrk([(0, Meta('marker', text='Main A'))] + note(2, 50, 0, 240) + note(3, 55, 0, 240) +
                       [(10, M('control_change', channel=2, control=7, value=90)),
                        (20, M('control_change', channel=2, control=64, value=127))])
    out['ext_rtrk'] = base + chunk('Rtrk', chunk('Tdec', b'Main B;tr08-tr02;tr09-tr02') + remap_track)
    two_markers = mtrk([(0, Meta('marker', text='Main A'))] + note(2, 50, 0, 240) +
                       [(bar, Meta('marker', text='Main B'))] + note(2, 52, bar, 240))
    out['ext_rtrk_gap'] = base + chunk('Rtrk', chunk('Tdec', b'Main A;tr08-tr02, Main B;tr09-tr02') + two_markers)
    groups = ''.join(';tr%02d-tr02' % t for t in range(16)) + ';tr00-tr03'
    out['ext_tdec_17_groups'] = base + chunk('Rtrk', chunk('Tdec', ('Main B' + groups).encode()) + remap_track)
    out['ext_ghost_only'] = chunk('Ghst', b'C:/Styles/Other.STY')
    out['ext_ghost_name5'] = base + chunk('Ghst', b'C:/x/Other.sty/Main A/MTrkX.GST')
    out['ext_ghost_seq'] = base + chunk('Ghst', b'a.sty\\Main D\\MTrk.gst')
    out['ext_ghost_track_table'] = base + chunk('Ghst', b'a.STY/Main A/ct15.GST')
    out['ext_ghost_no_section'] = base + chunk('Ghst', b'a.STY/Intro D/CASM.GST')
    # Texts past the collection buffer: cut at 1024 bytes, each would end in
    # a valid text followed by what reads as a chunk of its own.
    skipped = chunk('XYZW', b'')
    out['ext_ghost_in_rsec'] = base + chunk('Rsec', sdec('Main A,Main B') + chunk('Ghst', b'x.STY'))
    out['ext_ghost_in_rtrk'] = base + chunk('Rtrk', chunk('Tdec', b'Main B;tr08-tr02') +
                                            chunk('Ghst', b'x.sty/Main A/MTrk.GST'))
    out['ext_ghost_long'] = base + chunk('Ghst', b'a' * 1020 + b'.STY' + skipped)
    tdec = b'Main A;tr08-tr02'
    out['ext_tdec_long'] = base + chunk('Rtrk', chunk('Tdec', tdec + b' ' * (1024 - len(tdec)) + skipped))
    out['ext_fnrc'] = base + chunk('FNRc', bytes(range(256)) * 2)
    # A container whose length ends inside its Sdec.
    out['ext_cut_container'] = base + b'Rsec' + struct.pack('>I', 10) + sdec('Main A,Main B')
    rvce1 = mtrk([(0, M('control_change', channel=1, control=7, value=80)),
                  (0, M('control_change', channel=9, control=99, value=0x18)),
                  (0, M('control_change', channel=9, control=98, value=0x3C)),
                  (0, M('control_change', channel=9, control=6, value=100)),
                  (0, sysex(0x43, 0x73, 0x01, 0x51, 0x05, 0x00, 0x00, 0x08, 0, 127, 127, 127, 127, 127, 127, 127)),
                  (0, sysex(0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, 0x07, 0x00)),
                  (0, Meta('set_tempo', tempo=400000))])
    rvce2 = mtrk([(0, sysex(0x43, 0x13, 0x4C, 0x30, 0x0D, 0x05, 0x40))])
    out['ext_rvce'] = base + chunk('Rvce', rvce1) + chunk('Rvce', rvce2)
    wex1 = mtrk([(0, M('control_change', channel=0, control=0, value=1)),
                 (0, M('control_change', channel=0, control=32, value=2)),
                 (0, M('program_change', channel=0, program=5)),
                 (0, Meta('sequencer_specific', data=[0x43, 0x73, 0x0C, 0x01] + [ord('p')] * 300))])
    wex2 = mtrk([(0, M('program_change', channel=1, program=9))])
    out['ext_wex'] = base + chunk('WEXc', wex1 + wex2)
    # Init setup: bank and program on channel 1, NRPNs on channel 2, a
    # reverb parameter then a new reverb type, a drum-setup change.
    setup = [M('control_change', channel=0, control=0, value=0, time=0),
             M('control_change', channel=0, control=32, value=8, time=0),
             M('program_change', channel=0, program=5, time=0),
             M('control_change', channel=1, control=99, value=1, time=0),
             M('control_change', channel=1, control=98, value=0x20, time=0),
             M('control_change', channel=1, control=6, value=40, time=0),
             M('control_change', channel=1, control=99, value=0x18, time=0),
             M('control_change', channel=1, control=98, value=0x3C, time=0),
             M('control_change', channel=1, control=6, value=100, time=0),
             M('sysex', data=[0x43, 0x10, 0x4C, 0x02, 0x01, 0x02, 0x05], time=0),
             M('sysex', data=[0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00], time=0),
             M('sysex', data=[0x43, 0x11, 0x4C, 0x31, 0x02, 0x20, 0x33], time=0),
             M('sysex', data=[0x43, 0x76, 0x1A, 0x10, 1, 0, 1, 0, 0, 0, 0, 1], time=0)]
    out['init_setup'] = one_track_style(note(0, 60, 0, 240), extra_setup=setup)
    # M whose revoice data re-programs the drum part 8 (played by track 8)
    # and brings its own drum setup; the init setup has one for part 8 too.
    drum_setup = [M('control_change', channel=8, control=99, value=0x18, time=0),
                  M('control_change', channel=8, control=98, value=0x24, time=0),
                  M('control_change', channel=8, control=6, value=50, time=0),
                  M('sysex', data=[0x43, 0x10, 0x4C, 0x31, 0x24, 0x05, 0x40], time=0)]
    rvce = mtrk([(0, sysex(0x43, 0x73, 0x01, 0x51, 0x05, 0x00, 0x00, 0x08, 127, 127, 127, 127, 127, 127, 127, 127)),
                 (0, M('control_change', channel=8, control=0, value=127)),
                 (0, M('control_change', channel=8, control=32, value=0)),
                 (0, M('program_change', channel=8, program=25)),
                 (0, M('control_change', channel=8, control=99, value=0x18)),
                 (0, M('control_change', channel=8, control=98, value=0x26)),
                 (0, M('control_change', channel=8, control=6, value=70))])
    out['drum_revoice'] = two_main_style(drum_setup) + chunk('Rvce', rvce)


def grown(n):
    track = [Meta('marker', text='DVN2', time=0), Meta('marker', text='Main A', time=0)]
    for i in range(n):
        track.append(M('note_on', channel=0, note=60, velocity=100 if i % 2 == 0 else 0, time=1))
    return smf([track], 1920)


def fixtures():
    out = {}
    mid, cas = multi_section()
    out['multi'] = mid + cas
    out['M'] = two_main_style()
    out['M_ext'] = extended_m()
    out['multi_unknown_chunks'] = mid + chunk('XYZW', b'1234567') + chunk('Ctab', bytes(27)) + cas

    dvn1 = one_track_style(note(9, 38, 0, 480), version='DVN1')
    ctab9 = ctab_body(9, 'Snare   ', 9, [1, 0, 6, 0, 127, 1])
    out['dvn1'] = dvn1 + casm([[sdec('Main A'), chunk('Ctab', ctab9), chunk('Cntt', bytes([9, 5]))]])
    out['dvn1_ctab37'] = dvn1 + casm([[sdec('Main A'), chunk('Ctab', ctab9 + bytes(10))]])
    out['ctb2_50'] = (one_track_style(note(8, 36, 0, 480)) +
                      casm([[sdec('Main A'), chunk('Ctb2', ctb2_body(8, 'Drums   ', 8, [1, 0, 6, 0, 127, 1], length=50))]]))

    # The MIDI behaviours of a section.
    out['div1000'] = one_track_style([(1, M('note_on', channel=0, note=60, velocity=100)),
                                      (2, M('note_on', channel=0, note=62, velocity=100)),
                                      (3, M('note_on', channel=0, note=64, velocity=100))], division=1000)
    bar = 4 * 480
    out['three_and_a_half'] = one_track_style(note(0, 60, 0, 240) + [(3 * bar + 960, M('note_on', channel=0, note=67, velocity=90))])
    out['sysex200'] = one_track_style([(0, M('note_on', channel=0, note=60, velocity=100)),
                                       (100, M('sysex', data=[0x43, 0x10] + [1] * 198)),
                                       (130, M('note_on', channel=0, note=60, velocity=0))])
    second = style_track([('Main A', 0, note(0, 60, 0, 240)), ('Main A', bar, note(0, 61, 0, 240))])
    out['second_main_a'] = smf([second])
    out['controllers'] = one_track_style([(0, M('control_change', channel=2, control=64, value=127)),
                                          (10, M('control_change', channel=2, control=7, value=99))])
    out['meter_3_4'] = one_track_style(note(0, 60, 0, 480) + [(5 * 480 + 1, M('note_on', channel=0, note=61, velocity=1))],
                                       num=3, den=4)
    out['meter_6_8'] = one_track_style(note(0, 60, 0, 480) + [(5 * 480 + 1, M('note_on', channel=0, note=61, velocity=1))],
                                       num=6, den=8)

    # Front names with priorities, a break, an empty section, a lone note off,
    # and two CSEGs naming Main B.
    misc = style_track([('Main B', 0, [(0, Meta('text', text='fn2:Bravo'))] + note(1, 50, 0, 240)),
                        ('Main C', bar, [(0, Meta('text', text='fn1:Charlie'))] + note(1, 52, 0, 240)),
                        ('Break ', 2 * bar, note(1, 53, 0, 240)),
                        ('Main D', 3 * bar, []),
                        ('Intro A', 3 * bar, [(100, M('note_off', channel=1, note=70, velocity=0))])])
    ctb = lambda ch: chunk('Ctb2', ctb2_body(ch, 'x' * 8, ch, [1, 0, 6, 0, 127, 1]))
    out['sections_misc'] = smf([misc]) + casm([[sdec('Main B,Main C'), ctb(8)], [sdec('Main B,Main D'), ctb(9)]])

    # Broken inputs.
    good = out['multi']
    out['only_mthd'] = good[:14]
    out['format3'] = good[:8] + struct.pack('>H', 3) + good[10:]
    out['division0'] = good[:12] + struct.pack('>H', 0) + good[14:]
    out['timecode'] = good[:12] + bytes([0xE7, 0x28]) + good[14:]
    out['tdec_top'] = mid + chunk('Tdec', b'Main A;tr01-tr02') + cas
    out['sdec_outside'] = mid + sdec('Main A') + cas
    out['second_mthd'] = mid + mid[:14] + cas
    body = one_track_style(note(0, 60, 0, 240))
    out['missing_eot'] = body[:-4]  # the track's 00 FF 2F 00 and nothing after
    out['measure0'] = one_track_style(note(0, 60, 0, 1), division=1, num=1, den=8)
    out['sdec_2000'] = mid + casm([[sdec('Main A,' * 285 + 'Main'), chunk('Ctb2', ctb2_body(8, 'x' * 8, 8, [1, 0, 6, 0, 127, 1]))]])
    out['csegs13'] = mid + casm([[sdec(s), chunk('Ctb2', ctb2_body(8, 'x' * 8, 8, [1, 0, 6, 0, 127, 1]))]
                                 for s in ['Main A', 'Main B', 'Main C', 'Main D', 'Fill In AA', 'Fill In BB',
                                           'Fill In CC', 'Fill In DD', 'Intro A', 'Intro B', 'Intro C', 'Intro D',
                                           'Ending A']])
    open_seg = chunk('CSEG', sdec('Main A'))[:4] + struct.pack('>I', 200) + sdec('Main A')
    out['cseg_open'] = mid + chunk('CASM', open_seg)
    extension_fixtures(out)
    spread_fixtures(out)
    return out


def main():
    outdir = sys.argv[1]
    if len(sys.argv) > 2 and sys.argv[2] == 'grown':
        for n in sys.argv[3:]:
            with open(os.path.join(outdir, 'grown%s.sty' % n), 'wb') as f:
                f.write(grown(int(n)))
        return
    for name, data in fixtures().items():
        with open(os.path.join(outdir, name + '.sty'), 'wb') as f:
            f.write(data)


main()
