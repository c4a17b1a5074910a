/*
 * Builds the settings controls in code and keeps them in step with two sources: the shared app and
 * common models, and the song's record, which is fetched from the delegate whenever it is needed.
 * build() creates the widgets once with placeholder values, so update() has to run before they
 * show the real state. Volume and project tempo edits go straight to the models. Tempo type
 * changes go through ChordAssistSettings, whose result decides what is redrawn and which delegate
 * call follows. Beat shift requests are only passed to the delegate, and taps return through
 * notifyTempo().
 */
#include "chordassist/config/ACAConfigView.h"

#include <QLabel>
#include <QPainter>

#include "app/controls/ControlImages.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "content/ProjectSettingsLogic.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"

namespace nw::chordassist {

namespace {

using TempoRules = content::ProjectSettingsLogic;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

// Both texts must be UTF-8. The language is looked up at the call, and build() calls this once per
// control, so names already set don't follow a later language change.
QString spoken(const char* english, const char* japanese) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? japanese : english);
}

// Tablet points; a phone halves them.
double pt(double tablet) { return model::isPhone() ? tablet / 2.0 : tablet; }
// Takes tablet coordinates, scales them and rounds to whole pixels. On a phone box(20, 88, 380,
// 44) gives x 10, y 44, width 190, height 22.
QRect box(double x, double y, double w, double h) {
    return QRectF(pt(x), pt(y), pt(w), pt(h)).toRect();
}

// About RGB 55, 255, 240. Shared by the titles of selected buttons and the audio tempo readout.
const QColor kSelectedTitle = QColor::fromRgbF(0.216f, 1.0f, 0.941f);

// The balloon's background with the faces behind the tempo readouts.
class ConfigPicture : public QWidget {
public:
    // The size is settled here because build() copies it to the scroll view's content right after
    // construction. Without the picture it falls back to 420 x 500 tablet points, 210 x 250 on a
    // phone.
    explicit ConfigPicture(QWidget* parent)
        : QWidget(parent),
          image_(app::deviceImage("nw_bg_ACA_popup_setting.png")),
          lcd_(app::deviceImage("nw_LCD_01.png")) {
        resize(image_.isNull() ? box(0, 0, 420, 500).size() : image_.size());
    }

protected:
    // Qt paints a parent before its children, so the faces drawn here end up behind the readouts.
    // They are found by tag and drawn at the child's geometry, which works because both readouts
    // are children of this widget. A readout that doesn't exist yet is skipped.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (image_.isNull())
            p.fillRect(rect(), QColor(0x2a, 0x2d, 0x33));
        else
            p.drawImage(QPoint(0, 0), image_);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x10, 0x12, 0x16));
        if (const QWidget* w = app::viewWithTag(this, ACAConfigView::kAudioTempoLabelTag))
            p.drawRoundedRect(w->geometry(), pt(6), pt(6));
        if (const QWidget* w = app::viewWithTag(this, ACAConfigView::kProjectTempoTag)) p.drawImage(w->geometry(), lcd_);
    }

private:
    QImage image_;
    // Stretched to the project tempo stepper's frame when drawn.
    QImage lcd_;
};

// The text is read as Latin-1, so Japanese can't be passed here. The size is in tablet points like
// the frame's source values: 26 becomes 13 pixels on a phone.
QLabel* caption(QWidget* parent, const char* text, double size, QRect frame) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(static_cast<int>(pt(size)));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setGeometry(frame);
    label->setAccessibleName(QString());
    // Lets presses and drags that start on a caption reach the content underneath, as if the label
    // weren't there.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Sets the looks only; the caller adds the tag, accessible name and action. The title may be
// empty, as it is for the two beat shift buttons.
app::CustomButton* imageButton(QWidget* parent, const char* off, const char* on, const QString& title, double size,
                               QRect frame) {
    auto* button = new app::CustomButton(parent);
    button->setBackgroundNormalImage(app::deviceImage(off), app::deviceImage(on));
    button->setText(title);
    QFont font = button->font();
    font.setBold(true);
    font.setPixelSize(static_cast<int>(pt(size)));
    button->setFont(font);
    button->setTitleColor(Qt::white, app::CustomButton::State::Normal);
    button->setTitleColor(kSelectedTitle, app::CustomButton::State::Selected);
    button->setGeometry(frame);
    return button;
}

}  // namespace

// The geometry is set before build(), which sizes the scroll view from rect(). Nothing is read
// from the models or the delegate here, as the delegate can't be set yet.
ACAConfigView::ACAConfigView(const QRect& frame, QWidget* parent, std::unique_ptr<ChordAssistSettings> settings)
    : QWidget(parent),
      settings_(settings ? std::move(settings) : std::make_unique<ChordAssistSettings>()),
      tapTempoManager_(std::make_unique<content::TapTempoCalc>()) {
    setGeometry(frame);
    tapTempoManager_->setDelegate(this);
    build();
}

// The tap calculator holds a plain pointer to this view, so the link is cut before the view's
// parts are torn down.
ACAConfigView::~ACAConfigView() { tapTempoManager_->setDelegate(nullptr); }

void ACAConfigView::build() {
    // Created first because the slider and the stepper below are both tied to it. All widgets have
    // a Qt parent that deletes them, so the member pointers don't own anything.
    scroll_ = new app::ScrollView(this);
    scroll_->setGeometry(rect());
    QWidget* content = new ConfigPicture(scroll_->contentView());
    scroll_->contentView()->resize(content->size());
    scroll_->setContentSize(QSizeF(content->size()));

    caption(content, "AUDIO", 26, box(20, 14, 380, 34));
    caption(content, "VOLUME", 22, box(20, 56, 300, 30));

    const QImage knob = app::deviceImage("nw_slider_thumb_hor.png");
    const QRect sliderFrame = box(20, 88, 380, 44);
    volume_ = new app::CustomSlider(sliderFrame, knob, false, content);
    const QImage groove = app::deviceImage("nw_slider_track_hor.png");
    const QSizeF g = app::pointSize(groove);
    if (!groove.isNull()) {
        // The track images are stretched to the slider's width but keep the groove's own height,
        // and the offset centres them: a groove 10 high in a 44 high slider starts at y 17.
        // Without a groove image no track images are set.
        const QSizeF grooveSize(sliderFrame.width(), g.height());
        volume_->setMinimumValueImage(groove.scaled(grooveSize.toSize()),
                                      app::deviceImage("nw_slider_fill_hor.png").scaled(grooveSize.toSize()),
                                      QPointF(0, (sliderFrame.height() - g.height()) / 2));
    }
    app::setViewTag(volume_, kVolumeSliderTag);
    volume_->setJumpable(false);
    volume_->setDefaultValue(0.5);
    volume_->setPreventableRecognizer(scroll_->panGestureRecognizer());
    volume_->setAccessibleName(spoken("Audio Volume", "オーディオ音量"));
    volume_->setTarget([this](app::CustomSlider& s) { volumeSliderDidChange(s); });

    caption(content, "TEMPO", 22, box(20, 148, 200, 30));
    audioTempo_ = new QLabel(content);
    app::setViewTag(audioTempo_, kAudioTempoLabelTag);
    audioTempo_->setGeometry(box(290, 144, 110, 36));
    audioTempo_->setAlignment(Qt::AlignCenter);
    {
        QFont font = audioTempo_->font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(pt(20)));
        audioTempo_->setFont(font);
        QPalette palette = audioTempo_->palette();
        palette.setColor(QPalette::WindowText, kSelectedTitle);
        audioTempo_->setPalette(palette);
    }
    audioTempo_->setAccessibleName(spoken("Audio Tempo", "オーディオ テンポ"));

    // Each row points at the member that receives its button, so the loop fills half_, original_
    // and double_ itself. The x values step by 126, the button width, which makes the three
    // buttons touch.
    struct TempoButton {
        app::CustomButton** slot;
        Tag tag;
        const char *off, *on, *title, *english, *japanese;
        double x;
    } const tempoButtons[] = {
        {&half_, kHalfTempoButtonTag, "nw_btn_plain_tri01_off.png", "nw_btn_plain_tri01_on.png", "1/2", "Half Tempo",
         "半テン", 20},
        {&original_, kOriginalTempoButtonTag, "nw_btn_plain_tri02_off.png", "nw_btn_plain_tri02_on.png", "ORIGINAL",
         "Original Tempo", "オリジナル テンポ", 146},
        {&double_, kDoubleTempoButtonTag, "nw_btn_plain_tri03_off.png", "nw_btn_plain_tri03_on.png", "x2",
         "Double Tempo", "倍テン", 272},
    };
    for (const auto& b : tempoButtons) {
        *b.slot = imageButton(content, b.off, b.on, QString::fromUtf8(b.title), 18, box(b.x, 188, 126, 44));
        // The tag is more than a label for lookup: audioTempoButtonTapped() derives the tempo type
        // from it.
        app::setViewTag(*b.slot, b.tag);
        (*b.slot)->setAccessibleName(spoken(b.english, b.japanese));
        (*b.slot)->setAction([this](app::CustomButton& button) { audioTempoButtonTapped(button); });
    }

    caption(content, "BEAT SHIFT", 26, box(20, 252, 380, 34));
    minus_ = imageButton(content, "nw_btn_ACA_beatshift_minus_off.png", "nw_btn_ACA_beatshift_minus_on.png", {}, 24,
                         box(20, 294, 64, 44));
    app::setViewTag(minus_, kBeatShiftMinusTag);
    minus_->setAccessibleName(spoken("Beat Shift Minus", "ビートシフト マイナス"));
    // Minus and plus share one handler, which tells them apart by address, so minus_ and plus_
    // must hold the buttons before a tap can arrive.
    minus_->setAction([this](app::CustomButton& b) { beatShiftButtonTapped(b); });
    plus_ = imageButton(content, "nw_btn_ACA_beatshift_plus_off.png", "nw_btn_ACA_beatshift_plus_on.png", {}, 24,
                        box(94, 294, 64, 44));
    app::setViewTag(plus_, kBeatShiftPlusTag);
    plus_->setAccessibleName(spoken("Beat Shift Plus", "ビートシフト プラス"));
    plus_->setAction([this](app::CustomButton& b) { beatShiftButtonTapped(b); });
    reset_ = imageButton(content, "nw_btn_plain_off.png", "nw_btn_plain_on.png", QStringLiteral("RESET"), 24,
                         box(260, 294, 140, 44));
    reset_->setAccessibleName(spoken("Beat Shift Reset", "ビートシフト リセット"));
    reset_->setAction([this](app::CustomButton& b) { resetButtonTapped(b); });

    caption(content, "PROJECT TEMPO", 26, box(20, 362, 380, 34));
    projectTempo_ = new app::ParameterIncDecView(box(20, 404, 220, 44), content);
    app::setViewTag(projectTempo_, kProjectTempoTag);
    projectTempo_->setMinimumValue(TempoRules::kMinTempo);
    projectTempo_->setMaximumValue(TempoRules::kMaxTempo);
    projectTempo_->setDefaultValue(TempoRules::kDefaultTempo);
    // A placeholder until updateProjectTempo() reads the model's tempo.
    projectTempo_->setCurrentValue(TempoRules::kDefaultTempo);
    projectTempo_->setPreventableScrollView(scroll_);
    projectTempo_->setAccessibleName(spoken("Project Tempo", "プロジェクト テンポ"));
    projectTempo_->setTarget([this](app::ParameterIncDecView& s) { projectTempoChanged(s); });
    tap_ = imageButton(content, "nw_btn_plain_off.png", "nw_btn_plain_on.png", QStringLiteral("TAP"), 24,
                       box(260, 404, 140, 44));
    tap_->setAccessibleName(spoken("Tap", "タップ"));
    tap_->setAction([this](app::CustomButton& b) { tapButtonTapped(b); });
}

// A tag that isn't half or double gives the original button, so the returned reference is valid
// for any tag once build() has run.
app::CustomButton& ACAConfigView::tempoButton(Tag tag) const {
    switch (tag) {
    case kHalfTempoButtonTag: return *half_;
    case kDoubleTempoButtonTag: return *double_;
    default: return *original_;
    }
}

void ACAConfigView::update() {
    updateAudioVolumeSlider();
    updateAudioTempoLabel();
    const plist::Dictionary* record = delegate_ ? delegate_->analyzedDataForACAConfigView(*this) : nullptr;
    // Tempo types and button tags run in parallel around the original: type 0 is tag 2903, one
    // less is half (2902), one more is double (2904). With no delegate or no record the original
    // button is lit.
    updateAudioTempoButtonsWithSelectedButtonTag((record ? store::tempoTypeOf(*record) : 0) + kOriginalTempoButtonTag);
    updateProjectTempo();
    tapTempoManager_->resetTap();
}

void ACAConfigView::updateAudioVolumeSlider() { volume_->setValue(models().appModel().acaAudioVolume()); }

void ACAConfigView::updateProjectTempo() {
    // The stepper's present value goes in too, so the rules can tell whether the number on show
    // has to change.
    const auto shown = TempoRules::tempoShown(models().appModel().isReceivingF8(), models().commonModel().tempo(),
                                              projectTempo_->currentValue());
    // Set before the early return, so the stepper is enabled or disabled correctly even when its
    // value stays untouched.
    projectTempo_->setEnabled(shown.enabled);
    if (!shown.setValue) return;  // under MIDI clock an unchanged tempo keeps its text
    projectTempo_->setCurrentValue(shown.value);
    projectTempo_->updateWithText(shown.text ? std::optional(QString::fromStdString(*shown.text)) : std::nullopt);
}

void ACAConfigView::updateAudioTempoLabel() {
    const plist::Dictionary* record = delegate_ ? delegate_->analyzedDataForACAConfigView(*this) : nullptr;
    // A missing record is read as an empty one. The same text becomes the accessible description,
    // so a screen reader can give the value along with the name.
    const QString text = QString::fromStdString(ChordAssistSettings::audioTempoText(record ? *record : plist::Dictionary{}));
    audioTempo_->setText(text);
    audioTempo_->setAccessibleDescription(text);
}

// Selects the matching button and clears the others. A tag outside the three leaves none selected.
void ACAConfigView::updateAudioTempoButtonsWithSelectedButtonTag(std::int64_t tag) {
    for (Tag t : {kHalfTempoButtonTag, kOriginalTempoButtonTag, kDoubleTempoButtonTag}) tempoButton(t).setSelected(t == tag);
}

void ACAConfigView::volumeSliderDidChange(app::CustomSlider& slider) {
    models().appModel().setAcaAudioVolume(static_cast<float>(slider.value()));
}

void ACAConfigView::audioTempoButtonTapped(app::CustomButton& button) {
    const int tag = app::viewTag(&button);
    // Lights the tapped button at once; the Unchanged case below takes that back if the switch
    // didn't happen.
    updateAudioTempoButtonsWithSelectedButtonTag(tag);
    if (!delegate_) return;
    // Not const, because switchTempoType() replaces the record's contents in place when its write
    // succeeds.
    plist::Dictionary* record = delegate_->analyzedDataForACAConfigView(*this);
    const std::optional<platform::media::MediaItem> item = delegate_->targetMediaItemForACAConfigView(*this);
    if (!record || !item) return;
    // Undoes the offset used in update(): the double button gives 2904 - 2903 = 1, the half button
    // -1.
    switch (settings_->switchTempoType(*record, *item, static_cast<store::AudioTempoType>(tag - kOriginalTempoButtonTag))) {
    case ChordAssistSettings::TempoSwitch::Unchanged:
        // Not written: the buttons show the record's type again.
        updateAudioTempoButtonsWithSelectedButtonTag(store::tempoTypeOf(*record) + kOriginalTempoButtonTag);
        return;
    case ChordAssistSettings::TempoSwitch::Switched:
        updateAudioTempoLabel();
        delegate_->acaConfigViewAudioTempoUpdated(*this);
        return;
    // The tapped button stays lit although the record still carries its old tempo type, so the
    // tempo label is left as it is.
    case ChordAssistSettings::TempoSwitch::QueuedAnalysis: delegate_->acaConfigViewStartedChordAnalyzing(*this); return;
    }
}

void ACAConfigView::beatShiftButtonTapped(QWidget& sender) {
    if (!delegate_) return;
    int step = 0;
    if (&sender == minus_)
        step = -1;
    else if (&sender == plus_)
        step = 1;
    else
        return;
    const plist::Dictionary* record = delegate_->analyzedDataForACAConfigView(*this);
    // Only the wanted value is sent; the record isn't touched here. A missing record counts as
    // empty.
    delegate_->acaConfigViewBeatShiftedToValue(
        *this, ChordAssistSettings::beatShiftAfter(record ? *record : plist::Dictionary{}, step));
}

void ACAConfigView::resetButtonTapped(app::CustomButton&) {
    // Needs no record, since the reset value doesn't depend on the current shift.
    if (delegate_) delegate_->acaConfigViewBeatShiftedToValue(*this, ChordAssistSettings::resetBeatShift());
}

void ACAConfigView::projectTempoChanged(app::ParameterIncDecView& stepper) {
    // Clamped before it reaches the model, which other code shares.
    models().commonModel().setTempo(TempoRules::clampTempo(stepper.currentValue()));
}

void ACAConfigView::tapButtonTapped(app::CustomButton&) { tapTempoManager_->tap(); }

// The cast drops any fraction of the model's tempo.
std::int32_t ACAConfigView::currentTempo() { return static_cast<std::int32_t>(models().commonModel().tempo()); }

void ACAConfigView::notifyTempo(std::uint16_t tempo) {
    // No value comes back when the tap must not count, and then neither model nor stepper changes.
    const auto stored = TempoRules::tappedTempo(models().appModel().isReceivingF8(), tempo);
    if (!stored) return;
    models().commonModel().setTempo(*stored);
    // Must follow setTempo(), because it reads the tempo back from the model.
    updateProjectTempo();
}

}  // namespace nw::chordassist
