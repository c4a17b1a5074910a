// Every command-line program, driven through one table of bad input: no
// arguments, --help, an unknown option, a missing file, a folder, an empty
// file, random bytes, SoundFonts with a Latin-1 preset name and with a sample
// header whose start wraps, an output that cannot be written and standard
// output on /dev/full. Each run exits 0, 1 or 2 as the table says, never by a
// signal or a sanitizer; a failure says so in one line naming the tool; a
// failed run leaves no file (and no temporary) behind and an old output as it
// was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;
using nw::testing::Bytes;

namespace {

// ---- a tiny SoundFont: one preset, one instrument with two key zones ----

void put16(Bytes& b, unsigned v) {
    // Low byte first, as RIFF and SoundFont files store numbers: 0x1234 becomes 34 12.
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    // The low half goes first, so all four bytes come out in little-endian order: 0x01020304
    // becomes 04 03 02 01.
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putName(Bytes& b, const std::string& name) {
    // Name fields are exactly 20 bytes: shorter names are filled with zeros and longer ones cut.
    // The cast keeps a byte such as 0xE9 as it is.
    for (std::size_t i = 0; i < 20; ++i) b.push_back(i < name.size() ? std::uint8_t(name[i]) : 0);
}
Bytes chunk(const char* id, const Bytes& body) {
    Bytes b(id, id + 4);
    // The size field counts the body alone, without the 8 byte header or the pad byte.
    put32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. A body of 5 bytes gives 8 + 5 + 1 = 14 bytes in all, with
    // 5 still in the size field.
    if (body.size() & 1) b.push_back(0);
    return b;
}
Bytes list(const char* type, const std::vector<Bytes>& chunks) {
    // The four letters of the list type belong to the body and so count towards the LIST chunk's
    // size.
    Bytes body(type, type + 4);
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return chunk("LIST", body);
}

struct SampleRecord {
    // Positions in sample points from the start of the smpl data, not in bytes.
    std::uint32_t start, end, loopStart, loopEnd;
};

// Zone 0 (keys 0-63) plays sample 0, zone 1 (keys 64-127) sample 1.
Bytes soundFont(const std::string& presetName, const SampleRecord& second) {
    Bytes smpl;
    // A sawtooth of 50 points running from -15000 to 14400, which fits 16 bits; 400 points hold
    // both samples of the Latin-1 font, whose second one ends at 380.
    for (int i = 0; i < 400; ++i) put16(smpl, std::uint16_t(int16_t((i % 50 - 25) * 600)));
    // The two modulator tables start as one record of ten zero bytes, the closing record the
    // format wants even when there are no modulators.
    Bytes phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
    for (int i = 0; i < 2; ++i) {
        putName(phdr, i == 0 ? presetName : "EOP");
        // Program 0, bank 0 and the index of the first zone. The preset's zones run up to the
        // index in the next record, so the closing EOP record with index 1 gives the preset one
        // zone.
        put16(phdr, 0), put16(phdr, 0), put16(phdr, unsigned(i));
        put32(phdr, 0), put32(phdr, 0), put32(phdr, 0);
    }
    // Two pairs of generator and modulator index: the preset's zone starts at generator 0, and the
    // closing pair ends it at 1.
    put16(pbag, 0), put16(pbag, 0), put16(pbag, 1), put16(pbag, 0);
    put16(pgen, 41), put16(pgen, 0);  // instrument 0
    // Four zero bytes make the closing generator record, which belongs to no zone.
    put32(pgen, 0);
    putName(inst, "Inst"), put16(inst, 0);
    // The closing record's zone index, 2, gives the instrument zones 0 and 1.
    putName(inst, "EOI"), put16(inst, 2);
    // Each zone has two generators, so the zones start at 0 and 2, and the closing entry at 4 ends
    // the second one. Adding a generator to a zone means moving these numbers.
    for (unsigned g : {0u, 2u, 4u}) put16(ibag, g), put16(ibag, 0);
    // A key range is two separate bytes, low key then high key. The format wants it first in its
    // zone and the sample number last, so the order of these lines matters.
    put16(igen, 43), igen.push_back(0), igen.push_back(63);                 // keys 0-63
    put16(igen, 53), put16(igen, 0);                                        // sample 0
    put16(igen, 43), igen.push_back(64), igen.push_back(127);               // keys 64-127
    put16(igen, 53), put16(igen, 1);                                        // sample 1
    put32(igen, 0);
    // The first sample is always well formed, so a font with a bad second one still has something
    // to play. The third record, all zeros, closes the table.
    const SampleRecord samples[3] = {{0, 180, 20, 160}, second, {0, 0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        putName(shdr, i == 2 ? "EOS" : "S" + std::to_string(i));
        put32(shdr, samples[i].start), put32(shdr, samples[i].end);
        put32(shdr, samples[i].loopStart), put32(shdr, samples[i].loopEnd);
        put32(shdr, 44100);
        // Root key 60 and no pitch correction, one byte each.
        shdr.push_back(60), shdr.push_back(0);
        // No linked sample, and type 1, a mono sample; the closing record has type 0. A record
        // comes to 46 bytes, the size the format fixes.
        put16(shdr, 0), put16(shdr, i == 2 ? 0 : 1);
    }
    Bytes body{'s', 'f', 'b', 'k'};
    // The nine tables are written in the order the format lays down, since a reader may rely on
    // it.
    for (const Bytes& l : {list("sdta", {chunk("smpl", smpl)}),
                           list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod),
                                         chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                                         chunk("imod", imod), chunk("igen", igen), chunk("shdr", shdr)})})
        body.insert(body.end(), l.begin(), l.end());
    return chunk("RIFF", body);
}

// A phrase: a MIDI file with one track of one note.
const Bytes kPhrase = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                       'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};

// ---- the table ----

struct Case {
    // Names the row in the trace of a failed check.
    std::string what;
    // A program's path, or a name to look up. Its last component is also the prefix expected on
    // the error line of a failing run.
    std::string tool;
    std::vector<std::string> args;
    int exit;                         // the one status expected
    // A bare name inside the test folder, as is the one in intact, whereas absent holds full
    // paths.
    std::string stdinFrom = {};            // a file for standard input (else none)
    // On /dev/full each write fails for want of space, though opening it succeeds.
    bool stdoutFull = false;               // standard output on /dev/full
    std::vector<std::string> absent = {};  // files a failed run must not leave
    std::string intact = {};               // an old output that must keep its bytes
};

// The tests share one folder for the whole suite. Files that successful runs write stay there, so
// later rows and tests meet them.
class ToolConventions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new nw::testing::TestHome;
        const fs::path t = dir->tmp();
        fs::create_directories(t / "folder");
        nw::testing::writeFile(t / "empty", {});
        // A fixed seed, and a generator whose sequence the C++ standard defines, give the same
        // noise on each run, so a failure can be repeated.
        std::mt19937 rng(11);
        Bytes noise(4096);
        for (auto& b : noise) b = std::uint8_t(rng());
        nw::testing::writeFile(t / "random", noise);
        // 0xE9 followed by a space is not valid UTF-8, so copying the name unchanged into a JSON
        // file would make the file undecodable. The escape ends at the space, which is no hex
        // digit.
        nw::testing::writeFile(t / "latin1.sf2", soundFont("Caf\xE9 Piano", {200, 380, 220, 360}));
        // The end lies before the start: in 32 bits 5 - 0xFFFFFFFF wraps round to 6, which looks
        // like a short, valid length unless the two are compared first.
        nw::testing::writeFile(t / "wrapped.sf2", soundFont("Wrapped", {0xFFFFFFFFu, 5, 0, 0}));
        nw::testing::writeFile(t / "phrase.mid", kPhrase);
        // Plain text, so it serves both as an old output whose bytes can be compared and as a
        // table that has to be refused.
        nw::testing::writeFile(t / "old.tbl", nw::testing::textBytes("old table"));
        nw::testing::writeFile(t / "a-file", nw::testing::textBytes("not a folder"));
        // Good inputs for the runs that only fail at standard output.
        const auto table = nw::testing::runProcess(
            {NW_BIN_NW_SF2TBL, (t / "latin1.sf2").string(), (t / "good.tbl").string(), "--voices",
             (t / "good.json").string()});
        // Checked here so that a tool unable to make its good file is reported once, at its cause,
        // instead of through the rows that use the file.
        ASSERT_EQ(table.exitCode, 0) << table.err;
        ASSERT_EQ(nw::testing::runProcess({NW_BIN_NW_STYLE, "phrase2style", (t / "phrase.mid").string(), "0",
                                           (t / "good.sty").string()}).exitCode, 0);
        ASSERT_EQ(nw::testing::runProcess({NW_BIN_NW_PROJECT, "new", (t / "good.nwv1").string()}).exitCode, 0);
    }
    static void TearDownTestSuite() {
        delete dir;
        // Cleared so that nothing keeps a pointer to the deleted folder object.
        dir = nullptr;
    }
    // Builds the path without asking whether the file exists, so it also serves for outputs and
    // for files meant to be missing. Usable once the suite's setup has made the folder.
    static std::string at(const char* name) { return (dir->tmp() / name).string(); }

    static nw::testing::TestHome* dir;
};

nw::testing::TestHome* ToolConventions::dir = nullptr;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    // Lists the top level only. Something left inside the inner folder would not show here, which
    // is why the mixdown row names its temporary file in absent.
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Walks the table in order, running each program as a process of its own and comparing its status,
// its error text and the state of the folder with the row. The checks do not stop the loop, so one
// run reports the rows that fail together.
TEST_F(ToolConventions, EveryToolAnswersBadInputWithItsStatusAndOneLine) {
    // Nothing creates the missing file, and no row may do so, because later rows count on its
    // absence.
    const std::string missing = at("missing"), folder = at("folder"), empty = at("empty"), noise = at("random");
    const std::string blocked = at("a-file") + "/out";  // a path under a regular file: ENOTDIR
    const std::string sf2 = NW_BIN_NW_SF2TBL, style = NW_BIN_NW_STYLE, project = NW_BIN_NW_PROJECT,
                      tbldump = NW_BIN_NW_TBLDUMP, parse = NW_BIN_NW_MIDIPARSE, loop = NW_BIN_NW_MIDI_LOOP,
                      app = NW_BIN_NOTEWEAVE, clickgen = NW_BIN_NW_CLICKGEN, beats = NW_BIN_NW_BEATS,
                      chords = NW_BIN_NW_CHORDS,
                      model = NW_BIN_NW_THEORY_MODEL, tgrender = NW_BIN_NW_TGRENDER,
                      ueffect = NW_BIN_NW_UEFFECT, tgfx = NW_BIN_NW_TGFX, nwseq = NW_BIN_NW_SEQ,
                      mixdown = NW_BIN_NW_MIXDOWN, artgen = NW_BIN_NW_ARTGEN;
    // Shared by many rows, which works because failed runs leave nothing there. A row that
    // succeeds has to write elsewhere, as those for l.tbl and phrase.wav do, or the next row
    // listing this path as absent would fail.
    const std::string out = at("out"), json = at("out.json");
    // Wrong arguments expect 2 and unusable files 1: style refuses track -1 with 2 but a missing
    // file with 1. For the app start, --preserve-status makes timeout pass on the app's own status
    // instead of 124. When sf2tbl cannot write its voice list, the old table must keep its bytes,
    // and when it cannot write the table, no voice list may remain, so its two outputs stand or
    // fall together. The order of rows counts where one reads what another wrote, as tgfx does
    // with phrase.wav.
    const std::vector<Case> cases = {
        // The app runs its window until a stop signal, then exits 0.
        {"app start", "timeout", {"--preserve-status", "-s", "TERM", "2", app}, 0},
        {"app help", app, {"--help"}, 0},
        {"app unknown option", app, {"--bogus"}, 2},
        {"app stdout full", app, {}, 1, "", true},

        {"artgen no arguments", artgen, {}, 2},
        {"artgen help", artgen, {"--help"}, 0},
        {"artgen unknown option", artgen, {"--bogus"}, 2},
        {"artgen missing", artgen, {missing, out}, 1, "", false, {out}},
        {"artgen folder", artgen, {folder, out}, 1, "", false, {out}},
        {"artgen empty", artgen, {empty, out}, 1, "", false, {out}},
        {"artgen random", artgen, {noise, out}, 1, "", false, {out}},

        {"style no arguments", style, {}, 2},
        {"style help", style, {"--help"}, 0},
        {"style unknown option", style, {"--bogus"}, 2},
        {"style missing", style, {"dump", missing}, 1},
        {"style folder", style, {"dump", folder}, 1},
        {"style empty", style, {"dump", empty}, 1},
        {"style random", style, {"dump", noise}, 1},
        {"style phrase folder", style, {"phrase2style", folder, "0", out}, 1, "", false, {out}},
        {"style bad track", style, {"phrase2style", at("phrase.mid"), "-1", out}, 2, "", false, {out}},
        {"style unwritable", style, {"phrase2style", at("phrase.mid"), "0", blocked}, 1},
        {"style over a folder", style, {"phrase2style", at("phrase.mid"), "0", folder}, 1},
        {"style stdout full", style, {"dump", at("good.sty")}, 1, "", true},
        {"style bounce missing", style, {"bounce", missing, out, noise}, 1, "", false, {out}},
        {"style bounce folder", style, {"bounce", folder, out, noise}, 1, "", false, {out}},
        {"style bounce empty", style, {"bounce", empty, out, noise}, 1, "", false, {out}},
        {"style bounce random map", style, {"bounce", at("good.sty"), at("old.tbl"), noise}, 1, "", false, {},
         "old.tbl"},
        {"style sections bad root", style, {"bounce-sections", at("good.sty"), out, "x", "0"}, 2, "", false, {out}},
        {"style sections random", style, {"bounce-sections", noise, out, "0", "0"}, 1, "", false, {out}},
        {"style sections unwritable", style, {"bounce-sections", at("good.sty"), blocked, "0", "0"}, 1},
        {"style sections over a folder", style, {"bounce-sections", at("good.sty"), folder, "0", "0"}, 1},
        {"style save bad preset", style, {"save", at("good.sty"), out, "--preset", "x"}, 2, "", false, {out}},
        {"style save bad catalogue", style, {"save", at("good.sty"), out, "--catalogue", "M.sty=65535"}, 2, "", false,
         {out}},
        {"style save missing preset", style, {"save", at("good.sty"), out, "--preset", "8=" + missing, "--spread"}, 1,
         "", false, {out}},

        {"project no arguments", project, {}, 2},
        {"project help", project, {"--help"}, 0},
        {"project unknown option", project, {"--bogus"}, 2},
        {"project missing", project, {"dump", missing}, 1},
        {"project folder", project, {"dump", folder}, 1},
        {"project empty", project, {"dump", empty}, 1},
        {"project random", project, {"copy", noise, out}, 1, "", false, {out}},
        {"project unwritable", project, {"new", blocked}, 1},
        {"project stdout full", project, {"dump", at("good.nwv1")}, 1, "", true},

        {"seq no arguments", nwseq, {}, 2},
        {"seq help", nwseq, {"--help"}, 0},
        {"seq unknown option", nwseq, {"--bogus"}, 2},
        {"seq unknown command", nwseq, {"frobnicate"}, 2},
        {"seq bad action", nwseq, {"play", at("good.nwv1"), "--at", "0", "dance"}, 2},
        {"seq missing", nwseq, {"play", missing}, 1},
        {"seq folder", nwseq, {"play", folder}, 1},
        {"seq empty", nwseq, {"play", empty}, 1},
        {"seq random", nwseq, {"play", noise}, 1},
        {"seq export unknown option", nwseq, {"export", at("good.nwv1"), "song", "0", out, "--bogus"}, 2, "", false, {out}},
        {"seq export bad device", nwseq, {"export", at("good.nwv1"), "song", "8", out}, 2, "", false, {out}},
        {"seq export missing", nwseq, {"export", missing, "song", "0", out}, 1, "", false, {out}},
        {"seq export folder", nwseq, {"export", folder, "song", "0", out}, 1, "", false, {out}},
        {"seq export empty", nwseq, {"export", empty, "pattern", "0", out}, 1, "", false, {out}},
        {"seq export random", nwseq, {"export", noise, "song", "0", out}, 1, "", false, {out}},
        {"seq export unwritable", nwseq, {"export", at("good.nwv1"), "song", "0", blocked}, 1},
        {"seq export over a folder", nwseq, {"export", at("good.nwv1"), "song", "0", folder}, 1},
        {"seq unwritable save", nwseq, {"play", at("good.nwv1"), "--seconds", "1", "--save", blocked}, 1},
        {"seq stdout full", nwseq, {"play", at("good.nwv1"), "--seconds", "1", "--at", "0", "clock=on", "--at", "0",
                                    "start"}, 1, "", true},

        {"tbldump no arguments", tbldump, {}, 2},
        {"tbldump help", tbldump, {"--help"}, 0},
        {"tbldump unknown option", tbldump, {"--bogus"}, 2},
        {"tbldump missing", tbldump, {missing}, 1},
        {"tbldump folder", tbldump, {folder}, 1},
        {"tbldump empty", tbldump, {empty}, 1},
        {"tbldump random", tbldump, {noise}, 1},
        {"tbldump stdout full", tbldump, {at("good.tbl")}, 1, "", true},

        {"sf2tbl no arguments", sf2, {}, 2},
        {"sf2tbl help", sf2, {"--help"}, 0},
        {"sf2tbl unknown option", sf2, {"--bogus", at("latin1.sf2"), out, "--voices", json}, 2, "", false, {out, json}},
        {"sf2tbl missing", sf2, {missing, out, "--voices", json}, 1, "", false, {out, json}},
        {"sf2tbl folder", sf2, {folder, out, "--voices", json}, 1, "", false, {out, json}},
        {"sf2tbl empty", sf2, {empty, out, "--voices", json}, 1, "", false, {out, json}},
        {"sf2tbl random", sf2, {noise, out, "--voices", json}, 1, "", false, {out, json}},
        {"sf2tbl Latin-1 name", sf2, {at("latin1.sf2"), at("l.tbl"), "--voices", at("l.json")}, 0},
        {"sf2tbl wrapped sample", sf2, {at("wrapped.sf2"), at("w.tbl"), "--voices", at("w.json")}, 0},
        {"sf2tbl voices unwritable", sf2, {at("latin1.sf2"), at("old.tbl"), "--voices", blocked}, 1, "", false, {},
         "old.tbl"},
        {"sf2tbl table unwritable", sf2, {at("latin1.sf2"), blocked, "--voices", json}, 1, "", false, {json}},

        {"ueffect no arguments", ueffect, {}, 2},
        {"ueffect help", ueffect, {"--help"}, 0},
        {"ueffect unknown option", ueffect, {"--bogus"}, 2},
        {"ueffect unknown command", ueffect, {"frobnicate"}, 2},
        {"ueffect bad number", ueffect, {"words", "0x"}, 2},
        {"ueffect stdout full", ueffect, {"list"}, 1, "", true},
        {"tgrender no arguments", tgrender, {}, 2},
        {"tgrender help", tgrender, {"--help"}, 0},
        {"tgrender unknown option", tgrender, {"--bogus", at("phrase.mid"), out}, 2, "", false, {out}},
        {"tgrender bad rate", tgrender, {at("phrase.mid"), out, "--rate", "22050"}, 2, "", false, {out}},
        {"tgrender missing", tgrender, {missing, out, "--table", at("good.tbl")}, 1, "", false, {out}},
        {"tgrender folder", tgrender, {folder, out, "--table", at("good.tbl")}, 1, "", false, {out}},
        {"tgrender not a MIDI file", tgrender, {noise, out, "--table", at("good.tbl")}, 1, "", false, {out}},
        {"tgrender text file", tgrender, {at("a-file"), out, "--table", at("good.tbl")}, 1, "", false, {out}},
        {"tgrender refused table", tgrender, {at("phrase.mid"), out, "--table", at("old.tbl")}, 1, "", false, {out}},
        {"tgrender unwritable", tgrender, {at("phrase.mid"), blocked, "--table", at("good.tbl")}, 1},
        {"tgrender over a folder", tgrender, {at("phrase.mid"), folder, "--table", at("good.tbl")}, 1},
        {"tgrender renders", tgrender, {at("phrase.mid"), at("phrase.wav"), "--table", at("good.tbl")}, 0},
        // After the render above: phrase.wav is a real float WAV.
        {"tgfx no arguments", tgfx, {}, 2},
        {"tgfx help", tgfx, {"--help"}, 0},
        {"tgfx unknown option", tgfx, {"reverb", "1/0", at("phrase.wav"), out, "--bogus"}, 2, "", false, {out}},
        {"tgfx missing", tgfx, {"reverb", "1/0", missing, out}, 1, "", false, {out}},
        {"tgfx folder", tgfx, {"reverb", "1/0", folder, out}, 1, "", false, {out}},
        {"tgfx empty", tgfx, {"reverb", "1/0", empty, out}, 1, "", false, {out}},
        {"tgfx random", tgfx, {"reverb", "1/0", noise, out}, 1, "", false, {out}},
        {"tgfx unwritable", tgfx, {"reverb", "1/0", at("phrase.wav"), blocked}, 1},
        {"tgfx over a folder", tgfx, {"reverb", "1/0", at("phrase.wav"), folder}, 1},
        {"tgfx help stdout full", tgfx, {"--help"}, 1, "", true},
        {"tgfx runs", tgfx, {"reverb", "1/0", at("phrase.wav"), at("phrase-reverb.wav")}, 0},

        {"midiparse no input", parse, {}, 0, "empty"},
        {"midiparse help", parse, {"--help"}, 0},
        {"midiparse unknown option", parse, {"--bogus"}, 2, "empty"},
        {"midiparse random", parse, {}, 0, "random"},
        {"midiparse folder", parse, {}, 1, "folder"},
        {"midiparse stdout full", parse, {}, 1, "random", true},

        {"clickgen no arguments", clickgen, {}, 2},
        {"clickgen help", clickgen, {"--help"}, 0},
        {"clickgen two folders", clickgen, {folder, folder}, 2},
        {"clickgen missing folder", clickgen, {missing}, 1},
        {"clickgen under a file", clickgen, {blocked}, 1},
        {"clickgen into a file", clickgen, {at("a-file")}, 1},

        {"beats no arguments", beats, {}, 2},
        {"beats help", beats, {"--help"}, 0},
        {"beats unknown option", beats, {"--bogus"}, 2},
        {"beats missing", beats, {missing}, 1},
        {"beats folder", beats, {folder}, 1},
        {"beats empty", beats, {empty}, 1},
        {"beats random", beats, {noise}, 1},
        {"beats help stdout full", beats, {"--help"}, 1, "", true},
        {"chords no arguments", chords, {}, 2},
        {"chords help", chords, {"--help"}, 0},
        {"chords unknown option", chords, {"--bogus"}, 2},
        {"chords bad type", chords, {"--type", "3", missing}, 2},
        {"chords missing", chords, {missing}, 1},
        {"chords folder", chords, {folder}, 1},
        {"chords empty", chords, {empty}, 1},
        {"chords random", chords, {noise}, 1},
        {"chords help stdout full", chords, {"--help"}, 1, "", true},

        {"model no arguments", model, {}, 2},
        {"model help", model, {"--help"}, 0},
        {"model unknown option", model, {"--bogus"}, 2},
        {"model missing folder", model, {missing}, 1},
        {"model under a file", model, {blocked}, 1},
        {"model into a file", model, {at("a-file")}, 1},

        {"mixdown no arguments", mixdown, {}, 2},
        {"mixdown help", mixdown, {"--help"}, 0},
        {"mixdown unknown option", mixdown, {folder, "1", "--bogus"}, 2},
        {"mixdown bad seconds", mixdown, {folder, "-1"}, 2},
        {"mixdown no seconds", mixdown, {folder, "0"}, 2},
        {"mixdown bad key", mixdown, {folder, "1", "--note", "128"}, 2},
        {"mixdown hold without a note", mixdown, {folder, "1", "--hold", "1"}, 2},
        {"mixdown lv2 without a uri", mixdown, {folder, "1", "--lv2"}, 2},
        {"mixdown missing folder", mixdown, {missing, "0.1"}, 1},
        {"mixdown under a file", mixdown, {blocked, "0.1"}, 1},
        {"mixdown into a file", mixdown, {at("a-file"), "0.1"}, 1},
        {"mixdown stdout full", mixdown, {folder, "0.1"}, 1, "", true, {folder + "/.audio_rec_temporary.wav"}},

        {"midi-loop list", loop, {}, 0},
        {"midi-loop help", loop, {"--help"}, 0},
        {"midi-loop unknown option", loop, {"--bogus"}, 2},
        {"midi-loop not a number", loop, {"one", "0"}, 2},
        {"midi-loop negative", loop, {"-1", "0"}, 2},
        {"midi-loop too large", loop, {"0", "99999999999999999999"}, 2},
        {"midi-loop beyond the list", loop, {"200", "200"}, 2},
        {"midi-loop stdout full", loop, {}, 1, "", true},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure reported until the end of this pass.
        SCOPED_TRACE(c.what);
        // Taken anew for each row, since successful rows before it may have added files.
        const auto before = namesIn(dir->tmp());
        // Read before the run, as the bytes afterwards are compared with these and not with a
        // fixed text.
        const Bytes oldBytes = c.intact.empty() ? Bytes{} : nw::testing::readFile(at(c.intact.c_str()));
        // A shell only to point standard input and output at files.
        std::vector<std::string> argv = {"/bin/sh", "-c", "in=$1; out=$2; shift 2; exec \"$@\" <\"$in\" >\"$out\"", "sh",
                                         c.stdinFrom.empty() ? "/dev/null" : at(c.stdinFrom.c_str()),
                                         c.stdoutFull ? "/dev/full" : "/dev/null", c.tool};
        // In the script $1 and $2 are the files for input and output; shift 2 leaves the tool and
        // its arguments as "$@". They are passed as arguments and not pasted into the script, so
        // spaces in a path do no harm. exec replaces the shell, so the status seen is the tool's
        // own.
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = nw::testing::runProcess(argv);
        // One exact status, so a run ended by a signal or failing in the wrong way does not pass
        // for an ordinary failure.
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        // The undefined-behaviour sanitizer by default reports and carries on, so a run can have
        // the right status and still print this text.
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        // Successful runs are left out: they may create files, and some print a summary on
        // standard error.
        if (c.exit != 0) {
            // Counting line ends also rejects an error line that lacks its final newline, and an
            // empty output.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for the prefix.
            EXPECT_EQ(r.err.rfind(fs::path(c.tool).filename().string() + ": ", 0), 0u) << r.err;
            for (const auto& f : c.absent) EXPECT_FALSE(fs::exists(f)) << f;
            // No temporary or partial file anywhere in the folder.
            EXPECT_EQ(namesIn(dir->tmp()), before);
        }
        // Outside the check for failure, so it holds for a row that names an old output whatever
        // its status.
        if (!c.intact.empty()) {
            EXPECT_EQ(nw::testing::readFile(at(c.intact.c_str())), oldBytes);
        }
    }
}

TEST_F(ToolConventions, SoundFontNamesNeverReachOurFiles) {
    // The voice list is valid UTF-8 JSON with our General MIDI names, read by
    // the system python's strict decoder; the font's names are in neither file.
    NW_REQUIRE_PYTHON("json");
    // Converts the font again instead of using the files of the table's run, so this test also
    // works when it is run alone.
    const auto made = nw::testing::runProcess(
        {NW_BIN_NW_SF2TBL, at("latin1.sf2"), at("l.tbl"), "--voices", at("l.json")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto r = nw::testing::runPython(
        "import json, sys\n"
        "v = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8', 'strict'))\n"
        "print(len(v), v[0]['name'], v[0]['msb'], v[0]['lsb'], v[0]['program'])\n",
        {at("l.json")});
    // Strict decoding raises an exception on a bad byte, which ends the script with a status other
    // than 0; bad UTF-8 and bad JSON therefore both show up here.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One voice, although the instrument has two key zones: the zones are parts of the same
    // preset. Bank and program are the zeros written in the preset header.
    EXPECT_EQ(r.out, "1 Acoustic Grand Piano 0 0 0\n");
    for (const char* file : {"l.tbl", "l.json"}) {
        const Bytes b = nw::testing::readFile(at(file));
        // Built from the byte range, as the table is binary and a C string would end at its first
        // zero byte.
        const std::string text(b.begin(), b.end());
        // The letters before the 0xE9 byte are plain ASCII, so they would be found however that
        // byte had been converted.
        EXPECT_EQ(text.find("Caf"), std::string::npos) << file;
    }
}

TEST_F(ToolConventions, ConverterSummarisesWhatItApproximatesInOneLine) {
    // No --verbose here; the same command with that option added is run further down, so the two
    // runs differ in nothing else.
    const std::vector<std::string> base = {NW_BIN_NW_SF2TBL, at("wrapped.sf2"), at("v.tbl"), "--voices", at("v.json")};
    const auto quiet = nw::testing::runProcess(base);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    // The summary goes to standard error even on success and has to stay a single line, though a
    // zone was skipped.
    EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1) << quiet.err;
    // The font still gives its voice: zone 0 has a good sample, and only zone 1 refers to the
    // wrapped one.
    EXPECT_NE(quiet.err.find("1 voices"), std::string::npos) << quiet.err;
    auto verbose = base;
    verbose.push_back("--verbose");
    const auto listed = nw::testing::runProcess(verbose);
    // Listing the details is no error, so the status stays 0 with --verbose.
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The sample whose start wraps is skipped and counted like an empty one.
    EXPECT_NE(listed.err.find("zones with ROM or empty samples skipped: 1\n"), std::string::npos) << listed.err;
}

}  // namespace

namespace {

// Stands outside the fixture because it needs no input files, so running it alone does not build
// the shared folder.
TEST(ToolConventionsOnATerminal, MidiParseSaysWhatItExpectsInsteadOfWaiting) {
    NW_REQUIRE_PYTHON("pty");
    // The tool gets the slave end of a pseudo-terminal as standard input, and nothing is ever
    // typed at the master end. A tool that tried to read would wait until the 60 second limit,
    // where Python raises an exception.
    const auto r = nw::testing::runPython(
        "import pty, subprocess, sys\n"
        "master, slave = pty.openpty()\n"
        "p = subprocess.run([sys.argv[1]], stdin=slave, capture_output=True, timeout=60)\n"
        "print(p.returncode)\n"
        "sys.stdout.write(p.stderr.decode())\n",
        {NW_BIN_NW_MIDIPARSE});
    // This is the script's status, not the tool's: a timeout fails here, while the tool's own
    // status is the first line the script prints.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The output has to begin with the status, 2 for a usage error, and then the tool's message;
    // what follows the message's opening words is left open.
    EXPECT_EQ(r.out.rfind("2\nnw-midiparse: standard input is a terminal", 0), 0u) << r.out;
}

}  // namespace
