// The song timeline: one row per part, the song blocks laid out on it with
// their notes, the loop marks and the locator. Main thread only.
#pragma once

#include <QPoint>
#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "sequencer/SongTrack.h"
#include "timeline/DataDrawingView.h"
#include "timeline/SongBlockEditor.h"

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

    // Read-only state (tests).
    QPoint contentOffset() const;
    bool rowMuted(std::int64_t row) const;
    std::size_t noteCountOfBlock(std::int64_t block) const;
    QMenu* sectionChainDropMenu() const { return dropMenu_; }  // null while none is shown
    // Places the section chain that starts at the current section at x, one
    // section after the other. The drop menu's items place the section being
    // dropped (the current one when none is), or its chain.
    void createSongPhrasesFromSectionChainAtX(double xInSelf);
    // The same from `section` on.
    void createSongPhrasesFromSectionChainAtIndex(std::int64_t section, double xInSelf);

protected:
    BlockList reloadBlocks() override;
    void paintBackground(QPainter& p) override;
    void paintBlock(QPainter& p, const TimelineBlock& block, const QRectF& rect, bool selected) override;
    void paintOverlay(QPainter& p) override;
    void selectionDidUpdate() override;
    double rowsTop() const override;
    double rowHeight() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Note {
        double start;   // beats from the block's start
        double length;  // beats
        int note;
    };
    SongBlockEditor editor() const;
    void readMuteStates();
    void setFirstBeat(double beat);

    SongViewDelegate* delegate_ = nullptr;
    std::map<std::int64_t, std::vector<Note>> notes_;
    std::optional<std::vector<std::int64_t>> temporaryOrder_;
    std::vector<bool> rowMuted_ = std::vector<bool>(8, false);
    bool loopButtonOn_ = false;
    double rowScroll_ = 0.0;
    std::int32_t autoScrollDirection_ = 0;
    QPointer<QMenu> dropMenu_;
    bool creatingNewPhrase_ = false;
    bool droppingSection_ = false;
    bool pasting_ = false;
    std::optional<std::int64_t> pastingSectionIndex_;
    std::int32_t drawDataCount_ = 0;
};

}  // namespace nw::timeline
