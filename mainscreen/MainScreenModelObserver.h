// MainScreenModelObserver: the main screen's delegate of the model manager.
// It turns each sound-relevant change of the parts, the effect blocks, the
// project's master settings and the local-MIDI switch into the tone
// generator's message, resets an effect block's parameters when its type
// changes, resends the tempo delay's times when the tempo moves, and hands
// every change to the view side (MainScreenModelView). A change reaches it
// the same way from an edit, a paste, an undo or a load, so all four send
// the same messages. Main thread, inside the model's setter.
#pragma once

#include "mainscreen/MainScreenModelView.h"
#include "mainscreen/ToneGeneratorMessages.h"
#include "model/ModelManagerDelegate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nw::mainscreen {

class MainScreenModelObserver : public model::ModelManagerDelegate {
public:
    // Neither is owned; both outlive the observer. `view` may be null (no
    // view side yet).
    MainScreenModelObserver(model::ModelManager& models, ToneGeneratorMessages& messages, MainScreenModelView* view);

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
    model::ModelManager& models_;
    ToneGeneratorMessages& messages_;
    MainScreenModelView* view_;
};

}  // namespace nw::mainscreen
