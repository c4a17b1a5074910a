// ObservedEngines: the engines' calls the main screen's model observer
// makes: the sequencer hub's, to keep pattern phrases and song blocks in
// step with the model; the MIDI hub's auto-disconnect; the hosted-instrument
// slots'. SharedEngines sends them to the shared instances, looked up at
// each call (the main screen exists before the engines do); tests wrap it
// to see the arguments. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace nw::mainscreen {

class ObservedEngines {
public:
    virtual ~ObservedEngines() = default;
    virtual bool createPatternPhraseAtIndex(int slot, const std::optional<std::string>& path) = 0;
    virtual void clearPatternPhraseAtIndex(int slot, bool directly) = 0;
    // From the block's own data.
    virtual bool createSongPhraseAtIndex(int block) = 0;
    // From a pattern phrase rendered for a section.
    virtual bool createSongPhraseAtIndex(int block, int patternPhrase, int section) = 0;
    virtual void clearSongPhraseAtIndex(int block) = 0;
    // The neighbours of `block` on its part, -1 for none.
    virtual void prevPhraseIndex(int* prev, int* next, int block) = 0;
    virtual void requestEventsOfSongPhraseAtIndex(int block, int eventType) = 0;
    // The MIDI hub drops its network sessions when the app goes to the background.
    virtual void setEnableAutoDisconnectWhenAppResignActive(bool on) = 0;
    // The tone-generator slot of a part hosts an instrument or not.
    virtual void setEnableExternalInstrumentOnTGSlot(int slot, bool enable) = 0;
};

class SharedEngines : public ObservedEngines {
public:
    bool createPatternPhraseAtIndex(int slot, const std::optional<std::string>& path) override;
    void clearPatternPhraseAtIndex(int slot, bool directly) override;
    bool createSongPhraseAtIndex(int block) override;
    bool createSongPhraseAtIndex(int block, int patternPhrase, int section) override;
    void clearSongPhraseAtIndex(int block) override;
    void prevPhraseIndex(int* prev, int* next, int block) override;
    void requestEventsOfSongPhraseAtIndex(int block, int eventType) override;
    void setEnableAutoDisconnectWhenAppResignActive(bool on) override;
    void setEnableExternalInstrumentOnTGSlot(int slot, bool enable) override;
};

}  // namespace nw::mainscreen
