// The continuous multi-touch recogniser behind every drag: it begins on the
// first touch-down without waiting for movement, keeps every touch it has seen
// in begin order (allTouches) with its phase and locations, and lets its owner
// say which recognisers it blocks (preventable) and which may never block it
// (prevention-ignorable). Ending touches stay listed for the report of their
// end and leave on the main queue's next turn. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "app/controls/gestures/GestureRecognizer.h"

namespace nw::app {

class SlideGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    std::uint64_t minimumNumberOfTouches() const { return minimum_; }
    void setMinimumNumberOfTouches(std::uint64_t n) { minimum_ = n; }
    std::uint64_t maximumNumberOfTouches() const { return maximum_; }
    void setMaximumNumberOfTouches(std::uint64_t n) { maximum_ = n; }

    const TouchList& allTouches() const { return allTouches_; }

    // Nil and duplicates are ignored; removing from a missing list does nothing.
    void addPreventableRecognizer(GestureRecognizer* r);
    void removePreventableRecognizer(GestureRecognizer* r);
    void addPreventionIgnorableRecognizer(GestureRecognizer* r);
    void removePreventionIgnorableRecognizer(GestureRecognizer* r);

    bool canPrevent(const GestureRecognizer& other) const override;
    bool canBePreventedBy(const GestureRecognizer& other) const override;

    // Drops the touches that have ended or been cancelled / every touch.
    void updateTouchInfo();
    void removeAllTouchInfo();

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    void finish(bool cancelled);
    std::uint64_t liveCount() const;
    bool inRange(std::uint64_t n) const { return minimum_ <= n && n <= maximum_; }
    void scheduleCleanup(bool all);

    std::uint64_t minimum_ = 1;
    std::uint64_t maximum_ = std::numeric_limits<std::uint64_t>::max();
    TouchList allTouches_;
    // Created on first use, as the lists are told apart from empty ones.
    std::unique_ptr<std::vector<QPointer<GestureRecognizer>>> preventable_;
    std::unique_ptr<std::vector<QPointer<GestureRecognizer>>> ignorable_;
};

// The drag recogniser of a control: one finger, on `view`, calling `slid`.
SlideGestureRecognizer* attachOneFingerSlide(QWidget* view, std::function<void()> slid);

}  // namespace nw::app
