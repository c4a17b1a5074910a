/*
 * Builds the balloon's labels, buttons and covers once and afterwards only changes how they look.
 * A mode press, a target code, an enable call or a selection report goes to state_ first, and
 * applyLook then copies the resulting look to the widgets. The action buttons go round the state:
 * a tap calls the delegate method bound when the button was made. build must run before the first
 * applyLook, which uses the buttons without null checks.
 */
#include "mainscreen/widgets/SelectionSettingsView.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/TouchBlockingView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/ViewHelpers.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {

using app::CustomButton;

namespace {

// The covers over controls that cannot be used now: black at alpha 0.5,
// taking the presses meant for what they cover.
const QColor kCoverShade(0, 0, 0, 128);

// Frames in tablet points; phones use half.
double scale() { return model::isPhone() ? 0.5 : 1.0; }
// The frames used in this file are all even, so halving them is exact: (24, 62, 110, 38) becomes
// (12, 31, 55, 19) on a phone. An odd value would be cut toward zero.
QRect scaled(int x, int y, int w, int h) {
    const double s = scale();
    return QRect(int(x * s), int(y * s), int(w * s), int(h * s));
}
// The phone size is passed separately because fonts do not follow the factor of one half: 30 goes
// with 20, and both 22 and 20 go with 12.
QFont boldFont(int tabletPoints, int phonePoints) {
    QFont f;
    f.setBold(true);
    f.setPixelSize(model::isPhone() ? phonePoints : tabletPoints);
    return f;
}
// The language is read while a button is being built, so a later change of language reaches only
// balloons built after it.
const char* label(const char* english, const char* japanese) {
    return model::isJapaneseLanguage() ? japanese : english;
}

QLabel* rowLabel(QWidget* parent, const char* text, QRect frame, QFont font, Qt::Alignment align) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setFont(font);
    l->setAlignment(align);
    l->setStyleSheet("color: black; background: transparent;");
    l->setGeometry(frame);
    // Without this the text would take presses meant for the balloon behind it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

const QColor kSelectedTitle = QColor::fromRgbF(0.216f, 1.0f, 0.941f);

}  // namespace

// Both lambdas hold `states` by reference, so it must outlive this view. Through them state_ reads
// and writes the mode in the shared UI state.
SelectionSettingsView::SelectionSettingsView(QPointF origin, const QImage& image, model::ViewStates& states)
    : BalloonView(origin, image),
      state_([&states] { return states.selectionSingle(); }, [&states](bool on) { states.setSelectionSingle(on); }) {
    build();
    applyLook(state_.look());
    observer_ = foundation::NotificationCenter::defaultCenter().addObserver(
        kSelectionDidChangeNotification, [this](const foundation::Notification& n) {
            const auto selected = selectionPresenceFromUserInfo(n.userInfo);
            // A report that carries no presence value changes nothing, and the last look stays.
            if (!selected) return;
            state_.selectionDidChange(*selected);
            applyLook(state_.look());
        });
}

// The observer's lambda captures this view, so it must be removed before the view goes.
SelectionSettingsView::~SelectionSettingsView() { foundation::NotificationCenter::defaultCenter().removeObserver(observer_); }

void SelectionSettingsView::build() {
    QWidget* holder = balloon();
    rowLabel(holder, "SELECTION", scaled(0, 12, 400, 36), boldFont(30, 20), Qt::AlignCenter);
    rowLabel(holder, "MODE", scaled(24, 62, 110, 38), boldFont(22, 12), Qt::AlignLeft | Qt::AlignVCenter);
    rowLabel(holder, "ACTION", scaled(24, 110, 200, 28), boldFont(22, 12), Qt::AlignLeft | Qt::AlignVCenter);

    auto modeButton = [&](const char* title, int tag, const char* stem, QRect frame, const char* english,
                          const char* japanese, SelectionModeButton which) {
        auto* b = new CustomButton();
        const QImage off = app::deviceImage(std::string(stem) + "_off.png");
        const QImage on = app::deviceImage(std::string(stem) + "_on.png");
        b->setBackgroundNormalImage(off, on);
        b->setText(title);
        b->setFont(app::fittedFont(boldFont(20, 12), title, frame.width()));
        b->setTitleColor(Qt::white, CustomButton::State::Normal);
        b->setTitleColor(kSelectedTitle, CustomButton::State::Selected);
        // Disabled, the pair reads as single.
        const bool isSingle = which == SelectionModeButton::Single;
        b->setBackgroundImage(isSingle ? on : off, CustomButton::State::Disabled);
        b->setTitleColor(isSingle ? kSelectedTitle : QColor(Qt::white), CustomButton::State::Disabled);
        b->setAccessibleName(QString::fromUtf8(label(english, japanese)));
        b->setGeometry(frame);
        app::setViewTag(b, tag);
        // The mode changes on the press itself. Both buttons are then redrawn from one look, so
        // they cannot disagree.
        QObject::connect(b, &QAbstractButton::pressed, b, [this, which] {
            state_.selectionModeDidChange(which);
            applyLook(state_.look());
        });
        addSubview(b);
        return b;
    };
    single_ = modeButton("SINGLE", kSelectionSingleTag, "nw_btn_plain_L", scaled(124, 62, 134, 38),
                         "Selection Mode Single", "選択モード シングル", SelectionModeButton::Single);
    additional_ = modeButton("ADDITIONAL", kSelectionAdditionalTag, "nw_btn_plain_R", scaled(258, 62, 134, 38),
                             "Selection Mode Additional", "選択モード アディショナル", SelectionModeButton::Additional);
    // Added after the two mode buttons so that it lies over them; its width of 268 spans both
    // 134-point halves.
    modeCover_ = new app::TouchBlockingView(nullptr, kCoverShade);
    modeCover_->setGeometry(scaled(124, 62, 268, 38));
    app::setViewTag(modeCover_, kSelectionModeCoverTag);
    addSubview(modeCover_);

    using D = SelectionSettingsViewDelegate;
    // The rows start at 144, 196 and 248. With buttons 44 high, a step of 52 leaves a gap of 8
    // between them.
    const int left = 24, right = 210, top = 144, step = 52;
    conditional_[0] = actionButton("TO START", "Select To Start", "先頭まで選択", scaled(left, top, 166, 44),
                                   &D::selectionSettingsViewToStartButtonDidTap);
    conditional_[1] = actionButton("TO END", "Select To End", "末尾まで選択", scaled(left, top + step, 166, 44),
                                   &D::selectionSettingsViewToEndButtonDidTap);
    conditional_[2] = actionButton("PART", "Select Part", "同一パート選択", scaled(left, top + 2 * step, 166, 44),
                                   &D::selectionSettingsViewPartButtonDidTap);
    // NOTE has the same frame as PART, so the two share one place in the column and the look
    // decides which is seen.
    conditional_[3] = actionButton("NOTE", "Select Note", "同一ノート選択", scaled(left, top + 2 * step, 166, 44),
                                   &D::selectionSettingsViewNoteButtonDidTap);
    for (int i = 0; i < 4; ++i) {
        // Tags count up from the first one, so the array must keep the order of the enum: index 3
        // gives 4803 + 3 = 4806, the note tag.
        app::setViewTag(conditional_[i], kSelectionToStartTag + i);
        // As a child of the button, the cover moves and hides with it. All four covers carry the
        // same tag, so one has to be looked up inside its own button, not from the balloon.
        auto* cover = new app::TouchBlockingView(conditional_[i], kCoverShade);
        cover->setGeometry(conditional_[i]->rect());
        app::setViewTag(cover, kSelectionActionCoverTag);
    }
    invert_ = actionButton("INVERT", "Select Invert", "反転選択", scaled(right, top, 166, 44),
                           &D::selectionSettingsViewInvertButtonDidTap);
    all_ = actionButton("ALL", "Select All", "全選択", scaled(right, top + step, 166, 44),
                        &D::selectionSettingsViewAllButtonDidTap);
    none_ = actionButton("NONE", "Select None", "全選択解除", scaled(right, top + 2 * step, 166, 44),
                         &D::selectionSettingsViewNoneButtonDidTap);
}

// One function serves all seven actions, since `report` names the delegate method to call. The
// delegate is read at tap time, so the buttons can be built before one is set, and a tap without a
// delegate does nothing.
CustomButton* SelectionSettingsView::actionButton(const char* title, const char* english, const char* japanese,
                                                  QRect frame,
                                                  void (SelectionSettingsViewDelegate::*report)(SelectionSettingsView&,
                                                                                                CustomButton&)) {
    auto* b = new CustomButton();
    const QImage off = app::deviceImage("nw_btn_select_plain_off.png");
    b->setBackgroundImage(off, CustomButton::State::Normal);
    // Disabled, the button keeps its normal image and white title; the shading comes from the
    // cover laid over it.
    b->setBackgroundImage(off, CustomButton::State::Disabled);
    // Held, the button shows its selected look: the highlighted image and a gray title.
    b->setBackgroundImage(app::deviceImage("nw_btn_select_plain_on.png"), CustomButton::State::Selected);
    b->setText(title);
    b->setFont(boldFont(20, 12));
    b->setTitleColor(Qt::white, CustomButton::State::Normal);
    b->setTitleColor(Qt::gray, CustomButton::State::Selected);
    b->setTitleColor(Qt::white, CustomButton::State::Disabled);
    b->setAccessibleName(QString::fromUtf8(label(english, japanese)));
    b->setGeometry(frame);
    b->setAction([this, report](CustomButton& tapped) {
        if (delegate_) (delegate_->*report)(*this, tapped);
    });
    addSubview(b);
    return b;
}

void SelectionSettingsView::setTargetView(std::int32_t code) {
    state_.setTargetView(code);
    applyLook(state_.look());
}

void SelectionSettingsView::setSelectionModeEnabled(bool enabled) {
    state_.setSelectionModeEnabled(enabled);
    applyLook(state_.look());
}

void SelectionSettingsView::updateSelectionModeButtons() {
    state_.updateSelectionModeButtons();
    applyLook(state_.look());
}

bool SelectionSettingsView::applySelectionTarget(std::int32_t code) {
    // The rule changes state_ as well as giving the answer, so the balloon is redrawn even when
    // the answer is false.
    const bool enabled = updateSelectionConfigButtonForView(state_, code);
    applyLook(state_.look());
    return enabled;
}

// Both copies must be set together: delegate_ serves the action reports, the base class's copy the
// closing report. Null clears both.
void SelectionSettingsView::setDelegate(SelectionSettingsViewDelegate* delegate) {
    delegate_ = delegate;
    BalloonView::setDelegate(delegate);
}

// A tag that belongs to something other than a CustomButton, such as the mode cover's, gives null.
CustomButton* SelectionSettingsView::buttonWithTag(int tag) const {
    return dynamic_cast<CustomButton*>(viewWithTag(tag));
}

// The only place where the look reaches the widgets after build. Invert, all and none are not
// touched here and stay as they were built.
void SelectionSettingsView::applyLook(const SelectionSettingsLook& look) {
    single_->setSelected(look.singleSelected);
    additional_->setSelected(look.additionalSelected);
    single_->setEnabled(look.modeEnabled);
    additional_->setEnabled(look.modeEnabled);
    modeCover_->setVisible(look.modeCoverShown);
    // The order must match conditional_: to start, to end, part, note.
    const bool shown[4] = {look.shown.toStart, look.shown.toEnd, look.shown.part, look.shown.note};
    for (int i = 0; i < 4; ++i) {
        conditional_[i]->setVisible(shown[i]);
        conditional_[i]->setEnabled(look.conditionalEnabled);
        // The result is used without a check, so each conditional button must keep the cover that
        // build put inside it.
        app::viewWithTag(conditional_[i], kSelectionActionCoverTag)->setVisible(look.conditionalCoversShown);
    }
}

}  // namespace nw::mainscreen
