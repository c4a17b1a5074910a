// The render walk over the map's commands.
#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"

#include <algorithm>

#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/ThinOut.h"

namespace Arrangio::styleconv {

// The parser's output is moved in before its result is looked at, so even a failed parse replaces
// the previous commands and division. Callers must check the result before using either.
Result CStyleBounceMap::loadMapData(const std::uint8_t* text, std::size_t length, bool& errorFlag) {
    ParsedMap parsed;
    const Result r = Arrangio::styleconv::loadMapData(text, length, parsed, errorFlag, logger_);
    commands_ = std::move(parsed.commands);
    mapDivision_ = parsed.division;
    return r;
}

// Only meta events (status 0xFF) of the first track count. An event that matches no case, or whose
// data has the wrong size, leaves the kind at kCmdNone and is dropped without an error. A file
// that fails to load leaves the earlier commands and division in place, and errorFlag is written
// only on success.
Result CStyleBounceMap::loadKFData(const std::uint8_t* bytes, std::size_t length, bool& errorFlag) {
    if (!bytes) return fail(1);
    CStyleBouncerSmf file;
    if (const Result r = file.load(bytes, length)) return nest(r, 2);
    mapDivision_ = file.getHead().division;
    commands_.clear();
    CTrk* track = file.getTrk(0);
    if (!track) return fail(3);
    for (const auto& e : track->getEvntList()) {
        if (e->getStatus() != 0xFF) continue;
        BounceCommand c;
        c.tick = e->getTime();
        const Bytes& d = e->data();
        switch (e->getMetaType()) {
            case 0x06: {
                std::string text(d.begin(), d.end());
                // Spaces go before the lookup, so a marker written with or without them gives the
                // same text.
                text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
                int number = -1;
                bool unknown = true;
                getSectionParam(text, number, unknown);
                if (!unknown && number >= 0) {
                    c.kind = kCmdSection;
                    c.value0 = std::uint64_t(number);
                }
                break;
            }
            case 0x2F: c.kind = kCmdEndOfTrack; break;
            case 0x51:
                if (d.size() == 3) {
                    // Three bytes, high byte first, give microseconds per quarter note: 07 A1 20
                    // is 500000, so 60000000 / 500000 = 120 beats per minute. The division drops
                    // the fraction (700000 gives 85), and a zero length gives tempo 0 instead of a
                    // division by zero.
                    const std::uint32_t us = (std::uint32_t(d[0]) << 16) | (std::uint32_t(d[1]) << 8) | d[2];
                    c.kind = kCmdTempo;
                    c.value0 = us ? 60000000u / us : 0;
                }
                break;
            case 0x58:
                if (d.size() == 4) {
                    c.kind = kCmdTimeSignature;
                    c.value0 = d[0];
                    c.value1 = d[1];
                }
                break;
            case 0x7F: {
                bool isChord = false;
                if (CStyleBouncerSmf::getKFChordInfo(e.get(), isChord, c.chord, c.bass) == kOk && isChord)
                    c.kind = kCmdChord;
                break;
            }
            default: break;
        }
        if (c.kind != kCmdNone) commands_.push_back(c);
    }
    // Ticks up to here are in the file's own division and the loop has set no lengths, so the
    // division goes along with the list. The render depends on lengths: playAccForRender steps the
    // engine over c.tick to c.tick + c.length.
    arrangeCmdList(commands_, mapDivision_);
    errorFlag = false;
    return kOk;
}

// Every mark is cleared first, so nothing from an earlier map remains. The bound of 24 keeps other
// section values from writing past the table.
void CStyleBounceMap::checkSectionInMapFile(CStyleBouncerParam& p) const {
    std::fill(std::begin(p.usedSection), std::end(p.usedSection), 0);
    for (const BounceCommand& c : commands_)
        if (c.kind == kCmdSection && c.value0 < 24) p.usedSection[c.value0] = 1;
}

// The order matters: the map's commands decide the used sections, and those feed the track
// analysis that precedes the render. `output` is touched only by the final store, so an earlier
// failure leaves the caller's bytes as they were.
Result CStyleBounceMap::execute2(const std::uint8_t* style, std::size_t styleLength, const std::uint8_t* map,
                                 std::size_t mapLength, Bytes& output, bounce::MapType type) {
    CStyleBouncerSmf file;
    if (!style || !map) return fail(1);
    errorFlag_ = false;
    CStyleBouncerParam param{};
    if (const Result r = setDvnData(style, styleLength)) return nest(r, 2);
    commands_.clear();
    bool mapError = false;
    if (type == bounce::MapType::Text) {
        if (const Result r = loadMapData(map, mapLength, mapError)) return nest(r, 9);
    } else {
        if (const Result r = loadKFData(map, mapLength, mapError)) return nest(r, 10);
    }
    // A loader can return kOk and still raise this flag, so both have to be tested.
    if (mapError) return fail(15);
    // A command past the longest render (a negative tick read as a huge one,
    // a mistyped measure) would have the engine step without end.
    for (const BounceCommand& c : commands_)
        if (c.tick > kLongestRenderTicks) return fail(11);
    checkSectionInMapFile(param);
    if (const Result r = analizeUsedTrack(param)) return nest(r, 5);
    if (const Result r = makeSmf(file)) return nest(r, 6);
    // The track was built at 1920 ticks per quarter; for a style at 480, tick 3840 becomes 960.
    CStyleBouncerSmf::changeResolution(&file, styleDivision_);
    // After the move to the style's division, which can bring a short
    // note's two ends onto one tick.
    if (const Result r = removeZeroLengthNotes(file.getTrk(0))) return nest(r, 7);
    if (const Result r = file.store(output)) return nest(r, 8);
    return kOk;
}

Result CStyleBounceMap::makeSmf(CSmf& file) {
    // The walk runs over its own copy, so its iterators do not depend on commands_ staying
    // unchanged.
    const std::vector<BounceCommand> commands = commands_;
    if (const Result r = createSmfTrack(file, 1920)) return nest(r, 1);
    CTrk* track = file.getTrk(0);
    if (initialSetup_) {
        if (const Result r = appendSetupEvent(500, track)) return nest(r, 2);
    } else {
        removeAllEventRcv();
    }
    BounceStatus s;
    for (const BounceCommand& c : commands) {
        switch (c.kind) {
            case kCmdSection:
                if (const Result r = doCmdSection(c, track, s)) return nest(r, 3);
                break;
            case kCmdChord:
                if (const Result r = doCmdChord(c, s)) return nest(r, 4);
                break;
            case kCmdTempo:
                // Kept as well as written, because playAccForRender writes the current tempo again
                // whenever the section changes.
                s.tempo = c.value0;
                if (const Result r = appendTempoEvent(std::uint32_t(c.value0), c.tick, track)) return nest(r, 5);
                break;
            case kCmdTimeSignature:
                // A numerator past one byte would wrap, 256 to a bar of no
                // beats; it goes on as 0, which the event refuses.
                if (const Result r = appendTimeSignatureEvent(c.value0 > 255 ? 0 : std::uint8_t(c.value0),
                                                              std::uint8_t(c.value1), c.tick, track))
                    return nest(r, 6);
                break;
            case kCmdEndOfTrack: s.endTick = std::max(s.endTick, c.tick); break;
            default: break;
        }
        // Runs after every command, whatever its kind, so the command's change is in place before
        // the engine plays the span that follows it.
        if (const Result r = playAccForRender(c, track, s)) return nest(r, 7);
    }
    if (s.sectionOffPending) {
        // A map that ends without "EndOfSection": the section ends where the
        // render stops.
        if (const Result r = appendSectionControlMessage(s.current, false, s.tick, track)) return nest(r, 8);
    }
    // The engine stops at s.tick, which can lie beyond the last command's end because steps are
    // added whole. The end of track uses s.endTick instead, which only end-of-section and
    // end-of-track commands raise.
    if (const Result r = playStop(s.tick, 0, track)) return nest(r, 8);
    if (const Result r = appendEOT(track, s.endTick)) return nest(r, 9);
    ThinOutTables thin;
    if (const Result r = thin.thinoutSameEvent(track, initialSetup_, allControllers_)) return nest(r, 10);
    return kOk;
}

Result CStyleBounceMap::doCmdSection(const BounceCommand& c, CTrk* track, BounceStatus& s) {
    if (!track) return fail(1);
    // The section ends at the next section command (EndOfSection included).
    if (s.sectionOffPending) {
        if (const Result r = appendSectionControlMessage(s.current, false, c.tick, track)) return nest(r, 3);
        s.sectionOffPending = false;
    }
    // This test also guards the name table: values from kEndOfSection up never index it. Such a
    // command leaves s.current alone, so the last section's name stays current.
    if (c.value0 >= kEndOfSection) {
        s.endTick = std::max(s.endTick, c.tick);
    } else {
        s.current = SectionMarkerStrings[c.value0];
        if (const Result r = appendSectionControlMessage(s.current, true, c.tick, track)) return nest(r, 4);
        if (const Result r = setCtabBySectionName(s.current.c_str())) return nest(r, 5);
        s.sectionOffPending = true;
        s.sectionOffTick = c.tick + c.length;
        // `previous` starts empty, so the first named section counts as a change. Repeating a
        // section, even after an end-of-section command, writes its on and off messages again but
        // no new marker or tempo.
        if (s.current != s.previous) {
            s.sectionChanged = true;
            if (const Result r = appendSectionMarker(track, c.tick, s.current)) return nest(r, 6);
        }
    }
    s.previous = s.current;
    s.sectionSet = true;
    return kOk;
}

Result CStyleBounceMap::doCmdChord(const BounceCommand& c, BounceStatus& s) {
    s.chord = c.chord;
    s.bass = c.bass;
    int root = 0;
    if (const Result r = complexNoteTo12Note(c.chord.letter, c.chord.accidental, root)) return nest(r, 1);
    // Letter 127 means the chord has no bass of its own: the root and type then serve for both.
    // Otherwise the bass has its own root and type 30.
    if (c.bass.letter == 127) {
        chgChord(std::uint8_t(root), c.chord.type, std::uint8_t(root), c.chord.type);
    } else {
        int bassRoot = 0;
        if (const Result r = complexNoteTo12Note(c.bass.letter, c.bass.accidental, bassRoot)) return nest(r, 2);
        chgChord(std::uint8_t(root), c.chord.type, std::uint8_t(bassRoot), 30);
    }
    // Set even when the chord equals the last one, so a repeated chord is written again.
    s.chordSet = s.chordChanged = true;
    return kOk;
}

Result CStyleBounceMap::playAccForRender(const BounceCommand& c, CTrk* track, BounceStatus& s) {
    if (!track) return fail(1);
    // An end-of-section command also sets sectionSet, so this check is what holds the engine back
    // until a section has been named.
    if (s.current.empty()) return kOk;
    if (s.playing) {
        if (s.tick != c.tick)
            if (const Result r = outEvent(c.tick, track, styleDivision_)) return nest(r, 2);
    } else {
        s.tick = c.tick;
    }
    // While playing, s.tick is not reset to the command. If the last step ended at 1930 and this
    // command covers 1920 to 3840, stepping goes on from 1930. A command of length 0 may skip the
    // loop, and its change flags then wait for the next command that enters it.
    const std::uint64_t end = c.tick + c.length;
    while (s.tick < end) {
        if (!s.playing && s.sectionSet && s.chordSet) {
            if (const Result r = playStart()) return nest(r, 3);
            s.playing = true;
        }
        // Stamped with the command's tick, not the engine's position, and written once, since the
        // flags are cleared right after. A section with no chord command before it writes the
        // default chord from BounceStatus.
        if (s.sectionChanged || s.chordChanged) {
            if (const Result r = appendChordChangeEvent(s.chord, s.bass, c.tick, track)) return nest(r, 4);
            if (s.sectionChanged)
                if (const Result r = appendTempoEvent(std::uint32_t(s.tempo), c.tick, track)) return nest(r, 5);
        }
        s.sectionChanged = s.chordChanged = false;
        std::uint64_t ticks = 0;
        if (const Result r = playSequence(s.tick, track, ticks)) return nest(r, 6);
        // A step that advances nothing (the engine is not playing) ends the
        // command: the walk would never reach its end.
        if (ticks == 0) break;
        s.tick += ticks;
    }
    return kOk;
}

Result BouncerRenderer::execute2(const bounce::RenderRequest& request, Bytes& output, bool& errorFlag) {
    CStyleBounceMap map;
    map.setLogger(request.logger);
    map.setOutInitSetup(request.outInitSetup);
    map.setOutAllCC(request.outAllCC);
    const Result r =
        map.execute2(request.style, request.styleLength, request.map, request.mapLength, output, request.mapType);
    errorFlag = r != kOk;
    // Done before returning on success and failure alike, so it must not be moved behind an early
    // return.
    removeAllEventRcv();
    return r;
}

}  // namespace Arrangio::styleconv
