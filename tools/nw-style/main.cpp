// nw-style: turn a phrase's MIDI file track into a one-section style, or show
// what a style holds.
//
//   nw-style phrase2style IN.mid TRACK OUT.sty
//   nw-style dump FILE.sty
//
// Exit status 0 on success, 2 for bad usage, otherwise 1 with a one-line
// reason on stderr (tools/common/Tool.h).
#include <cstdio>
#include <string>

#include "Arrangio/Arrangio.h"
#include "Arrangio/styleconv/SmfStyle.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/common/Tool.h"

namespace {

constexpr nw::tools::ToolSpec kSpec{
    "nw-style", "nw-style phrase2style IN.mid TRACK OUT.sty | nw-style dump FILE.sty",
    "  phrase2style  turn track TRACK (0-255, counted from 0) of a MIDI file into a one-section style\n"
    "  dump          list a style's header, segments, channel tables and section markers"};

int failWith(const std::string& reason) { return nw::tools::failure(kSpec, reason); }

Arrangio::Data readData(const std::string& path, std::string* error) {
    auto bytes = nw::tools::readInputFile(path, error);
    return bytes ? Arrangio::makeData(std::move(*bytes)) : nullptr;
}

int phrase2style(const std::string& in, const std::string& trackText, const std::string& out) {
    const auto track = nw::tools::parseInteger(trackText, 0, 255);
    if (!track) return nw::tools::usageError(kSpec, "track must be a number from 0 to 255: " + trackText);
    std::string error;
    const auto data = readData(in, &error);
    if (!data) return failWith(error);
    Arrangio::SMFToStyleConverter converter;
    if (!converter.setSourcePatternSMFData(data, std::uint8_t(*track)))
        return failWith(in + " is not a MIDI file whose tracks can be read up to track " + trackText);
    const auto image = converter.convertToStyle();
    if (!image) return failWith(in + " has no track " + trackText);
    if (!nw::foundation::writeFileAtomically(out, *image, &error)) return failWith(error);
    return 0;
}

int dump(const std::string& path) {
    using namespace Arrangio::styleconv;
    std::string error;
    const auto data = readData(path, &error);
    if (!data) return failWith(error);
    CSmfStyleDecorator style;
    if (const Result r = style.load(*data))
        return failWith(path + ": not style data: " + nw::tools::namedCode(styleLoadFailure(r), r));
    std::printf("division %u\n", style.getHead().division);
    std::printf("version %u\n", style.fileVersion());
    std::printf("tracks %zu\n", style.getTrkList().size());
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
            for (unsigned z = 0; z < 3; ++z) {
                t->getNtr(z, zone[z][0]);
                t->getNttOnBass(z, zone[z][1]);
                t->getHighestKey(z, zone[z][2]);
                t->getLowLimit(z, zone[z][3]);
                t->getHighLimit(z, zone[z][4]);
                t->getRtr(z, zone[z][5]);
            }
            std::printf("  %.4s channel %u part %u source %u/%u ngen %u", t->chunkIdBytes(), trk, part, root, type,
                        ngen);
            for (unsigned z = 0; z < 3; ++z)
                std::printf(" zone%u %u,%u,%u,%u,%u,%u", z, zone[z][0], zone[z][1], zone[z][2], zone[z][3], zone[z][4],
                            zone[z][5]);
            std::printf("\n");
        }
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
            if (e->getStatus() != 0xFF || e->getMetaType() != 0x06) continue;
            const std::string text(e->data().begin(), e->data().end());
            std::printf("marker %llu %s\n", static_cast<unsigned long long>(e->getTime()), text.c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) {
        if (a.empty()) return nw::tools::usageError(kSpec, "no command");
        if (a[0] == "phrase2style" && a.size() == 4) return phrase2style(a[1], a[2], a[3]);
        if (a[0] == "dump" && a.size() == 2) return dump(a[1]);
        if (a[0] == "phrase2style" || a[0] == "dump") return nw::tools::usageError(kSpec, "wrong arguments for " + a[0]);
        return nw::tools::usageError(kSpec, "unknown command '" + a[0] + "'");
    });
}
