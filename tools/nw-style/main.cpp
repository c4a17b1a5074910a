// nw-style: turn a phrase's MIDI file track into a one-section style, or show
// what a style holds.
//
//   nw-style phrase2style IN.mid TRACK OUT.sty [--pattern-type 0xRRTTGG] [--source-chord ROOT TYPE]
//                 [--limits LOW HIGH] [--highest-key K] [--time-signature N/D]
//   nw-style dump FILE.sty
//   nw-style render STYLE MAP OUT.mid [--kf]
//   nw-style bounce STYLE OUT.mid [MAP]
//   nw-style bounce-sections STYLE OUT.mid ROOT TYPE [--bass ROOT] [--measures N] [--sections MASK]
//   nw-style save STYLE OUT.sty [--division N] [--buffer BYTES] [--pattern ORDER] [--ffs] [--records]
//                 [--preset NUMBER=FILE]... [--catalogue PATH=ID]... [--spread]
//
// Exit status 0 on success, 2 for bad usage, otherwise 1 with a one-line
// reason on stderr (tools/common/Tool.h).
#include <cstdio>
#include <string>
#include <vector>

#include "Arrangio/Arrangio.h"
#include "Arrangio/StyleBouncer.h"
#include "Arrangio/styleconv/SmfStyle.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/common/Tool.h"
#include "tools/nw-style/Commands.h"

namespace nw_style {

// The three strings are the tool's name, its one-line usage and the longer option help, in that
// order. Adjacent literals join with nothing between them, so each piece carries its own trailing
// space or newline; drop one and two words run together in the printed text.
const nw::tools::ToolSpec kSpec{
    "nw-style",
    "nw-style phrase2style IN.mid TRACK OUT.sty [--pattern-type 0xRRTTGG] [--source-chord ROOT TYPE] "
    "[--limits LOW HIGH] [--highest-key K] [--time-signature N/D] | nw-style dump FILE.sty | nw-style render STYLE MAP OUT.mid [--kf] | "
    "nw-style bounce STYLE OUT.mid [MAP] | "
    "nw-style bounce-sections STYLE OUT.mid ROOT TYPE [--bass ROOT] [--measures N] [--sections MASK] | "
    "nw-style save STYLE OUT.sty [--division N] [--buffer BYTES] [--pattern ORDER] [--ffs] [--records] "
    "[--preset NUMBER=FILE]... [--catalogue PATH=ID]... [--spread]",
    "  phrase2style  turn track TRACK (0-255, counted from 0) of a MIDI file into a one-section style,\n"
    "                its channel table set as the app sets it: --pattern-type the transposition rule RR,\n"
    "                the table TT and the retrigger rule GG (default 0x010001 with no retrigger: the\n"
    "                phrase plays unchanged under every chord); --source-chord the chord the phrase is\n"
    "                written in (ROOT 0-11, C = 0; TYPE 0-34; default C major); --limits the lowest and\n"
    "                highest note (0-127 raise or lower by octaves, 128 added drops; default 0 127);\n"
    "                --highest-key the highest root the notes move up to (0-11, default 7);\n"
    "                --time-signature N/D (default: the phrase's own, else 4/4)\n"
    "  dump          list a style's header, segments, channel tables and section markers\n"
    "  render        play STYLE against the map text MAP (with --kf: a MIDI file of KF chord events)\n"
    "                through the accompaniment engine and write the result as a MIDI file\n"
    "  bounce        the same from files: MAP left out is STYLE with its last three letters made \"sbm\";\n"
    "                a MAP ending in \"mid\" is a MIDI file of KF chord events\n"
    "  bounce-sections  play every section of STYLE that MASK marks (bit n: map section n; default: the\n"
    "                sections its channel tables name)\n"
    "                once, or for N measures, under the chord ROOT (0-11, C = 0) TYPE (0-34), with\n"
    "                the bass ROOT given by --bass\n"
    "  save          load STYLE into the engine and write it back out with its saver at division N\n"
    "                (default 1920) through an output buffer of BYTES (default: the saver's estimate);\n"
    "                with --pattern the sections in ORDER (map numbers, e.g. 0,6) after the style's\n"
    "                setup events; with --ffs the engine's stored image (prefix, WEX data, image);\n"
    "                --records lists the chunk length records (file offset, length) on standard output;\n"
    "                with --spread the ghost references STYLE holds are expanded after the load from\n"
    "                the preset styles (--preset: style NUMBER 0-8191 is the style file FILE) that the\n"
    "                catalogue names (--catalogue: a reference path PATH, up to its style file's\n"
    "                extension, is file ID 0-65534, whose bits 1-13 are the style number)"};

// Builds one reason from the subject, the step that failed, the status in hex and, when there is
// one, the engine's log. With what "a.sty", verb "load", status 0x80003412 and an empty log it
// reads "a.sty: load refused, status 0x80003412". The value returned is the exit status, so a
// command can return this call directly.
int refused(const std::string& what, const char* verb, std::uint32_t status, const std::string& log) {
    char text[64];
    std::snprintf(text, sizeof text, "status 0x%08X", unsigned(status));
    return nw::tools::failure(kSpec, what + ": " + verb + " refused, " + text + (log.empty() ? "" : ": " + log));
}

}  // namespace nw_style

namespace {

using nw_style::kSpec;

int failWith(const std::string& reason) { return nw::tools::failure(kSpec, reason); }

// A null result means the read failed and the reason is in error, so callers test the pointer
// before using it. The bytes are moved into the data object because nothing else needs them.
Arrangio::Data readData(const std::string& path, std::string* error) {
    auto bytes = nw::tools::readInputFile(path, error);
    return bytes ? Arrangio::makeData(std::move(*bytes)) : nullptr;
}

// Nothing is printed until the load has succeeded, so a refused file leaves standard output empty.
// The tests match this text literally, spacing included, so a change of format has to be made
// there too.
int dump(const std::string& path) {
    using namespace Arrangio::styleconv;
    std::string error;
    const auto data = readData(path, &error);
    if (!data) return failWith(error);
    CSmfStyleDecorator style;
    // A nonzero result is a failure. It is shown in words with the code beside it, as in "a chunk
    // of unknown type (0x80003412)".
    if (const Result r = style.load(*data))
        return failWith(path + ": not style data: " + nw::tools::namedCode(styleLoadFailure(r), r));
    std::printf("division %u\n", style.getHead().division);
    std::printf("version %u\n", style.fileVersion());
    std::printf("tracks %zu\n", style.getTrkList().size());
    // A MIDI file without style data still loads, so this is a finding and not an error: the
    // segment loop has nothing to do, the markers are still listed and the exit status stays 0.
    if (style.getSectionList().empty()) std::printf("no style segment: a plain MIDI file\n");
    for (std::size_t i = 0; i < style.getSectionList().size(); ++i) {
        const CSection& s = *style.getSection(i);
        std::printf("segment %zu:", i);
        for (const auto& n : s.nameList()) std::printf(" [%s]", n.c_str());
        std::printf("\n");
        for (const auto& t : s.getCtabDataList()) {
            std::uint8_t trk = 0, part = 0, root = 0, type = 0, ngen = 0, zone[3][6];
            t->getTrkNo(trk);
            t->getPart(part);
            t->getSourceChordRoot(root);
            t->getSourceChordType(type);
            t->getNgen(ngen);
            // The six columns of a zone are transposition rule, table, highest key, low limit,
            // high limit and retrigger rule. A style made with pattern type 0x010203, highest key
            // 5 and limits 40 228 therefore shows 1,2,5,40,228,3 in zone 0.
            for (unsigned z = 0; z < 3; ++z) {
                t->getNtr(z, zone[z][0]);
                t->getNttOnBass(z, zone[z][1]);
                t->getHighestKey(z, zone[z][2]);
                t->getLowLimit(z, zone[z][3]);
                t->getHighLimit(z, zone[z][4]);
                t->getRtr(z, zone[z][5]);
            }
            // The precision in %.4s stops the read after four characters, so the chunk id needs no
            // terminating zero.
            std::printf("  %.4s channel %u part %u source %u/%u ngen %u", t->chunkIdBytes(), trk, part, root, type,
                        ngen);
            for (unsigned z = 0; z < 3; ++z)
                std::printf(" zone%u %u,%u,%u,%u,%u,%u", z, zone[z][0], zone[z][1], zone[z][2], zone[z][3], zone[z][4],
                            zone[z][5]);
            std::printf("\n");
        }
        // These records sit in a list of their own, so they follow all the channel tables of the
        // segment and the output does not show how the two kinds were interleaved in the file.
        for (const auto& p : s.getCnttDataList()) {
            std::uint8_t trk = 0, ntt = 0;
            p->getTrkNo(trk);
            p->getNttOnBass(ntt);
            std::printf("  Cntt channel %u table %u\n", trk, ntt);
        }
    }
    // The section markers of the pattern track.
    if (const CTrk* trk = style.getTrk(0)) {
        for (const auto& e : trk->getEvntList()) {
            // In a MIDI file status 0xFF is a meta event and type 0x06 a marker. Notes, tempo and
            // plain text events are skipped, while setup markers such as DVN2 and SInt are listed
            // along with the section names.
            if (e->getStatus() != 0xFF || e->getMetaType() != 0x06) continue;
            // Meta event text is stored by length without a terminator, so the string is built
            // from the data's two ends.
            const std::string text(e->data().begin(), e->data().end());
            // The time counts ticks from the start of the track, not from the previous marker. The
            // cast makes the argument match %llu whatever integer type getTime returns.
            std::printf("marker %llu %s\n", static_cast<unsigned long long>(e->getTime()), text.c_str());
        }
    }
    return 0;
}

using nw_style::LogLines;

// Both inputs are read before the bouncer is started, so an unreadable file returns with nothing
// to shut down. From there the order is start, execute, copy the result, shut down, and only then
// judge the status.
int render(const std::string& stylePath, const std::string& mapPath, const std::string& out, bool kf) {
    std::string error;
    const auto style = nw::tools::readInputFile(stylePath, &error);
    if (!style) return failWith(error);
    const auto map = nw::tools::readInputFile(mapPath, &error);
    if (!map) return failWith(error);
    LogLines log;
    if (const std::int32_t r = SB_Init_ext(&log, 0x100); r != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "the bouncer cannot start: 0x%08X", unsigned(r));
        return failWith(text);
    }
    const std::uint8_t* output = nullptr;
    std::size_t length = 0;
    bool errorFlag = false;
    // Both calls take the same arguments and fill the same outputs; kf only decides whether the
    // map bytes are read as a MIDI file of chord events or as map text.
    const std::int32_t status = kf ? SB_ExecuteKF(style->data(), style->size(), map->data(), map->size(), &output,
                                                  &length, &errorFlag)
                                   : SB_ExecuteMap(style->data(), style->size(), map->data(), map->size(), &output,
                                                   &length, &errorFlag);
    // The result is copied before SB_Term because output points to memory this function does not
    // own, which must not be relied on once the bouncer has been shut down.
    std::vector<std::uint8_t> bytes;
    if (status == 0 && output) bytes.assign(output, output + length);
    // Shutting down ahead of the status check lets a refused render and a successful one share
    // this single call.
    SB_Term();
    if (status != 0) {
        char text[64];
        // The status is signed, and the cast shows its bit pattern: -2147470318 prints as
        // 0x80003412.
        std::snprintf(text, sizeof text, "status 0x%08X", unsigned(status));
        return failWith(stylePath + " against " + mapPath + ": render refused, " + text +
                        (log.lines.empty() ? std::string() : ": " + log.lines));
    }
    // This is reached only after a successful render, so a refusal never creates or replaces the
    // output file.
    if (!nw::foundation::writeFileAtomically(out, bytes, &error)) return failWith(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        // This test has to come first, since every later line reads a[0].
        if (a.empty()) return nw::tools::usageError(kSpec, "no command");
        if (a[0] == "phrase2style") return nw_style::phrase2style(a);
        // The sizes count the command word itself: dump and one path make 2, render and three
        // paths make 4. A call with another count falls through to the usage errors below, whereas
        // the commands in nw_style receive the whole list.
        if (a[0] == "dump" && a.size() == 2) return dump(a[1]);
        if (a[0] == "render" && a.size() == 4) return render(a[1], a[2], a[3], false);
        // The flag is accepted only as the last argument. With any other fifth word, such as
        // --midi, no render line matches and the call ends as a usage error.
        if (a[0] == "render" && a.size() == 5 && a[4] == "--kf") return render(a[1], a[2], a[3], true);
        if (a[0] == "bounce") return nw_style::bounce(a);
        if (a[0] == "bounce-sections") return nw_style::bounceSections(a);
        if (a[0] == "save") return nw_style::save(a);
        // Placed after the exact forms, this catches a known command with the wrong arguments, so
        // that "unknown command" is kept for words the tool does not have.
        if (a[0] == "dump" || a[0] == "render") return nw::tools::usageError(kSpec, "wrong arguments for " + a[0]);
        return nw::tools::usageError(kSpec, "unknown command '" + a[0] + "'");
    });
}
