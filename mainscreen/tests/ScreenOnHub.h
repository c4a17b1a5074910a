// The main screen's model observer on the real hub and the offline engine:
// the store's hub fixture (live model observed, store wired as in the app)
// with the observer added as a model delegate and its messages sent through
// the shared hub, as the app sends them. What the tone generator receives is
// read from the capturing core after one render cycle. Main thread.
#pragma once

#include "StoreOnHub.h"
#include "mainscreen/MainScreenModelObserver.h"

#include <memory>
#include <string>
#include <vector>

namespace nw::mainscreen::testing {

using sequencer::test::Bytes;

// Records each view call as "class key index".
struct RecordingView : MainScreenModelView {
    std::vector<std::string> calls;
    void note(const char* cls, const std::string& key, std::int64_t index = -1) {
        calls.push_back(std::string(cls) + " " + key + (index >= 0 ? " " + std::to_string(index) : ""));
    }
    void appModelDidChange(const std::string& k, const model::ModelChange&) override { note("app", k); }
    void commonModelDidChange(const std::string& k, const model::ModelChange&) override { note("common", k); }
    void effectModelDidChange(const std::string& k, const model::ModelChange&) override { note("effect", k); }
    void trackModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("track", k, i);
    }
    void sectionModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("section", k, i);
    }
    void phraseModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("phrase", k, i);
    }
    void songPhraseModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("songPhrase", k, i);
    }
};

struct ScreenOnHub : model::store::testing::StoreOnHub {
    RecordingView view;
    ToneGeneratorMessages messages{mm, ToneGeneratorMessages::forSequenceManager()};
    std::shared_ptr<MainScreenModelObserver> observer = std::make_shared<MainScreenModelObserver>(mm, messages, &view);

    ScreenOnHub() {
        mm.addDelegate(observer);
        received();
    }
    ~ScreenOnHub() { mm.removeDelegate(observer.get()); }

    // Everything the tone generator received since the last call. A render
    // cycle drains only part of a long queue (a load sends every part's
    // settings), so cycles run until one brings nothing new.
    std::vector<Bytes> received() {
        std::size_t before = 0;
        do {
            before = toneGenerator().size();
            cycles(1);
        } while (toneGenerator().size() != before);
        std::vector<Bytes> got = toneGenerator();
        clearToneGenerator();
        return got;
    }
};

}  // namespace nw::mainscreen::testing
