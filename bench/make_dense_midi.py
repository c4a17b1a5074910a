"""Writes the dense General MIDI file the tone generator benchmark plays.

usage: make_dense_midi.py OUT.mid [ONE_NOTE.mid [TEN_MINUTES.mid]]
60 s at 120 bpm: fifteen melodic channels on fifteen programs, each keeping
four notes sounding at once (64 notes asked for at every moment), a new note
on every channel every eighth; drums on channel 10 on every sixteenth. The
optional second file holds a single note (the start-up cost of a renderer);
the optional third is the dense file ten times over, 600 s (a long render's
memory).
"""
import sys

import mido


def dense(path, bars=30):
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    tempo = mido.MidiTrack()
    tempo.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    mid.tracks.append(tempo)
    eighth = 240
    melodic = [c for c in range(16) if c != 9]
    for i, ch in enumerate(melodic):
        t = mido.MidiTrack()
        t.append(mido.Message("program_change", channel=ch, program=(i * 8 + 1) % 128, time=0))
        events = []
        for k in range(bars * 8):
            note = 36 + (k * 5 + i * 7) % 48
            events.append((k * eighth, "on", note))
            events.append(((k + 4) * eighth - 10, "off", note))  # four eighths long: four at once
        events.sort(key=lambda e: (e[0], e[1] == "on"))
        now = 0
        for at, kind, note in events:
            t.append(mido.Message("note_on" if kind == "on" else "note_off", channel=ch, note=note,
                                  velocity=96 if kind == "on" else 64, time=at - now))
            now = at
        mid.tracks.append(t)
    drums = mido.MidiTrack()
    kit = [36, 42, 38, 42, 36, 46, 38, 42]
    now = 0
    for k in range(bars * 16):
        at = k * 120
        drums.append(mido.Message("note_on", channel=9, note=kit[k % 8], velocity=100, time=at - now))
        drums.append(mido.Message("note_off", channel=9, note=kit[k % 8], velocity=64, time=60))
        now = at + 60
    mid.tracks.append(drums)
    mid.save(path)


def one_note(path):
    mid = mido.MidiFile(type=0, ticks_per_beat=480)
    t = mido.MidiTrack()
    t.append(mido.Message("note_on", channel=0, note=60, velocity=96, time=0))
    t.append(mido.Message("note_off", channel=0, note=60, velocity=64, time=480))
    mid.tracks.append(t)
    mid.save(path)


dense(sys.argv[1])
if len(sys.argv) > 2:
    one_note(sys.argv[2])
if len(sys.argv) > 3:
    dense(sys.argv[3], bars=300)
