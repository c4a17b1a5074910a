#!/usr/bin/python3
"""Makes a small music folder for the music-library tests: audio files made
with sox and tagged with mutagen, two .m3u playlists, a hidden folder and a
text file. Prints, as JSON, each song's relative path, its tags and the
duration mutagen reads back (ms).

usage: make_music_library.py FOLDER"""
import json
import os
import subprocess
import sys

from mutagen.easyid3 import EasyID3
from mutagen.flac import FLAC
from mutagen.oggvorbis import OggVorbis
from mutagen import File as MutagenFile

SONGS = [
    # path, seconds, title, artist, album, track, genre
    ("Abbey Road/01 Come Together.flac", 2.0, "Come Together", "The Beatles", "Abbey Road", 1, "Rock"),
    ("Abbey Road/02 Something.mp3", 1.0, "Something", "The Beatles", "Abbey Road", 2, "Rock"),
    ("Abbey Road/10 Because.ogg", 1.0, "Because", "The Beatles", "Abbey Road", 10, "Rock"),
    ("Abba/Waterloo.mp3", 1.0, "Waterloo", "Abba", "Waterloo", 1, "Pop"),
    ("The The/Uncertain Smile.ogg", 1.0, "Uncertain Smile", "The The", "Soul Mining", 3, "Pop"),
    ("misc/club.mp3", 1.0, "In Da Club", "50 Cent", "Get Rich", 1, "Hip-Hop"),
    ("misc/justice.flac", 1.5, "...And Justice for All", "Metallica", "...And Justice for All", 1, "Metal"),
    ("misc/emile.ogg", 1.0, "\u00c9toile", "\u00c9mile", "\u00c9clair", 1, "Chanson"),
    ("misc/tribe.mp3", 1.0, "Check the Rhime", "A Tribe Called Quest", "The Low End Theory", 2, "Hip-Hop"),
    ("misc/99.flac", 1.0, "99 Problems", "Jay", "The Black Album", 4, "Hip-Hop"),
    ("untagged.wav", 0.5, None, None, None, None, None),
]


def make(folder, rel, seconds):
    path = os.path.join(folder, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", path, "synth", str(seconds), "sine", "440"],
                   check=True, stderr=subprocess.PIPE)
    return path


def tag(path, title, artist, album, track, genre):
    values = {"title": title, "artist": artist, "album": album, "tracknumber": str(track), "genre": genre}
    if path.endswith(".mp3"):
        t = EasyID3()
        for k, v in values.items():
            t[k] = v
        t.save(path)
        return
    t = FLAC(path) if path.endswith(".flac") else OggVorbis(path)
    for k, v in values.items():
        t[k] = v
    t.save()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    folder = sys.argv[1]
    out = []
    for rel, seconds, title, artist, album, track, genre in SONGS:
        path = make(folder, rel, seconds)
        if title is not None:
            tag(path, title, artist, album, track, genre)
        length = MutagenFile(path).info.length
        out.append({"path": rel, "title": title or "", "artist": artist or "", "album": album or "",
                    "track": track or 0, "genre": genre or "", "duration_ms": round(length * 1000)})
    make(folder, ".hidden/secret.mp3", 0.5)
    with open(os.path.join(folder, "notes.txt"), "w") as f:
        f.write("not music\n")
    with open(os.path.join(folder, "road trip.m3u"), "w") as f:
        f.write("#EXTM3U\n#EXTINF:1,Check the Rhime\nmisc/tribe.mp3\n\nAbbey Road/10 Because.ogg\n"
                "gone.mp3\nAbba/Waterloo.mp3\n")
    os.makedirs(os.path.join(folder, "lists"), exist_ok=True)
    with open(os.path.join(folder, "lists", "mix.m3u"), "w") as f:
        f.write("../untagged.wav\n" + os.path.join(os.path.abspath(folder), "misc", "club.mp3") + "\n")
    json.dump(out, sys.stdout)


main()
