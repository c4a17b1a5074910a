// nw-style: turn a phrase's MIDI file track into a one-section style, or show
// what a style holds.
//
//   nw-style phrase2style IN.mid TRACK OUT.sty
//   nw-style dump FILE.sty
//
// Exit status 0 on success; otherwise 1 with a one-line reason on stderr.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Arrangio/Arrangio.h"
#include "Arrangio/styleconv/SmfStyle.h"

namespace {

int failWith(const std::string& reason) {
    std::fprintf(stderr, "nw-style: %s\n", reason.c_str());
    return 1;
}

int usage() {
    return failWith("usage: nw-style phrase2style IN.mid TRACK OUT.sty | nw-style dump FILE.sty");
}

// Writes the whole file or nothing: a temporary beside it, then a rename.
bool writeAtomically(const std::string& path, const Arrangio::Bytes& bytes) {
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    if (std::fclose(f) != 0 || !written || !flushed || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

int phrase2style(const std::string& in, const std::string& trackText, const std::string& out) {
    char* end = nullptr;
    const long track = std::strtol(trackText.c_str(), &end, 10);
    if (trackText.empty() || *end != '\0' || track < 0 || track > 255)
        return failWith("track must be a number from 0 to 255: " + trackText);
    const auto data = Arrangio::StyleToSMFConverter::dataFromURL(in);
    if (!data) return failWith("cannot read " + in);
    Arrangio::SMFToStyleConverter converter;
    if (!converter.setSourcePatternSMFData(data, std::uint8_t(track)))
        return failWith(in + " is not a MIDI file whose tracks can be read up to track " + trackText);
    const auto image = converter.convertToStyle();
    if (!image) return failWith(in + " has no track " + trackText);
    if (!writeAtomically(out, *image)) return failWith("cannot write " + out);
    return 0;
}

int dump(const std::string& path) {
    using namespace Arrangio::styleconv;
    const auto data = Arrangio::StyleToSMFConverter::dataFromURL(path);
    if (!data) return failWith("cannot read " + path);
    CSmfStyleDecorator style;
    if (const Result r = style.load(*data)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08X", r);
        return failWith(path + " is not style data (code 0x" + code + ")");
    }
    std::printf("division %u\n", style.getHead().division);
    std::printf("version %u\n", style.fileVersion());
    std::printf("tracks %zu\n", style.getTrkList().size());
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
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "phrase2style" && argc == 5) return phrase2style(argv[2], argv[3], argv[4]);
    if (command == "dump" && argc == 3) return dump(argv[2]);
    return usage();
}
