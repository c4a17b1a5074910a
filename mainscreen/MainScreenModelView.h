// MainScreenModelView: what the main screen's model observer asks of the
// views. The observer itself sends the tone generator's messages; every
// change it hears (sound-relevant or not) is handed here too, with the same
// key, model index and change record, for the view places to follow. The
// widget side implements it; the tests record the calls. Main thread, inside
// the model's setter, before the change's message is sent.
#pragma once

#include "model/Model.h"

#include <cstdint>
#include <string>

namespace nw::mainscreen {

class MainScreenModelView {
public:
    virtual ~MainScreenModelView() = default;
    virtual void appModelDidChange(const std::string& key, const model::ModelChange& change) = 0;
    virtual void commonModelDidChange(const std::string& key, const model::ModelChange& change) = 0;
    virtual void effectModelDidChange(const std::string& key, const model::ModelChange& change) = 0;
    virtual void trackModelDidChange(const std::string& key, std::int64_t part, const model::ModelChange& change) = 0;
    virtual void sectionModelDidChange(const std::string& key, std::int64_t section,
                                       const model::ModelChange& change) = 0;
    virtual void phraseModelDidChange(const std::string& key, std::int64_t phrase,
                                      const model::ModelChange& change) = 0;
    virtual void songPhraseModelDidChange(const std::string& key, std::int64_t block,
                                          const model::ModelChange& change) = 0;
};

}  // namespace nw::mainscreen
