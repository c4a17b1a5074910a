// The transport bar's controls and their frames on each device class.
#include "mainscreen/widgets/TransportToolView.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/lamps/MidiIndicatorView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/ViewHelpers.h"
#include "model/AppUtility.h"

namespace nw::mainscreen {

using app::CustomButton;

namespace {

// Frames in points for the device class the bar was made on.
struct BarFrames {
    // The bar's frame is in its parent's coordinates, the two areas' in the bar's.
    QRect bar, transportArea, toolArea;
    // The first four lie in the transport area, while lamps, exit and tool are children of the bar
    // itself and use its coordinates. The tool frame is empty on a tablet, where build() makes no
    // tool button.
    QRect shared, narrowPlay, top, lcd, lamps, exit, tool;
    int locateStep;                   // rewind and fast forward follow top
    int undo, redo, selection, project, app, toolY;  // x in the tool area
    // The left edge of the record mode pair, which overdub continues one recMode width further on,
    // and the chord button's x, read on phones only.
    int replace, chord;
    QSize toolButton, recMode;
};

// Both return lists are positional, so they must keep the order of BarFrames' fields: two swapped
// rectangles or integers would still compile and only show as misplaced controls. The device class
// is asked at each call, so a bar keeps the layout of the class it was built under.
BarFrames barFrames() {
    if (!model::isPhone()) {
        // The tool area starts at 394, 26 points before the transport area ends at 420. Its first
        // button, undo, starts at 394 + 40 = 434 and so stays clear of the transport controls.
        return BarFrames{QRect(0, 0, 1024, 76), QRect(0, 0, 420, 76), QRect(394, 0, 556, 50),
                         QRect(0, 6, 80, 64),   QRect(80, 6, 56, 64),   QRect(140, 14, 48, 48),
                         QRect(292, 18, 124, 44), QRect(964, 7, 20, 30), QRect(836, 3, 60, 44),
                         QRect(),               48,
                         40, 88, 140, 190, 240, 3,
                         164, 0,  QSize(48, 44), QSize(70, 40)};
    }
    const bool shortPhone = model::isShortPhoneScreen();
    const int width = shortPhone ? 480 : 568;
    // On a phone both areas get this one rectangle and their buttons overlap: the shared
    // record/play frame takes x 0 to 40, undo 4 to 28. While both areas show, the tool area lies
    // on top, as build() makes it second.
    const int areaX = shortPhone ? 59 : 65;
    const int areaW = shortPhone ? 365 : 438;
    const int top = shortPhone ? 121 : 149;  // 149.5 on the point grid
    // Redo ends at 28 + 24 = 52, and the three settings buttons follow after the gap without space
    // between them: with a gap of 5 they start at 57, 81 and 105.
    const int gap = shortPhone ? 4 : 5;      // after redo (4.5 on the point grid)
    return BarFrames{QRect(0, 0, width, 36),
                     QRect(areaX, 0, areaW, 36),
                     QRect(areaX, 0, areaW, 36),
                     QRect(0, 2, 40, 32),
                     QRect(40, 2, 28, 32),
                     QRect(top, 6, 24, 24),
                     QRect(top + 72, 7, 62, 22),
                     QRect(shortPhone ? 437 : 521, 6, 10, 15),
                     QRect(shortPhone ? 424 : 505, 7, 30, 22),
                     QRect(4, 4, 50, 28),
                     24,
                     4, 28, 52 + gap, 76 + gap, 100 + gap, 7,
                     shortPhone ? 130 : 161, shortPhone ? 295 : 356, QSize(24, 22), QSize(35, 20)};
}

// The language is asked when a button is made, so a bar already built keeps its names if the
// language changes.
const char* label(const char* english, const char* japanese) {
    return model::isJapaneseLanguage() ? japanese : english;
}

}  // namespace

// The parent owns the new button. A stem names the picture files: "nw_btn_REW" loads
// nw_btn_REW_off.png and nw_btn_REW_on.png, plus nw_btn_REW_dis.png if withDisabled is set. An
// empty stem loads nothing and leaves the pictures to the caller.
CustomButton* TransportToolView::makeButton(QWidget* parent, int tag, const std::string& stem, bool withDisabled,
                                            const char* english, const char* japanese) {
    auto* b = new CustomButton(parent);
    if (!stem.empty()) {
        b->setNormalImage(app::deviceImage(stem + "_off.png"), app::deviceImage(stem + "_on.png"));
        if (withDisabled) b->setImage(app::deviceImage(stem + "_dis.png"), CustomButton::State::Disabled);
    }
    // Zero means no tag; the buttons made that way are reached through their member pointers
    // instead.
    if (tag) app::setViewTag(b, tag);
    b->setAccessibleName(QString::fromUtf8(label(english, japanese)));
    return b;
}

// A stem without a disabled picture leaves the button's earlier one in place. Stems that take
// turns on one button should therefore all have such a picture or all lack it, or a stale one
// stays behind.
void TransportToolView::setStem(CustomButton* button, const StemImages& images) {
    button->setNormalImage(images.normal, images.selected);
    if (!images.disabled.isNull()) button->setImage(images.disabled, CustomButton::State::Disabled);
}

// Needs phone_ set beforehand and in agreement with model::isPhone(), which barFrames() asks: the
// chord and tool buttons are made by phone_, but their frames come from barFrames(), which has
// none for a tablet.
void TransportToolView::build() {
    const BarFrames f = barFrames();
    setGeometry(f.bar);
    // The pictures are loaded once here and kept in the members, so changing a button's look later
    // needs no file.
    auto stem = [](const std::string& s, bool withDisabled) {
        return StemImages{app::deviceImage(s + "_off.png"), app::deviceImage(s + "_on.png"),
                          withDisabled ? app::deviceImage(s + "_dis.png") : QImage()};
    };
    keyboard_ = stem("nw_btn_KEY_REC2", false);
    recKeyboardPair_ = stem("nw_btn_KEY_REC", false);
    phraseRec_ = stem("nw_btn_REC_phrase", false);
    songRec_ = stem("nw_btn_REC_song", false);
    modelUndo_ = stem("nw_btn_UNDO1", true);
    modelRedo_ = stem("nw_btn_REDO1", true);
    seqUndo_ = stem("nw_btn_UNDO2", true);
    seqRedo_ = stem("nw_btn_REDO2", true);

    transportView_ = new QWidget(this);
    transportView_->setGeometry(f.transportArea);
    toolView_ = new QWidget(this);
    toolView_->setGeometry(f.toolArea);

    // The transport area: the shared record/play frame, narrow play, the locate buttons and the display.
    recKeyboard_ = makeButton(transportView_, 0, "", false, "Recording Keyboard", "録音 キーボード");
    setStem(recKeyboard_, keyboard_);
    rec_ = makeButton(transportView_, 0, "", false, "Record", "録音");
    setStem(rec_, phraseRec_);
    recReady_ = makeButton(transportView_, 0, "", false, "Recording Ready", "録音待機");
    const QImage ready = app::deviceImage("nw_btn_REC_ready_on.png");
    // The same picture serves both states, so selecting this button does not change its look.
    recReady_->setNormalImage(ready, ready);
    recReady_->hide();
    longPlay_ = makeButton(transportView_, 0, "nw_btn_PLAYonly", false, "Play", "再生");
    // These four share one frame and must take turns. Qt stacks later siblings higher, so
    // longPlay_ would cover the record buttons if all were shown.
    for (CustomButton* b : {recKeyboard_, rec_, recReady_, longPlay_}) b->setGeometry(f.shared);
    shortPlay_ = makeButton(transportView_, 0, "nw_btn_PLAY", false, "Play", "再生");
    shortPlay_->setGeometry(f.narrowPlay);
    auto* top = makeButton(transportView_, kTransportTopTag, "nw_btn_CUE", true, "Top", "トップ");
    auto* rewind = makeButton(transportView_, kTransportRewindTag, "nw_btn_REW", true, "Rewind", "巻き戻し");
    auto* fastForward =
        makeButton(transportView_, kTransportFastForwardTag, "nw_btn_FF", true, "Fast Forward", "早送り");
    top->setGeometry(f.top);
    // On a tablet top, rewind and fast forward start at 140, 188 and 236. On a phone the steps are
    // exactly one button wide, so fast forward ends where the display begins: 149 + 3 * 24 = 149 +
    // 72 = 221.
    rewind->setGeometry(f.top.translated(f.locateStep, 0));
    fastForward->setGeometry(f.top.translated(2 * f.locateStep, 0));
    auto* lcd = new QLabel(transportView_);
    lcd->setPixmap(QPixmap::fromImage(app::deviceImage("nw_LCD_01.png")));
    lcd->setGeometry(f.lcd);
    timeLabel_ = new QLabel(lcd);
    // The label is a child of the display, so it takes the display's own rectangle, which has its
    // size only after the setGeometry above.
    timeLabel_->setGeometry(lcd->rect());
    QFont font;
    font.setBold(true);
    font.setPixelSize(phone_ ? 18 : 22);
    // Fitted so a full position fits the display.
    timeLabel_->setFont(app::fittedFont(font, QStringLiteral("000:00"), f.lcd.width()));
    timeLabel_->setAlignment(Qt::AlignCenter);
    timeLabel_->setStyleSheet("color: black; background: transparent;");
    timeLabel_->setText("001:01");

    // The tool area.
    const QSize tb = f.toolButton;
    undo_ = makeButton(toolView_, 0, "", false, "Undo", "アンドゥー");
    redo_ = makeButton(toolView_, 0, "", false, "Redo", "リドゥー");
    setStem(undo_, modelUndo_);
    setStem(redo_, modelRedo_);
    auto* selection =
        makeButton(toolView_, kTransportSelectionTag, "nw_btn_SELECT", true, "Selection Settings", "選択設定");
    auto* project =
        makeButton(toolView_, kTransportProjectTag, "nw_btn_PROJECT", false, "Project Settings", "プロジェクト設定");
    // Only phones load a disabled picture for this button.
    auto* appSettings = makeButton(toolView_, kTransportAppSettingsTag, "nw_btn_SETTING", phone_,
                                   "Application Settings", "アプリケーション設定");
    undo_->setGeometry(QRect(QPoint(f.undo, f.toolY), tb));
    redo_->setGeometry(QRect(QPoint(f.redo, f.toolY), tb));
    selection->setGeometry(QRect(QPoint(f.selection, f.toolY), tb));
    project->setGeometry(QRect(QPoint(f.project, f.toolY), tb));
    appSettings->setGeometry(QRect(QPoint(f.app, f.toolY), tb));
    auto* replace = makeButton(toolView_, kTransportReplaceTag, "", false, "Replace", "リプレース");
    auto* overdub = makeButton(toolView_, kTransportOverdubTag, "", false, "Overdub", "オーバーダブ");
    replace->setBackgroundNormalImage(app::deviceImage("nw_btn_replace_off.png"),
                                      app::deviceImage("nw_btn_replace_on.png"));
    overdub->setBackgroundNormalImage(app::deviceImage("nw_btn_overdub_off.png"),
                                      app::deviceImage("nw_btn_overdub_on.png"));
    // Centres the mode pair on the tool buttons' height: 3 + (44 - 40) / 2 = 5 on a tablet, 7 +
    // (22 - 20) / 2 = 8 on a phone.
    const int modeY = f.toolY + (tb.height() - f.recMode.height()) / 2;
    replace->setGeometry(QRect(QPoint(f.replace, modeY), f.recMode));
    overdub->setGeometry(QRect(QPoint(f.replace + f.recMode.width(), modeY), f.recMode));
    // Made after both mode buttons, so it stacks above them. A press the label ignores goes on to
    // its parent, the tool area, and not to the sibling buttons underneath.
    auto* mask = new QLabel(toolView_);
    mask->setPixmap(QPixmap::fromImage(app::deviceImage("nw_btn_replace_overdub_mask.png")));
    mask->setGeometry(QRect(QPoint(f.replace, modeY), QSize(2 * f.recMode.width(), f.recMode.height())));
    app::setViewTag(mask, kTransportRecModeMaskTag);
    mask->hide();  // takes the touches meant for the record modes while shown
    recModeMask_ = mask;

    // On the bar itself.
    lamps_ = new app::MidiIndicatorView(this);
    lamps_->setGeometry(f.lamps);
    app::setViewTag(lamps_, kTransportLampsTag);
    // Made after the tool area so that it stacks above it: on a tablet its x range of 836 to 896
    // lies inside the tool area's 394 to 950.
    auto* exit = makeButton(this, kTransportExitTag, "nw_btn_EXIT", false, "Exit", "イグジット");
    exit->setGeometry(f.exit);
    if (phone_) {
        auto* chord = makeButton(toolView_, kTransportChordTag, "nw_btn_CHORD", true, "Chord", "コード");
        chord->setGeometry(QRect(QPoint(f.chord, f.toolY), tb));
        // A child of the bar and not of the tool area, so hiding that area does not hide it.
        auto* tool = makeButton(this, kTransportToolTag, "nw_btn_TOOL", false, "Tool", "ツール");
        tool->setGeometry(f.tool);
    }
}

}  // namespace nw::mainscreen
