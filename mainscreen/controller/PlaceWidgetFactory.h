// The Qt side of the view places: WidgetPlaceView adapts one place's widget
// to the place machinery (its own hidden flag, its container, its update and
// the hooks only some places answer), and PlaceWidgetFactory builds the
// widget of each of the 35 places in its container, at its frame for the
// device class. Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "mainscreen/places/PlaceView.h"

namespace nw::panels {
class SectionChordFlowView;
}

namespace nw::mainscreen {

class ControllerParts;

// The chord lane the two section panels share, as the places see it.
class WidgetChordLane : public ChordLane {
public:
    void resetGestures() override;
    QPointer<panels::SectionChordFlowView> lane;
};

class WidgetPlaceView : public PlaceView {
public:
    explicit WidgetPlaceView(QWidget* widget) : widget_(widget) {}
    // Frees the widget, unless its container already took it down with it.
    ~WidgetPlaceView() override;
    WidgetPlaceView(const WidgetPlaceView&) = delete;
    WidgetPlaceView& operator=(const WidgetPlaceView&) = delete;

    QWidget* widget() const { return widget_.data(); }

    bool isHidden() const override { return !widget_ || widget_->isHidden(); }
    void setHidden(bool hidden) override;
    bool isShownOnScreen() const override;
    bool hasContainer() const override { return widget_ && widget_->parentWidget() != nullptr; }
    void removeFromContainer() override;
    void update() override { call(onUpdate); }
    void bringToFront() override;
    void reset() override { call(onReset); }
    void resetGestures() override { call(onResetGestures); }
    void stopTouchAndHold() override { call(onStopTouchAndHold); }
    void setTrackModel(model::TrackModel* track) override {
        if (widget_ && onSetTrackModel) onSetTrackModel(track);
    }
    void followShownPlace(const BarUpdate& update) override {
        if (widget_ && onFollowShownPlace) onFollowShownPlace(update);
    }
    ChordLane* chordFlowView() override;
    void setChordFlowView(ChordLane* lane) override;
    void embedChordFlowView() override { call(onEmbedLane); }

    // The hooks the factory fills for the places that answer them.
    std::function<void()> onUpdate, onReset, onResetGestures, onStopTouchAndHold, onEmbedLane;
    std::function<void(model::TrackModel*)> onSetTrackModel;
    std::function<void(const BarUpdate&)> onFollowShownPlace;
    std::function<panels::SectionChordFlowView*()> lane;
    std::function<void(panels::SectionChordFlowView*)> setLane;

private:
    void call(const std::function<void()>& hook) {
        if (widget_ && hook) hook();
    }
    QPointer<QWidget> widget_;
    WidgetChordLane laneHandle_;
};

class PlaceWidgetFactory : public PlaceViewFactory {
public:
    explicit PlaceWidgetFactory(ControllerParts& parts) : parts_(parts) {}
    // The place's widget, shown, in its container (place 0 and the transport
    // bar are made first when a place goes into them); nullptr outside 0..34.
    std::unique_ptr<PlaceView> createView(std::int64_t place) override;

    // For tests: asked first for each place's widget; a widget it answers
    // (in the container given) takes the place of the place's own class.
    using WidgetOverride = std::function<QWidget*(std::int64_t place, QWidget* container)>;
    void setWidgetOverrideForTests(WidgetOverride widgetOverride) { widgetOverride_ = std::move(widgetOverride); }

private:
    QWidget* containerFor(std::int64_t place);
    std::unique_ptr<WidgetPlaceView> createWidget(std::int64_t place, QWidget* container);

    ControllerParts& parts_;
    WidgetOverride widgetOverride_;
};

}  // namespace nw::mainscreen
