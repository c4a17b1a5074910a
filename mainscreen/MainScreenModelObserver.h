// MainScreenModelObserver: the main screen's delegate of the model manager.
// It turns each sound-relevant change of the parts, the effect blocks, the
// project's master settings and the local-MIDI switch into the tone
// generator's message, resets an effect block's parameters when its type
// changes, resends the tempo delay's times when the tempo moves; it keeps
// the hub's pattern phrases and song blocks in step with their validity,
// keeps every section holding a valid first chord and its category in step
// with its phrases, answers the cloud switch, and hands the rest to the
// view side (MainScreenModelView). A change reaches it the same way from an
// edit, a paste, an undo or a load, so all four send the same messages; only
// the category rule, the song blocks and the cloud switch look at a load.
// Song-view redraws are only asked for, on the controller's one flag, which
// the screen timer takes. Main thread, inside the model's setter.
#pragma once

#include "mainscreen/MainScreenModelView.h"
#include "mainscreen/ObservedEngines.h"
#include "mainscreen/SongViewRedrawFlag.h"
#include "mainscreen/ToneGeneratorMessages.h"
#include "model/ModelManagerDelegate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nw::mainscreen {

class MainScreenModelObserver : public model::ModelManagerDelegate {
public:
    // None is owned; all outlive the observer. `view` may be null (no view
    // side yet). `needsRedrawingSongView` is the controller's flag, which
    // the screen timer also reads.
    MainScreenModelObserver(model::ModelManager& models, ToneGeneratorMessages& messages, MainScreenModelView* view,
                            ObservedEngines& engines, SongViewRedrawFlag& needsRedrawingSongView);

    void observeValueForKeyOfAppModel(const std::string& key, model::AppModel& model,
                                      const model::ModelChange& change) override;
    void observeValueForKeyOfCommonModel(const std::string& key, model::CommonModel& model,
                                         const model::ModelChange& change) override;
    void observeValueForKeyOfEffectModel(const std::string& key, model::EffectModel& model,
                                         const model::ModelChange& change) override;
    void observeValueForKeyOfTrackModel(const std::string& key, model::TrackModel& model, std::int64_t index,
                                        const model::ModelChange& change) override;
    void observeValueForKeyOfSectionModel(const std::string& key, model::SectionModel& model, std::int64_t index,
                                          const model::ModelChange& change) override;
    void observeValueForKeyOfPhraseModel(const std::string& key, model::PhraseModel& model, std::int64_t index,
                                         const model::ModelChange& change) override;
    void observeValueForKeyOfSongPhraseModel(const std::string& key, model::SongPhraseModel& model,
                                             std::int64_t index, const model::ModelChange& change) override;

    // Sets each of the block's 16 parameters (0 reverb, 1 chorus, 2
    // variation) to its default for the block's current type; each set is
    // observed in turn and sends its own message.
    void resetAllEffectParametersInBlockAtIndex(std::int64_t block);

    // The message a part key sends: a control change or a part parameter.
    struct TrackMessage {
        bool controlChange;
        std::uint8_t number;  // control number or low address
    };
    static std::optional<TrackMessage> trackMessageForKey(const std::string& key);
    // The low address of an effect key, if it sends one.
    static std::optional<std::uint8_t> effectLowAddressForKey(const std::string& key);

private:
    // The rules (MainScreenModelObserverRules.cpp).
    void phraseValidityDidChange(model::PhraseModel& phrase, std::int64_t index, bool valid);
    void songPhraseValidityDidChange(model::SongPhraseModel& block, std::int64_t index, bool valid);
    void sectionChordsDidChange(model::SectionModel& section, std::int64_t index, const model::ModelChange& change);
    void cloudSwitchDidChange(bool on);
    void interAppAudioManufacturerDidChange(std::int64_t part, const model::ModelChange& change);

    model::ModelManager& models_;
    ToneGeneratorMessages& messages_;
    MainScreenModelView* view_;
    ObservedEngines& engines_;
    SongViewRedrawFlag& needsRedrawingSongView_;
};

}  // namespace nw::mainscreen
