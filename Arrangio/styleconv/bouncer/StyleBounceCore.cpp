// The bouncer core: engine start and style analysis, engine control, track
// building.
#include "Arrangio/styleconv/bouncer/StyleBounceCore.h"

#include <cstring>
#include <new>
#include <string>

#include "Arrangio/accomp/frame/Kernel.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::styleconv {
namespace {

namespace acc = Arrangio::accomp;

// Loads one style twice, into the process-wide accompaniment engine and into a parsed copy, then
// drives the engine and writes what it plays into a single track. setDvnData does both loads, and
// analizeDvn cuts the copy into sections whose tables decide which channels sound for a chord.
// Section and chord switches leave their events in sEventRcv, tagged by cause, and playSequence or
// playStop moves them into the track. The append methods add the framing events and report the
// failing step in their Result. This variable holds the block size for the engine load.
std::size_t gLoadBlockSize = 0;

// Exact, case-sensitive match. The result is an index into SectionMarkerStrings, not an engine
// section number; SectionEngineNumbers turns one into the other. An unknown name gives -1, which
// callers must test before indexing.
int mapIndexOf(const char* name) {
    for (int i = 0; i < kEndOfSection; ++i)
        if (std::strcmp(SectionMarkerStrings[i], name) == 0) return i;
    return -1;
}

// The section-control byte of an engine section: its select byte, the four
// cross fills sharing 18.
std::uint8_t controlByteOf(int engine) { return engine >= 16 ? 0x18 : acc::acc_btChgToKmcsSect[engine]; }

// The data leaves out the F0 status, which is set separately, but includes the closing F7. The
// caller owns the returned event; a null means the data could not be stored, and insert() turns
// that into a failure.
CEvnt* sysExEvent(std::uint64_t tick, std::initializer_list<std::uint8_t> data) {
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xF0);
    e->setTime(tick);
    const Bytes bytes(data);
    if (failed(e->setData(bytes.data(), bytes.size()))) return nullptr;
    return e.release();
}

// Accepts a null event so that a builder's result can be passed straight in. A failed build and a
// refused insertion both carry the same step.
Result insert(CTrk* track, CEvnt* e, unsigned step) {
    if (!e) return fail(step);
    const Result r = track->insertEvnt(e);
    return r ? nest(r, step) : kOk;
}

// Compares the whole payload including its length, so a longer message that merely begins with the
// wanted bytes does not match.
bool sameData(const CEvnt* e, std::initializer_list<std::uint8_t> want) {
    if (!e || e->getStatus() != 0xF0) return false;
    const Bytes& d = e->data();
    return d.size() == want.size() && std::equal(d.begin(), d.end(), want.begin());
}

}  // namespace

// Never destroyed, like sEventRcv: a render still running on the low-priority
// pool at exit may still empty it.
std::vector<std::unique_ptr<CEvnt>>& sEventSetup = *new std::vector<std::unique_ptr<CEvnt>>;

void setStyleLoadBlockSize(std::size_t bytes) { gLoadBlockSize = bytes; }

void removeAllEventRcv() { sEventRcv.clear(); }
void removeAllEventSetup() { sEventSetup.clear(); }

// Run right after an engine call, so that the events it has just captured get its tag. Those
// already tagged 64, 80 or 96 keep theirs: after a section switch and then a chord change in one
// step, the first batch stays 80 and only the new events become 96. SysEx and meta events are left
// untouched.
Result markChordChangeEvent(std::vector<std::unique_ptr<CEvnt>>* list, std::uint8_t tag) {
    if (!list) return fail(1);
    for (auto& e : *list) {
        const std::uint8_t t = e->post(2);
        if (t == kTagNoteEnd || t == kTagSection || t == kTagChord) continue;
        if (e->getStatus() == 0xF0 || e->getStatus() == 0xFF) continue;
        std::uint8_t post[4];
        e->getPost(post);
        post[2] = tag;
        e->setPost(post);
    }
    return kOk;
}

// The two output modes are kept outside the object, so they are set here to match the defaults of
// initialSetup_ and allControllers_. Constructing another core therefore resets them for the
// process.
CStyleBounceCore::CStyleBounceCore() {
    _setOutInitSetupMode(1);
    _setOutAllCCMode(0);
}

void CStyleBounceCore::writeLog(const char* text) const {
    if (logger_ && text) logger_->write(text);
}

void CStyleBounceCore::setOutInitSetup(bool on) {
    initialSetup_ = on;
    _setOutInitSetupMode(on ? 1 : 0);
}

void CStyleBounceCore::setOutAllCC(bool on) {
    allControllers_ = on;
    _setOutAllCCMode(on ? 1 : 0);
}

// events_ holds plain pointers into style_'s first track, so it must be emptied whenever the style
// is. styleDivision_ and the setup numerator are not reset here; analizeDvn sets them again.
void CStyleBounceCore::clear() {
    style_.initialize();
    sectionNames_.clear();
    sectionInfo_.clear();
    events_.clear();
    std::memset(usedParts_, 0, sizeof usedParts_);
}

Result CStyleBounceCore::initZ9Engine(std::size_t length, const std::uint8_t* bytes) {
    if (!bytes) return fail(1);
    acc::initMyKernel();
    acc::initMyItron();
    acc::initMyCantor8();
    const auto size = std::int64_t(length);
    const std::int64_t r = gLoadBlockSize ? acc::my_acc_oLoadStyleInBlocks(bytes, size, std::int64_t(gLoadBlockSize))
                                          : acc::my_acc_oLoadStyle(bytes, size);
    return r ? fail(2) : kOk;
}

// The engine is loaded first, so when the analysis fails at step 5 the engine already holds the
// new style while the parsed copy is incomplete.
Result CStyleBounceCore::setDvnData(const std::uint8_t* bytes, std::size_t length) {
    if (!bytes) return fail(1);
    if (const Result r = initZ9Engine(length, bytes)) return nest(r, 2);
    if (const Result r = analizeDvn(bytes, length)) return nest(r, 5);
    return kOk;
}

Result CStyleBounceCore::analizeDvn(const std::uint8_t* bytes, std::size_t length) {
    clear();
    style_.load(bytes, length);
    style_.sortEventListNoteOnOff();
    // Must be read before changeResolution: outEvent and appendSetupEvent need the style's own
    // division to work out how long one of its ticks is at 1920 per quarter.
    styleDivision_ = style_.getHead().division;
    CStyleBouncerSmf::changeResolution(&style_, 1920);
    baseTick_ = 1920;
    CTrk* first = style_.getTrk(0);
    if (!first) return fail(1);
    for (auto& e : first->getEvntList()) events_.push_back(e.get());
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const CEvnt* e = events_[i];
        if (e->getStatus() != 0xFF || e->getMetaType() != 0x06) continue;
        const std::string text(e->data().begin(), e->data().end());
        // Markers with other texts do not start a section; their events stay in the section, or
        // the setup part, that surrounds them.
        if (mapIndexOf(text.c_str()) < 0) continue;
        starts.push_back(i);
        sectionNames_.push_back(text);
    }
    // A style without a section marker has no setup end: it cannot be
    // analysed.
    if (starts.empty()) return fail(3);
    setupEnd_ = starts.front();
    std::uint8_t numerator = 4, denominator = 2;
    const Result r = analizeSetup(setupEnd_, numerator, denominator);
    setupNumerator_ = numerator ? numerator : 1;  // a numerator of 0 counts as 1
    // Ticks in a measure, counting each beat as a quarter: a numerator of 3 gives 5760. The
    // denominator does not enter into it. A numerator of 0 would make the divisions below divide
    // by zero, hence the replacement by 1.
    const std::uint64_t m = 1920u * setupNumerator_;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        SectionInfo info;
        info.name = sectionNames_[k];
        info.startTick = events_[starts[k]]->getTime();
        const std::uint64_t end = k + 1 < starts.size() ? events_[starts[k + 1]]->getTime() : events_.back()->getTime();
        // End rounded up to a bar line, start rounded down. With m = 7680, a section from 7680 to
        // 23040 gives 3 - 1 = 2 measures, and one ending at 23041 gives 4 - 1 = 3. A final marker
        // on a bar line with nothing after it gives 0, which is raised to 1.
        const std::uint64_t measures = (end + m - 1) / m - info.startTick / m;
        info.measures = measures ? measures : 1;
        info.numerator = setupNumerator_;
        info.first = starts[k];
        info.last = k + 1 < starts.size() ? starts[k + 1] - 1 : events_.size() - 1;
        // Keyed by name: if a marker occurs twice, the later one replaces the earlier here, while
        // sectionNames_ keeps both.
        sectionInfo_[info.name] = info;
    }
    return r;
}

// Looks only at events before the first section marker. If there are several time signatures the
// last one counts; without one the numerator is 4. The denominator is the exponent of two that the
// file stores, so 2 means quarters.
Result CStyleBounceCore::analizeSetup(std::size_t end, std::uint8_t& numerator, std::uint8_t& denominator) {
    numerator = 4;
    for (std::size_t i = 0; i < end && i < events_.size(); ++i) {
        const CEvnt* e = events_[i];
        if (!e) return nest(fail(1), 2);
        if (e->getStatus() == 0xFF && e->getMetaType() == 0x58 && e->data().size() >= 2) {
            numerator = e->data()[0];
            denominator = e->data()[1];
        }
    }
    return kOk;
}

// A name the style lacks is not an error: the result is kOk with a null section, so callers must
// check the pointer as well.
Result CStyleBounceCore::getSection(const char* name, CSection*& section) const {
    section = nullptr;
    if (!name) return fail(1);
    for (const auto& s : style_.getSectionList())
        for (const std::string& n : s->nameList())
            if (n == name) {
                section = s.get();
                return kOk;
            }
    return kOk;
}

Result CStyleBounceCore::getSectionIndex(const char* name, int& index) {
    if (!name) return fail(1);
    index = mapIndexOf(name);
    return kOk;
}

Result CStyleBounceCore::getAcmpSectionIndex(const char* name, int& index) {
    if (!name) return fail(1);
    const int m = mapIndexOf(name);
    index = m < 0 ? -1 : SectionEngineNumbers[m];
    return kOk;
}

// The switches are bit masks with the highest byte first. Root 9 is bit 1 of r[0], and chord type
// 10 is bit 2 of t[3]. Both bits must be set for the track to play.
Result CStyleBounceCore::isEnableTrack(unsigned root, unsigned type, const CCtabData* table, bool& enabled) {
    enabled = false;
    if (root > 11 || type > 34 || !table) return fail(1);
    std::uint8_t r[2], t[5];
    std::size_t n = 2;
    table->getTrkSwByRoot(r, n);
    n = 5;
    table->getTrkSwByChordType(t, n);
    const unsigned rootMask = (unsigned(r[0]) << 8) | r[1];
    std::uint64_t typeMask = 0;
    for (std::uint8_t b : t) typeMask = (typeMask << 8) | b;
    enabled = ((rootMask >> root) & 1) && ((typeMask >> type) & 1);
    return kOk;
}

// The table is indexed by source channel and holds the destination part, or 255 for a channel that
// is silent for this chord. After a failure only the channels before the failing one are settled.
Result CStyleBounceCore::getChannelConvertTable(const char* name, unsigned root, unsigned type, std::size_t size,
                                                std::uint8_t* table) const {
    if (size < 16 || !table) return fail(1);
    CSection* section = nullptr;
    const Result g = getSection(name, section);
    if (!section) return nest(g, 2);
    for (unsigned c = 0; c < 16; ++c)
        if (const Result r = enabledPart(*section, c, root, type, table[c], 3)) return r;
    return kOk;
}

Result CStyleBounceCore::enabledPart(const CSection& section, unsigned channel, unsigned root, unsigned type,
                                     std::uint8_t& part, unsigned firstStep) {
    part = 255;
    const CCtabData* t = section.getCtabData(std::uint8_t(channel));
    if (!t) return kOk;
    bool enabled = false;
    if (const Result r = isEnableTrack(root, type, t, enabled)) return nest(r, firstStep);
    if (!enabled) return kOk;
    std::uint8_t source = 0;
    if (const Result r = t->getTrkNo(source); r || source != channel) return nest(r, firstStep + 1);
    if (const Result r = t->getPart(part)) {
        // getPart may have written to the output before failing, so the "no part" value is put
        // back.
        part = 255;
        return nest(r, firstStep + 2);
    }
    return kOk;
}

// Adds to usedParts_ without emptying it first, so parts gather over repeated calls until clear().
Result CStyleBounceCore::analizeUsedTrack(const CStyleBouncerParam& p) {
    for (int s = 0; s < 24; ++s) {
        if (!p.usedSection[s] || !SectionMarkerStrings[s]) continue;
        std::uint8_t table[16];
        if (const Result r = getChannelConvertTable(SectionMarkerStrings[s], p.chordRoot, p.chordType, 16, table)) {
            // Said by name: a status code alone does not tell the caller which
            // of the map's sections the style lacks.
            CSection* section = nullptr;
            if (getSection(SectionMarkerStrings[s], section) == kOk && !section)
                writeLog((std::string("The style has no section ") + SectionMarkerStrings[s] + ".").c_str());
            return nest(r, 1);
        }
        for (std::uint8_t part : table)
            if (part != 255) usedParts_[part & 15] = true;
    }
    return kOk;
}

Result CStyleBounceCore::setCtabBySectionName(const char* name) {
    if (!name) return fail(1);
    int engine = -1;
    getAcmpSectionIndex(name, engine);
    if (engine < 0 || engine > 19) return fail(3);
    // The engine's section byte goes into the middle of the message: a byte of 0x08 gives
    // 0x07087F. The range check above must come first because the number indexes the table.
    acc::acc_VSectChgSectNum(0x07007Fu | (std::uint32_t(acc::acc_btChgToKmcsSect[engine]) << 8));
    markChordChangeEvent(&sEventRcv, kTagSection);
    return kOk;
}

// The tag is what lets removeGateTime0 recognise notes struck by a chord change, so it has to be
// set before the next playSequence.
Result CStyleBounceCore::chgChord(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType) {
    acc::acc_VChgChord(root, type, bassRoot, bassType);
    markChordChangeEvent(&sEventRcv, kTagChord);
    return kOk;
}

Result CStyleBounceCore::playStart() {
    acc::acc_LPlayStart();
    return kOk;
}

// The zero-length notes must go first, since outEvent empties the capture list into the track.
// With a null track outEvent leaves the list as it is, unlike playStop.
Result CStyleBounceCore::playSequence(std::uint64_t tick, CTrk* track, std::uint64_t& ticks) {
    ticks = acc::acc_LPlaySequence();
    if (const Result r = removeGateTime0(&sEventRcv)) return nest(r, 1);
    if (const Result r = outEvent(tick, track, styleDivision_)) return nest(r, 2);
    return kOk;
}

Result CStyleBounceCore::playStop(std::uint64_t tick, std::int64_t argument, CTrk* track) {
    acc::acc_VPlayStop(argument);
    if (track) {
        // All events land exactly on the tick, without the delay outEvent gives to tagged note
        // ends. release() leaves null entries behind, so the list is cleared on the failure path
        // too.
        for (auto& e : sEventRcv) {
            e->setTime(tick);
            if (const Result r = track->insertEvnt(e.release())) {
                sEventRcv.clear();
                return nest(r, 6);
            }
        }
    }
    sEventRcv.clear();
    return kOk;
}

// Discards the tracks the file had, so pointers to them are no longer valid. The other header
// fields are kept.
Result CStyleBounceCore::createSmfTrack(CSmf& file, std::uint16_t division) {
    CHead head = file.getHead();
    head.trackCount = 1;
    head.division = division;
    file.setHead(head);
    CSmf::clearTrk(file.getTrkList());
    file.getTrkList().push_back(std::make_unique<CTrk>());
    return kOk;
}

Result CStyleBounceCore::appendTempoEvent(std::uint32_t bpm, std::uint64_t tick, CTrk* track) {
    if (!track) return fail(1);
    CEvnt* e = nullptr;
    if (const Result r = CStyleBouncerSmf::createTempoEvent(tick, bpm, e)) return nest(r, 2);
    return insert(track, e, 3);
}

Result CStyleBounceCore::appendTimeSignatureEvent(std::uint8_t numerator, std::uint8_t exponent, std::uint64_t tick,
                                                  CTrk* track) {
    if (!track) return fail(1);
    CEvnt* e = nullptr;
    if (const Result r = CStyleBouncerSmf::createTimeSignatureEvent(tick, numerator, exponent, e)) return nest(r, 2);
    return insert(track, e, 3);
}

Result CStyleBounceCore::appendChordChangeEvent(const BounceChord& chord, const BounceChord& bass, std::uint64_t tick,
                                                CTrk* track) {
    if (!track) return fail(1);
    CEvnt* e = nullptr;
    if (const Result r = CStyleBouncerSmf::createKFChordEvent(tick, chord.letter, chord.accidental, chord.type,
                                                              bass.letter, bass.accidental, bass.type, e))
        return nest(r, 2);
    return insert(track, e, 3);
}

Result CStyleBounceCore::appendSectionMarker(CTrk* track, std::uint64_t tick, const std::string& name) {
    if (!track) return fail(1);
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xFF);
    e->setMetaType(0x06);
    e->setTime(tick);
    if (const Result r = e->setData(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()))
        return nest(r, 2);
    return insert(track, e.release(), 3);
}

// Engine sections from 16 up share one control byte, so the receiver cannot tell them apart. For
// engine 17 switched on, the data is 43 7E 00 18 7F F7.
Result CStyleBounceCore::appendSectionControlMessage(const std::string& name, bool on, std::uint64_t tick,
                                                     CTrk* track) {
    if (!track) return fail(1);
    int engine = -1;
    getAcmpSectionIndex(name.c_str(), engine);
    if (engine < 0) return fail(2);
    return insert(track, sysExEvent(tick, {0x43, 0x7E, 0x00, controlByteOf(engine), std::uint8_t(on ? 0x7F : 0), 0xF7}),
                  3);
}

Result CStyleBounceCore::appendGMon(CTrk* track, std::uint64_t tick) {
    if (!track) return fail(1);
    return insert(track, sysExEvent(tick, {0x7E, 0x00, 0x09, 0x01, 0xF7}), 2);
}

Result CStyleBounceCore::appendQVon(CTrk* track, std::uint64_t tick) {
    if (!track) return fail(1);
    return insert(track, sysExEvent(tick, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}), 2);
}

Result CStyleBounceCore::isGMon(const CEvnt* e, bool& answer) {
    if (!e) return fail(1);
    answer = sameData(e, {0x7E, 0x00, 0x09, 0x01, 0xF7});
    return kOk;
}

Result CStyleBounceCore::isQVon(const CEvnt* e, bool& answer) {
    if (!e) return fail(1);
    answer = sameData(e, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    return kOk;
}

// Spreads the captured setup events out instead of stacking them on one tick. With a = 600 and d =
// 480, GM on is at 0, the second reset at 240, and the events follow at 480, 484, 488, one style
// tick apart. A division of 0 puts everything at tick 0.
Result CStyleBounceCore::appendSetupEvent(std::uint64_t a, CTrk* track) {
    if (!track) return fail(1);
    const std::uint64_t d = styleDivision_;
    if (const Result r = appendGMon(track, 0)) return nest(r, 1);
    if (const Result r = appendQVon(track, a * d / 1200)) return nest(r, 2);
    std::uint64_t k = 0;
    const std::uint64_t step = d ? 1920 / d : 0;
    for (auto& e : sEventRcv) {
        bool gm = false, qv = false;
        isGMon(e.get(), gm);
        isQVon(e.get(), qv);
        // Both resets were written above, so captured copies are dropped. They do not advance k
        // and so leave no gap.
        if (gm || qv) continue;
        e->setTime(a * d / 600 + k++ * step);
        if (const Result r = track->insertEvnt(e.release())) {
            sEventRcv.clear();
            return nest(r, 6);
        }
    }
    sEventRcv.clear();
    return kOk;
}

Result CStyleBounceCore::appendEOT(CTrk* track, std::uint64_t tick) {
    if (!track) return fail(1);
    std::uint64_t last = 0;
    track->getLastTime(last);
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xFF);
    e->setMetaType(0x2F);
    // The end of track may not precede an event: note ends delayed by outEvent can lie past the
    // requested tick. For tick 7680 and a last event at 7684 it goes to 7684.
    e->setTime(tick > last ? tick : last);
    return insert(track, e.release(), 2);
}

}  // namespace Arrangio::styleconv
