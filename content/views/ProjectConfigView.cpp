/*
 * Builds the panel's controls on one picture widget and connects them to the shared CommonModel in
 * both directions: handlers write to it, and the update functions read it back into the controls.
 * View tags tie the controls to the picture, whose painter finds them by tag to place LCD faces,
 * captions and fills. The tap button feeds the tap calculator, for which the panel acts as
 * delegate and as receiver of the resulting tempo. A new time signature takes a longer way,
 * through a rule that may demand a confirmation and a sequencer stop. The constructor runs build
 * once, and the update functions rely on the pointers it sets.
 */
#include "content/views/ProjectConfigView.h"

#include <QLabel>
#include <QPainter>

#include "app/controls/ControlImages.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/menus/PulldownMenu.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "app/shell/Localization.h"
#include "app/shell/ViewHelpers.h"
#include "content/ProjectSettingsLogic.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::content::views {

namespace {

using Logic = ProjectSettingsLogic;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }
// Asks for the shared model on each call, so the control handlers need not capture a model
// pointer.
model::CommonModel& common() { return models().commonModel(); }
bool receivingClock() { return models().appModel().isReceivingF8(); }

// The language is read at the call, so the names given in build keep the language in force at that
// moment.
QString spoken(const char* english, const char* japanese) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? japanese : english);
}

// One position per device class: tablet, phone, the phone whose long side is 480 points.
struct Spot {
    double tablet, phone, shortPhone;
    // The return after the switch serves a value outside the three enumerators and falls back to
    // the tablet position.
    double here() const {
        switch (model::deviceClass()) {
            case model::DeviceClass::Tablet: return tablet;
            case model::DeviceClass::Phone: return phone;
            case model::DeviceClass::ShortPhone: return shortPhone;
        }
        return tablet;
    }
};
// Resolves both axes for the current device: x {181, 96.5, 74} with y {83, 32.5, 32.5} gives
// (96.5, 32.5) on a phone.
QPointF at(Spot x, Spot y) { return {x.here(), y.here()}; }
// A two-way choice for sizes, where Spot makes a three-way one for positions.
double perDevice(double tablet, double phone) { return model::isPhone() ? phone : tablet; }

// Phone positions come in half points, such as 114 by 64.5, and toRect rounds them to the whole
// numbers a widget geometry takes.
QRect frameAt(QPointF origin, QSizeF size) { return QRectF(origin, size).toRect(); }

// Item 0 is OFF and items 1 to 10 are note values. The item index itself is stored as the song
// quantize, so the menu order and the stored values must stay in step.
constexpr std::int64_t kQuantizeItems = 11;
constexpr std::int64_t kTimeSignatureItems = 2;
constexpr double kPhoneScrollHeight = 230;

// Caption texts printed on the panel picture above their controls.
struct Caption {
    const char* text;
    // Tag of the control the caption stands over; a caption whose tag finds no control is not
    // drawn.
    int tag;
};
constexpr Caption kCaptions[] = {
    {"TEMPO", ProjectConfigView::kTempoTag},
    {"SECTION CHAIN PLAY", ProjectConfigView::kChainPlayTag},
    {"MASTER VOLUME", ProjectConfigView::kMasterVolumeTag},
    {"NOTE SHIFT", ProjectConfigView::kNoteShiftTag},
    {"TUNE", ProjectConfigView::kTuneTag},
    {"SONG LENGTH", ProjectConfigView::kSongLengthTag},
    {"SONG SNAP GRID", ProjectConfigView::kSongQuantizeTag},
    {"TIME SIGNATURE", ProjectConfigView::kTimeSignatureTag},
    {"DEFAULT VIEW", ProjectConfigView::kDefaultPhraseTag},
};

// The steppers and menus that lie on an LCD face of the picture.
constexpr int kLcdTags[] = {ProjectConfigView::kTempoTag,       ProjectConfigView::kMasterVolumeTag,
                            ProjectConfigView::kNoteShiftTag,   ProjectConfigView::kTuneTag,
                            ProjectConfigView::kSongLengthTag,  ProjectConfigView::kSongQuantizeTag,
                            ProjectConfigView::kTimeSignatureTag};

// The panel picture with what is printed on it: the LCD faces, the captions
// over the controls, and the lit default-view buttons that show through the clear
// image of the chosen one.
class PanelPicture : public QWidget {
public:
    explicit PanelPicture(QWidget* parent)
        : QWidget(parent),
          image_(app::deviceImage("nw_bg_setting_project.png")),
          lcd_(app::deviceImage("nw_LCD_01.png")) {
        // The phone's scroll content takes its size from this widget, so a picture that fails to
        // load still needs a size here.
        resize(image_.isNull() ? QSize(986, 620) : image_.size());
    }

protected:
    // A parent paints before its children, so what is drawn here lies beneath the controls.
    // Positions are read from the controls at each paint, which keeps the decoration with a
    // control whose frame changes.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), image_);
        for (int tag : kLcdTags)
            if (const QWidget* control = app::viewWithTag(this, tag)) p.drawImage(control->geometry(), lcd_);
        const bool phone = model::isPhone();
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(phone ? 9 : 16);
        p.setFont(font);
        const int lift = phone ? 13 : 24;
        for (const Caption& c : kCaptions) {
            const QWidget* control = app::viewWithTag(this, c.tag);
            if (control == nullptr) continue;
            // The box ends two pixels above the control: on a tablet, a control at y 100 gets a
            // box from 76 with height 22, ending at 98.
            QRect line(control->x(), control->y() - lift, phone ? 160 : 300, lift - 2);
            p.setPen(QColor(0xe8, 0xec, 0xf4));
            p.drawText(line, Qt::AlignLeft | Qt::AlignBottom, QString::fromLatin1(c.text));
        }
        // Both buttons get the blue fill whichever is chosen. The chosen one has a clear image
        // that lets it show, and the other draws its own picture over it.
        for (int tag : {ProjectConfigView::kDefaultPhraseTag, ProjectConfigView::kDefaultSongTag}) {
            const QWidget* button = app::viewWithTag(this, tag);
            if (button == nullptr) continue;
            p.fillRect(button->geometry().adjusted(1, 1, -1, -1), QColor(0x2a, 0x7d, 0xe0));
        }
    }

private:
    QImage image_;
    QImage lcd_;
};

}  // namespace

ProjectConfigView::ProjectConfigView(QWidget* parent)
    : QWidget(parent),
      tapTempoManager_(std::make_unique<TapTempoCalc>()),
      stopSequencer_([] { sequencer::SequenceManager::sharedManager().stop(); }) {
    tapTempoManager_->setDelegate(this);
    build();
}

// The menus are descendants of this widget, and the QWidget destructor deletes them only after
// this body has run. Without withdrawing the delegate first, a call from a menu during its
// deletion would reach an object already partly destroyed.
ProjectConfigView::~ProjectConfigView() {
    tapTempoManager_->setDelegate(nullptr);
    songQuantize_->setDelegate(nullptr);
    timeSignature_->setDelegate(nullptr);
    // Released here instead of with the other members, so its teardown runs while the rest of the
    // panel is still whole.
    tapTempoManager_.reset();
}

// Needs picture_ as the parent and, on a phone, scroll_ to exist already. It sets only the limits
// and the default; the current value comes later from the update functions.
app::ParameterIncDecView* ProjectConfigView::addStepper(Tag tag, QRectF frame, std::int64_t minimum,
                                                        std::int64_t maximum, std::int64_t defaultValue,
                                                        const char* english, const char* japanese) {
    auto* stepper = new app::ParameterIncDecView(frame.toRect(), picture_);
    app::setViewTag(stepper, tag);
    stepper->setMinimumValue(minimum);
    stepper->setMaximumValue(maximum);
    stepper->setDefaultValue(defaultValue);
    stepper->setAccessibleName(spoken(english, japanese));
    // On a tablet scroll_ is null and the stepper is given no scroll view.
    if (scroll_) stepper->setPreventableScrollView(scroll_);
    return stepper;
}

// The order of creation matters. The base picture comes before the panel picture because later
// siblings lie on top, the panel picture comes before the controls it is parent to, and the Tune
// stepper comes before the label whose frame is derived from it.
void ProjectConfigView::build() {
    const bool phone = model::isPhone();

    title_ = new QLabel(QStringLiteral("PROJECT SETTINGS"), this);
    title_->setGeometry(phone ? QRect(1, 2, 230, 25) : QRect(0, 4, 420, 42));
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(phone ? 22 : 40);
    // The app's font runs wider than the platform's: the title shrinks to its frame.
    title_->setFont(app::fittedFont(titleFont, title_->text(), title_->width(), 0));
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(titlePalette);
    title_->setAccessibleName(spoken("Project Settings", "プロジェクトセッティングス"));

    auto* base = new QLabel(this);
    const QImage baseImage = app::deviceImage("nw_bg_setting_base.png");
    base->setPixmap(QPixmap::fromImage(baseImage));
    base->setGeometry(QRect(phone ? QPoint(0, 30) : QPoint(-1, 50), baseImage.size()));

    // Only a phone gets the scroll view. The picture's full size goes both to the content widget
    // and to the scroll view's content size, while the view itself is just 230 high.
    if (phone) {
        scroll_ = new app::ScrollView(this);
        picture_ = new PanelPicture(scroll_->contentView());
        scroll_->setGeometry(0, 32, picture_->width(), static_cast<int>(kPhoneScrollHeight));
        scroll_->contentView()->resize(picture_->size());
        scroll_->setContentSize(QSizeF(picture_->size()));
    } else {
        picture_ = new PanelPicture(this);
        picture_->move(-1, 50);
    }

    const double lcdWidth = perDevice(212, 111), lcdHeight = perDevice(40, 25);
    const QSizeF lcd(lcdWidth, lcdHeight);
    // The x positions shared by the stepper columns, in Spot's order: tablet, phone, short phone.
    const Spot leftX{181, 96.5, 74}, rightX{589, 342.5, 276};

    tap_ = new app::CustomButton(picture_);
    tap_->setNormalImage(app::deviceImage("nw_btn_tempo_tap_off.png"), QImage());
    // The button takes its size from its own image, so the image has to be set before the
    // geometry. The other image buttons below follow the same order.
    tap_->setGeometry(frameAt(at({215, 114, 91.5}, {143, 64.5, 64.5}), app::pointSize(tap_->image(app::CustomButton::State::Normal))));
    tap_->setAccessibleName(spoken("Tap", "タップ"));
    tap_->setAction([this](app::CustomButton&) { tapTempoManager_->tap(); });

    tempo_ = addStepper(kTempoTag, QRectF(at(leftX, {83, 32.5, 32.5}), lcd), Logic::kMinTempo, Logic::kMaxTempo,
                        Logic::kDefaultTempo, "Tempo", "テンポ");
    tempo_->setTarget([](app::ParameterIncDecView& s) { common().setTempo(s.currentValue()); });

    chainPlay_ = new app::CustomButton(picture_);
    app::setViewTag(chainPlay_, kChainPlayTag);
    chainPlay_->setNormalImage(app::deviceImage("nw_btn_voicelink_off.png"), app::deviceImage("nw_btn_voicelink_on.png"));
    chainPlay_->setGeometry(frameAt(at({246, 125, 103}, {274, 132, 132}),
                                    app::pointSize(chainPlay_->image(app::CustomButton::State::Normal))));
    chainPlay_->setAccessibleName(spoken("Section Chain Play", "セクション チェイン プレー"));
    // Flips the model's value and not the button's selected state, so a button that has not been
    // redrawn yet still toggles the stored setting.
    chainPlay_->setAction([](app::CustomButton&) { common().setChainPlay(!common().chainPlay()); });

    masterVolume_ = addStepper(kMasterVolumeTag, QRectF(at(rightX, {100, 43, 43}), lcd), 0, 127, 127,
                               "Master Volume", "マスターボリューム");
    masterVolume_->setTarget([](app::ParameterIncDecView& s) { common().setMasterVolume(s.currentValue()); });
    noteShift_ = addStepper(kNoteShiftTag, QRectF(at(rightX, {184, 88.5, 88.5}), lcd), -24, 24, 0, "Note Shift",
                            "ノートシフト");
    noteShift_->setTarget([](app::ParameterIncDecView& s) { common().setNoteShift(s.currentValue()); });
    tune_ = addStepper(kTuneTag, QRectF(at(rightX, {268, 132.5, 132.5}), lcd), Logic::kMinTune, Logic::kMaxTune,
                       Logic::kDefaultTune, "Tune", "チューン");
    tune_->setTarget([](app::ParameterIncDecView& s) { common().setMasterTune(s.currentValue()); });

    tuneFrequency_ = new QLabel(picture_);
    app::setViewTag(tuneFrequency_, kTuneFrequencyTag);
    // Sits directly under the Tune stepper with the same width: on a tablet, 268 plus 40 puts its
    // top at 308, and it is 25 high.
    tuneFrequency_->setGeometry(QRectF(tune_->x(), tune_->y() + tune_->height(), tune_->width(), perDevice(25, 13)).toRect());
    tuneFrequency_->setAlignment(Qt::AlignCenter);
    QFont frequencyFont = tuneFrequency_->font();
    frequencyFont.setPixelSize(phone ? 10 : 18);
    tuneFrequency_->setFont(frequencyFont);
    QPalette frequencyPalette = tuneFrequency_->palette();
    frequencyPalette.setColor(QPalette::WindowText, Qt::black);
    tuneFrequency_->setPalette(frequencyPalette);

    // The 4/4 range is only a starting point; updateSongLength replaces it with the range of the
    // project's signature.
    const auto range = Logic::songLengthRange(Logic::kFourFour);
    songLength_ = addStepper(kSongLengthTag, QRectF(at(leftX, {421, 212.5, 212.5}), lcd), range.minimum,
                             range.maximum, range.defaultValue, "Song Length", "ソング レングス");
    // The stepper counts measures while the model stores beats, so the value is converted here and
    // turned back into measures in updateSongLength.
    songLength_->setTarget([](app::ParameterIncDecView& s) {
        common().setSongLength(model::beatsFromMeasures(static_cast<double>(s.currentValue())));
    });

    const Spot menuY{515, 263.5, 263.5};
    songQuantize_ = new app::NoteweavePulldownMenu(QRectF(at({183, 98, 75.5}, menuY), lcd).toRect(), 0, picture_);
    app::setViewTag(songQuantize_, kSongQuantizeTag);
    songQuantize_->setPullingDown(false);
    // Only this menu has pictures to show; valueImageAtIndex answers with an empty image for the
    // other one.
    songQuantize_->setContainsImage(true);
    songQuantize_->setAccessibleName(spoken("Song Snap Grid", "ソング スナップ グリッド"));
    // The member is assigned before the delegate is set because the delegate methods recognise a
    // menu by comparing its address with these members. A question asked earlier would be answered
    // as if for an unknown menu.
    songQuantize_->setDelegate(this);
    timeSignature_ = new app::NoteweavePulldownMenu(QRectF(at({591, 344, 277.5}, menuY), lcd).toRect(), 0, picture_);
    app::setViewTag(timeSignature_, kTimeSignatureTag);
    timeSignature_->setPullingDown(false);
    timeSignature_->setAccessibleName(spoken("Time Signature", "タイムシグネチャー"));
    timeSignature_->setDelegate(this);

    const Spot defaultY{417, 211, 211};
    const QImage clear = app::BundleImage::unprefixed("common_nw_btn_clear.png");
    struct Choice {
        // Address of the member pointer to fill, which lets one loop build both buttons.
        app::CustomButton** button;
        Tag tag;
        Spot x;
        const char* image;
        const char* title;
        const char* english;
        const char* japanese;
        // The value stored as the default screen; updateDefaultScreen reads 0 as phrase and any
        // other value as song.
        std::int64_t screen;
    } const choices[] = {
        {&defaultPhrase_, kDefaultPhraseTag, {543, 314.5, 248}, "nw_btn_project_phrase_off.png", "PHRASE",
         "Default View Phrase", "デフォルトビュー フレーズ", 0},
        {&defaultSong_, kDefaultSongTag, {691, 395.5, 329}, "nw_btn_project_song_off.png", "SONG",
         "Default View Song", "デフォルトビュー ソング", 1},
    };
    for (const Choice& c : choices) {
        auto* button = new app::CustomButton(picture_);
        *c.button = button;
        app::setViewTag(button, c.tag);
        button->setNormalImage(app::deviceImage(c.image), clear);
        button->setImage(clear, app::CustomButton::State::Selected);
        button->setText(QString::fromLatin1(c.title));
        QFont buttonFont = button->font();
        buttonFont.setPixelSize(phone ? 10 : 16);
        button->setFont(buttonFont);
        button->setGeometry(frameAt(at(c.x, defaultY), app::pointSize(button->image(app::CustomButton::State::Normal))));
        button->setAccessibleName(spoken(c.english, c.japanese));
        // Chosen on touch-down.
        connect(button, &QAbstractButton::pressed, this, [screen = c.screen] { common().setDefaultScreen(screen); });
    }
}

// Hides QWidget::update, so calling update on the panel refreshes the controls and does not merely
// request a repaint. Song length is not called by name here because updateTimeSignature ends with
// it.
void ProjectConfigView::update() {
    updateTempo();
    updateSectionChainPlayButton();
    updateMasterVolume();
    updateNoteShift();
    updateTune();
    updateSongQuantize();
    updateTimeSignature();
    updateDefaultScreen();
    // A tap sequence never spans two openings of the panel.
    tapTempoManager_->resetTap();
}

void ProjectConfigView::updateTempo() {
    // The rule receives the stepper's current value beside the stored tempo, which lets it
    // recognise a tempo that has not changed.
    const auto shown = Logic::tempoShown(receivingClock(), common().tempo(), tempo_->currentValue());
    // Set before the early return, so the stepper is enabled or disabled with the clock even when
    // its number stays as it is.
    tempo_->setEnabled(shown.enabled);
    if (!shown.setValue) return;  // under MIDI clock an unchanged tempo keeps its text
    tempo_->setCurrentValue(shown.value);
    tempo_->updateWithText(shown.text ? std::optional(QString::fromStdString(*shown.text)) : std::nullopt);
}

void ProjectConfigView::updateSectionChainPlayButton() { chainPlay_->setSelected(common().chainPlay()); }

void ProjectConfigView::updateMasterVolume() {
    masterVolume_->setCurrentValue(common().masterVolume());
    masterVolume_->updateWithText(std::nullopt);
}

void ProjectConfigView::updateNoteShift() {
    noteShift_->setCurrentValue(common().noteShift());
    noteShift_->updateWithText(std::nullopt);
}

void ProjectConfigView::updateTune() {
    tune_->setCurrentValue(common().masterTune());
    // Read back from the stepper and not from the model, so the tune text and the frequency both
    // describe the value the stepper actually holds.
    const std::int64_t v = tune_->currentValue();
    tune_->updateWithText(QString::fromStdString(Logic::tuneText(v)));
    tuneFrequency_->setText(QString::fromStdString(Logic::tuneHertzText(v)));
}

// The limits depend on the signature, so they are set before the value. In the other order the new
// length would be set while the limits of the previous signature still applied.
void ProjectConfigView::updateSongLength() {
    const std::int64_t sig = common().commonTimeSig();
    const auto range = Logic::songLengthRange(sig);
    songLength_->setMinimumValue(range.minimum);
    songLength_->setMaximumValue(range.maximum);
    songLength_->setDefaultValue(range.defaultValue);
    songLength_->setCurrentValue(Logic::songLengthMeasures(common().songLength(), sig));
    songLength_->updateWithText(std::nullopt);
}

void ProjectConfigView::updateSongQuantize() {
    const std::int64_t q = common().songQuantize();
    // A stored value outside 0 to 10 leaves the menu on the item it already shows.
    if (q >= 0 && q < kQuantizeItems) songQuantize_->setSelectedItemIndex(q);
}

void ProjectConfigView::updateTimeSignature() {
    // Reverses the addition made in timeSignatureDidSelect: an index equal to kThreeFour selects
    // item 0, and one higher selects item 1.
    timeSignature_->setSelectedItemIndex(common().commonTimeSig() - Logic::kThreeFour);
    updateSongLength();
}

void ProjectConfigView::updateDefaultScreen() {
    const bool song = common().defaultScreen() != 0;
    defaultPhrase_->setSelected(!song);
    defaultSong_->setSelected(song);
    // The fill under the two buttons belongs to the picture, so the picture is asked to repaint
    // along with them.
    picture_->update();
}

// Neither asks nor stops the sequencer; timeSignatureDidSelect takes care of both where they are
// needed.
void ProjectConfigView::setTimeSignatureIndex(std::int64_t index) { Logic::applyTimeSignature(models(), index); }

void ProjectConfigView::timeSignatureDidSelect(std::int64_t item) {
    if (item < 0 || item >= kTimeSignatureItems) return;
    const std::int64_t index = Logic::kThreeFour + item;
    // The rule is consulted before anything is changed. Two of its answers finish here, and only
    // AskFirst goes on to the dialog.
    switch (Logic::timeSignatureStep(models(), index)) {
        case Logic::TimeSignatureStep::Nothing: return;
        case Logic::TimeSignatureStep::ApplyNow: setTimeSignatureIndex(index); return;
        case Logic::TimeSignatureStep::AskFirst: break;
    }
    auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeConfirmation, QStringLiteral("Warning"),
                                            QStringLiteral("NO"), QStringLiteral("YES"), false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString("TimeSignatureChangeConfirmation")));
    // A QPointer turns null by itself when the dialog is deleted, so the accessor does not hand
    // out a dangling pointer afterwards.
    confirmation_ = dialog;
    // The answer may come after the panel has been destroyed. The guarded pointer then reads null
    // and the answer is dropped, where a captured this would dangle.
    QPointer<ProjectConfigView> self(this);
    dialog->showWithConfirmationResult([self, index](bool cancelled) {
        if (cancelled || !self) return;
        // The stop comes before the new signature is applied, so the sections and the song length
        // are not changed under a running sequence. A cancelled dialog has already returned and
        // leaves both playback and signature alone.
        if (self->stopSequencer_) self->stopSequencer_();
        self->setTimeSignatureIndex(index);
    });
    // Not shown (no window to show it on): nothing more comes of it.
    if (!dialog->isShown()) delete dialog;
}

std::int32_t ProjectConfigView::currentTempo() { return static_cast<std::int32_t>(common().tempo()); }

// An empty result from the rule leaves the model untouched. The stepper is not changed here
// either; it follows through updateTempo.
void ProjectConfigView::notifyTempo(std::uint16_t tempo) {
    if (const auto stored = Logic::tappedTempo(receivingClock(), tempo)) common().setTempo(*stored);
}

// A tag without a case here, such as kChainPlayTag, yields the tempo stepper, since a reference
// cannot stand for nothing.
app::ParameterIncDecView& ProjectConfigView::stepper(Tag tag) const {
    switch (tag) {
        case kMasterVolumeTag: return *masterVolume_;
        case kNoteShiftTag: return *noteShift_;
        case kTuneTag: return *tune_;
        case kSongLengthTag: return *songLength_;
        default: return *tempo_;
    }
}

// Must agree with the range checks in didSelectItemAtIndex and timeSignatureDidSelect, which use
// the same constants. A menu that is neither of the two has no items.
std::int64_t ProjectConfigView::numberOfItemsOnPulldownMenu(app::PulldownMenu& menu) {
    if (&menu == songQuantize_) return kQuantizeItems;
    if (&menu == timeSignature_) return kTimeSignatureItems;
    return 0;
}

app::PulldownItem ProjectConfigView::itemAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    if (&menu == songQuantize_) {
        if (index == 0) return QStringLiteral("OFF");
        // The menu index doubles as the note value index, so item 3 shows the icon of note value
        // 3. An index without an icon name ends in an empty item.
        if (const auto name = model::noteValueIconImageName(index, true)) return app::BundleImage::unprefixed(*name);
        return {};
    }
    if (&menu == timeSignature_ && index >= 0 && index < kTimeSignatureItems) {
        std::int32_t nume = 0, deno = 0;
        // The menu counts from 0, so kThreeFour is added to reach the model's own numbering; the
        // two numbers come back through the pointers.
        model::ModelManager::timeSignatureAtIndex(Logic::kThreeFour + index, &nume, &deno);
        return QStringLiteral("%1/%2").arg(nume).arg(deno);
    }
    return {};
}

// The same lookup as in itemAtIndex but with the flag false. Index 0 has no special case here, so
// the name lookup alone decides whether OFF gets an image.
QImage ProjectConfigView::valueImageAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    if (&menu != songQuantize_) return {};
    if (const auto name = model::noteValueIconImageName(index, false)) return app::BundleImage::unprefixed(*name);
    return {};
}

// The snap grid's items are mostly pictures and need words to be spoken; the time signature items
// are already text such as 3/4, so they get none here.
std::optional<QString> ProjectConfigView::voiceOverTextAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    if (&menu != songQuantize_) return std::nullopt;
    if (const auto name = model::noteLengthSpokenName(index)) return QString::fromStdString(*name);
    return std::nullopt;
}

// The snap grid is stored at once after its range check. The time signature is passed on instead
// of being written, because it may need a confirmation first.
void ProjectConfigView::didSelectItemAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    if (&menu == songQuantize_) {
        if (index >= 0 && index < kQuantizeItems) common().setSongQuantize(index);
    } else if (&menu == timeSignature_) {
        timeSignatureDidSelect(index);
    }
}

void ProjectConfigView::pulldownMenuListWillAppear(app::PulldownMenu& menu) {
    // The downcast holds because the address comparison has just shown the menu to be one of the
    // two NoteweavePulldownMenu members.
    if (&menu == songQuantize_ || &menu == timeSignature_) static_cast<app::NoteweavePulldownMenu&>(menu).setIconActive(true);
}

// Takes back what pulldownMenuListWillAppear set, so the two must keep covering the same menus or
// an icon would stay active after its list has closed.
void ProjectConfigView::pulldownMenuListWillDisappear(app::PulldownMenu& menu) {
    if (&menu == songQuantize_ || &menu == timeSignature_) static_cast<app::NoteweavePulldownMenu&>(menu).setIconActive(false);
}

}  // namespace nw::content::views
