/*
 * Shows one of two stacked faces, chosen in update() by mixdownMode(). Both are built once in the
 * constructor and afterwards only resized, hidden and shown. On the chord face the playback
 * position becomes a slot, the slot leads to a chord of the playing section, and that chord gives
 * the label's text. On the mixdown bar the recorder's state and start date decide the button,
 * time, lamp and sync switch. The tap handlers act on the recorder, the models and the sequencer;
 * the widgets are brought into line at the next update().
 */
#include "app/controls/chordinfo/ChordInfoView.h"

#include <QFont>
#include <QPixmap>
#include <cmath>
#include <cstdio>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/chordinfo/ChordLabel.h"
#include "model/ViewStates.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "model/store/StoreUtility.h"
#include "platform/clock/WallClock.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::app {

namespace {

QFont boldFont(int points) {
    QFont f;
    f.setBold(true);
    f.setPixelSize(points);  // one point is one pixel
    return f;
}

// The Japanese literals hold UTF-8, so callers convert the result with QString::fromUtf8.
const char* spoken(const char* japanese, const char* english) {
    return model::isJapaneseLanguage() ? japanese : english;
}

}  // namespace

ChordInfoView::ChordInfoView(Dependencies deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
    setAttribute(Qt::WA_NoSystemBackground);
    setUpChordInfoView();
    setUpAudioRecView();
    // Built second, this face lies on top of the chord face and would cover it until the first
    // update().
    audioRecBackground_->hide();
}

void ChordInfoView::setUpChordInfoView() {
    chordInfoBackground_ = new QWidget(this);
    chordInfoBackground_->setAttribute(Qt::WA_NoSystemBackground);
    const bool phone = model::isPhone();
    const int x = phone ? 4 : 8, y = phone ? 6 : 10;
    chordInfoLabel_ = new QLabel(chordInfoBackground_);
    // width() need not be final while the panel is being built, so update() works the label's
    // width out again; the position and height set here last.
    chordInfoLabel_->setGeometry(x, y, width() - 2 * x, phone ? 58 : 87);
    // That is 28 on a tablet, 15 on a phone and 12 on a short phone.
    chordInfoLabel_->setFont(boldFont(!phone ? 28 : model::isShortPhoneScreen() ? 12 : 15));
    chordInfoLabel_->setStyleSheet("color: white; background: transparent");
    chordInfoLabel_->setAlignment(Qt::AlignCenter);
    chordInfoLabel_->setWordWrap(false);
}

void ChordInfoView::setUpAudioRecView() {
    const bool phone = model::isPhone();
    const bool shortPhone = model::isShortPhoneScreen();
    audioRecBackground_ = new QLabel(this);
    audioRecBackground_->setPixmap(QPixmap::fromImage(deviceImage("nw_bg_MIXDOWN.png")));
    audioRecBackground_->setScaledContents(true);

    audioRecButton_ = new CustomButton(audioRecBackground_);
    audioRecButton_->setNormalImage(deviceImage("nw_btn_MIXDOWN_off.png"), deviceImage("nw_btn_MIXDOWN_STOP_off.png"));
    audioRecButton_->move(phone ? QPoint(4, 3) : QPoint(7, 5));
    audioRecButton_->resize(audioRecButton_->image(CustomButton::State::Normal).size());
    audioRecButton_->setAction([this](CustomButton&) { audioRecButtonDidTap(); });

    audioRecLEDBlinkOff_ = deviceImage("nw_led_RECon_lightoff.png");
    audioRecLEDBlinkOn_ = deviceImage("nw_led_RECon_lighton.png");
    audioRecLEDView_ = new QLabel(audioRecBackground_);
    // Sized from the dark image alone; the lit one is later shown in the same frame.
    audioRecLEDView_->setGeometry(QRect(phone ? QPoint(7, 46) : QPoint(19, 68), audioRecLEDBlinkOff_.size()));
    audioRecLEDView_->setPixmap(QPixmap::fromImage(audioRecLEDBlinkOff_));

    recTimeLabel_ = new QLabel(audioRecBackground_);
    recTimeLabel_->setGeometry(!phone ? QRect(59, 67, 88, 28) : shortPhone ? QRect(27, 44, 39, 18) : QRect(27, 44, 55, 18));
    recTimeLabel_->setFont(boldFont(!phone ? 28 : shortPhone ? 15 : 17));
    recTimeLabel_->setStyleSheet("color: white; background: transparent");
    recTimeLabel_->setAlignment(Qt::AlignCenter);
    recTimeLabel_->setText("0:00");

    syncButton_ = new CustomButton(audioRecBackground_);
    syncButton_->setNormalImage(deviceImage("nw_btn_MIXDOWN_SYNC_off.png"), deviceImage("nw_btn_MIXDOWN_SYNC_dwn.png"));
    syncButton_->move(phone ? QPoint(24, 38) : QPoint(54, 63));
    syncButton_->resize(syncButton_->image(CustomButton::State::Normal).size());
    syncButton_->setAccessibleName(QString::fromUtf8(spoken("シンク", "Sync")));
    syncButton_->setAction([this](CustomButton&) { syncButtonDidTap(); });
}

bool ChordInfoView::mixdownMode() const { return deps_.mixdownMode ? deps_.mixdownMode() : model::ViewStates::sharedInstance().mixdownMode(); }

// This and the next two look the shared object up at each call and not in the constructor, so
// building the panel does not reach for it.
sequencer::AudioMixdownRecorder& ChordInfoView::recorder() const {
    return deps_.recorder ? *deps_.recorder : sequencer::AudioMixdownRecorder::sharedRecorder();
}

sequencer::SequenceManager& ChordInfoView::sequencer() const {
    return deps_.sequencer ? *deps_.sequencer : sequencer::SequenceManager::sharedManager();
}

model::ModelManager& ChordInfoView::models() const {
    return deps_.models ? *deps_.models : model::ModelManager::sharedManager();
}

double ChordInfoView::wallNow() const {
    return (deps_.wallClock ? *deps_.wallClock : platform::wallClock()).secondsSince1970();
}

// Hides QWidget::update(), which is not virtual: a call through a QWidget pointer only asks for a
// repaint and refreshes nothing here.
void ChordInfoView::update() {
    // The faces follow the bounds the main screen gave the panel.
    chordInfoBackground_->setGeometry(rect());
    audioRecBackground_->setGeometry(rect());
    const int x = chordInfoLabel_->x();
    // Leaves the margin x on both sides: a tablet panel 166 wide gives a label of 166 - 2 * 8 =
    // 150, a phone panel 89 wide one of 89 - 2 * 4 = 81.
    chordInfoLabel_->resize(width() - 2 * x, chordInfoLabel_->height());
    if (!mixdownMode()) {
        audioRecBackground_->hide();
        chordInfoBackground_->show();
        const sequencer::MeasBeat at = sequencer().pattSeq()->currentMeasureAndBeat();
        updateChordInfoAtMeasure(at.meas, at.beat);
        return;
    }
    chordInfoBackground_->hide();
    audioRecBackground_->show();
    const bool recording = recorder().isRecording();
    // More than looks: audioRecButtonDidTap reads this flag to choose between stopping and
    // starting.
    audioRecButton_->setSelected(recording);
    audioRecButton_->setAccessibleName(
        QString::fromUtf8(recording ? spoken("停止", "Stop") : spoken("ミックスダウン", "Mix Down")));
    updateRecordingTime();
    updateSyncButton();
}

void ChordInfoView::updateChordInfoAtMeasure(std::int64_t measure, std::int64_t beat) {
    // The hidden label keeps its last text in mixdown mode; update() rewrites it when the chord
    // face returns.
    if (mixdownMode()) return;
    // Forced: a phrase waiting to start names its chord before playback runs.
    const std::int32_t state = model::store::patternPlaybackState(true);
    std::string text;
    // The text stays empty, and so clears the label, when nothing plays or waits, when there is no
    // section, or when no valid slot is found.
    if (state != 0) {
        std::int32_t nume = 4, deno = 4;
        model::ModelManager::timeSignatureAtIndex(models().commonModel().commonTimeSig(), &nume, &deno);
        // In 4/4, measure 2 and beat 2 give slot (2 + 2 * 4) * 4 / 4 = 10.
        const std::int64_t slot = chordinfo::chordSlotAt(measure, beat, nume, deno);
        if (const model::SectionModel* section =
                models().sectionModelAtIndex(static_cast<std::int32_t>(model::playingSectionIndex()))) {
            const plist::Array& chords = section->sectionChords();
            // The slot found may lie before the one asked for, so a chord keeps its name on the
            // panel until the next valid slot.
            if (const auto found = chordinfo::findValidChordSlot(chords, slot))
                if (const plist::Dictionary* chord = chords[*found].asDictionary())
                    text = chordinfo::chordLabelText(*chord);
        }
    }
    chordInfoLabel_->setText(QString::fromStdString(text));
}

void ChordInfoView::updateRecordingTime() {
    if (!mixdownMode()) return;
    const auto start = recorder().recStartDate();
    const double now = wallNow();
    // The absolute value keeps the time positive when the wall clock is set back past the start:
    // 61.5 s before it counts as 61 and shows 1:01.
    const auto seconds = start ? static_cast<long long>(std::fabs(now - *start)) : 0LL;
    char text[32];
    // Minutes are not carried into hours: 3725 seconds show as 62:05.
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    recTimeLabel_->setText(QString::fromLatin1(text));
    // Idle, the lamp blinks once a second: lit in the first half of each
    // wall-clock second.
    const bool lit = start || now - std::floor(now) < 0.5;
    // The panel is refreshed many times a second, so the pixmap is replaced only when the lamp
    // changes or the label has none.
    if (lit != ledLit_ || audioRecLEDView_->pixmap().isNull()) {
        ledLit_ = lit;
        audioRecLEDView_->setPixmap(QPixmap::fromImage(lit ? audioRecLEDBlinkOn_ : audioRecLEDBlinkOff_));
    }
}

void ChordInfoView::updateSyncButton() {
    syncButton_->setSelected(models().appModel().mixdownSyncMode());
    const bool recording = recorder().isRecording();
    syncButton_->setHidden(recording);
    // The sync switch and the elapsed time share the lower row: the time
    // shows while a recording runs, the switch otherwise.
    recTimeLabel_->setHidden(!recording);
}

void ChordInfoView::audioRecButtonDidTap() {
    if (audioRecButton_->isSelected())
        recorder().stopRecordingForReason(sequencer::kMixdownStopByUser);
    else
        recorder().startRecording();
}

void ChordInfoView::syncButtonDidTap() {
    model::AppModel& app = models().appModel();
    app.setMixdownSyncMode(!app.mixdownSyncMode());
    // Dropped whichever way the switch goes, so a start armed before the tap does not carry over
    // into the new mode.
    model::setMixdownStartArmed(false);
    // Read after the toggle, so only turning sync on stops playback: a synced mixdown starts
    // together with playback, which therefore has to begin anew.
    if (app.mixdownSyncMode()) sequencer().stop();
}

}  // namespace nw::app
