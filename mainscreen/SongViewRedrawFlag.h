// The main view controller's one "song view needs redrawing" flag. The
// model observer sets it when a part's colour or a valid song block
// changes; the screen timer's tick (SequencerReports::onTimer) takes it,
// redraws the song view once if shown and leaves it clear, so any number of
// changes between two ticks cost one redraw. Main thread only.
#pragma once

namespace nw::mainscreen {

class SongViewRedrawFlag {
public:
    void set() { set_ = true; }
    bool isSet() const { return set_; }
    // Whether it was set; clear afterwards.
    bool take() {
        const bool was = set_;
        set_ = false;
        return was;
    }

private:
    bool set_ = false;
};

}  // namespace nw::mainscreen
