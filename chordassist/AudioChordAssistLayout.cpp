// The chord-assist screen's composition: the layout of each device class
// and the views, their tags and images. Main thread only.
#include <QLabel>
#include <cmath>

#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "chordassist/AudioChordAssistView.h"
#include "chordassist/AudioChordAssistViewImpl.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"

namespace nw::chordassist {

namespace {

// Builds the chord-assist screen in fixed coordinates. ACAScreenLayout::current fills one table of
// numbers for the device class, and Impl::build reads it to create, place and wire the child
// views. Later siblings lie over earlier ones, so the order of creation is also the order of
// stacking, and moving a block of code can change which view gets a touch. Taps and delegate calls
// go on to the owning view q. The calls at the end of build set the starting state and need the
// widgets made before them.
QRect rounded(const QRectF& r) { return r.toAlignedRect(); }

// The parent owns the label, and geometry and alignment are left to the caller. Palette and font
// are changed on copies and set back, as Qt widgets hand out theirs read-only.
QLabel* makeLabel(QWidget* parent, int tag, const QColor& color, int pixelSize, bool bold) {
    auto* label = new QLabel(parent);
    app::setViewTag(label, tag);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

// The tablet has a table of its own, while the two phone classes share one and differ mainly in
// horizontal numbers. The switch has no default branch, so another device class would keep the
// values the struct starts with.
ACAScreenLayout ACAScreenLayout::current() {
    ACAScreenLayout l;
    switch (model::deviceClass()) {
    case model::DeviceClass::Tablet:
        l.screen = {1024, 768};
        l.exitOrigin = {854, 6};
        l.configOrigin = {854, 56};
        l.infoArea = {12, 10, 834, 80};
        l.waveform = {22, 118, 980, 54};
        l.chordListY = 186;
        l.chordListHeight = 318;
        l.progressWidth = 834;
        // Narrower than the waveform's 980, since build places the bar waveformOriginX further to
        // the right.
        l.syncInset = 10;
        l.stepper = {47, 583, 152, 40};
        l.blockStrip = {236, 520, 772, 114};
        l.blockGap = 8;
        // Leaves 14 free on each side and runs from y 110 to 642. That covers the waveform, the
        // chord list, the stepper and the block strip, but not the chord label and section strip
        // below.
        l.dimming = {14, 110, 1024 - 28, 532};
        l.chordLabel = {16, 664, 146, 87};
        l.sectionStrip = {182, 660, 826, 101};
        l.balloonOrigin = {346, 108};
        l.balloonPointer = {568, -31};
        l.configViewTop = 20;
        l.configViewHeightLess = 20;
        l.cellWidth = 98;
        l.infoGap = 10;
        l.selectSmallWidth = 78;
        break;
    case model::DeviceClass::ShortPhone:
    case model::DeviceClass::Phone: {
        // This flag picks between the screen widths 480 and 568; the heights are the same for
        // both.
        const bool s = model::deviceClass() == model::DeviceClass::ShortPhone;
        const int w = s ? 480 : 568;
        l.screen = {w, 320};
        l.exitOrigin = {s ? 420 : 500, 5};
        l.configOrigin = {s ? 363 : 443, 5};
        l.infoArea = {7, 4, s ? 350.0 : 430.0, 38};
        l.waveform = {10, 51, s ? 460.0 : 548.0, 26};
        l.chordListY = 82;
        l.chordListHeight = 85;
        l.progressWidth = s ? 388 : 470;
        l.syncInset = 4;
        // The halves are widened outwards by rounded: 20.5 to 102.5 becomes 20 to 103, so the view
        // is 83 wide and not 82.
        l.stepper = {20.5, 203.5, 82, 25};
        l.blockStrip = {118, 171, s ? 352.0 : 440.0, 64};
        l.blockGap = 4;
        l.dimming = {7, 50, w - 14.0, 188};
        l.chordLabel = {10, 252, s ? 61.0 : 76.0, 58};
        l.sectionStrip = {s ? 83.0 : 100.0, 247, s ? 388.0 : 458.0, 65};
        l.balloonOrigin = {s ? 130.0 : 219.0, 48};
        l.balloonPointer = {s ? 250.0 : 241.0, -15.5};
        l.configViewTop = 13;
        l.configViewHeightLess = 26;
        l.cellWidth = 76;
        l.infoGap = 6;
        l.selectSmallWidth = 39;
        break;
    }
    }
    return l;
}

void AudioChordAssistView::Impl::build() {
    layout = ACAScreenLayout::current();
    const bool phone = model::isPhone();
    q.setGeometry(QRect(QPoint(0, 0), layout.screen));
    q.setFocusPolicy(Qt::StrongFocus);
    background = app::BundleImage::named("nw_bg_ACA.png");
    playIcon = halvedOnPhone(app::BundleImage::unprefixed("common_nw_btn_musiclistplay_on.png"));
    stopIcon = halvedOnPhone(app::BundleImage::unprefixed("common_nw_btn_musiclistplay_off.png"));
    defaultArtwork = app::BundleImage::unprefixed("common_nw_icon_musiclist_noimage.png");

    // The song information area and its parts.
    infoArea = new QWidget(&q);
    app::setViewTag(infoArea, kInfoAreaTag);
    infoArea->setGeometry(rounded(layout.infoArea));
    // The height also serves as the side of the square artwork, so on a tablet an 80 high area
    // starts its text at 80 + 10 = 90.
    const int areaH = infoArea->height(), areaW = infoArea->width();
    artworkView = new QLabel(infoArea);
    app::setViewTag(artworkView, kArtworkTag);
    artworkView->setGeometry(0, 0, areaH, areaH);
    artworkView->setScaledContents(true);
    playIconView = new QLabel(infoArea);
    app::setViewTag(playIconView, kPlayIconTag);
    playIconView->setGeometry(0, 0, areaH, areaH);
    playIconView->setAlignment(Qt::AlignCenter);
    const int textX = areaH + (phone ? 6 : 10);
    const int tempoW = phone ? 50 : 110;
    const int selectW = static_cast<int>(layout.selectSmallWidth);
    // Worked back from the right edge: on a tablet 834 - 78 - 110 - 8 = 638, which leaves the
    // title 638 - 90 = 548.
    const int tempoX = areaW - selectW - tempoW - (phone ? 4 : 8);
    titleLabel = makeLabel(infoArea, kTitleTag, Qt::white, phone ? 16 : 26, true);
    titleLabel->setGeometry(textX, 0, tempoX - textX, areaH / 2);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    artistLabel = makeLabel(infoArea, kArtistTag, Qt::white, phone ? 10 : 20, false);
    artistLabel->setGeometry(textX, areaH / 2, tempoX - textX, areaH / 2);
    albumLabel = makeLabel(infoArea, kAlbumTag, QColor(160, 160, 160), phone ? 10 : 20, false);
    // With a width of zero the album shows nothing until its geometry is set again.
    albumLabel->setGeometry(textX, areaH / 2, 0, areaH / 2);
    for (QLabel* l : {artistLabel, albumLabel}) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tempoLabel = makeLabel(infoArea, kTempoTag, Qt::white, phone ? 9 : 20, false);
    tempoLabel->setGeometry(tempoX, 0, tempoW, areaH);
    tempoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Made after the artwork and the labels, so it lies over them and takes the taps from the left
    // edge up to the tempo.
    auto* play = new app::CustomButton(infoArea);
    app::setViewTag(play, kPlayButtonTag);
    play->setGeometry(0, 0, tempoX, areaH);
    play->setAction([this](app::CustomButton&) { q.playButtonDidTap(); });
    playButton = play;
    selectButton = new ACAAudioSelectButton(infoArea);
    app::setViewTag(selectButton, kSelectButtonTag);
    // This first frame spans the whole area and lies over the play button too. Until the button
    // gets a smaller frame, a tap anywhere in the area goes to the song choice.
    selectButton->setGeometry(0, 0, areaW, areaH);
    QObject::connect(selectButton, &QAbstractButton::clicked, &q, [this] { q.audioSelectButtonDidTap(); });

    // The overview, its progress bar, the chord list and its scroll view.
    wholeWaveformView = new ACAWaveformView(&q);
    wholeWaveformView->setGeometry(rounded(layout.waveform));
    wholeWaveformView->setDelegate(&q);
    progressView = new ACAProgressBar(&q);
    progressView->setGeometry(rounded(QRectF(layout.waveform.x() + wholeWaveformView->waveformOriginX(),
                                             layout.waveform.y(), layout.progressWidth, layout.waveform.height())));
    // Hidden explicitly, because a child widget otherwise appears together with its parent.
    progressView->hide();
    const QRectF listFrame(layout.waveform.x(), layout.chordListY, layout.waveform.width(), layout.chordListHeight);
    chordListView = new ACAChordListView(&q);
    chordListView->setGeometry(rounded(listFrame));
    // Has the same frame as the chord list and is made after it, so it lies on top and is the one
    // the pointer reaches.
    chordListScrollView = new ACAChordListScrollView(&q);
    chordListScrollView->setGeometry(rounded(listFrame));
    chordListScrollView->setDelegate(&q);
    chordListView->setScrollView(chordListScrollView);
    locatorSyncButton = new app::CustomButton(&q);
    locatorSyncButton->setBackgroundNormalImage(app::BundleImage::named("nw_btn_ACA_sync_off.png"),
                                                app::BundleImage::named("nw_btn_ACA_sync_on.png"));
    locatorSyncButton->resize(locatorSyncButton->sizeHint());
    // The resize above must come first, since the width is subtracted here. On a tablet the list
    // ends at 22 + 980 = 1002, so the button's right edge lands at 992.
    locatorSyncButton->move(static_cast<int>(listFrame.right() - layout.syncInset - locatorSyncButton->width()),
                            static_cast<int>(listFrame.y() + layout.syncInset));
    // Starts from the value that locatorSyncButtonDidTap stores in the shared ViewStates, so the
    // choice outlasts this view.
    locatorSyncButton->setSelected(model::ViewStates::sharedInstance().acaLocatorSyncButton());
    locatorSyncButton->setAccessibleName(localizedText("Locator Sync", "ロケーター同期"));
    locatorSyncButton->setAction([this](app::CustomButton&) { q.locatorSyncButtonDidTap(); });

    // The measure-length stepper: 1 measure to 128 beats of the project metre.
    auto* lcd = new QLabel(&q);  // the stepper's LCD face
    lcd->setGeometry(rounded(layout.stepper));
    lcd->setPixmap(QPixmap::fromImage(app::BundleImage::named("nw_LCD_01.png")));
    lcd->setScaledContents(true);
    // Made after the LCD picture with the same frame, so that the picture lies behind it.
    measureLengthStepper = new app::ParameterIncDecView(rounded(layout.stepper), &q);
    app::setViewTag(measureLengthStepper, kMeasureLengthTag);
    const MeasureLengthLimits limits = measureLengthLimits();
    measureLengthStepper->setMinimumValue(limits.lowest);
    measureLengthStepper->setMaximumValue(limits.highest);
    // The same 4 that updateMeasureLength reads for a set without a length.
    measureLengthStepper->setDefaultValue(4);
    measureLengthStepper->setAccessibleName(localizedText("Measure Length", "小節の長さ"));
    measureLengthStepper->setTarget([this](app::ParameterIncDecView&) { q.measureLengthDidChange(); });

    // The block strip: 26 blocks side by side.
    blockStrip = new app::ScrollView(&q);
    blockStrip->setGeometry(rounded(layout.blockStrip));
    double x = 0;
    for (std::int64_t i = 0; i < 26; ++i) {
        // Blocks are square, with the strip's height as their side, and are placed in the
        // coordinates of the strip's content view.
        auto* block = new ACAChordSetBlockView(
            QRect(static_cast<int>(x), 0, static_cast<int>(layout.blockStrip.height()),
                  static_cast<int>(layout.blockStrip.height())),
            i, blockStrip->contentView());
        block->setDelegate(&q);
        // The selection code walks through all 26 entries and dereferences them, so the array must
        // be full before a block can be selected.
        chordSetBlocks[static_cast<std::size_t>(i)] = block;
        x += block->width() + layout.blockGap;
    }
    // The gap after the last block is taken off again: on a tablet 26 steps of 114 + 8 come to
    // 3172, and the content is 3164 wide.
    blockStrip->setContentSize(QSizeF(x - layout.blockGap, layout.blockStrip.height()));
    measureLengthStepper->setPreventableScrollView(blockStrip);

    // The current chord and the section strip.
    currentChordLabel = makeLabel(&q, 0, Qt::white,
                                  phone ? (model::isShortPhoneScreen() ? 12 : 15) : 28, true);
    currentChordLabel->setGeometry(rounded(layout.chordLabel));
    currentChordLabel->setAlignment(Qt::AlignCenter);
    currentChordLabel->setWordWrap(true);
    sectionView = new mainscreen::SectionView(rounded(layout.sectionStrip), true, &q);

    // The dimming view over the working area until a song is chosen.
    dimmingView = new QWidget(&q);
    // Being later than the views it covers, it also keeps the pointer from them while it is
    // visible.
    app::setViewTag(dimmingView, kDimmingTag);
    dimmingView->setGeometry(rounded(layout.dimming));
    // A plain child QWidget does not paint its palette background by itself, so without this the
    // half-transparent black would not show.
    dimmingView->setAutoFillBackground(true);
    QPalette dim = dimmingView->palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    dimmingView->setPalette(dim);

    // Exit, settings and the settings' cover.
    exitButton = new app::CustomButton(&q);
    exitButton->setBackgroundNormalImage(app::BundleImage::named("nw_btn_EXIT_off.png"),
                                         app::BundleImage::named("nw_btn_EXIT_on.png"));
    exitButton->resize(exitButton->sizeHint());
    exitButton->move(layout.exitOrigin);
    exitButton->setAccessibleName(localizedText("Exit", "イグジット"));
    exitButton->setAction([this](app::CustomButton&) { q.exitButtonDidTap(); });
    configButton = new app::CustomButton(&q);
    app::setViewTag(configButton, kConfigButtonTag);
    configButton->setBackgroundNormalImage(app::BundleImage::named("nw_btn_ACA_setting_off.png"),
                                           app::BundleImage::named("nw_btn_ACA_setting_on.png"));
    configButton->resize(configButton->sizeHint());
    configButton->move(layout.configOrigin);
    configButton->setAccessibleName(localizedText("Config", "設定"));
    configButton->setAction([this](app::CustomButton&) { q.configButtonDidTap(); });
    configCover = new QWidget(&q);
    app::setViewTag(configCover, kConfigCoverTag);
    // Copies the button's frame, so the button must have its final size and place by now. The
    // cover is the later sibling and therefore lies over it.
    configCover->setGeometry(configButton->geometry());
    configCover->setAutoFillBackground(true);
    configCover->setPalette(dim);

    // The settings balloon with its pointer and the settings.
    const QImage balloonImage = app::BundleImage::named("nw_bg_ACA_popup.png");
    configBalloonView = new app::BalloonView(layout.balloonOrigin, balloonImage);
    configBalloonView->setDelegate(&q);
    auto* pointer = new QLabel;
    pointer->setPixmap(QPixmap::fromImage(app::BundleImage::named("nw_bg_setting_baloon.png")));
    pointer->move(layout.balloonPointer.toPoint());
    pointer->adjustSize();
    configBalloonView->addSubview(pointer);
    // A null image has a size of zero, which would give the settings a negative height, so fixed
    // sizes take its place.
    const QSize bs = balloonImage.isNull() ? QSize(phone ? 340 : 640, phone ? 200 : 400) : balloonImage.size();
    // On a tablet the view starts at 20 and is 20 shorter than the balloon, so it ends at the
    // bottom edge. On phones a top of 13 and 26 less height leave 13 free at both ends.
    configView = new ACAConfigView(QRect(0, static_cast<int>(layout.configViewTop), bs.width(),
                                         bs.height() - static_cast<int>(layout.configViewHeightLess)));
    app::setViewTag(configView, kConfigViewTag);
    configView->setDelegate(&q);
    configBalloonView->addSubview(configView);

    // The song picker, made once.
    audioSelectViewController = new ACAAudioSelectViewController(AudioSelectLogic::Environment{}, &q);
    audioSelectViewController->hide();

    // From here on the finished views are brought to the state without a song.
    // updateMeasureLength, for one, writes to the stepper, so these calls cannot move above its
    // creation.
    showPlayIcon(false);
    q.updateAudioInfoViewWithItem(nullptr);
    setConfigEnabled(false);
    q.updateMeasureLength();
    updateWholeWaveformIndicator();
}

}  // namespace nw::chordassist
