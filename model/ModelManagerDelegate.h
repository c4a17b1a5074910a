// ModelManagerDelegate: how model changes reach the main screen and the
// sequencer hub. Seven optional methods, one per model class; a delegate
// overrides those it needs. Called on the main thread, inside the setter,
// after the value is stored, in order of registration.
#pragma once

#include "model/Model.h"

#include <cstdint>
#include <string>

namespace nw::model {

class AppModel;
class CommonModel;
class EffectModel;
class TrackModel;
class SectionModel;
class PhraseModel;
class SongPhraseModel;

class ModelManagerDelegate {
public:
    virtual ~ModelManagerDelegate() = default;
    virtual void observeValueForKeyOfAppModel(const std::string& key, AppModel& model, const ModelChange& change);
    virtual void observeValueForKeyOfCommonModel(const std::string& key, CommonModel& model, const ModelChange& change);
    virtual void observeValueForKeyOfEffectModel(const std::string& key, EffectModel& model, const ModelChange& change);
    virtual void observeValueForKeyOfTrackModel(const std::string& key, TrackModel& model, std::int64_t index,
                                                const ModelChange& change);
    virtual void observeValueForKeyOfSectionModel(const std::string& key, SectionModel& model, std::int64_t index,
                                                  const ModelChange& change);
    virtual void observeValueForKeyOfPhraseModel(const std::string& key, PhraseModel& model, std::int64_t index,
                                                 const ModelChange& change);
    virtual void observeValueForKeyOfSongPhraseModel(const std::string& key, SongPhraseModel& model,
                                                     std::int64_t index, const ModelChange& change);
};

}  // namespace nw::model
