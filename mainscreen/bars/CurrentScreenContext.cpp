/*
 * Builds a fresh ScreenContext from the shared model and view states on each call, with nothing
 * cached.
 */
#include "mainscreen/bars/CurrentScreenContext.h"

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "model/ViewStates.h"

namespace nw::mainscreen {

grid::ScreenContext currentScreenContext() {
    auto& models = model::ModelManager::sharedManager();
    const auto phraseIndex = static_cast<std::int32_t>(models.appModel().crPhrase());
    const model::PhraseModel* phrase = models.phraseModelAtIndex(phraseIndex);
    const model::TrackModel* part =
        models.trackModelAtIndex(static_cast<std::int32_t>(model::trackOfPhraseIndex(phraseIndex)));
    // A null part counts as voice link off and a null phrase as having no style file, so callers
    // get a context in either case.
    return grid::screenContextFromStates(model::ViewStates::sharedInstance(), model::deviceClass(),
                                         part && part->voiceLink(), phrase && phrase->phraseFile().has_value());
}

}  // namespace nw::mainscreen
