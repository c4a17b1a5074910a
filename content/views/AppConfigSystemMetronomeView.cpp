/*
 * Builds the metronome settings page and carries values between its controls and the AppModel in
 * both directions. The constructor places a painted picture first and the controls over it, then
 * gives each stepper and toggle an action that writes the model. The beat menu instead works
 * through the delegate methods, which supply its icons and spoken names and store the chosen item.
 * Nothing here redraws after a write: the two update operations read the model back into the
 * controls.
 */
#include "content/views/AppConfigSystemMetronomeView.h"

#include <QPainter>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"

namespace nw::content::views {

namespace {

model::AppModel& appModel() { return model::ModelManager::sharedManager().appModel(); }

// Points of one device class.
struct MetronomePageLayout {
    // Top left of the background art. It is negative on most devices, so the art starts outside
    // the page and its edge is clipped.
    QPointF picture;
    // Shared by the two steppers and the beat menu. The toggles take their size from their image
    // instead.
    QSizeF control;
    QPointF volume, beat, precount, clickRecording, clickPlay;
};

// The layouts are function statics, so the returned reference stays valid for the whole run.
// MetronomePicture relies on this when it keeps one.
const MetronomePageLayout& pageLayout() {
    static const MetronomePageLayout kTablet{{-8, -58},  {212, 40},  {158, 202}, {160, 324},
                                             {158, 459}, {683, 214}, {683, 414}};
    static const MetronomePageLayout kPhone{{-2, -25},   {111, 25},   {90, 74.5}, {91.5, 120.5},
                                            {90, 169},   {377, 79.5}, {377, 150}};
    static const MetronomePageLayout kShortPhone{{0, -25},     {111, 25},   {69.5, 74.5}, {71, 120.5},
                                                 {69.5, 169}, {311, 79.5}, {311, 150}};
    switch (model::deviceClass()) {
        case model::DeviceClass::Phone: return kPhone;
        case model::DeviceClass::ShortPhone: return kShortPhone;
        case model::DeviceClass::Tablet: break;
    }
    return kTablet;
}

// Rounds half points to whole pixels: the phone's volume stepper at y 74.5 with height 25 lands at
// y 75, still 25 high.
QRect frameAt(QPointF at, QSizeF size) { return QRectF(at, size).toRect(); }

QString spoken(const char* english, const char* japanese) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? japanese : english);
}

// Gives a null image when the model has no icon name for the value; itemAtIndex turns that into an
// empty item.
QImage noteIcon(std::int64_t noteValue, bool white) {
    const auto name = model::noteValueIconImageName(noteValue, white);
    // The name already carries the device prefix.
    return name ? app::BundleImage::unprefixed(*name) : QImage();
}

// The page's picture: our background art with the LCD wells the steppers and
// the menu sit in, the lit lamps a toggle's clear selected image lets show
// through, and the captions.
class MetronomePicture : public QWidget {
public:
    // Covers the page's current rectangle, so the page must have its geometry before this is
    // built. It lets mouse events through because it spans the whole page.
    MetronomePicture(QWidget* page, const MetronomePageLayout& l, QSize toggle)
        : QWidget(page), layout_(l), toggle_(toggle),
          background_(app::BundleImage::named("nw_bg_setting_system_metronome.png")) {
        setGeometry(page->rect());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(layout_.picture, background_);
        // Scale against the tablet's control height of 40. On a phone the height is 25, so unit is
        // 0.625 and the 16 pixel caption becomes 10 pixels.
        const double unit = layout_.control.height() / 40.0;
        QFont caption = font();
        caption.setBold(true);
        caption.setPixelSize(static_cast<int>(16 * unit));
        p.setFont(caption);
        const struct {
            QPointF at;
            QSizeF size;
            const char* text;
            bool lamp;
        } parts[] = {
            {layout_.volume, layout_.control, "VOLUME", false},
            {layout_.beat, layout_.control, "BEAT", false},
            {layout_.precount, layout_.control, "PRECOUNT", false},
            {layout_.clickRecording, toggle_, "CLICK REC", true},
            {layout_.clickPlay, toggle_, "CLICK PLAY", true},
        };
        for (const auto& part : parts) {
            const QRectF box(part.at, part.size);
            p.setPen(Qt::NoPen);
            p.setBrush(part.lamp ? QColor(0x3c, 0xbc, 0x64) : QColor(0xb8, 0xcc, 0xa0));
            p.drawRoundedRect(box, 6 * unit, 6 * unit);
            if (part.lamp) {
                p.setPen(Qt::white);
                p.drawText(box, Qt::AlignCenter, QStringLiteral("ON"));
            }
            p.setPen(QColor(0xe8, 0xe8, 0xee));
            // The caption's box ends 10 units left of the well, since it starts 200 units left and
            // is 190 wide. On the tablet the volume well at x 158 gets a caption box from -42 to
            // 148, and right alignment keeps the text next to the well.
            const QRectF label(box.left() - 200 * unit, box.top(), 190 * unit, box.height());
            p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(part.text));
        }
    }

private:
    const MetronomePageLayout& layout_;
    QSize toggle_;
    QImage background_;
};

}  // namespace

AppConfigSystemMetronomeView::AppConfigSystemMetronomeView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    const MetronomePageLayout& l = pageLayout();
    const QImage normal = app::BundleImage::named("nw_btn_voicelink_off.png");
    const QImage selected = app::BundleImage::unprefixed("common_nw_btn_clear.png");
    // Made before the controls, because later siblings are stacked above earlier ones. The page
    // owns it as its Qt parent, so no pointer is kept. The lamps get the size of the toggles'
    // normal image.
    new MetronomePicture(this, l, normal.size());

    // One row for each stepper. The first field refers to the member pointer itself, so the loop
    // below fills in volume_ and precount_.
    struct Stepper {
        app::ParameterIncDecView*& view;
        int tag;
        QPointF at;
        std::int64_t minimum, maximum, byDoubleTap;
        void (model::AppModel::*store)(std::int64_t);
        const char* spoken[2];
    } const steppers[] = {
        {volume_, kVolumeTag, l.volume, 0, 127, 100, &model::AppModel::setMetroVolume,
         {"Metronome Volume", "メトローム ボリューム"}},
        {precount_, kPrecountTag, l.precount, 0, 2, 1, &model::AppModel::setMetroCount,
         {"Recording Precount", "録音プリカウント"}},
    };
    for (const Stepper& s : steppers) {
        s.view = new app::ParameterIncDecView(frameAt(s.at, l.control), this);
        app::setViewTag(s.view, s.tag);
        s.view->setMinimumValue(s.minimum);
        s.view->setMaximumValue(s.maximum);
        s.view->setDefaultValue(s.byDoubleTap);
        s.view->setAccessibleName(spoken(s.spoken[0], s.spoken[1]));
        // The setter pointer is captured by value because the table is local to the constructor,
        // while the action runs long after it.
        s.view->setTarget([store = s.store](app::ParameterIncDecView& v) { (appModel().*store)(v.currentValue()); });
    }

    beat_ = new app::NoteweavePulldownMenu(frameAt(l.beat, l.control), 0, this);
    app::setViewTag(beat_, kBeatTag);
    beat_->setPullingDown(false);
    beat_->setContainsImage(true);
    beat_->setAccessibleName(spoken("Metronome Beat", "メトローム ビート"));
    beat_->setDelegate(this);

    struct Toggle {
        app::CustomButton*& button;
        int tag;
        QPointF at;
        const char* spoken[2];
    };
    // As with the steppers, the rows refer to the member pointers, which the loop sets before the
    // actions below use them.
    const Toggle toggles[] = {
        {clickRec_, kClickRecordingTag, l.clickRecording,
         {"Click Recording", "クリック録音"}},
        {clickPlay_, kClickPlayTag, l.clickPlay,
         {"Click Play", "クリック再生"}},
    };
    for (const Toggle& t : toggles) {
        t.button = new app::CustomButton(this);
        t.button->setNormalImage(normal, selected);
        app::setViewTag(t.button, t.tag);
        t.button->setAccessibleName(spoken(t.spoken[0], t.spoken[1]));
        t.button->move(t.at.toPoint());
        t.button->resize(t.button->sizeHint());
    }
    // A toggle flips the model's value, not the button's look: two quick taps
    // before the page is redrawn leave the model as it was.
    clickRec_->setAction([](app::CustomButton&) { appModel().setMetroRecSw(!appModel().metroRecSw()); });
    clickPlay_->setAction([](app::CustomButton&) { appModel().setMetroPlySw(!appModel().metroPlySw()); });
}

// The menu is a child widget and is destroyed by the QWidget base, after this class's part is
// gone. Clearing the delegate keeps it from calling back into a half-destroyed page.
AppConfigSystemMetronomeView::~AppConfigSystemMetronomeView() { beat_->setDelegate(nullptr); }

void AppConfigSystemMetronomeView::update() {
    updateMetronomeSettings();
    updateMetronomeSyncButtons();
}

// The beat is stored as a menu index from 0, so it goes to the menu unchanged; only the icon and
// name lookups add 1.
void AppConfigSystemMetronomeView::updateMetronomeSettings() {
    const model::AppModel& app = appModel();
    volume_->setCurrentValue(app.metroVolume());
    volume_->updateWithText(std::nullopt);
    beat_->setSelectedItemIndex(app.metroBeat());
    precount_->setCurrentValue(app.metroCount());
    precount_->updateWithText(std::nullopt);
}

void AppConfigSystemMetronomeView::updateMetronomeSyncButtons() {
    clickPlay_->setSelected(appModel().metroPlySw());
    clickRec_->setSelected(appModel().metroRecSw());
}

std::int64_t AppConfigSystemMetronomeView::numberOfItemsOnPulldownMenu(app::PulldownMenu& menu) {
    return &menu == beat_ ? kBeatItemCount : 0;
}

// An empty item answers another menu, an index out of range or a missing icon.
app::PulldownItem AppConfigSystemMetronomeView::itemAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    // Items 0 to 4 are the note values 1 to 5 (whole to sixteenth).
    if (&menu != beat_ || index < 0 || index >= kBeatItemCount) return std::monostate{};
    // Index 2, for example, asks for note value 3 in white; valueImageAtIndex asks for the same
    // note with white off.
    const QImage icon = noteIcon(index + 1, true);
    if (icon.isNull()) return std::monostate{};
    return icon;
}

QImage AppConfigSystemMetronomeView::valueImageAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    if (&menu != beat_ || index < 0 || index >= kBeatItemCount) return {};
    return noteIcon(index + 1, false);
}

// Gives the icon its words for a screen reader, since the items carry no text.
std::optional<QString> AppConfigSystemMetronomeView::voiceOverTextAtIndex(app::PulldownMenu& menu,
                                                                          std::int64_t index) {
    if (&menu != beat_ || index < 0 || index >= kBeatItemCount) return std::nullopt;
    const auto name = model::noteLengthSpokenName(index + 1);
    if (!name) return std::nullopt;
    return QString::fromStdString(*name);
}

void AppConfigSystemMetronomeView::didSelectItemAtIndex(app::PulldownMenu& menu, std::int64_t index) {
    // Stores the index, not the note value: choosing the third item writes 2. An index outside 0
    // to 4 never reaches the model.
    if (&menu == beat_ && index >= 0 && index < kBeatItemCount) appModel().setMetroBeat(index);
}

void AppConfigSystemMetronomeView::pulldownMenuListWillAppear(app::PulldownMenu& menu) {
    // The icon is active just while the list is open; pulldownMenuListWillDisappear turns it off
    // again.
    if (&menu == beat_) beat_->setIconActive(true);
}

void AppConfigSystemMetronomeView::pulldownMenuListWillDisappear(app::PulldownMenu& menu) {
    if (&menu == beat_) beat_->setIconActive(false);
}

}  // namespace nw::content::views
