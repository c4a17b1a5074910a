/*
 * Builds the selector's column inside a scroll view's content widget and keeps the buttons in a
 * vector indexed by view type. Clicks and update() both end in viewButtonDidTap, which consults
 * rule_, switches the images and then informs the delegate. updateButtonEnablement works apart
 * from selection: it turns the state of the current phrase and part into cover steps and applies
 * them button by button.
 */
#include "mainscreen/bars/ViewSelectionView.h"

#include "app/controls/ControlImages.h"
#include "app/controls/views/ViewTags.h"
#include "mainscreen/bars/BarItems.h"
#include "mainscreen/bars/BarWidgets.h"
#include "mainscreen/grid/ScreenPlan.h"
#include "model/AppUtility.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "model/ViewStates.h"

namespace nw::mainscreen {

ViewSelectionView::ViewSelectionView(QWidget* parent) : app::ScrollView(parent) {
    const model::DeviceClass device = model::deviceClass();
    const bool tablet = device == model::DeviceClass::Tablet;
    QWidget* content = contentView();
    BarImageView* background = nullptr;
    // Created before the buttons because later siblings stack on top in Qt; made afterwards, the
    // image would lie over them.
    if (!tablet) background = new BarImageView(app::deviceImage("nw_bgmenu_TOP.png"), content);

    const bool japanese = model::isJapaneseLanguage();
    std::vector<double> heights;
    double width = 0;
    for (const BarItem& item : viewSelectionItems()) {
        auto* button = new PlainImageButton(item.stem, content);
        app::setViewTag(button, kViewSelectionButtonTagBase + static_cast<int>(item.item));
        button->setAccessibleName(QString::fromStdString(accessibilityLabel(item, japanese)));
        connect(button, &QAbstractButton::clicked, this, [this, button] { viewButtonDidTap(button); });
        heights.push_back(button->height());
        // The widest button sets the common frame width, which on tablets goes into the content
        // size. The buttons keep their own image size, since only the frames' top-left corners are
        // applied to them.
        width = std::max<double>(width, button->width());
        buttons_.push_back(button);
    }
    const auto frames = viewSelectionButtonFrames(device, width, heights);
    for (std::size_t t = 0; t < buttons_.size(); ++t) buttons_[t]->move(barRect(frames[t]).topLeft());
    // Indexing by type relies on viewSelectionItems() listing the view types in order from 0.
    for (std::int64_t type : {grid::kMainViewTypePhraseEdit, grid::kMainViewTypePartVoice})
        makeDisabledCover(buttons_[type], barRect(viewSelectionCoverFrame(device)),
                          kViewSelectionCoverTagBase + static_cast<int>(type));

    const BarFrame last = frames.empty() ? BarFrame{} : frames.back();
    if (background) {
        // The column scrolls over its background, as tall as the image.
        setContentSize(QSizeF(background->width(), background->height()));
    } else {
        setContentSize(QSizeF(last.x + last.width, last.y + last.height));
        setScrollEnabled(false);
    }
}

PlainImageButton* ViewSelectionView::buttonOfView(std::int64_t viewType) const {
    if (viewType < 0 || viewType >= static_cast<std::int64_t>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(viewType)];
}

std::int64_t ViewSelectionView::selectedViewType() const { return rule_.selected(); }

void ViewSelectionView::setSelectedButton(QAbstractButton* button) {
    for (PlainImageButton* b : buttons_) b->setSelected(b == button);
}

void ViewSelectionView::viewButtonDidTap(QAbstractButton* button) {
    const int tag = app::viewTag(button);
    const std::int64_t type = tag - kViewSelectionButtonTagBase;
    // Looking the type up again and comparing pointers turns away a button whose tag does not lead
    // back to itself in this bar.
    if (!button || buttonOfView(type) != button) return;
    if (!rule_.tap(type)) return;
    setSelectedButton(button);
    if (delegate_) delegate_->viewSelectionViewDidSelect(*this, static_cast<std::uint32_t>(type));
    // Cleared after the callback, so a delegate that reads the flag during the call still sees it
    // set.
    rule_.tapHandled();
}

void ViewSelectionView::setButtonOfViewEnabled(std::int64_t viewType, bool enabled) {
    PlainImageButton* button = buttonOfView(viewType);
    if (!button) return;
    button->setEnabled(enabled);
    if (QWidget* cover = app::viewWithTag(button, kViewSelectionCoverTagBase + static_cast<int>(viewType)))
        cover->setVisible(!enabled);
}

void ViewSelectionView::update() {
    // A remembered view that is already selected gets no delegate call unless the flag is set, yet
    // the enablement below is refreshed either way.
    viewButtonDidTap(buttonOfView(model::ViewStates::sharedInstance().selectedView()));
    updateButtonEnablement();
}

void ViewSelectionView::updateButtonEnablement() {
    const model::PhraseModel* phrase = model::currentPhraseModel();
    const model::TrackModel* track = model::currentTrackModel();
    // A null phrase counts as not valid, and a null track as having voice link off and hosting no
    // instrument app.
    const auto steps = grid::viewSelectionCoverSteps(phrase && phrase->isValid(), track && track->voiceLink(),
                                                     track && model::isInterAppAudioTrack(*track));
    // HideCover means enabled; a step of another kind disables. Tag 1453 less the base 1450 gives
    // view type 3, part voice.
    for (const grid::ScreenStep& step : steps)
        setButtonOfViewEnabled(step.value - kViewSelectionCoverTagBase, step.kind == grid::ScreenStepKind::HideCover);
}

}  // namespace nw::mainscreen
