// Pattern phrases: style data from the phrase's MIDI file, chords to the
// style renderer, rendering, remixes and storing events back.
#include "sequencer/PatternPhrase.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Arrangio/SMFToStyleConverter.h"
#include "model/ModelManager.h"
#include "sequencer/LoopRemix.h"
#include "sequencer/SequenceTool.h"
#include "sequencer/SequencerContents.h"

namespace nw::sequencer {

namespace audio = platform::audio;
using model::ModelManager;

namespace {

model::PhraseModel* phraseModel(std::int32_t index) { return ModelManager::sharedManager().phraseModelAtIndex(index); }

// Reads each entry as a boolean, or failing that as an integer that is not 0. Missing entries and
// those of another kind stay false; those past the sixteenth are ignored.
std::array<bool, 16> switches(const plist::Array& list) {
    std::array<bool, 16> out{};
    for (std::size_t i = 0; i < 16 && i < list.size(); ++i)
        out[i] = list[i].boolValue().value_or(list[i].integerValue().value_or(0) != 0);
    return out;
}

std::int64_t intOf(const plist::Dictionary& d, const char* key, std::int64_t fallback) {
    const auto it = d.find(key);
    return it == d.end() ? fallback : it->second.integerValue().value_or(fallback);
}

// Null when the file cannot be opened, while an empty file gives an empty, non-null buffer. The
// extra parentheses keep `bytes` from being parsed as a function declaration.
StyleBytes readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace

// Types outside 0 to 6 get the same pattern as type 5.
std::int32_t PatternPhrase::patternTypeForChordType(std::int64_t chordType) {
    switch (chordType) {
    case 0: return 0x000101;
    case 1: return 0x010101;
    case 2: return 0x000201;
    case 3: return 0x010201;
    case 4: return 0x008102;
    case 5: return 0x010001;
    case 6: return 0x000001;
    default: return 0x010001;
    }
}

// A given path wins over the phrase's stored MIDI data: if that file cannot be opened, styleData_
// is null and the model is not tried. The file's bytes are taken as finished style data, while the
// model's MIDI data is converted first.
std::unique_ptr<PatternPhrase> PatternPhrase::initWithPhraseIndex(std::int32_t index, const std::optional<std::string>& path,
                                                                  PatternPhraseDelegate* delegate) {
    std::unique_ptr<PatternPhrase> p(new PatternPhrase(index));
    p->delegate_ = delegate;
    if (path) {
        p->styleData_ = readWholeFile(*path);
    } else if (model::PhraseModel* m = phraseModel(index); m && m->smfData()) {
        p->styleData_ = p->updateStyleFromSmfData(*m->smfData());
    }
    p->musicSequence_ = std::make_unique<audio::MusicSequence>();
    p->chordTrack_ = p->musicSequence_->newTrack();
    p->playTrack_ = p->musicSequence_->newTrack();
    p->prepareSongTrack();
    return p;
}

// Name, channel and looping are set even without a phrase model; transposition, play mode and
// voice need one.
void PatternPhrase::prepareSongTrack() {
    songTrack_ = std::make_shared<SongTrackRec>();
    char name[32];
    std::snprintf(name, sizeof name, "PattPhrs %ld", static_cast<long>(phraseIndex_));
    songTrack_->setTrackName(name);
    // Phrases share channels by index modulo 8, so phrase 10 takes that of track 2. A channel
    // outside 0 to 15 becomes 255.
    const std::int64_t ch = ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(phraseIndex_ % 8);
    songTrack_->setTrackCh(ch >= 0 && ch < 16 ? static_cast<std::uint8_t>(ch) : 255);
    songTrack_->setCanTrackLoop(true);
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (m == nullptr) return;
    songTrack_->setTransposeOffset(static_cast<std::int32_t>(m->transpose()));
    songTrack_->setIsOneShopPlay(m->playMode() == 1);
    songTrack_->setTrackVoiceFromModel(m->phraseVceMSB(), m->phraseVceLSB(), m->phraseVcePgm());
}

// Gives the denominator as a power of two, the form the converter and the renderer are handed: 6/8
// yields 6 and 3. A denominator of 0 or less yields 2, a quarter note.
void PatternPhrase::timeSignature(std::int32_t* numerator, std::int32_t* exponent) const {
    std::int32_t n = 4, d = 4;
    ModelManager::timeSignatureAtIndex(ModelManager::sharedManager().commonModel().commonTimeSig(), &n, &d);
    *numerator = n;
    *exponent = d > 0 ? static_cast<std::int32_t>(std::log2(static_cast<double>(d))) : 2;
}

std::int32_t PatternPhrase::styleSection() const {
    model::PhraseModel* m = phraseModel(phraseIndex_);
    return contentsStyleSection(m ? m->phraseFile() : std::nullopt);
}

// Rebuilds the MIDI data from the tempo track and the first track only, set to the given length.
// lastReadStatus_ records the load alone, so a later failure returns nothing while it still reads
// as no error.
std::optional<plist::Data> PatternPhrase::adjustLength(double length, const plist::Data& smf) {
    audio::MusicSequence loaded;
    lastReadStatus_ = loaded.loadSmfData(smf.data(), smf.size());
    if (lastReadStatus_ != audio::kSequenceNoErr) return std::nullopt;
    audio::MusicTrack* first = loaded.trackAtIndex(0);
    if (first == nullptr) return std::nullopt;
    audio::MusicSequence out;
    out.tempoTrack() = loaded.tempoTrack();
    audio::MusicTrack* track = out.newTrack();
    *track = *first;
    // A phrase is one part's, and the one-section style made of it has one
    // channel table, for source channel 1: whatever channel the file used,
    // its channel messages go there (the part's own channel is applied on
    // output).
    for (std::size_t i = 0; i < track->eventCount(); ++i) {
        audio::MusicEventPayload& e = track->payloadAt(i);
        if (auto* note = std::get_if<audio::MidiNoteMessage>(&e)) note->channel = 0;
        // The low four bits of a channel message's status are the channel: 0xB3 becomes 0xB0 and
        // the kind of message is kept.
        if (auto* message = std::get_if<audio::MidiChannelMessage>(&e))
            message->status = static_cast<std::uint8_t>(message->status & 0xF0);
    }
    if (SequenceTool::setSequenceLength(length, &out) != audio::kSequenceNoErr) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (out.smfData(bytes, 480) != audio::kSequenceNoErr) return std::nullopt;
    return plist::Data(bytes.begin(), bytes.end());
}

// Returns the style without storing it; callers assign it to styleData_. Null can mean that there
// is no model, that the data could not be set to the phrase length, or that the converter refused
// it. lastReadStatus_ changes too, through adjustLength().
StyleBytes PatternPhrase::updateStyleFromSmfData(const plist::Data& smf) {
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (m == nullptr) return nullptr;
    Arrangio::SMFToStyleConverter converter;
    converter.resetAllParameters();
    std::int32_t n = 4, e = 2;
    timeSignature(&n, &e);
    converter.setTimeSignatureNumerator(static_cast<std::uint8_t>(n));
    converter.setTimeSignatureDenominatorExponent(static_cast<std::uint8_t>(e));
    converter.setSourceChordRoot(static_cast<std::int32_t>(m->sourceChordRoot()));
    converter.setSourceChordType(static_cast<std::int32_t>(m->sourceChordType()));
    converter.setPatternType(patternTypeForChordType(m->chordType()));
    converter.setIsRetriggerOn(m->chordRetrigger());
    converter.setHighestKey(static_cast<std::uint8_t>(m->chordHighKey()));
    converter.setLowLimit(static_cast<std::uint8_t>(m->chordLowLimit()));
    converter.setHighLimit(static_cast<std::uint8_t>(m->chordHighLimit()));
    const auto cut = adjustLength(m->phraseLength(), smf);
    if (!cut) return nullptr;
    if (!converter.setSourcePatternSMFData(Arrangio::makeData(*cut), 1)) return nullptr;
    return converter.convertToStyle();
}

// Without stored MIDI data the current style is kept, but a null result from the conversion
// replaces it. The return value is 0 either way.
std::int32_t PatternPhrase::convertStyleFromBaseSmfData() {
    if (model::PhraseModel* m = phraseModel(phraseIndex_); m && m->smfData()) styleData_ = updateStyleFromSmfData(*m->smfData());
    return 0;
}

// Hands the section's chords to the renderer, whose reset and time division must come before this
// call. The time signature is set even if the section has no model.
void PatternPhrase::setChordPropertiesAtSectionIndex(std::int32_t section) {
    StyleRenderer& r = styleRenderer();
    std::int32_t n = 4, e = 2;
    timeSignature(&n, &e);
    r.setTimeSignatureNumerator(static_cast<std::uint8_t>(n));
    r.setTimeSignatureDenominatorExponent(static_cast<std::uint8_t>(e));
    model::SectionModel* s = ModelManager::sharedManager().sectionModelAtIndex(section);
    if (s == nullptr) return;
    const double length = s->sectionLength();
    for (const plist::Value& v : s->sectionChords()) {
        const plist::Dictionary* chord = v.asDictionary();
        if (chord == nullptr) continue;
        const auto timeIt = chord->find("time");
        const double time = timeIt == chord->end() ? 0.0 : timeIt->second.realValue().value_or(0.0);
        // Stopping here relies on the chords being ordered by time. A chord right at the section's
        // end still passes, and the negated test also stops on a NaN time.
        if (!(time <= length)) break;  // later chords are not looked at
        if (intOf(*chord, "isValid", 0) == 0) continue;
        const auto root = static_cast<std::int32_t>(intOf(*chord, "root", 0));
        const bool thru = intOf(*chord, "isThru", 0) != 0;
        const auto type = thru ? 34 : static_cast<std::int32_t>(intOf(*chord, "type", 0));
        // The factor must match the time division set in playTrackFromStyleDataAtSectionIndex():
        // beat 1.5 is tick 360.
        const auto tick = static_cast<std::uint32_t>(std::floor(time * 240.0));
        // A missing bass reads as -1 and selects the overload without one.
        const std::int64_t bass = intOf(*chord, "onChord", -1);
        if (bass < 0)
            r.setChordRootAtTime(root, type, tick);
        else
            r.setChordRootAtTime(root, type, static_cast<std::int32_t>(bass), tick);
    }
}

// Renders the phrase's style over the section's chords, then leaves remixes and the delegate to
// updateSongEvents(). When the phrase is invalid, has no style or gets no result from the
// renderer, the status is still kSequenceNoErr and `track` is left as it was.
audio::SequenceStatus PatternPhrase::playTrackFromStyleDataAtSectionIndex(audio::MusicTrack& track, std::int32_t section) {
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (m == nullptr || !m->isValid() || !styleData_) return audio::kSequenceNoErr;
    StyleRenderer& r = styleRenderer();
    r.resetAllParameters();
    r.setTimeDivision(240);
    r.readyForConvertCancellingPreviouseConvert(true);
    setChordPropertiesAtSectionIndex(section);
    std::int32_t n = 4, e = 2;
    timeSignature(&n, &e);
    double measures = 0.0;
    if (model::SectionModel* s = ModelManager::sharedManager().sectionModelAtIndex(section)) {
        // Counted in quarter-note beats: 6/8 gives 6 * 4 / 8 = 3, so a section of 12 beats has 4
        // measures.
        const double measure = n * 4.0 / std::ldexp(1.0, e);
        measures = s->sectionLength() / measure;
    }
    // Converting NaN or an out-of-range double to 16 bits is undefined, so values that are not
    // finite and positive become 0 and large ones stop at 65535. A part measure is dropped: 4.5
    // gives 4.
    const auto m16 = static_cast<std::uint16_t>(std::isfinite(measures) && measures > 0.0 ? std::min(measures, 65535.0) : 0.0);
    r.setSectionMeasureLength(styleSection(), m16);
    const std::string key = std::to_string(phraseIndex_);
    r.addStyle(styleData_, key);
    const StyleDictionary result = r.convertToSmf();
    const auto it = result.find(key);
    if (it == result.end() || !it->second) return audio::kSequenceNoErr;
    audio::MusicTrack rendered;
    const plist::Data smf(it->second->begin(), it->second->end());
    if (const audio::SequenceStatus s = SequenceTool::musicTrackFromSmfData(rendered, smf); s != audio::kSequenceNoErr) return s;
    return updateSongEvents(track, rendered, section);
}

audio::SequenceStatus PatternPhrase::convertChordTrackFromChordSmf(const plist::Data& smf) {
    return SequenceTool::musicTrackFromSmfData(*chordTrack_, smf);
}

// Works on what convertChordTrackFromChordSmf() last loaded into chordTrack_, so that call comes
// first; no style is rendered.
void PatternPhrase::updateSongEventsFromChordTrackAtSectionIndex(std::int32_t section) {
    updateSongEvents(*playTrack_, *chordTrack_, section);
}

// An invalid phrase returns before `play` is touched or the delegate called. The song events are
// built from `play` after the remix, so the delegate receives the remixed notes.
audio::SequenceStatus PatternPhrase::updateSongEvents(audio::MusicTrack& play, const audio::MusicTrack& chord,
                                                      std::int32_t section) {
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (m == nullptr || !m->isValid()) return audio::kSequenceNoErr;
    play.clearAll();
    double length = 0.0;
    if (model::SectionModel* s = ModelManager::sharedManager().sectionModelAtIndex(section)) length = s->sectionLength();
    // The remix length is in whole beats, so 7.5 becomes 7; a length that is not finite and
    // positive becomes 0, and 4096 is the ceiling.
    const auto beats = static_cast<std::int32_t>(std::isfinite(length) && length > 0.0 ? std::min(length, 4096.0) : 0.0);
    const audio::MusicTrack source = chord;  // `play` and `chord` may be one track
    if (!remixTrack(play, source, beats)) play = source;
    EventList events;
    SequenceTool::songEventsFromMusicTrack(events, play);
    if (delegate_) delegate_->patternPhraseDidChangeSongEvents(*this, events, phraseIndex_);
    return audio::kSequenceNoErr;
}

// Chains two optional remixes: the second works on the first one's result, and a variation of -1
// turns either off. Returns whether at least one is on; with both off the destination is a plain
// copy.
bool PatternPhrase::remixTrack(audio::MusicTrack& destination, const audio::MusicTrack& source, std::int32_t length) {
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (m == nullptr) return false;
    const double measure = ModelManager::measureLengthOfTimeSignatureIndex(ModelManager::sharedManager().commonModel().commonTimeSig());
    auto info = [&](std::int64_t type, std::int64_t variation, const plist::Array& positions) {
        LoopRemixInfo i;
        // Clamping keeps a value too big for 8 bits from wrapping into the valid range: 256 would
        // become 0, but as 127 it is still refused by LoopRemix.
        i.type = static_cast<std::int8_t>(std::clamp<std::int64_t>(type, -128, 127));
        i.variation = static_cast<std::int8_t>(std::clamp<std::int64_t>(variation, -128, 127));
        i.length = length;
        i.measureLength = measure;
        i.positions = switches(positions);
        return i;
    };
    const bool first = m->remixVariation() != -1, second = m->remix2Variation() != -1;
    audio::MusicTrack t;
    if (!first)
        t = source;
    else
        LoopRemix::loopRemixWithInfo(info(m->remixType(), m->remixVariation(), m->remixPosition()), source, t);
    if (!second)
        destination = t;
    else
        LoopRemix::loopRemixWithInfo(info(m->remix2Type(), m->remix2Variation(), m->remix2Position()), t, destination);
    return first || second;
}

// Reports the stored MIDI data as it is, with no style, chords or remix. The delegate is not
// called when there is no data or it cannot be read; only the second case returns an error.
audio::SequenceStatus PatternPhrase::updateSongEventsFromBaseSmf() {
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (m == nullptr || !m->smfData()) return audio::kSequenceNoErr;
    audio::MusicTrack base;
    lastReadStatus_ = SequenceTool::musicTrackFromSmfData(base, *m->smfData());
    if (lastReadStatus_ != audio::kSequenceNoErr) return lastReadStatus_;
    EventList events;
    SequenceTool::songEventsFromMusicTrack(events, base);
    if (delegate_) delegate_->patternPhraseDidChangeSongEvents(*this, events, phraseIndex_);
    return audio::kSequenceNoErr;
}

// Renders into a temporary sequence, yet the delegate is still told of the events, because
// rendering ends in updateSongEvents(). Transposition comes after that and touches only the
// exported copy, so the delegate's events are untransposed.
std::optional<plist::Data> PatternPhrase::smfDataOfPatternPhraseAtSectionIndex(std::int32_t section, bool transpose) {
    audio::MusicSequence temporary;
    audio::MusicTrack* track = temporary.newTrack();
    if (playTrackFromStyleDataAtSectionIndex(*track, section) != audio::kSequenceNoErr) return std::nullopt;
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (transpose && m && m->transpose() != 0)
        SequenceTool::setSequenceTranspose(static_cast<std::int32_t>(m->transpose()), &temporary);
    std::vector<std::uint8_t> bytes;
    if (temporary.smfData(bytes, 480) != audio::kSequenceNoErr) return std::nullopt;
    return plist::Data(bytes.begin(), bytes.end());
}

// Makes `events` the phrase's stored MIDI data and rebuilds the style from it. An empty list
// removes both, after which rendering leaves its track alone. If writing the MIDI bytes fails,
// model and style keep their old values.
audio::SequenceStatus PatternPhrase::storeSongEvents(const EventList& events) {
    model::PhraseModel* m = phraseModel(phraseIndex_);
    if (m == nullptr) return audio::kSequenceErrParameter;
    if (events.empty()) {
        m->setSmfData(std::nullopt);
        styleData_ = nullptr;
        return audio::kSequenceNoErr;
    }
    audio::MusicSequence temporary;
    SequenceTool::musicTrackFromSongEvents(*temporary.newTrack(), events);
    std::vector<std::uint8_t> bytes;
    if (const audio::SequenceStatus s = temporary.smfData(bytes, 480); s != audio::kSequenceNoErr) return s;
    // Stored first, because the style below is built from the model's copy.
    m->setSmfData(plist::Data(bytes.begin(), bytes.end()));
    styleData_ = updateStyleFromSmfData(*m->smfData());
    return audio::kSequenceNoErr;
}

}  // namespace nw::sequencer
