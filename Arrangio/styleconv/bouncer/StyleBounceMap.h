// Map execution: renders one style against one map (map text, or a MIDI file
// of KF events) into the bytes of a one-track MIDI file at the style's own
// division. Each section command switches the engine's section, each chord
// command its chord; between commands the engine is stepped and its output
// captured into the track.
//
// Thread: the render thread that holds renderMutex() (BounceObject.h).
#pragma once

#include <string>
#include <vector>

#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/bouncer/StyleBounceCore.h"

namespace Arrangio::styleconv {

struct BounceStatus {
    std::string current, previous;
    std::uint64_t sectionOffTick = 0;
    bool sectionOffPending = false;
    std::uint64_t endTick = 0;
    bool sectionSet = false, sectionChanged = false, chordSet = false, chordChanged = false;
    BounceChord chord{1, 0, 34}, bass{127, 127, 127};
    std::uint64_t tempo = 120;
    bool playing = false;
    std::uint64_t tick = 0;
};

// The longest render a map may ask: 9999 measures of 4/4 in engine ticks
// (1920 per quarter). A map with a command past it is refused (step 11).
constexpr std::uint64_t kLongestRenderTicks = kLongestRenderMeasures * 4 * 1920;

class CStyleBounceMap : public CStyleBounceCore {
public:
    // The memory form: the rendered MIDI file in `output`.
    virtual Result execute2(const std::uint8_t* style, std::size_t styleLength, const std::uint8_t* map,
                            std::size_t mapLength, Bytes& output, bounce::MapType type);
    // The file form (StyleBounceFile.cpp): a null map path reads the style
    // path with its last three characters replaced by "sbm"; a map path
    // ending in "mid" (any case) is a MIDI file of KF events. The output is
    // written atomically, and only when the render gave bytes.
    Result execute2(const char* stylePath, const char* outputPath, const char* mapPath);
    Result execute2Files(const char* stylePath, const char* outputPath, const char* mapPath);
    Result loadMapFile(const char* path, bool& errorFlag);
    using CStyleBounceCore::makeSmf;
    Result loadMapData(const std::uint8_t* text, std::size_t length, bool& errorFlag);
    Result loadKFData(const std::uint8_t* bytes, std::size_t length, bool& errorFlag);
    void checkSectionInMapFile(CStyleBouncerParam& param) const;
    Result makeSmf(CSmf& file);
    Result doCmdSection(const BounceCommand& c, CTrk* track, BounceStatus& s);
    Result doCmdChord(const BounceCommand& c, BounceStatus& s);
    Result playAccForRender(const BounceCommand& c, CTrk* track, BounceStatus& s);
    const std::vector<BounceCommand>& commands() const { return commands_; }

private:
    std::vector<BounceCommand> commands_;
    std::uint32_t mapDivision_ = 0;
};

// The renderer behind the flat interface: a fresh CStyleBounceMap per render.
class BouncerRenderer : public bounce::MapRenderer {
public:
    Result execute2(const bounce::RenderRequest& request, Bytes& output, bool& errorFlag) override;
};

}  // namespace Arrangio::styleconv
