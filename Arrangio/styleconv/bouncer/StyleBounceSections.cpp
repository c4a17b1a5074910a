// The section-by-section render: after one measure of setup, each section of
// the style that the parameters mark used plays once (or for a fixed number
// of measures), in the order of its markers, under one chord; and the common
// channel-to-part table of the used sections.
//
// Thread: the render thread that holds renderMutex() (BounceObject.h).
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/ThinOut.h"
#include "Arrangio/styleconv/bouncer/StyleBounceCore.h"

namespace Arrangio::styleconv {

Result CStyleBounceCore::makeSmf(CSmf& file, CStyleBouncerParam& p) {
    if (const Result r = createSmfTrack(file, 1920)) return nest(r, 2);
    CTrk* track = file.getTrk(0);
    if (!track) return fail(1);
    const std::uint32_t tempo = std::uint32_t(Arrangio::accomp::my_acc_oGetPresetTempo());
    removeAllEventSetup();
    if (const Result r = appendSetupEvent(tempo, track)) return nest(r, 3);
    const std::uint64_t measure = 1920u * setupNumerator_;
    std::uint64_t position = measure;
    bool started = false;
    for (const std::string& name : sectionNames_) {
        int index = -1;
        if (const Result r = getSectionIndex(name.c_str(), index)) return nest(r, 5);
        if (index < 0 || index >= 24 || !p.usedSection[index]) continue;
        const auto info = sectionInfo_.find(name);
        if (info == sectionInfo_.end()) return fail(6);
        const std::uint64_t measures =
            p.fixedMeasures ? std::uint64_t(p.measureCount > 0 ? p.measureCount : 0) : info->second.measures;
        // The render steps through the section measure by measure: a section
        // past the longest render (a delta time that lies far beyond the
        // music) is refused before the engine starts.
        if (measures > kLongestRenderMeasures) {
            writeLog((name + " is longer than 9999 measures.").c_str());
            return fail(13);
        }
        const std::uint64_t start = position;
        if (const Result r = setCtabBySectionName(name.c_str())) return nest(r, 7);
        if (const Result r = appendSectionMarker(track, position, name)) return nest(r, 6);
        // A slash chord's bass plays with bass type 30, as in the map render.
        const bool bass = p.bassRoot != 127;
        chgChord(std::uint8_t(p.chordRoot), std::uint8_t(p.chordType),
                 std::uint8_t(bass ? p.bassRoot : p.chordRoot), bass ? std::uint8_t(30) : std::uint8_t(p.chordType));
        CEvnt* kf = nullptr;
        if (const Result r = CStyleBouncerSmf::createKFChordEvent(position, std::uint8_t(p.chordRoot),
                                                                  std::uint8_t(p.chordType), std::uint8_t(p.bassRoot),
                                                                  p.bassType, kf))
            return nest(r, 14);
        if (const Result r = track->insertEvnt(kf)) return nest(r, 14);
        if (const Result r = appendTempoEvent(tempo, position, track)) return nest(r, 9);
        if (!started) {
            if (const Result r = playStart()) return nest(r, 1);
            started = true;
        }
        while (position < start + measures * measure) {
            std::uint64_t ticks = 0;
            if (const Result r = playSequence(position, track, ticks)) return nest(r, 8);
            // A step that advances nothing would never reach the end.
            if (ticks == 0) break;
            position += ticks;
        }
    }
    if (const Result r = playStop(position, 0, track)) return nest(r, 9);
    if (const Result r = appendEOT(track, position)) return nest(r, 10);
    ThinOutTables thin;
    if (const Result r = thin.thinoutSameEvent(track, initialSetup_, allControllers_)) return nest(r, 12);
    return kOk;
}

Result CStyleBounceCore::getCommonChannelConvertTable(const CStyleBouncerParam& p, unsigned root, unsigned type,
                                                      std::size_t size, std::uint8_t* table, bool& conflict) const {
    if (size < 16 || !table) return fail(1);
    for (unsigned c = 0; c < 16; ++c) table[c] = 255;
    conflict = false;
    for (int s = 0; s < 24; ++s) {
        if (!p.usedSection[s] || !SectionMarkerStrings[s]) continue;
        CSection* section = nullptr;
        const Result g = getSection(SectionMarkerStrings[s], section);
        if (!section) return nest(g, 1);
        for (unsigned c = 0; c < 16; ++c) {
            std::uint8_t part = 255;
            if (const Result r = enabledPart(*section, c, root, type, part, 2)) return r;
            if (part == 255) continue;
            if (table[c] == 255 || table[c] == part) table[c] = part;
            else conflict = true;
        }
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
