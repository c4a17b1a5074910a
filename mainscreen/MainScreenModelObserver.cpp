/*
 * Sorts model changes by owner and key and turns them into view calls, tone generator messages and
 * engine calls. Two tables map part and effect keys to addresses, and a key found in no table
 * sends nothing. The view is usually told before the message goes out, and a null view skips only
 * the view calls. Some handlers write back into the model, and those writes come round through the
 * same handlers: a new effect type sets 16 parameters, each sending its own message. Validity,
 * section chord and cloud changes go on to the class's rule methods.
 */
#include "mainscreen/MainScreenModelObserver.h"

#include "mainscreen/PartControlChanges.h"
#include "mainscreen/PlaybackButtonStates.h"

#include "model/AppModel.h"
#include "model/CommonModel.h"
#include "model/EffectModel.h"
#include "model/ModelManager.h"
#include "model/Project.h"
#include "model/PhraseModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"

#include <map>
#include <set>

namespace nw::mainscreen {

namespace {

constexpr std::uint8_t kSystemMasterTune = 0x00;
constexpr std::uint8_t kSystemMasterVolume = 0x04;
constexpr std::uint8_t kSystemTranspose = 0x06;

// The part keys that sound as a part parameter (the others go as their
// control change, PartControlChanges.h).
const std::map<std::string, std::uint8_t>& partParameterAddresses() {
    static const std::map<std::string, std::uint8_t> table = {
        {"varDry", 0x11}, {"monoPoly", 0x05}, {"pitchBendRange", 0x23}};
    return table;
}

// The effect keys and their low addresses. Each block's 16 parameters are
// numbered from 1; reverb and chorus put 1-10 and 11-16 in two runs of one
// byte each, the variation puts 1-10 at even addresses (two bytes each).
const std::map<std::string, std::uint8_t>& effectAddresses() {
    // The lambda runs once, on first use, so the table can be filled by a loop and still be const
    // afterwards.
    static const std::map<std::string, std::uint8_t> table = [] {
        std::map<std::string, std::uint8_t> t = {
            {"efxRevTypeIndex", 0x00}, {"efxReturnRev", 0x0C}, {"efxRevPan", 0x0D},
            {"efxChoTypeIndex", 0x20}, {"efxReturnCho", 0x2C}, {"efxChoPan", 0x2D}, {"efxChoToRev", 0x2E},
            {"efxVarTypeIndex", 0x40}, {"efxReturnVar", 0x56}, {"efxVarPan", 0x57}, {"efxVarToRev", 0x58},
            {"efxVarToCho", 0x59},
        };
        for (int n = 1; n <= 16; ++n) {
            const std::string suffix = "Param" + std::to_string(n);
            const bool low = n <= 10;
            // For reverb, n = 10 gives 0x02 + 9 = 0x0B, just below efxReturnRev at 0x0C; n = 11
            // starts the second run at 0x10 and n = 16 ends it at 0x15.
            t["efxRev" + suffix] = static_cast<std::uint8_t>(low ? 0x02 + (n - 1) : 0x10 + (n - 11));
            t["efxCho" + suffix] = static_cast<std::uint8_t>(low ? 0x22 + (n - 1) : 0x30 + (n - 11));
            // Two addresses per step: n = 1 gives 0x42 and n = 10 gives 0x42 + 18 = 0x54, which
            // ends below efxReturnVar at 0x56. From n = 11 the step is one again, 0x70 to 0x75.
            t["efxVar" + suffix] = static_cast<std::uint8_t>(low ? 0x42 + 2 * (n - 1) : 0x70 + (n - 11));
        }
        return t;
    }();
    return table;
}

// The app settings the main screen shows or acts on; the others (the
// edited mark, the active file, the recording target ...) reach no view.
bool isScreenAppKey(const std::string& key) {
    // This set gates the whole app-model handler, so a key acted on there, such as localMidi,
    // isBackgroundPlay or iCloudEnabled, must also be listed here or its branch is never reached.
    static const std::set<std::string> keys = {
        "crTrack",    "crSection",    "crPhrase",      "networkPortName", "midiPortMaps",      "externalDevice",
        "localMidi",  "isBackgroundPlay", "recTempo",  "recIsOneLoop",    "operationKnob",     "operationFader",
        "recMode",    "recQuantize",  "largeKeyboard", "sectionLoadTarget", "clockOut",        "midiSync",
        "metroPlySw", "metroRecSw",   "metroVolume",   "metroBeat",       "metroCount",        "isReceivingF8",
        "iCloudEnabled", "mixdownSyncMode", "acaAudioVolume",
    };
    return keys.count(key) != 0;
}

// The project settings the main screen shows or acts on (not the file version).
bool isScreenCommonKey(const std::string& key) { return key != "fileVersion"; }

// A write of the value a selection or solo already holds: the views stay
// as they are.
bool isUnchanged(const model::ModelChange& change) { return change.newValue == change.oldValue; }

// Returns -1 for a key that is not an effect type; callers test for >= 0, which works because the
// block numbers start at 0.
std::int64_t typeBlockOfKey(const std::string& key) {
    if (key == "efxRevTypeIndex") return kEffectBlockReverb;
    if (key == "efxChoTypeIndex") return kEffectBlockChorus;
    if (key == "efxVarTypeIndex") return kEffectBlockVariation;
    return -1;
}

// Wraps a plain number as a change, for messages whose value does not come straight from an
// observed change. Only newValue is filled in.
model::ModelChange changeTo(std::int64_t value) {
    model::ModelChange change;
    change.newValue = model::toValue(value);
    return change;
}

}  // namespace

MainScreenModelObserver::MainScreenModelObserver(model::ModelManager& models, ToneGeneratorMessages& messages,
                                                 MainScreenModelView* view, ObservedEngines& engines,
                                                 SongViewRedrawFlag& needsRedrawingSongView)
    : models_(models),
      messages_(messages),
      view_(view),
      engines_(engines),
      needsRedrawingSongView_(needsRedrawingSongView) {}

std::optional<MainScreenModelObserver::TrackMessage> MainScreenModelObserver::trackMessageForKey(
    const std::string& key) {
    // Control changes are looked up first, so a key present in both tables would go out as a
    // control change. With neither, the result is empty and the caller sends nothing.
    if (const PartControlChange* control = partControlChangeForKey(key)) return TrackMessage{true, control->number};
    const auto it = partParameterAddresses().find(key);
    if (it == partParameterAddresses().end()) return std::nullopt;
    return TrackMessage{false, it->second};
}

std::optional<std::uint8_t> MainScreenModelObserver::effectLowAddressForKey(const std::string& key) {
    const auto it = effectAddresses().find(key);
    if (it == effectAddresses().end()) return std::nullopt;
    return it->second;
}

void MainScreenModelObserver::observeValueForKeyOfAppModel(const std::string& key, model::AppModel& model,
                                                           const model::ModelChange& change) {
    if (!isScreenAppKey(key)) return;
    // Only the three selections are filtered for equal values; writing any other listed key again
    // with the same value still reaches the view and the branches below.
    if ((key == "crTrack" || key == "crSection" || key == "crPhrase") && isUnchanged(change)) return;
    if (view_) view_->appModelDidChange(key, change);
    if (key == "localMidi") {
        // Off silences the built-in tone generator through its master
        // volume; on gives the project's volume back.
        messages_.sendSysExMessageForProjectWithLowAddress(
            kSystemMasterVolume, changeTo(model.localMidi() ? models_.commonModel().masterVolume() : 0));
    } else if (key == "isBackgroundPlay") {
        // Playing in the background keeps the network sessions up.
        engines_.setEnableAutoDisconnectWhenAppResignActive(!model.isBackgroundPlay());
    } else if (key == "iCloudEnabled") {
        // A load that sets this key must not raise the cloud dialogs, so the rule runs only for
        // changes made outside a load.
        if (!models_.isLoading()) cloudSwitchDidChange(model.iCloudEnabled());
    }
}

void MainScreenModelObserver::observeValueForKeyOfCommonModel(const std::string& key, model::CommonModel&,
                                                              const model::ModelChange& change) {
    if (!isScreenCommonKey(key)) return;
    if (key == "soloTrack" && isUnchanged(change)) return;
    if (view_) view_->commonModelDidChange(key, change);
    if (key == "masterVolume") {
        // While localMidi is off the tone generator stays at the volume 0 sent when it was
        // switched off. The new volume is not lost: switching localMidi on reads it from the
        // common model.
        if (models_.appModel().localMidi()) messages_.sendSysExMessageForProjectWithLowAddress(kSystemMasterVolume, change);
    } else if (key == "noteShift") {
        messages_.sendSysExMessageForProjectWithLowAddress(kSystemTranspose, change);
    } else if (key == "masterTune") {
        messages_.sendSysExMessageForProjectWithLowAddress(kSystemMasterTune, change);
    } else if (key == "tempo") {
        // The tempo delay's times depend on the tempo: re-setting parameters
        // 1-4 to their own note lengths resends them converted anew.
        model::EffectModel& effect = models_.effectModel();
        // Other variation types get no resend on a tempo change. Indexes 0 to 3 here are the
        // parameters numbered 1 to 4 in the keys.
        if (effect.efxVarTypeIndex() == kTempoDelayTypeIndex) {
            for (std::int64_t i = 0; i < 4; ++i)
                effect.setValue(effect.valueOfParameterAtIndex(i, kEffectBlockVariation), i, kEffectBlockVariation);
        }
    }
}

void MainScreenModelObserver::observeValueForKeyOfEffectModel(const std::string& key, model::EffectModel&,
                                                              const model::ModelChange& change) {
    if (view_) view_->effectModelDidChange(key, change);
    const auto low = effectLowAddressForKey(key);
    if (!low) return;
    // Equal values are not filtered out here, because the tempo branch resends parameters by
    // writing the values they already hold; an isUnchanged test would silence it.
    messages_.sendSysExMessageForEffectWithLowAddress(*low, change);
    // The type's own message goes first, then those of the 16 defaults. The recursion stops after
    // one level, since parameter keys give -1 from typeBlockOfKey.
    if (const std::int64_t block = typeBlockOfKey(key); block >= 0) resetAllEffectParametersInBlockAtIndex(block);
}

void MainScreenModelObserver::observeValueForKeyOfTrackModel(const std::string& key, model::TrackModel&,
                                                             std::int64_t index, const model::ModelChange& change) {
    if (key == "activePhrase") {
        if (isUnchanged(change)) return;
        // A part that stops playing leaves its old phrase's cell lit as
        // "has a phrase", not as playing or waiting.
        const std::int64_t now = change.newValue.integerValue().value_or(-1);
        // A missing or non-integer value counts as -1, no phrase. Going from 12 to -1 therefore
        // resets cell 12, while going from 12 to 20 skips this step.
        const std::int64_t before = change.oldValue.integerValue().value_or(-1);
        if (view_ && now < 0 && before >= 0) {
            const auto state = view_->phraseCellState(before);
            // An empty cell stays empty: its phrase was cleared, and marking it idle would show a
            // phrase that is no longer there.
            if (state && *state != kPhraseButtonEmpty) view_->setPhraseCellState(before, kPhraseButtonIdle);
        }
    }
    if (view_) view_->trackModelDidChange(key, index, change);
    // This key and trackColor return early, as neither has a tone generator message to look up.
    if (key == "interAppAudioManufacturer") {
        interAppAudioManufacturerDidChange(index, change);
        return;
    }
    if (key == "trackColor") {
        // -1 is "the part's own colour": that of its index.
        std::int64_t colour = change.newValue.integerValue().value_or(-1);
        // A stored -1 on part 5 becomes colour 5, so the view is handed a resolved colour and not
        // the marker.
        if (colour == -1) colour = index;
        if (view_)
            for (std::int64_t s = 0; s < model::kSectionCount; ++s)
                view_->updatePhraseCellImages(index + s * model::kTrackCount, colour);
        // The flag is set even without a view, since it belongs to the controller and is not
        // reached through view_.
        needsRedrawingSongView_.set();
        return;
    }
    // Keys without a message, activePhrase among them unless a table lists it, have done their
    // work by now and end here.
    const auto message = trackMessageForKey(key);
    if (!message) return;
    if (message->controlChange)
        messages_.sendControlChangeMessageWithNumber(message->number, index, change);
    else
        messages_.sendSysExMessageForTrackWithLowAddress(message->number, index, change);
}

void MainScreenModelObserver::observeValueForKeyOfSectionModel(const std::string& key, model::SectionModel& model,
                                                               std::int64_t index, const model::ModelChange& change) {
    if (key == "sectionChords") {
        // The view is not told here, unlike for the other section keys: the rule first makes sure
        // the opening chord is valid, and notifies the view only once it is.
        sectionChordsDidChange(model, index, change);
        return;
    }
    if (view_) view_->sectionModelDidChange(key, index, change);
}

void MainScreenModelObserver::observeValueForKeyOfPhraseModel(const std::string& key, model::PhraseModel& model,
                                                              std::int64_t index, const model::ModelChange& change) {
    if (view_) view_->phraseModelDidChange(key, index, change);
    // Validity is read from the model and not from the change, so the rule acts on the state the
    // phrase holds now.
    if (key == "isValid") phraseValidityDidChange(model, index, model.isValid());
}

void MainScreenModelObserver::observeValueForKeyOfSongPhraseModel(const std::string& key, model::SongPhraseModel& model,
                                                                  std::int64_t index,
                                                                  const model::ModelChange& change) {
    if (view_) view_->songPhraseModelDidChange(key, index, change);
    if (key == "isValid") {
        songPhraseValidityDidChange(model, index, model.isValid());
    } else if (key == "trackNumber" || key == "startPosition" || key == "songPhLength" || key == "loopSwitch") {
        // Moving or resizing an invalid block asks for no redraw. When it later turns valid
        // outside a load, the validity rule sets the flag itself.
        if (model.isValid()) needsRedrawingSongView_.set();
    }
}

void MainScreenModelObserver::interAppAudioManufacturerDidChange(std::int64_t part, const model::ModelChange& change) {
    static constexpr std::int64_t kNone = model::kNoAudioUnit;  // no instrument app on the part
    // Masking with kNone lets a stored -1 count as "no app", since -1 & kNone is kNone; a value
    // that is not an integer ends up the same way.
    const auto code = [](const plist::Value& v) { return v.integerValue().value_or(kNone) & kNone; };
    if (code(change.newValue) != kNone) {
        // Swapping one app for another also comes through here, without the slot being switched
        // off in between.
        if (view_) view_->instrumentAppDidChangeOnTrack(part, true);
    } else if (code(change.oldValue) != kNone) {
        // Reached only when an app was there before and is now gone; a change from none to none
        // does nothing. The engine slot is switched off before the view hears of it.
        engines_.setEnableExternalInstrumentOnTGSlot(static_cast<int>(part), false);
        if (view_) view_->instrumentAppDidChangeOnTrack(part, false);
    }
}

void MainScreenModelObserver::resetAllEffectParametersInBlockAtIndex(std::int64_t block) {
    // The type is read from the model, so it must already hold the new one when this is called. An
    // unknown block returns without writing anything.
    model::EffectModel& effect = models_.effectModel();
    std::int64_t type = 0;
    switch (block) {
        case kEffectBlockReverb: type = effect.efxRevTypeIndex(); break;
        case kEffectBlockChorus: type = effect.efxChoTypeIndex(); break;
        case kEffectBlockVariation: type = effect.efxVarTypeIndex(); break;
        default: return;
    }
    // The index runs from 0 while the keys count from 1, so i = 0 sets the parameter numbered 1
    // and i = 15 the one numbered 16.
    for (std::int64_t i = 0; i < 16; ++i)
        effect.setValue(model::EffectModel::defaultValueFromEffectBlock(block, type, i), i, block);
}

}  // namespace nw::mainscreen
