/*
 * Builds the general settings page and connects its controls to the AppModel and the shared
 * DropboxUploader. The constructor picks a table of positions for the device class, lays
 * clear-when-selected buttons over one painted picture, and attaches the actions. Data runs in a
 * circle: a tap writes to the model, and the update methods later copy the model's values back
 * into the buttons' selected state. The Dropbox button is the exception, as it follows the
 * uploader. Controls are found again by view tag, so each button needs its tag before button() is
 * called for it.
 */
#include "content/views/AppConfigSystemGeneralView.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/BundleImage.h"
#include "app/shell/Localization.h"
#include "content/DropboxUploader.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"

namespace nw::content::views {

namespace {

using Self = AppConfigSystemGeneralView;

model::AppModel& appModel() { return model::ModelManager::sharedManager().appModel(); }
DropboxUploader& uploader() { return DropboxUploader::sharedUploader(); }

// Points of one device class. The art is drawn at its size in points, so the
// pictures' own sizes are the laid-out sizes on every class.
struct GeneralPageLayout {
    // Positions are top-left corners within the scrolled content, and the background picture can
    // start off its edge, as the tablet's {-8, -58} does.
    QPointF picture;
    QPointF sound, backgroundPlay, cloud, dropbox;
    // The user name's label is as wide as the Dropbox button plus the extra width, and is centred
    // on that button.
    double userNameY, userNameExtraWidth, userNameHeight, userNameFont;
    QRectF recTempo;
    // The three tables below are filled by position, not by name. Moving or adding a field here
    // means changing all three in the same order.
    QPointF recNormal, recOneLoop, knobRotary, knobLinear, faderJump, faderCatch, clockOut, syncAuto, syncInternal;
};

const GeneralPageLayout& pageLayout() {
    static const GeneralPageLayout kTablet{
        {-8, -58}, {129, 158}, {129, 313}, {387, 158}, {387, 313}, 375, 120, 24, 18, {654, 158, 212, 40},
        {604, 245}, {752, 245}, {80, 498}, {180, 498}, {313, 498}, {413, 498}, {714, 398}, {604, 498}, {752, 498}};
    static const GeneralPageLayout kPhone{
        {-4, 0}, {64, 43.5}, {64, 124.5}, {206, 43.5}, {206, 124.5}, 161, 68, 12, 9, {363, 54.5, 110, 25},
        {334, 110}, {415, 110}, {78.5, 217}, {159.5, 217}, {78.5, 268}, {159.5, 268}, {391, 207}, {333.5, 268},
        {415, 268}};
    // The heights equal those of the other phone table; the columns are moved left, the sound
    // button from 64 to 51.5 for instance, and the name label gets 48 of extra width in place of
    // 68.
    static const GeneralPageLayout kShortPhone{
        {0, 0}, {51.5, 43.5}, {51.5, 124.5}, {168.5, 43.5}, {168.5, 124.5}, 161, 48, 12, 9, {293.5, 54.5, 110, 25},
        {265.5, 110}, {346.5, 110}, {53.5, 217}, {134.5, 217}, {53.5, 268}, {134.5, 268}, {322, 207}, {265, 268},
        {346.5, 268}};
    // The tablet table is returned after the switch, so it also serves a value that matches no
    // case.
    switch (model::deviceClass()) {
        case model::DeviceClass::Phone: return kPhone;
        case model::DeviceClass::ShortPhone: return kShortPhone;
        case model::DeviceClass::Tablet: break;
    }
    return kTablet;
}

// The language is read at the time of the call. The constructor stores the result as the
// accessible name, so a later change of language does not alter a page already built.
QString spoken(const char* english, const char* japanese) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? japanese : english);
}

// What lies under one control on the page's picture.
struct PictureMark {
    // In the content's coordinates, like the buttons, so a mark lies exactly beneath its control.
    QRectF box;
    QString face;     // the text a clear selected image lets show through
    QColor colour;    // a toggle's lamp, a choice's lit face or the menu's well
    QString caption;  // above the control; empty for none
};

// The page's picture: our background art, with the lit faces and lamps
// beneath the buttons (whose selected image is clear) and the captions.
class GeneralPicture : public QWidget {
public:
    GeneralPicture(QWidget* content, QPointF at, std::vector<PictureMark> marks)
        : QWidget(content), offset_(at), marks_(std::move(marks)),
          background_(app::BundleImage::named("nw_bg_setting_system_general.png")) {
        // Takes the content's size once, at construction. The content must have its final size
        // before this widget is made.
        setGeometry(QRect(QPoint(0, 0), content->size()));
        // Touches pass through to the content behind, so the picture does not swallow them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(offset_, background_);
        // The tablet's measures are halved on a phone. The caption font is 16 pixels on a tablet;
        // on a phone 15 * 0.5 + 1 gives 8.5, cut to 8.
        const double unit = model::isPhone() ? 0.5 : 1.0;
        QFont caption = font();
        caption.setBold(true);
        caption.setPixelSize(static_cast<int>(15 * unit + 1));
        p.setFont(caption);
        for (const PictureMark& m : marks_) {
            p.setPen(Qt::NoPen);
            p.setBrush(m.colour);
            p.drawRoundedRect(m.box, 6 * unit, 6 * unit);
            p.setPen(Qt::white);
            p.drawText(m.box, Qt::AlignCenter, m.face);
            if (m.caption.isEmpty()) continue;
            p.setPen(QColor(0xe8, 0xe8, 0xee));
            // The caption's box reaches 60 units beyond the control on each side, so a text wider
            // than the button still fits. It starts 26 units above the control and is 22 high,
            // leaving a gap of 4: over a tablet control at y 245 it runs from 219 to 241.
            const QRectF above(m.box.left() - 60 * unit, m.box.top() - 26 * unit, m.box.width() + 120 * unit, 22 * unit);
            p.drawText(above, Qt::AlignHCenter | Qt::AlignBottom, m.caption);
        }
    }

private:
    QPointF offset_;
    std::vector<PictureMark> marks_;
    QImage background_;
};

}  // namespace

AppConfigSystemGeneralView::AppConfigSystemGeneralView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    const GeneralPageLayout& l = pageLayout();
    const QImage pictureImage = app::BundleImage::named("nw_bg_setting_system_general.png");
    const QImage toggleNormal = app::BundleImage::named("nw_btn_voicelink_off.png");
    const QImage clear = app::BundleImage::unprefixed("common_nw_btn_clear.png");

    // Only phones scroll: the content is the page's height on a tablet and
    // the picture's on a phone. No bounce: the offset stays inside the content.
    scroll_ = new app::ScrollView(this);
    scroll_->setGeometry(rect());
    // On a tablet the content is as high as the page, which leaves nothing to scroll. On a phone
    // it ends where the picture ends.
    const double contentHeight = model::isPhone() ? pictureImage.height() + l.picture.y() : height();
    scroll_->setContentSize(QSizeF(width(), contentHeight));
    QWidget* content = scroll_->contentView();
    content->resize(width(), static_cast<int>(contentHeight));

    // One row describes a button and the mark beneath it. A null image means a toggle, which gets
    // the shared picture and a green lamp; a choice button has its own picture and a blue face.
    struct Control {
        int tag;
        QPointF at;
        const char* image;  // nullptr: a toggle
        const char* face;
        const char* caption;
        const char* spoken[2];
    };
    // The order counts: the caption pairs below pick rows by index, 4 and 5 being the two REC TYPE
    // buttons. A row inserted ahead of them would shift the captions.
    const Control controls[] = {
        {kSoundTag, l.sound, nullptr, "ON", "SOUND", {"Sound", "サウンド"}},
        {kBackgroundPlayTag, l.backgroundPlay, nullptr, "ON", "BACKGROUND PLAY",
         {"Background Play", "バックグラウンド プレイ"}},
        {kCloudTag, l.cloud, nullptr, "ON", "iCLOUD", {"iCloud", "iCloud"}},
        {kDropboxTag, l.dropbox, nullptr, "LINKED", "DROPBOX", {"Dropbox", "Dropbox"}},
        {kRecTypeNormalTag, l.recNormal, "nw_btn_general_normal_off.png", "NORMAL", "",
         {"Phrase Recording Type Normal", "フレーズ録音タイプ ノーマル"}},
        {kRecTypeOneLoopTag, l.recOneLoop, "nw_btn_general_oneloop_off.png", "ONE LOOP", "",
         {"Phrase Recording Type One Loop", "フレーズ録音タイプ ワンループ"}},
        {kKnobRotaryTag, l.knobRotary, "nw_btn_general_rotary_off.png", "ROTARY", "",
         {"Knob Operation Rotary", "ノブ オペレーション ロータリー"}},
        {kKnobLinearTag, l.knobLinear, "nw_btn_general_linear_off.png", "LINEAR", "",
         {"Knob Operation Linear", "ノブ オペレーション リニア"}},
        {kFaderJumpTag, l.faderJump, "nw_btn_general_jump_off.png", "JUMP", "",
         {"Fader Operation Jump", "フェーダー オペレーション ジャンプ"}},
        {kFaderCatchTag, l.faderCatch, "nw_btn_general_catch_off.png", "CATCH", "",
         {"Fader Operation Catch", "フェーダー オペレーション キャッチ"}},
        {kClockOutTag, l.clockOut, nullptr, "ON", "MIDI CLOCK", {"Midi Clock", "MIDI クロック"}},
        {kMidiSyncAutoTag, l.syncAuto, "nw_btn_general_auto_off.png", "AUTO", "",
         {"Midi Sync Auto", "MIDI シンク オート"}},
        {kMidiSyncInternalTag, l.syncInternal, "nw_btn_general_internal_off.png", "INTERNAL", "",
         {"Midi Sync Internal", "MIDI シンク インターナル"}},
    };
    std::vector<PictureMark> marks;
    std::vector<app::CustomButton*> buttons;
    for (const Control& c : controls) {
        auto* b = new app::CustomButton(content);
        // The selected image is clear, so selecting a button uncovers the lamp or face painted
        // under it. No separate "on" pictures are needed.
        b->setNormalImage(c.image ? app::BundleImage::named(c.image) : toggleNormal, clear);
        app::setViewTag(b, c.tag);
        b->setAccessibleName(spoken(c.spoken[0], c.spoken[1]));
        b->move(c.at.toPoint());
        // The size hint is asked after the image is set, and the mark's box below uses the
        // resulting size.
        b->resize(b->sizeHint());
        marks.push_back({QRectF(c.at, QSizeF(b->size())), QString::fromUtf8(c.face),
                         c.image ? QColor(0x2a, 0x7d, 0xe0) : QColor(0x3c, 0xbc, 0x64), QString::fromUtf8(c.caption)});
        buttons.push_back(b);
    }
    // The choice pairs' group captions, centred over each pair.
    const struct {
        int first, second;
        const char* caption;
    } pairs[] = {{4, 5, "REC TYPE"}, {6, 7, "KNOB"}, {8, 9, "FADER"}, {11, 12, "MIDI SYNC"}};
    // Each pair gets an invisible mark that exists for its caption: transparent, 2 wide, no
    // height, at the pair's centre. If the tablet's REC TYPE buttons were 100 wide, they would
    // span 604 to 852 with the centre at 728, so the mark would run from 727 to 729 and the
    // caption would be centred there.
    for (const auto& pair : pairs) {
        const QRectF both = marks[pair.first].box.united(marks[pair.second].box);
        marks.push_back({QRectF(both.center().x() - 1, both.top(), 2, 0), QString(), Qt::transparent,
                         QString::fromLatin1(pair.caption)});
    }
    // The menu's well has no face text, as the menu draws its own item on top.
    marks.push_back({l.recTempo, QString(), QColor(0xb8, 0xcc, 0xa0), QStringLiteral("REC TEMPO")});
    auto* picture = new GeneralPicture(content, l.picture, std::move(marks));
    // The picture is created after the buttons, and a later sibling is stacked above earlier ones.
    // Without lower() it would cover them.
    picture->lower();

    dropbox_ = &button(kDropboxTag);
    userName_ = new QLabel(content);
    app::setViewTag(userName_, kDropboxUserNameTag);
    const double labelWidth = dropbox_->width() + l.userNameExtraWidth;
    // QRect::center() rounds down to a whole pixel, and the 0.5 makes up for it when the width is
    // odd. A button from 387 with width 121 has its middle at 447.5, while center() gives 447.
    userName_->setGeometry(QRectF(dropbox_->geometry().center().x() - labelWidth / 2 + 0.5, l.userNameY, labelWidth,
                                  l.userNameHeight)
                               .toRect());
    QFont nameFont = userName_->font();
    nameFont.setPixelSize(static_cast<int>(l.userNameFont));
    userName_->setFont(nameFont);
    userName_->setAlignment(Qt::AlignCenter);
    userName_->setWordWrap(false);
    // The name comes from outside the app; as plain text, any angle brackets in it are shown as
    // typed and not read as formatting.
    userName_->setTextFormat(Qt::PlainText);
    QPalette black = userName_->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    userName_->setPalette(black);

    recTempo_ = new app::NoteweavePulldownMenu(l.recTempo.toRect(), 0, content);
    app::setViewTag(recTempo_, kRecTempoTag);
    recTempo_->setAccessibleName(spoken("Recording Tempo", "録音テンポ"));
    // The page supplies the menu's items and receives its choices through the delegate methods at
    // the end. The destructor takes the delegate back.
    recTempo_->setDelegate(this);

    // A toggle flips the model's value, not the button's look: two quick taps
    // before the main screen redraws the page leave the model as it was.
    button(kSoundTag).setAction([](app::CustomButton&) { appModel().setLocalMidi(!appModel().localMidi()); });
    // Capturing `this` holds because the button is a descendant of the page and is destroyed with
    // it.
    button(kBackgroundPlayTag).setAction([this](app::CustomButton&) { backgroundPlayButtonDidTap(); });
    button(kCloudTag).setAction([](app::CustomButton&) { appModel().setICloudEnabled(!appModel().iCloudEnabled()); });
    button(kClockOutTag).setAction([](app::CustomButton&) { appModel().setClockOut(!appModel().clockOut()); });
    dropbox_->setAction([this](app::CustomButton&) { dropboxButtonDidTap(); });

    // The two-button choices answer on touch-down.
    const struct {
        int tag;
        // Plain function pointers, so these lambdas cannot capture. Each connection copies its
        // pointer, and the table may go away when the constructor ends.
        void (*store)();
    } choices[] = {
        {kRecTypeNormalTag, [] { appModel().setRecIsOneLoop(false); }},
        {kRecTypeOneLoopTag, [] { appModel().setRecIsOneLoop(true); }},
        {kKnobRotaryTag, [] { appModel().setOperationKnob(0); }},
        {kKnobLinearTag, [] { appModel().setOperationKnob(1); }},
        {kFaderJumpTag, [] { appModel().setOperationFader(0); }},
        {kFaderCatchTag, [] { appModel().setOperationFader(1); }},
        {kMidiSyncAutoTag, [] { appModel().setMidiSync(0); }},
        {kMidiSyncInternalTag, [] { appModel().setMidiSync(1); }},
    };
    for (const auto& choice : choices) QObject::connect(&button(choice.tag), &QAbstractButton::pressed, choice.store);

    // The uploader calls back after a sign-in has come back.
    QPointer<Self> self(this);
    // The name passed in is ignored; the update asks the uploader for both the sign-in state and
    // the name, so button and label change together.
    uploader().setUserNameUpdated([self](std::optional<std::string>) {
        if (self) self->updateDropboxButtonAndLabel();
    });
}

// Child widgets are destroyed by the QWidget base destructor, after this class's own part has
// gone. Clearing the delegate first keeps the menu from calling into a page that is half
// destroyed. The uploader is shared, so it is told to drop its callback too.
AppConfigSystemGeneralView::~AppConfigSystemGeneralView() {
    recTempo_->setDelegate(nullptr);
    uploader().setUserNameUpdated({});
}

// Accepts the span from kSoundTag to kMidiSyncInternalTag, which relies on the page's tags staying
// in one run with those two at its ends. Outside it the answer is null.
QWidget* AppConfigSystemGeneralView::control(int tag) const {
    if (tag < kSoundTag || tag > kMidiSyncInternalTag) return nullptr;
    return app::viewWithTag(scroll_->contentView(), tag);
}

// For tags of buttons made by the constructor only: the result is neither tested for null nor for
// type, so the menu's and the label's tags must not be passed.
app::CustomButton& AppConfigSystemGeneralView::button(int tag) const {
    return *static_cast<app::CustomButton*>(control(tag));
}

// Copies the whole state into the controls. The name hides QWidget::update(), so calling update()
// on this class refreshes the settings shown and does not by itself ask for a repaint.
void AppConfigSystemGeneralView::update() {
    updateSoundButton();
    updateBackgroundPlayButton();
    updateCloudButton();
    updateDropboxButtonAndLabel();
    updateRecordingSettings();
    updateOperationSettings();
    updateMidiSyncSettings();
}

void AppConfigSystemGeneralView::updateSoundButton() { button(kSoundTag).setSelected(appModel().localMidi()); }

void AppConfigSystemGeneralView::updateBackgroundPlayButton() {
    button(kBackgroundPlayTag).setSelected(appModel().isBackgroundPlay());
}

void AppConfigSystemGeneralView::updateCloudButton() { button(kCloudTag).setSelected(appModel().iCloudEnabled()); }

void AppConfigSystemGeneralView::updateDropboxButtonAndLabel() {
    dropbox_->setSelected(uploader().isLoggedIn());
    // The uploader answers through a callback, which may come after the page has gone, hence the
    // guarded pointer. No name gives an empty label.
    QPointer<QLabel> label(userName_);
    uploader().userName([label](std::optional<std::string> name) {
        if (label) label->setText(QString::fromStdString(name.value_or(std::string())));
    });
}

void AppConfigSystemGeneralView::updateRecordingSettings() {
    const model::AppModel& app = appModel();
    // Kept as the menu has always done: a recTempo outside 0 to 5 (from an
    // old or edited settings file) leaves the menu on the item it showed; the
    // sequencer then records at the full tempo.
    if (app.recTempo() >= 0 && app.recTempo() < kRecTempoItemCount) recTempo_->setSelectedItemIndex(app.recTempo());
    // Both buttons are set from one flag, so exactly one of them is lit.
    button(kRecTypeNormalTag).setSelected(!app.recIsOneLoop());
    button(kRecTypeOneLoopTag).setSelected(app.recIsOneLoop());
}

void AppConfigSystemGeneralView::updateOperationSettings() {
    const model::AppModel& app = appModel();
    // Zero selects the first button and any other value the second, so a knob value of 2 still
    // lights LINEAR. One of each pair is lit whatever is stored.
    button(kKnobRotaryTag).setSelected(app.operationKnob() == 0);
    button(kKnobLinearTag).setSelected(app.operationKnob() != 0);
    button(kFaderJumpTag).setSelected(app.operationFader() == 0);
    button(kFaderCatchTag).setSelected(app.operationFader() != 0);
}

void AppConfigSystemGeneralView::updateMidiSyncSettings() {
    const model::AppModel& app = appModel();
    button(kClockOutTag).setSelected(app.clockOut());
    // Kept as given: only 0 and 1 select a button, so a midiSync of 2 (which
    // the hub treats as neither) selects none.
    button(kMidiSyncAutoTag).setSelected(app.midiSync() == 0);
    button(kMidiSyncInternalTag).setSelected(app.midiSync() == 1);
}

// The model is switched first and the note appears only when the setting has just been turned on.
// Closing the note changes nothing.
void AppConfigSystemGeneralView::backgroundPlayButtonDidTap() {
    appModel().setIsBackgroundPlay(!appModel().isBackgroundPlay());
    if (!appModel().isBackgroundPlay()) return;
    auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeMessage, QStringLiteral("Note"),
                                            std::nullopt, QStringLiteral("OK"), false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString("BackgroundPlayWarning")));
    dialog->showWithCompletion({});
    // Not shown (no window to show it on): nothing more comes of it.
    if (!dialog->isShown()) delete dialog;
}

void AppConfigSystemGeneralView::dropboxButtonDidTap() {
    // The button's look serves as the sign-in state, so it depends on updateDropboxButtonAndLabel
    // having set it. Signing out refreshes at once, which clears both lamp and name.
    if (dropbox_->isSelected()) {
        uploader().logOut();
        updateDropboxButtonAndLabel();
        return;
    }
    app::AppWindow* window = app::AppDelegate::getKeyWindow();
    // Sign-in leaves the app and may return after the page is closed, so the button is guarded.
    // This completion only lights the lamp; the name arrives through the callback set in the
    // constructor.
    QPointer<app::CustomButton> button(dropbox_);
    // The completion runs when the app is reopened from the service's sign-in.
    uploader().showLogInViewFromViewController(window ? window->rootView() : nullptr, [button] {
        if (button) button->setSelected(true);
    });
}

// The page answers for its own tempo menu; any other menu is given no items.
std::int64_t AppConfigSystemGeneralView::numberOfItemsOnPulldownMenu(app::PulldownMenu& menu) {
    return &menu == recTempo_ ? kRecTempoItemCount : 0;
}

app::PulldownItem AppConfigSystemGeneralView::itemAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    if (&menu != recTempo_ || index < 0 || index >= kRecTempoItemCount) return std::monostate{};
    // The index stands for steps of ten from 50: 0 reads "50%", 3 reads "80%" and 5 reads "100%".
    // arg() replaces %1 and leaves the last percent sign.
    return QStringLiteral("%1%").arg(50 + 10 * index);
}

void AppConfigSystemGeneralView::didSelectItemAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    // The index is stored, not the percentage: choosing "80%" stores 3, which
    // updateRecordingSettings can hand straight back to the menu.
    if (&menu == recTempo_ && index >= 0 && index < kRecTempoItemCount) appModel().setRecTempo(index);
}

void AppConfigSystemGeneralView::pulldownMenuListWillAppear(app::PulldownMenu& menu) {
    // The icon is active while the list is open; the counterpart below resets it.
    if (&menu == recTempo_) recTempo_->setIconActive(true);
}

void AppConfigSystemGeneralView::pulldownMenuListWillDisappear(app::PulldownMenu& menu) {
    if (&menu == recTempo_) recTempo_->setIconActive(false);
}

}  // namespace nw::content::views
