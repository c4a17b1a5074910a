// The song timeline: one row per part, the song blocks laid out on it with
// their notes, the loop marks and the locator. Main thread only.
#pragma once

#include <QPoint>
#include <cstdint>
#include <optional>
#include <vector>

#include "sequencer/SongTrack.h"
#include "timeline/DataDrawingView.h"

namespace nw::timeline {

class SongView;

class SongViewDelegate {
public:
    virtual ~SongViewDelegate() = default;
    virtual void songViewBlockDidSelectAtTrackIndex(SongView&, std::int64_t part) = 0;
    virtual void songViewScrollViewDidScroll(SongView&, QPoint contentOffset) = 0;
};

class SongView : public DataDrawingView {
public:
    explicit SongView(QWidget* parent = nullptr);
    ~SongView() override;

    void setDelegate(SongViewDelegate*);
    void update() override;
    void drawData();  // redraws the blocks unless a project is loading
    void setNoteEvents(const sequencer::EventList& events, std::int64_t block);
    bool createAndSelectEmptySongPhrase();  // false when all 256 blocks are in use
    void scrollViewDidScroll(QPoint partStripOffset);
    void updateLoopButton();
    void updateLoopStartView();
    void updateLoopEndView();
    void updateSongMuteStateOfTrackAtIndex(std::int64_t part);
    void updateAllSongMuteStates();
    void updateSongBlockInfoAtIndex(std::int64_t block);
    void setTemporaryTrackPositions(std::optional<std::vector<std::int64_t>> order);
    void updateAutoScrollStateWithPoint(QPoint pointInSelf, std::int32_t direction);
    void showSectionChainDropMenuAtPoint(QPoint pointInSelf);
    void setDroppingSection(bool);
    void createSongPhrasesFromSectionAtIndex(std::int64_t section, double xInSelf);
    bool creatingNewPhrase() const;
    bool droppingSection() const;
    bool pasting() const;
    std::optional<std::int64_t> pastingSectionIndex() const;  // nullopt: none
    std::int32_t drawDataCount() const;  // how often drawData actually redrew (tests)

private:
    SongViewDelegate* delegate_ = nullptr;
    bool creatingNewPhrase_ = false;
    bool droppingSection_ = false;
    bool pasting_ = false;
    std::optional<std::int64_t> pastingSectionIndex_;
    std::int32_t drawDataCount_ = 0;
};

}  // namespace nw::timeline
