/*
 * Builds one column of buttons from the item list of a sub-menu type and routes clicks and
 * remembered choices through the same tap path. That path checks the button, asks rule_, switches
 * the images, then calls the delegate. Enablement is separate: cover steps computed from the
 * current screen context decide which buttons are enabled, and no tap is involved.
 */
#include "mainscreen/bars/SubMenuView.h"

#include <QPainter>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "mainscreen/bars/BarItems.h"
#include "mainscreen/bars/BarWidgets.h"
#include "mainscreen/bars/CurrentScreenContext.h"
#include "mainscreen/grid/ScreenPlan.h"
#include "model/AppUtility.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {

SubMenuView::SubMenuView(std::int32_t type, QWidget* parent) : QWidget(parent), type_(type) {
    setAttribute(Qt::WA_NoSystemBackground);
    const std::string backgroundName = subMenuBackgroundImage(type);
    // A type with no background stops here, which leaves buttons_ empty and the widget without a
    // size from an image.
    if (backgroundName.empty()) return;
    background_ = app::deviceImage(backgroundName);
    resize(background_.size());

    const model::DeviceClass device = model::deviceClass();
    const bool japanese = model::isJapaneseLanguage();
    std::vector<app::CustomButton*> column;
    std::vector<BarSize> sizes;
    for (const BarItem& item : subMenuItems(type)) {
        auto* button = new app::CustomButton(this);
        const QImage normal = app::deviceImage(std::string(item.stem) + "_off.png");
        button->setNormalImage(normal, app::deviceImage(std::string(item.stem) + "_on.png"));
        button->setImage(normal, app::CustomButton::State::Disabled);
        button->setAccessibleName(QString::fromStdString(accessibilityLabel(item, japanese)));
        button->resize(normal.size());
        // A negative item marks the chord-assist button. It stays out of buttons_, so selection
        // passes it by and the item-to-index mapping holds.
        if (item.item < 0) {
            chordAssist_ = button;
            button->setAction([this](app::CustomButton&) { audioChordAssistButtonDidTap(); });
        } else {
            app::setViewTag(button, kSubMenuButtonTag + static_cast<int>(item.item));
            button->setAction([this](app::CustomButton& b) { viewButtonDidTap(&b); });
            buttons_.push_back(button);
        }
        column.push_back(button);
        sizes.push_back({static_cast<double>(normal.width()), static_cast<double>(normal.height())});
    }
    const auto frames = subMenuButtonFrames(device, type, sizes);
    // column and sizes grew together, so frames[i] belongs to column[i], chord-assist button
    // included.
    for (std::size_t i = 0; i < column.size(); ++i) column[i]->setGeometry(barRect(frames[i]));
    if (type == grid::kSubMenuPhraseEdit) {
        for (std::int64_t item : {grid::kSubMenuItemEditChord, grid::kSubMenuItemEditVoice})
            makeDisabledCover(buttonOfItem(item), barRect(subMenuCoverFrame(device)),
                              kSubMenuCoverTag + static_cast<int>(item));
    }
}

app::CustomButton* SubMenuView::buttonOfItem(std::int64_t item) const {
    const ItemRange range = subMenuItemRange(type_);
    if (!range.contains(item)) return nullptr;
    // Works because buttons_ follows item order without holes: on the section-edit bar, item 7 is
    // at index 7 - 5 = 2.
    return buttons_[static_cast<std::size_t>(item - range.first)];
}

void SubMenuView::setSelectedButton(app::CustomButton* button) {
    // Changes the buttons' look alone; rule_ keeps its own selected item, so a direct call leaves
    // selectedItem() as it was.
    for (app::CustomButton* b : buttons_) b->setSelected(b == button);
}

void SubMenuView::viewButtonDidTap(app::CustomButton* button) {
    const std::int64_t item = app::viewTag(button) - kSubMenuButtonTag;
    if (!button || buttonOfItem(item) != button) return;
    if (!rule_.tap(item)) return;
    setSelectedButton(button);
    if (delegate_) delegate_->subMenuViewDidSelect(*this, static_cast<std::uint64_t>(item));
    // Runs after the delegate, which therefore still reads the flag as it was when the tap came
    // in.
    rule_.tapHandled();
}

void SubMenuView::setButtonOfViewEnabled(std::int64_t item, bool enabled) {
    app::CustomButton* button = buttonOfItem(item);
    if (!button) return;
    button->setEnabled(enabled);
    if (QWidget* cover = app::viewWithTag(button, kSubMenuCoverTag + static_cast<int>(item)))
        cover->setVisible(!enabled);
}

// Hides QWidget::update(): called on a SubMenuView this picks an item, and does not just request a
// repaint.
void SubMenuView::update() {
    const grid::ScreenContext context = currentScreenContext();
    std::int64_t remembered = -1;
    switch (type_) {
    case grid::kSubMenuPhraseEdit: remembered = context.phraseEditSubMenu; break;
    case grid::kSubMenuSectionEdit: remembered = context.sectionEditSubMenu; break;
    case grid::kSubMenuEffect: remembered = context.effectSubMenu; break;
    default: break;
    }
    // Goes through the tap path so the delegate hears of the choice. The button's enabled state
    // isn't looked at here.
    viewButtonDidTap(buttonOfItem(grid::substitutedSubMenuItem(type_, remembered, context)));
    updateButtonEnablement();
}

void SubMenuView::updateButtonEnablement() {
    // Each step's value is a cover tag; taking off the base gives the item, so 1551 yields 1, the
    // chord button.
    for (const grid::ScreenStep& step : grid::subMenuCoverSteps(type_, currentScreenContext()))
        setButtonOfViewEnabled(step.value - kSubMenuCoverTag, step.kind == grid::ScreenStepKind::HideCover);
}

void SubMenuView::audioChordAssistButtonDidTap() {
    foundation::NotificationCenter::defaultCenter().post(kShowAudioChordAssistNotification);
}

void SubMenuView::paintEvent(QPaintEvent*) {
    if (background_.isNull()) return;
    QPainter p(this);
    p.drawImage(rect(), background_);
}

}  // namespace nw::mainscreen
