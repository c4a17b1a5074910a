/*
 * Builds the settings page with the manual button, the all-sound-off button and the version label,
 * all of them children of one picture label, so they move with it. The constructor takes its
 * coordinates from pageLayout, wires each button to its DidTap method and ends by setting the
 * spoken names. The probe japanese_ decides both those names and which manual is opened, so it has
 * to be callable before either is needed.
 */
#include "content/views/AppConfigSystemOtherView.h"

#include <QFont>
#include <QLabel>
#include <array>
#include <cstdint>

#include "app/controls/knobs/CustomButton.h"
#include "app/shell/BundleImage.h"
#include "content/views/ManualViewController.h"
#include "model/AppUtility.h"
#include "model/store/FileManager.h"
#include "sequencer/hub/SequenceManager.h"

#ifndef NW_APP_VERSION
#error "NW_APP_VERSION: the project version the version label shows"
#endif

namespace nw::content::views {

std::string manualFileName(bool phone, bool japanese) {
    if (japanese) return phone ? "manual_iphone_ja.pdf" : "manual_ja.pdf";
    return phone ? "manual_iphone_en.pdf" : "manual_en.pdf";
}

std::string versionLabelText(const std::string& version) { return "Noteweave\nVer. " + version; }

std::string appShortVersionString() { return NW_APP_VERSION; }

namespace {

// Positions in points on the page picture, which lies at `picture` on the
// page: tablet, phone, phone whose long side is 480 points.
struct Layout {
    // Only this point is in page coordinates; the others count from the picture's corner. On the
    // tablet the manual button at (92, 176) on a picture at (-8, -58) appears at (84, 118) on the
    // page.
    QPoint picture;
    QPoint manualButton;
    QPoint allSoundOffButton;
    QRect versionLabel;
    int fontSize;
};

const Layout& pageLayout() {
    // The rows stand in the order tablet, phone, short phone, which the indices in the switch
    // below rely on. Being static, they outlive the call, so returning a reference is sound.
    static const std::array<Layout, 3> layouts = {{
        {{-8, -58}, {92, 176}, {360, 397}, {500, 170, 370, 100}, 24},
        {{-2, -25}, {43, 63}, {198, 152}, {300, 63, 195, 46}, 14},
        {{0, -25}, {21, 63}, {154, 152}, {232, 63, 200, 46}, 14},
    }};
    switch (model::deviceClass()) {
        case model::DeviceClass::Tablet: return layouts[0];
        case model::DeviceClass::Phone: return layouts[1];
        case model::DeviceClass::ShortPhone: return layouts[2];
    }
    // Reached for a value no case names: the tablet layout is the fallback.
    return layouts[0];
}

app::CustomButton* imageButton(QWidget* parent, const QPoint& origin, const char* normal, const char* selected) {
    auto* button = app::CustomButton::buttonWithType(0, parent);
    button->setNormalImage(app::BundleImage::named(normal), app::BundleImage::named(selected));
    button->move(origin);
    // The size hint is asked for after the pictures are set, and the button takes whatever size it
    // reports.
    button->resize(button->sizeHint());
    return button;
}

}  // namespace

AppConfigSystemOtherView::AppConfigSystemOtherView(const QRect& frame, QWidget* parent)
    : QWidget(parent), japanese_([] { return model::isJapaneseLanguage(); }) {
    setGeometry(frame);
    const Layout& l = pageLayout();

    // The page picture; the bundle's phone pictures are drawn at the phone's
    // scaled size already. Every control lies on it.
    const QImage pictureImage = app::BundleImage::named("nw_bg_setting_system_other.png");
    // The negative origin pushes the picture's edge beyond the page, where Qt clips it: on the
    // tablet 8 points on the left and 58 at the top.
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(pictureImage));
    picture->setGeometry(QRect(l.picture, pictureImage.size()));

    manualButton_ =
        imageButton(picture, l.manualButton, "nw_btn_other_manual_off.png", "nw_btn_other_manual_on.png");
    manualButton_->setAction([this](app::CustomButton&) { manualButtonDidTap(); });
    allSoundOffButton_ = imageButton(picture, l.allSoundOffButton, "nw_btn_other_allsoundoff_off.png",
                                     "nw_btn_other_allsoundoff_on.png");
    allSoundOffButton_->setAction([this](app::CustomButton&) { allSoundOffButtonDidTap(); });

    versionLabel_ = new QLabel(picture);
    versionLabel_->setGeometry(l.versionLabel);
    versionLabel_->setAlignment(Qt::AlignCenter);
    QFont font = versionLabel_->font();
    font.setPixelSize(l.fontSize);
    versionLabel_->setFont(font);
    QPalette palette = versionLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    versionLabel_->setPalette(palette);
    versionLabel_->setText(QString::fromStdString(versionLabelText(appShortVersionString())));
    versionLabel_->setAccessibleName(versionLabel_->text());
    // Comes last because it dereferences both buttons and calls the probe set in the initializer
    // list.
    applyAccessibilityLabels();
}

// Defined here, where ManualViewController is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
AppConfigSystemOtherView::~AppConfigSystemOtherView() = default;

// The new probe is called at once, so it must not be empty: calling an empty std::function throws.
// Spoken names change immediately, but a viewer already made keeps its file, so set the probe
// before the first tap to choose the manual.
void AppConfigSystemOtherView::setJapaneseLanguageProbe(std::function<bool()> probe) {
    japanese_ = std::move(probe);
    applyAccessibilityLabels();
}

void AppConfigSystemOtherView::applyAccessibilityLabels() {
    const bool japanese = japanese_();
    manualButton_->setAccessibleName(QString::fromUtf8(japanese ? "マニュアル" : "Manual"));
    allSoundOffButton_->setAccessibleName(QString::fromUtf8(japanese ? "オール サウンド オフ" : "All Sound Off"));
}

void AppConfigSystemOtherView::update() {}

// The file name is settled when the viewer is made: a phone in Japanese gives
// manual_iphone_ja.pdf. If create hands back null, nothing is shown and the next tap tries again.
void AppConfigSystemOtherView::manualButtonDidTap() {
    if (!manualViewController_) {
        const auto path = model::store::FileManager::bundleDirectoryPath() / manualFileName(model::isPhone(), japanese_());
        // The viewer's cover-vertical, full-screen presentation is the overlay
        // laid over the whole root (ManualViewController::show).
        manualViewController_ =
            ManualViewController::create(QString::fromStdString(path.string()), QColor(0, 0, 0, 128));
    }
    if (manualViewController_) manualViewController_->show();
}

void AppConfigSystemOtherView::allSoundOffButtonDidTap() {
    auto& hub = sequencer::SequenceManager::sharedManager();
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // The low four bits of the status byte carry the channel, so the loop runs from 0xB0 to
        // 0xBF; channel index 9 sends 0xB9, 120, 0. The cast is needed because the sum is an int,
        // which braces would refuse to narrow.
        const std::uint8_t message[3] = {static_cast<std::uint8_t>(0xB0 + channel), 120, 0};
        hub.outMidiMessageFromMainThread(message, 3);
    }
}

}  // namespace nw::content::views
