/*
 * Lays out the recording panel and links its controls to the models, the notification center, the
 * delegate and the MIDI output. update() points the part panel at the current target track and
 * refreshes everything else from the models. Ribbon moves become three-byte MIDI messages on that
 * track's channel, while touch and release are only posted as notices. The chord view is made
 * hidden at the start and appears once the chord balloon takes it in. Closing is left to whoever
 * observes "dismiss_rec".
 */
#include "panels/RecView.h"

#include <QLabel>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/menus/BalloonView.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"
#include "panels/PartEditView.h"
#include "panels/PhraseEditChordView.h"
#include "panels/controls/PanelArt.h"
#include "panels/controls/RecRibbon.h"
#include "panels/logic/PitchBend.h"
#include "panels/logic/TouchNotices.h"
#include "panels/logic/ValueTexts.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/SongTrackRec.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::panels {

namespace {

constexpr std::int64_t kModulationControl = 1;
constexpr const char* kChordBalloonImage = "nw_bg_popup_partsetting.png";

// The panel sizes itself from these fixed landscape sizes by device class, with 1024 by 768 for
// any class not named.
QSize screenSize() {
    switch (model::deviceClass()) {
        case model::DeviceClass::Phone: return {568, 320};
        case model::DeviceClass::ShortPhone: return {480, 320};
        default: return {1024, 768};
    }
}

// Pitch bend is a MIDI message type of its own and not a control change, so the touch notices use
// a separate number for it.
std::int64_t laneNumber(RecRibbon::Lane lane) {
    return lane == RecRibbon::Lane::PitchBend ? kPitchBendControlNumber : kModulationControl;
}

}  // namespace

// Passes the balloon's closing on to the panel's delegate. The delegate is read at the time of the
// call, so one set after the balloon was opened is still reached.
struct RecView::BalloonListener : app::BalloonViewDelegate {
    RecView* owner;
    explicit BalloonListener(RecView* o) : owner(o) {}
    void balloonViewWillDisappear(app::BalloonView& balloon) override {
        if (owner->delegate_) owner->delegate_->recViewChordBalloonWillDisappear(*owner, balloon);
    }
};

RecView::RecView(QWidget* parent) : PanelBase(QStringLiteral("RECORDING"), parent) {
    const QSize size = screenSize();
    setGeometry(0, 0, size.width(), size.height());
    // The transport bar comes into the top 80 points while the panel is up.
    partEdit_ = new PartEditView(true, this);
    partEdit_->setGeometry(scaled(10, 84, 730, 580));
    chordView_ = new PhraseEditChordView(this);
    chordView_->setGeometry(scaled(0, 0, 620, 250));
    chordView_->hide();
    ribbon_ = new RecRibbon(scaled(760, 84, 170, 400), this);
    ribbon_->setOnTouch([this](RecRibbon::Lane lane) {
        // The channel is looked up at each touch because the target track can change while the
        // panel is up. A negative channel means there is nothing to address, and no notice is
        // posted.
        const std::int64_t channel = addressedChannel();
        if (channel >= 0) postControlTouched(this, channel, laneNumber(lane));
    });
    // The lane crosses as an int because the header only forward-declares RecRibbon and can't name
    // its nested Lane type.
    ribbon_->setOnMove([this](RecRibbon::Lane lane) { ribbonDidMove(static_cast<int>(lane)); });
    ribbon_->setOnRelease([this](RecRibbon::Lane lane) {
        const std::int64_t channel = addressedChannel();
        if (channel >= 0) postControlReleased(this, channel, laneNumber(lane));
    });
    close_ = new app::CustomButton(this);
    close_->setNormalImage(app::deviceImage(kCloseButtonOff), app::deviceImage(kCloseButtonOn));
    close_->setGeometry(scaled(950, 84, 60, 60));
    close_->setAction([this](app::CustomButton&) {
        foundation::NotificationCenter::defaultCenter().post("dismiss_rec", this);
    });
    controlChange_ = addButton(QStringLiteral("CC"), scaled(950, 160, 60, 44), [this] {
        if (delegate_) delegate_->recViewControlChangeButtonDidTap(*this, *controlChange_);
    });
    quantize_ = new PanelStepper(QStringLiteral("QUANTIZE"), 0, kRecQuantizeCount - 1, scaled(760, 500, 250, 74), this);
    quantize_->setTextRule([](std::int64_t v) { return QString::fromStdString(recQuantizeText(v)); });
    // Quantize and keyboard size are settings of the app model, so they don't depend on a current
    // phrase or track.
    quantize_->setWriter([](std::int64_t v) { model::ModelManager::sharedManager().appModel().setRecQuantize(v); });
    keyboard_ = addButton(QStringLiteral("LARGE KEYS"), scaled(760, 590, 250, 44), [] {
        model::AppModel& app = model::ModelManager::sharedManager().appModel();
        app.setLargeKeyboard(!app.largeKeyboard());
    });
    voice_ = addCaption(QString(), scaled(10, 680, 500, 30));
    voice_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    length_ = addCaption(QString(), scaled(520, 680, 220, 30));
    midiOut_ = [](const std::uint8_t* bytes, std::uint16_t length) {
        sequencer::SequenceManager::sharedManager().outMidiMessageFromMainThread(bytes, length);
    };
}

RecView::~RecView() {
    // The QPointer is null if the balloon has already been deleted. Otherwise the delegate is
    // cleared first, so that deleting the balloon can't call back into a panel that is being
    // destroyed.
    if (balloon_) {
        balloon_->setDelegate(nullptr);
        delete balloon_.data();
    }
}

void RecView::update() {
    // The track must be set before partEdit_->update(), since the part panel shows the track it
    // was given.
    partEdit_->setTrackModel(
        model::ModelManager::sharedManager().trackModelAtIndex(static_cast<std::int32_t>(model::currentTargetTrack())));
    partEdit_->update();
    chordView_->update();
    updateQuantize();
    updateKeyboard();
    updateVoice();
    updatePhraseLength();
    updateWithRecState(recState_);
}

void RecView::updateWithRecState(std::int32_t state) {
    // Remembered so that update() can apply it again. States other than recording and standby
    // clear the subtitle.
    recState_ = state;
    setSubtitle(state == sequencer::kRecStateRecording ? QStringLiteral("● REC")
                : state == sequencer::kRecStateStandby ? QStringLiteral("STANDBY")
                                                       : QString());
}

// Does nothing while the balloon is on screen. A balloon that exists but isn't showing is reused;
// a new one is built only when there is none.
void RecView::showChordBalloonWithChordButton(app::CustomButton* button) {
    if (balloon_ && balloon_->isOnScreen()) return;
    if (!balloon_) {
        QPointF origin(0, 0);
        // The balloon starts at the button's bottom left corner in window coordinates, or at (0,
        // 0) when no button is given.
        if (button != nullptr)
            origin = button->mapTo(button->window(), QPointF(0, button->height()));
        balloon_ = new app::BalloonView(origin, app::deviceImage(kChordBalloonImage));
        // The balloon gets only a raw pointer, so the panel keeps the listener alive in
        // balloonListener_.
        balloonListener_ = std::make_unique<BalloonListener>(this);
        balloon_->setDelegate(balloonListener_.get());
        balloon_->addSubview(chordView_);
    }
    // The constructor hid the chord view, so it has to be shown explicitly. It is refreshed at
    // each opening because the current phrase may have changed since the last one.
    chordView_->show();
    chordView_->update();
    balloon_->show();
}

void RecView::updateModulationWithValue(std::uint8_t value) { ribbon_->setModulation(value); }

// The two 7-bit halves make one 14-bit value: lsb 0 and msb 64 give 8192, the centre.
void RecView::updatePitchBendWithLsbMsb(std::uint8_t lsb, std::uint8_t msb) {
    ribbon_->setPitchBend(pitchBendFromLsbMsb(lsb, msb));
}

std::uint8_t RecView::modulationValue() const { return ribbon_->modulation(); }

std::int32_t RecView::pitchBendValue() const { return ribbon_->pitchBend(); }

void RecView::updateQuantize() { quantize_->showValue(model::ModelManager::sharedManager().appModel().recQuantize()); }

void RecView::updateKeyboard() {
    keyboard_->setSelected(model::ModelManager::sharedManager().appModel().largeKeyboard());
}

void RecView::updateVoice() {
    // The voice of what is recorded: the phrase's or the block's own voice
    // where it has one, else its part's.
    std::int64_t msb = -1, lsb = -1, pgm = -1;
    const std::int32_t target = model::currentEditTarget();
    // A song block has a voice of its own kind. MIDI data and style phrases use the current
    // phrase's voice, and other targets go straight to the part's.
    if (target == model::kEditTargetSongBlock) {
        if (const model::SongPhraseModel* b = model::currentSongPhraseModel()) {
            msb = b->voiceMSB(), lsb = b->voiceLSB(), pgm = b->voicePgm();
        }
    } else if (target == model::kEditTargetMidiData || target == model::kEditTargetStylePhrase) {
        if (const model::PhraseModel* p = model::currentPhraseModel()) {
            msb = p->phraseVceMSB(), lsb = p->phraseVceLSB(), pgm = p->phraseVcePgm();
        }
    }
    // A negative program means no own voice was found. The part's voice then replaces all three
    // numbers together, so banks and program never come from different sources.
    if (pgm < 0) {
        if (const model::TrackModel* t = model::ModelManager::sharedManager().trackModelAtIndex(
                static_cast<std::int32_t>(model::currentTargetTrack()))) {
            msb = t->trackVceMSB(), lsb = t->trackVceLSB(), pgm = t->trackVcePgm();
        }
    }
    // Only the program is shown counting from 1: 0, 112 and 0 read "VOICE 0-112-1". If the part
    // gave no program either, the text is empty.
    voice_->setText(pgm < 0 ? QString() : QStringLiteral("VOICE %1-%2-%3").arg(msb).arg(lsb).arg(pgm + 1));
}

void RecView::updatePhraseLength() {
    // Stays negative when there is no block or phrase to measure, which leaves the text empty.
    double beats = -1;
    if (model::currentEditTarget() == model::kEditTargetSongBlock) {
        if (const model::SongPhraseModel* b = model::currentSongPhraseModel()) beats = b->songPhLength();
    } else if (const model::PhraseModel* p = model::currentPhraseModel()) {
        beats = p->phraseLength();
    }
    // The beats of one measure are passed along so that the length can be written in measures.
    length_->setText(beats < 0 ? QString() : QString::fromStdString(measuresText(beats, model::beatsFromMeasures(1))));
}

void RecView::resetGestures() { ribbon_->cancelTouch(); }

QString RecView::voiceText() const { return voice_->text(); }

QString RecView::phraseLengthText() const { return length_->text(); }

std::int64_t RecView::addressedChannel() const {
    return model::ModelManager::sharedManager().commonModel().channelOfTrackAtIndex(model::currentTargetTrack());
}

void RecView::ribbonDidMove(int lane) {
    const std::int64_t channel = addressedChannel();
    // Nothing is sent without a channel or when setMidiOut() was given an empty function.
    if (channel < 0 || !midiOut_) return;
    if (static_cast<RecRibbon::Lane>(lane) == RecRibbon::Lane::PitchBend) {
        // The low four bits of the status byte carry the channel, so channel 2 gives 0xE2. MIDI
        // sends the low half first: the centre, 8192, goes out as 0x00 0x40.
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0xE0 | (channel & 0x0F)),
                                       pitchBendLsb(ribbon_->pitchBend()), pitchBendMsb(ribbon_->pitchBend())};
        midiOut_(bytes, 3);
    } else {
        // A control change: channel 2 with modulation 100 sends 0xB2, 1, 100. The array is local,
        // so an output that needs the bytes after the call must copy them.
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0xB0 | (channel & 0x0F)),
                                       static_cast<std::uint8_t>(kModulationControl), ribbon_->modulation()};
        midiOut_(bytes, 3);
    }
}

}  // namespace nw::panels
