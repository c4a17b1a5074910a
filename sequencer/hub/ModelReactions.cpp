// What the sequencer and the audio engine do when a model value changes:
// the hub is one of the model manager's delegates and hears every observed
// change of the app state, the common model, the parts, the sections, the
// phrases and the song blocks. Main thread, inside the model change; the one
// late piece, the set-up after a part-to-channel change, runs on the render
// thread as a command of the song sequence.
#include <cmath>

#include "model/ModelManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::sequencer {

namespace {

// A value that is missing or not an integer gives the fallback, so callers choose one that means
// "none" or the default for their key.
std::int64_t intOf(const plist::Value& v, std::int64_t fallback = 0) { return v.integerValue().value_or(fallback); }
// Tries a real first, then an integer, so a whole number stored as an integer (120 rather than
// 120.0) is still accepted.
double realOf(const plist::Value& v, double fallback = 0) {
    return v.realValue().value_or(static_cast<double>(v.integerValue().value_or(static_cast<std::int64_t>(fallback))));
}
bool boolOf(const plist::Value& v) { return intOf(v) != 0; }

// Rounds down to a whole tick. Negative, NaN and infinite lengths become 0, and larger ones are
// capped at 4294967295 before the cast, because converting a double beyond the range of uint32_t
// is undefined.
std::uint32_t ticksOf(double beats) {
    const double t = std::floor(beats * SequenceManager::kQuarterNoteTick);
    return std::isfinite(t) && t > 0 ? static_cast<std::uint32_t>(std::min(t, 4294967295.0)) : 0;
}

// Index 2 and every unknown index share the default of 240 ticks, which is also what a missing
// value gets, since the caller falls back to 2.
std::int32_t clickIntervalOfIndex(std::int64_t index) {
    switch (index) {
        case 0: return 960;
        case 1: return 480;
        case 3: return 120;
        case 4: return 60;
        default: return 240;
    }
}

}  // namespace

// ---- App state ----

void SequenceManager::observeValueForKeyOfAppModel(const std::string& key, model::AppModel& m,
                                                   const model::ModelChange& change) {
    const plist::Value& v = change.newValue;
    if (key == "midiSync") {
        // The setting is inverted: 0 turns following of received clock on, any other value turns
        // it off.
        if (port_) port_->setIsMidiAutoSync(intOf(v) == 0);
    } else if (key == "metroRecSw") {
        // The recording and playback switches drive the same click of the song sequence, so each
        // acts only in its own state; a change to the other one stays in the model.
        if (isRecording_) songSeq_->setIsClickOn(boolOf(v));
    } else if (key == "metroPlySw") {
        if (!isRecording_) songSeq_->setIsClickOn(boolOf(v));
    } else if (key == "metroVolume") {
        // Scales 0 to 127 onto 0.0 to 1.0, so 127 is full volume and 64 about 0.504.
        engine_->setClickVolume(static_cast<double>(intOf(v)) / 127.0);
    } else if (key == "metroBeat") {
        songSeq_->setClickBeatInterval(clickIntervalOfIndex(intOf(v, 2)));
    } else if (key == "activeSection") {
        const auto section = static_cast<std::int32_t>(intOf(v, -1));
        // The copies and the loop length are refreshed even if the same section is written again.
        // Only a different number puts the section into the waiting state, and never while
        // recording is on standby.
        refreshSectionCopies();
        if (const model::SectionModel* s = modelManager_->sectionModelAtIndex(section))
            pattSeq_->setLoopRangeWithStartPosition(0, ticksOf(s->sectionLength()), false);
        if (intOf(change.oldValue, -1) != section && !isRecordingStandby_)
            changeSectionState(kSectionStateWaitingToStart, section, true);
    } else if (key == "clockOut") {
        // Clock goes out only while the setting is on and no clock is being received. Either half
        // can change, so this branch and the next each take their own half from the change and the
        // other from the model.
        setIsClockOut(boolOf(v) && !m.isReceivingF8());
    } else if (key == "isReceivingF8") {
        setIsClockOut(m.clockOut() && !boolOf(v));
    } else if (key == "crTrack") {
        // The value is a track number, while the port wants the channel that track is on.
        const std::int64_t ch = modelManager_->commonModel().channelOfTrackAtIndex(intOf(v));
        if (port_) port_->setTargetChannel(static_cast<std::uint8_t>(ch & 0xFF));
    }
}

// ---- Common model ----

void SequenceManager::applyMuteToPart(int part, bool mute) {
    const int ch = channelOfPart(part);
    if (ch < 0) return;
    // Walks backwards and stops at the first hit, so of several pattern tracks on this channel
    // only the last one in the array is muted. Song tracks have no such limit: all of them on the
    // channel follow.
    for (std::size_t i = pattTrackArray_.size(); i-- > 0;) {
        if (pattTrackArray_[i]->trackCh() == ch) {
            pattSeq_->setMuteAsynchronously(mute, pattTrackArray_[i]);
            break;
        }
    }
    for (const SongTrackRef& t : songTrackArray_) {
        if (t->trackCh() == ch) songSeq_->setMuteAsynchronously(mute, t);
    }
}

void SequenceManager::observeValueForKeyOfCommonModel(const std::string& key, model::CommonModel& m,
                                                      const model::ModelChange& change) {
    const plist::Value& v = change.newValue;
    if (key == "tempo") {
        setBpm(static_cast<float>(realOf(v, 120)));
    } else if (key == "commonTimeSig") {
        std::int32_t numerator = 4, denominator = 4;
        model::ModelManager::timeSignatureAtIndex(intOf(v), &numerator, &denominator);
        // The sequences take the denominator as a power of two, as a MIDI file does: 4 becomes 2
        // and 8 becomes 3. A denominator of 0 or less is treated as 4.
        const auto exponent =
            static_cast<std::uint8_t>(denominator > 0 ? std::log2(static_cast<double>(denominator)) : 2);
        songSeq_->setTimeSignatureWithNumerator(static_cast<std::uint8_t>(numerator), exponent);
        pattSeq_->setTimeSignatureWithNumerator(static_cast<std::uint8_t>(numerator), exponent);
    } else if (key == "soloTrack") {
        // A solo overrides the mute switches by muting every track on another channel. They are
        // not lost: once the value is negative again, each part's own switch is read from the
        // model and applied.
        const std::int64_t solo = intOf(v, -1);
        if (solo >= 0) {
            const int soloCh = channelOfPart(solo);
            for (const SongTrackRef& t : pattTrackArray_) pattSeq_->setMuteAsynchronously(t->trackCh() != soloCh, t);
            for (const SongTrackRef& t : songTrackArray_) songSeq_->setMuteAsynchronously(t->trackCh() != soloCh, t);
        } else {
            for (int part = 0; part < kPartCount; ++part) {
                if (const model::TrackModel* tm = modelManager_->trackModelAtIndex(part))
                    applyMuteToPart(part, tm->muteSwitch());
            }
        }
    } else if (key == "songLoopSw") {
        songSeq_->setLoop(boolOf(v));
    } else if (key == "songLoopA") {
        // The moved end comes from the change and the other end from the model, so the sequence
        // gets both ends on each call.
        songSeq_->setLoopRangeWithStartPosition(ticksOf(realOf(v)), ticksOf(m.songLoopB()), true);
    } else if (key == "songLoopB") {
        songSeq_->setLoopRangeWithStartPosition(ticksOf(m.songLoopA()), ticksOf(realOf(v)), true);
    } else if (key == "songLength") {
        songSeq_->setEndOfSeqPositionTick(ticksOf(realOf(v)));
        top();
    } else if (key == "trackPositions") {
        refreshChannelsOfTracks(change);
    } else if (key == "chainPlay") {
        refreshSectionCopies();
    }
}

// Runs after parts have moved between channels. Tracks are given their new channels first, then
// the render copies and the channel-to-part display map are renewed, and last the sound settings
// of the moved parts are queued for sending.
void SequenceManager::refreshChannelsOfTracks(const model::ModelChange& change) {
    for (const auto& [slot, phrase] : pattPhraseDictionary_) {
        // Slots are laid out in runs of kPartCount, so the remainder is the part: slot kPartCount
        // + 2 belongs to part 2. A part without a channel leaves its track on 255, which no
        // channel from 0 to 15 can equal.
        const int ch = channelOfPart(slot % kPartCount);
        phrase->songTrack()->setTrackCh(ch >= 0 ? static_cast<std::uint8_t>(ch) : 255);
    }
    for (const auto& [block, phrase] : songPhraseDictionary_) {
        const model::SongPhraseModel* m = blockModel(block);
        const int ch = m ? channelOfPart(m->trackNumber()) : -1;
        if (m) phrase->songTrack()->setTrackCh(ch >= 0 ? static_cast<std::uint8_t>(ch) : 255);
    }
    refreshRenderCopiesFromModel();
    const auto& common = modelManager_->commonModel();
    for (int ch = 0; ch < 8; ++ch) {
        const std::int64_t part = common.trackIndexOfChannel(ch);
        setInstAppDispToPart(ch, part >= 0 && part < kPartCount ? static_cast<std::uint8_t>(part) : 255);
    }
    const plist::Array* old = change.oldValue.asArray();
    // Without the old positions nobody can tell which parts moved, so no set-up is sent; the
    // tracks and copies above are up to date all the same.
    if (old == nullptr) return;
    // The set-up of every part whose channel moved, on its new channel, at the
    // next tick. The values are taken now; the render thread only sends them.
    struct Message {
        std::uint8_t bytes[3];
        std::uint8_t length;
    };
    struct Setup {
        // Twenty is the most one part can need: 121, 120, the fifteen set-up controllers, two bank
        // selects and the program change. Adding a message to the loop below means raising it, as
        // add() drops whatever does not fit.
        std::array<Message, kPartCount * 20> messages{};
        std::size_t count = 0;
        void add(std::uint8_t status, std::uint8_t a, std::uint8_t b, std::uint8_t length) {
            if (count < messages.size()) messages[count++] = {{status, a, b}, length};
        }
    };
    auto setup = std::make_shared<Setup>();
    for (int part = 0; part < kPartCount; ++part) {
        const int ch = channelOfPart(part);
        // A part beyond the end of the old array counts as having had no channel, so it gets a
        // set-up if it has one now.
        const std::int64_t was =
            static_cast<std::size_t>(part) < old->size() ? intOf((*old)[static_cast<std::size_t>(part)], -1) : -1;
        const model::TrackModel* tm = modelManager_->trackModelAtIndex(part);
        if (ch < 0 || was == ch || tm == nullptr) continue;
        const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
        // Controller 121 resets controllers, so it has to go before the values and not after them.
        setup->add(cc, 121, 0, 3);
        if (tm->interAppAudioManufacturer() != 0xFFFFFFFFu) setup->add(cc, 120, 0, 3);
        const HubRenderCopies::Part& values = copies_.part(part);
        for (std::size_t i = 0; i < kSetupControllers.size(); ++i)
            setup->add(cc, kSetupControllers[i], values.setup[i].load(std::memory_order_relaxed), 3);
        // Both bank bytes must precede the program change, since a bank select takes effect only
        // with the next one.
        setup->add(cc, 0, static_cast<std::uint8_t>(tm->trackVceMSB() & 0x7F), 3);
        setup->add(cc, 32, static_cast<std::uint8_t>(tm->trackVceLSB() & 0x7F), 3);
        setup->add(static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(tm->trackVcePgm() & 0x7F), 0, 2);
    }
    if (setup->count == 0) return;
    // The lambda shares ownership of the set-up, which keeps the messages alive after this
    // function has returned. It ignores the track list and uses the call only to get onto the
    // render thread.
    songSeq_->tracksInTrackBlockRangeAsynchronously([this, setup](const std::vector<SongTrack*>&) {
        // Render thread: the values were captured on the main thread.
        for (std::size_t i = 0; i < setup->count; ++i)
            outMidiMessageFromSequencer(setup->messages[i].bytes, setup->messages[i].length);
    });
}

// ---- Parts ----

void SequenceManager::observeValueForKeyOfTrackModel(const std::string& key, model::TrackModel& m, std::int64_t index,
                                                     const model::ModelChange& change) {
    if (index < 0 || index >= kPartCount) return;
    const int part = static_cast<int>(index);
    // The render thread's copy of the part's set-up values follows every change.
    copies_.refreshPart(part, m);
    const plist::Value& v = change.newValue;
    if (key == "muteSwitch") {
        // During a solo the switch changes only in the model; the soloTrack branch applies it when
        // the solo ends.
        if (modelManager_->commonModel().soloTrack() < 0) applyMuteToPart(part, boolOf(v));
    } else if (key == "interAppAudioManufacturer") {
        // 0xFFFFFFFF means that no hosted instrument is assigned, and output channel 255 tells the
        // same to the routing.
        const auto manufacturer = static_cast<std::uint32_t>(intOf(v, 0xFFFFFFFF));
        if (manufacturer == 0xFFFFFFFFu) {
            setInstAppPartToOutCh(part, 255);
        } else {
            setInstAppPartToOutCh(part, static_cast<std::uint8_t>(m.interAppAudioOutChannel() & 0xFF));
            const int ch = channelOfPart(part);
            // Sent only on the step from no instrument to a hosted one, to cut notes still
            // sounding on the channel: for channel 3 the bytes are B3 78 00. Swapping one hosted
            // instrument for another sends nothing here.
            if (static_cast<std::uint32_t>(intOf(change.oldValue, 0xFFFFFFFF)) == 0xFFFFFFFFu && ch >= 0) {
                const std::uint8_t off[3] = {static_cast<std::uint8_t>(0xB0 | ch), 120, 0};
                outMidiMessageFromMainThreadForceDamp(off, 3, true);
            }
        }
    } else if (key == "interAppAudioOutChannel") {
        // With no instrument assigned the new channel just stays in the model, where the branch
        // above picks it up on assignment.
        if (m.interAppAudioManufacturer() != 0xFFFFFFFFu)
            setInstAppPartToOutCh(part, static_cast<std::uint8_t>(intOf(v) & 0xFF));
    }
}

// ---- Sections ----

void SequenceManager::observeValueForKeyOfSectionModel(const std::string& key, model::SectionModel& m,
                                                       std::int64_t index, const model::ModelChange&) {
    if (key != "sectionChords" && key != "sectionLength") return;
    // Edits to other sections need no work now, because the activeSection branch sets the loop
    // length when one of them becomes active.
    if (index != modelManager_->appModel().activeSection()) return;
    refreshSectionCopies();
    std::vector<std::int32_t> slots;
    for (int part = 0; part < kPartCount; ++part) {
        const model::TrackModel* tm = modelManager_->trackModelAtIndex(part);
        // Only phrases that are active in their part and have a phrase object are rebuilt, so a
        // part with activePhrase -1 is passed over.
        if (tm && tm->activePhrase() >= 0 && patternPhraseAtIndex(static_cast<int>(tm->activePhrase())))
            slots.push_back(static_cast<std::int32_t>(tm->activePhrase()));
    }
    updateDataOfPatternPhraseAtIndexArray(slots, static_cast<int>(index), false, false, false);
    pattSeq_->setLoopRangeWithStartPosition(0, ticksOf(m.sectionLength()), true);
}

// ---- Phrases ----

void SequenceManager::observeValueForKeyOfPhraseModel(const std::string& key, model::PhraseModel& m,
                                                      std::int64_t index, const model::ModelChange& change) {
    PatternPhrase* phrase = patternPhraseAtIndex(static_cast<int>(index));
    if (phrase == nullptr) return;
    const int slot = static_cast<int>(index);
    const model::TrackModel* tm = modelManager_->trackModelAtIndex(slot % kPartCount);
    // Active means that the phrase is the one its part currently has selected; several branches
    // below skip the rebuild for the rest.
    const bool active = tm && tm->activePhrase() == index;
    const auto activeSection = static_cast<std::int32_t>(modelManager_->appModel().activeSection());
    const plist::Value& v = change.newValue;
    const SongTrackRef track = phrase->songTrack();
    if (key == "transpose") {
        if (m.isValid()) track->setTransposeOffset(static_cast<std::int32_t>(intOf(v)));
    } else if (key == "remixVariation" || key == "remix2Variation") {
        if (active && m.isValid()) phrase->updateSongEventsFromChordTrackAtSectionIndex(activeSection);
    } else if (key == "remixType" || key == "remixPosition" || key == "remix2Type" || key == "remix2Position") {
        // Type and position matter only while a variation is set. With both variations at -1 the
        // events would come out the same, so the rebuild is skipped.
        if (active && m.isValid() && (m.remixVariation() != -1 || m.remix2Variation() != -1))
            phrase->updateSongEventsFromChordTrackAtSectionIndex(activeSection);
    } else if (key == "playMode") {
        if (m.isValid()) {
            track->setCanTrackLoop(true);
            track->setIsOneShopPlay(intOf(v) == 1);
        }
    } else if (key == "phraseLength" || key == "chordType" || key == "chordRetrigger" || key == "chordHighKey" ||
               key == "chordHighLimit" || key == "chordLowLimit" || key == "sourceChordIsThru" ||
               key == "sourceChordRoot" || key == "sourceChordType") {
        // While recording is armed the recording section is rebuilt instead.
        if (m.isValid() && isRecordingStandby_) {
            if (active) recSetupPatternRecordingSection();
        } else if (m.isValid()) {
            // The conversion runs for inactive phrases too, so their data already reflects the new
            // setting; only the active one is also updated for the current section.
            phrase->convertStyleFromBaseSmfData();
            if (active) updateDataOfPatternPhraseAtIndexArray({slot}, activeSection, false, false, false);
        }
    } else if (key == "phraseVcePgm") {
        const std::int64_t pgm = intOf(v, -1);
        if (pgm == -1) {
            track->disableTrackVoice();
        } else {
            track->enableTrackVoiceBankSelectMsb(static_cast<std::uint8_t>(m.phraseVceMSB() & 0xFF),
                                                 static_cast<std::uint8_t>(m.phraseVceLSB() & 0xFF),
                                                 static_cast<std::uint8_t>(pgm & 0xFF));
        }
        // Serves both cases, as packVoice turns program -1 into kNoVoice. Otherwise msb 0, lsb 1
        // and program 5 pack to 0x050100.
        copies_.setOwnerVoice(kSeqModePattern, slot, packVoice(m.phraseVceMSB(), m.phraseVceLSB(), pgm));
    }
}

// ---- Song blocks ----

void SequenceManager::observeValueForKeyOfSongPhraseModel(const std::string& key, model::SongPhraseModel& m,
                                                          std::int64_t index, const model::ModelChange& change) {
    SongPhrase* phrase = songPhraseAtIndex(static_cast<int>(index));
    if (phrase == nullptr) return;
    const int block = static_cast<int>(index);
    const plist::Value& v = change.newValue;
    // A looped block depends on the block that follows it, so that one is looked up first; an
    // unlooped block just renews its own events.
    auto relooped = [&] {
        int next = -1;
        prevPhraseIndex(nullptr, &next, block);
        if (m.loopSwitch()) {
            reloopBlock(block, next);
        } else {
            phrase->updateSongEvents();
        }
    };
    if (key == "trackNumber") {
        const std::int64_t part = intOf(v, -1);
        if (part == -1 || !m.isValid()) return;
        const int ch = channelOfPart(part);
        phrase->songTrack()->setTrackCh(ch >= 0 ? static_cast<std::uint8_t>(ch) : 255);
        int prev = -1, next = -1;
        prevPhraseIndex(&prev, &next, block);
        // The block has landed behind a new neighbour. If that one loops, it must be laid out
        // again with this block as its follower.
        if (const model::SongPhraseModel* pm = prev >= 0 ? blockModel(prev) : nullptr; pm && pm->loopSwitch())
            reloopBlock(prev, block);
        if (m.loopSwitch()) reloopBlock(block, next);
        const std::int64_t oldPart = intOf(change.oldValue, -1);
        if (oldPart != part) {
            // The part it left needs the same care: a looped block there may have been followed by
            // this one, so each looped block still on the old part looks up its follower again.
            for (const auto& [other, object] : songPhraseDictionary_) {
                const model::SongPhraseModel* om = blockModel(other);
                if (other == block || om == nullptr || om->trackNumber() != oldPart || !om->loopSwitch()) continue;
                int n = -1;
                prevPhraseIndex(nullptr, &n, other);
                reloopBlock(other, n);
            }
        }
    } else if (key == "startPosition") {
        if (!m.isValid()) return;
        int prev = -1;
        prevPhraseIndex(&prev, nullptr, block);
        // The block before is redone first, since its loop depends on where this one begins.
        if (const model::SongPhraseModel* pm = prev >= 0 ? blockModel(prev) : nullptr; pm && pm->loopSwitch())
            reloopBlock(prev, block);
        relooped();
    } else if (key == "songPhLength" || key == "loopSwitch") {
        if (m.isValid()) relooped();
    } else if (key == "voicePgm") {
        const std::int64_t pgm = intOf(v, -1);
        if (pgm == -1) {
            phrase->songTrack()->disableTrackVoice();
        } else {
            phrase->songTrack()->enableTrackVoiceBankSelectMsb(static_cast<std::uint8_t>(m.voiceMSB() & 0xFF),
                                                               static_cast<std::uint8_t>(m.voiceLSB() & 0xFF),
                                                               static_cast<std::uint8_t>(pgm & 0xFF));
        }
        // The render thread takes a block's voice from the copies, so they change along with the
        // track; on -1 they get kNoVoice and the part's voice stays.
        copies_.setOwnerVoice(kSeqModeSong, block, packVoice(m.voiceMSB(), m.voiceLSB(), pgm));
    }
}

}  // namespace nw::sequencer
