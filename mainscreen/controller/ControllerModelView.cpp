/*
 * Carries model changes to the views that show them. Each model has its own entry point, which
 * compares the changed key with the names it knows, fetches the views concerned through
 * ControllerParts and tells them to refresh; an unknown key changes nothing. Views can be absent,
 * so lookups are tested before use. Changes of the current part, the current phrase or a voice
 * link go on to shared helpers that also set button enablement. The rest serves callers that need
 * a phrase cell's state, the song view's paste state, a dialog, or the cloud switch carried out.
 */
#include "mainscreen/controller/ControllerModelView.h"

#include <QString>
#include <map>
#include <string_view>

#include "app/controls/chordinfo/ChordInfoView.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Localization.h"
#include "content/CloudManager.h"
#include "content/Standins.h"
#include "content/views/AppConfigSystemGeneralView.h"
#include "content/views/AppConfigSystemMetronomeView.h"
#include "content/views/AppConfigSystemMidiView.h"
#include "content/views/AppConfigView.h"
#include "content/views/ContentListView.h"
#include "content/views/ProjectConfigView.h"
#include "content/views/VoiceSelectView.h"
#include "mainscreen/UserContentDownload.h"
#include "mainscreen/bars/SubMenuView.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/reports/SequencerReports.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "model/store/FileManager.h"
#include "panels/EffectConnectView.h"
#include "panels/EffectVarChoRevView.h"
#include "panels/MixerView.h"
#include "panels/PartEditView.h"
#include "panels/PhraseEditChordView.h"
#include "panels/PhraseEditOtherView.h"
#include "panels/PhraseEditRemixView.h"
#include "panels/RecView.h"
#include "panels/SectionChordFlowView.h"
#include "panels/SectionEditChordView.h"
#include "panels/SectionEditOtherView.h"
#include "platform/dispatch/Dispatch.h"
#include "timeline/PianoRollView.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

namespace {

// The part edit panel's slider of each part key.
const std::map<std::string_view, std::int32_t>& partSliders() {
    // The keys are views of string literals, which last as long as the program, so the map can
    // hold them without copies. A key's number is used for the part edit panel and for the
    // recording panel's own part edit view alike.
    static const std::map<std::string_view, std::int32_t> sliders{
            {"filterCutoff", 0}, {"filterReso", 1},   {"aegAttack", 2},    {"aegDecay", 3},  {"aegRelease", 4},
            {"vibratoRate", 5},  {"vibratoDepth", 6}, {"vibratoDelay", 7}, {"volume", 8},    {"pan", 9},
            {"varDry", 10},      {"varSend", 11},     {"choSend", 12},     {"revSend", 13},  {"portamentTime", 14}};
    return sliders;
}

// The effect parameter pages of the sub-menu (ViewStates' effectSubMenu).
constexpr std::int64_t kEffectVariationPage = 10;
constexpr std::int64_t kEffectChorusPage = 11;
constexpr std::int64_t kEffectReverbPage = 12;
// How long the busy overlay stays after the cloud switch's bookkeeping.
constexpr double kIndicatorHideDelay = 0.5;

// With a start position of 0, rfind can only match at the very beginning, so the rest of the text
// is not searched.
bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// A place that yields no view is skipped, so callers can name a place without checking what is on
// screen. `created` is handed on inverted: true asks viewAtIndex with false.
void ControllerModelView::update(std::int64_t place, bool created) {
    if (PlaceView* view = parts_.places.viewAtIndex(place, !created)) view->update();
}

// Returns null when the phrase grid is not available under the given condition, so callers test
// the result. Refreshes of a cell's look ask for a visible grid only, while reading or setting a
// cell's state also reaches a hidden one.
PhraseButton* ControllerModelView::phraseCell(std::int64_t phrase, bool onlyIfVisible) const {
    auto* grid = parts_.widget<PhraseView>(kMainViewPhrase, onlyIfVisible);
    return grid ? grid->phraseButtonOfIndex(phrase) : nullptr;
}

// The settings view is looked up once, since many keys end in it, and may be null. Work that must
// happen whether or not the settings are open stays outside the `if (settings)` tests.
void ControllerModelView::appModelDidChange(const std::string& key, const model::ModelChange& change) {
    using content::views::AppConfigView;
    auto* settings = parts_.widget<AppConfigView>(kMainViewAppConfig, true);
    if (key == "crTrack") {
        update(kMainViewTrack);
        // The new part number comes from the change itself; a change without an integer value
        // counts as part 0.
        selectedTrackDidUpdate(change.newValue.integerValue().value_or(0));
    } else if (key == "crSection") {
        update(kMainViewSection);
        update(kMainViewSectionSelect);
    } else if (key == "crPhrase") {
        update(kMainViewPhrase);
        update(kMainViewPhraseSelect);
        // The helper compares this number with the model's current phrase and drops it if they
        // differ, so a late report of an earlier selection has no effect there.
        selectedPhraseDidUpdate(change.newValue.integerValue().value_or(0));
    } else if (key == "networkPortName") {
        if (settings) settings->systemMidiView().updateWirelessPortNameLabel();
        // Runs even with the settings closed: the connection has to follow the port name, not just
        // the label that shows it. The port maps below are treated the same way.
        parts_.ports.updateMidiNetworkPortConnection();
    } else if (key == "midiPortMaps") {
        if (settings) settings->systemMidiView().updateMidiPortList();
        parts_.ports.midiPortSettingsDidChange();
    } else if (key == "externalDevice") {
        if (settings) settings->systemMidiView().updateHardwareNameLabel();
        // The voice list shows the external device in both its hardware button and its titles, so
        // both are refreshed with it.
        if (auto* voices = parts_.widget<content::views::standin::VoiceSelectView>(kMainViewPartVoice, true)) {
            voices->updateHardwareButton();
            voices->updateTitleLabels();
        }
    } else if (key == "localMidi") {
        if (settings) settings->systemGeneralView().updateSoundButton();
    } else if (key == "isBackgroundPlay") {
        if (settings) settings->systemGeneralView().updateBackgroundPlayButton();
    } else if (key == "recTempo" || key == "recIsOneLoop") {
        if (settings) settings->systemGeneralView().updateRecordingSettings();
    } else if (key == "operationKnob") {
        if (settings) settings->systemGeneralView().updateOperationSettings();
        // Knobs and faders have separate settings, so this key refreshes the panels with knobs,
        // the mixer and the effect routing, and the next one refreshes the panels with sliders.
        if (auto* mixer = parts_.widget<panels::MixerView>(kMainViewMixer, true)) mixer->updateAllKnobSettings();
        if (auto* routing = parts_.widget<panels::EffectConnectView>(kMainViewEffectConnect, true))
            routing->updateAllKnobSettings();
    } else if (key == "operationFader") {
        if (settings) settings->systemGeneralView().updateOperationSettings();
        if (auto* part = parts_.widget<panels::PartEditView>(kMainViewPartEdit, true)) part->updateAllSliderSettings();
        if (auto* page = parts_.widget<panels::EffectVarChoRevView>(kMainViewEffectVarChoRev, true))
            page->updateAllSliderSettings();
        // The recording panel holds a part edit view of its own, which updating the PartEditView
        // place above does not reach.
        if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true)) rec->partEditView().updateAllSliderSettings();
    } else if (key == "recMode") {
        if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, true)) bar->updateRecMode();
    } else if (key == "recQuantize") {
        if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true)) rec->updateQuantize();
    } else if (key == "largeKeyboard") {
        if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true)) rec->updateKeyboard();
    } else if (key == "sectionLoadTarget") {
        if (auto* list = parts_.widget<content::views::standin::ContentListView>(kMainViewSectionSelect, true))
            list->updateLoadTargetButton();
    } else if (key == "clockOut" || key == "midiSync") {
        if (settings) settings->systemGeneralView().updateMidiSyncSettings();
    } else if (key == "metroPlySw" || key == "metroRecSw") {
        if (settings) settings->systemMetronomeView().updateMetronomeSyncButtons();
    } else if (key == "metroVolume" || key == "metroBeat" || key == "metroCount") {
        if (settings) settings->systemMetronomeView().updateMetronomeSettings();
    } else if (key == "isReceivingF8") {
        if (auto* project = parts_.widget<content::views::ProjectConfigView>(kMainViewProjectConfig, true))
            project->updateTempo();
    } else if (key == "iCloudEnabled") {
        if (settings) settings->systemGeneralView().updateCloudButton();
    } else if (key == "mixdownSyncMode") {
        if (auto* bar = parts_.widget<app::ChordInfoView>(kMainViewChordInfo, true)) bar->updateSyncButton();
    }
}

// The change's value is not read here; the key alone picks which views are told to refresh. The
// project settings and the song view are fetched up front because several keys need them, and each
// is tested before use.
void ControllerModelView::commonModelDidChange(const std::string& key, const model::ModelChange&) {
    auto* project = parts_.widget<content::views::ProjectConfigView>(kMainViewProjectConfig, true);
    auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true);
    if (key == "soloTrack") {
        update(kMainViewTrack);
    } else if (key == "tempo") {
        if (project) project->updateTempo();
    } else if (key == "commonTimeSig") {
        // A new time signature alters the length of a bar, so everything laid out or counted in
        // bars follows: the song, the piano roll's data, both chord lanes, the phrase and section
        // places, and the length displays.
        if (project) project->updateTimeSignature();
        if (song) song->update();
        if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true)) roll->dataView().update();
        // The panel can be there without a chord lane, so the lane pointer is tested separately
        // from the panel.
        if (auto* chord = parts_.widget<panels::SectionEditChordView>(kMainViewSectionEditChord, true))
            if (auto* lane = chord->chordFlowView()) lane->update();
        auto* other = parts_.widget<panels::SectionEditOtherView>(kMainViewSectionEditOther, true);
        if (other)
            if (auto* lane = other->chordFlowView()) lane->update();
        update(kMainViewPhrase);
        update(kMainViewSection);
        if (auto* phrase = parts_.widget<panels::PhraseEditOtherView>(kMainViewPhraseEditOther, true))
            phrase->updateLength();
        // Outside the lane test above on purpose: the length display is refreshed even when the
        // panel has no chord lane.
        if (other) other->updateSectionLength();
    } else if (key == "songQuantize") {
        if (project) project->updateSongQuantize();
    } else if (key == "songLength") {
        if (project) project->updateSongLength();
        // The piano roll also depends on the song's length, so it is told directly instead of
        // waiting for its next full update.
        if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true))
            roll->dataView().updateSongDuration();
    } else if (key == "songLoopSw") {
        if (song) song->updateLoopButton();
    } else if (key == "songLoopA") {
        if (song) song->updateLoopStartView();
    } else if (key == "songLoopB") {
        if (song) song->updateLoopEndView();
    } else if (key == "defaultScreen") {
        if (project) project->updateDefaultScreen();
    } else if (key == "sectionPositions") {
        update(kMainViewSection);
        // The phrase place is arranged by sections as well as by parts, so it is refreshed when
        // the order of either changes.
        update(kMainViewPhrase);
    } else if (key == "trackPositions") {
        update(kMainViewTrack);
        update(kMainViewPhrase);
        // The mixer's rows stand beside the part column's cells.
        update(kMainViewMixer);
        if (song) song->drawData();
    } else if (key == "masterVolume") {
        if (project) project->updateMasterVolume();
    } else if (key == "noteShift") {
        if (project) project->updateNoteShift();
    } else if (key == "masterTune") {
        if (project) project->updateTune();
    } else if (key == "chainPlay") {
        if (project) project->updateSectionChainPlayButton();
        update(kMainViewSection);
    }
}

// Handles two groups of keys: those in the routing table, which refresh the effect routing view,
// and the numbered parameters, which refresh the parameter page. A key found in the table returns
// before the parameter prefixes are tried.
void ControllerModelView::effectModelDidChange(const std::string& key, const model::ModelChange&) {
    auto* routing = parts_.widget<panels::EffectConnectView>(kMainViewEffectConnect, true);
    auto* page = parts_.widget<panels::EffectVarChoRevView>(kMainViewEffectVarChoRev, true);
    using Op = void (panels::EffectConnectView::*)();
    // Pairs each key with the member function that refreshes its control, so a new routing control
    // needs one more row here and no further branch. Being static, the table is built on the first
    // call only.
    static const std::map<std::string_view, Op> routingOps{
            {"efxReturnVar", &panels::EffectConnectView::updateReturnVariation},
            {"efxReturnCho", &panels::EffectConnectView::updateReturnChorus},
            {"efxReturnRev", &panels::EffectConnectView::updateReturnReverb},
            {"efxVarPan", &panels::EffectConnectView::updateVariationPan},
            {"efxChoPan", &panels::EffectConnectView::updateChorusPan},
            {"efxRevPan", &panels::EffectConnectView::updateReverbPan},
            {"efxVarToCho", &panels::EffectConnectView::updateVariationToChorus},
            {"efxVarToRev", &panels::EffectConnectView::updateVariationToReverb},
            {"efxChoToRev", &panels::EffectConnectView::updateChorusToReverb},
            {"efxVarTypeIndex", &panels::EffectConnectView::updateVariationType},
            {"efxChoTypeIndex", &panels::EffectConnectView::updateChorusType},
            {"efxRevTypeIndex", &panels::EffectConnectView::updateReverbType}};
    if (const auto it = routingOps.find(key); it != routingOps.end()) {
        if (routing) (routing->*(it->second))();
        // A new effect type also concerns the parameter page. "TypeIndex" has nine characters, and
        // the size test keeps the subtraction from wrapping below zero. For "efxVarTypeIndex", 15
        // characters long, the comparison starts at 6 and matches; for "efxReturnVar" it starts at
        // 3, finds "ReturnVar" and does not.
        if (page && key.size() > 9 && key.compare(key.size() - 9, 9, "TypeIndex") == 0) page->updateType();
        return;
    }
    // "efxVarParam1" ... "efxRevParam16": the page of that block, when it is the one shown.
    for (const auto& [prefix, subMenu] : {std::pair<std::string_view, std::int64_t>{"efxVarParam", kEffectVariationPage},
                                          {"efxChoParam", kEffectChorusPage},
                                          {"efxRevParam", kEffectReverbPage}}) {
        if (!startsWith(key, prefix)) continue;
        // Reads the number behind the prefix: "efxChoParam7" gives 7, which becomes index 6 on the
        // page. Without digits atoi returns 0, which the range test rejects.
        const int n = std::atoi(key.c_str() + prefix.size());
        // One view serves all three effect blocks, so the parameter is refreshed only while the
        // sub-menu stands on its own block. Otherwise a chorus value, for example, would refresh
        // the same slot of the reverb page.
        if (n >= 1 && n <= 16 && page && model::ViewStates::sharedInstance().effectSubMenu() == subMenu)
            page->updateParameterAtIndex(n - 1);
        // No key can start with two of these prefixes, so the search ends here whether or not
        // anything was refreshed.
        return;
    }
}

// The part number goes to the mixer, the song view and the voice link check. The part edit and
// recording panels are told to refresh whichever part changed.
void ControllerModelView::trackModelDidChange(const std::string& key, std::int64_t part, const model::ModelChange&) {
    auto* partEdit = parts_.widget<panels::PartEditView>(kMainViewPartEdit, true);
    auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true);
    auto* mixer = parts_.widget<panels::MixerView>(kMainViewMixer, true);
    // Slider keys are dealt with completely in this block, which always returns; the comparisons
    // further down are for the other keys.
    if (const auto it = partSliders().find(key); it != partSliders().end()) {
        if (partEdit) partEdit->updateSlider(it->second);
        if (rec) rec->partEditView().updateSlider(it->second);
        if (!mixer) return;
        // Only five of the fifteen slider keys have a mixer control. A key such as "varDry" or
        // "aegAttack" passes through this chain without a match.
        if (key == "volume") mixer->updateVolumeAtIndex(part);
        else if (key == "pan") mixer->updatePanAtIndex(part);
        else if (key == "varSend") mixer->updateVariationSendAtIndex(part);
        else if (key == "choSend") mixer->updateChorusSendAtIndex(part);
        else if (key == "revSend") mixer->updateReverbSendAtIndex(part);
        return;
    }
    if (key == "trackName" || key == "muteSwitch" || key == "interAppAudioOutChannel") {
        update(kMainViewTrack);
    } else if (key == "voiceLink") {
        update(kMainViewTrack);
        // Beyond the part's cell, a voice link affects which buttons are enabled, and the helper
        // settles that for the current part.
        voiceLinkDidUpdateOnTrackAtIndex(part);
    } else if (key == "trackVcePgm") {
        update(kMainViewTrack);
        if (auto* voices = parts_.widget<content::views::standin::VoiceSelectView>(kMainViewPartVoice, true))
            voices->updateSelectedVoice();
        if (rec) rec->updateVoice();
    } else if (key == "activePhrase") {
        // The song view is told which part it concerns, so only that part's mute state is worked
        // out again.
        if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true))
            song->updateSongMuteStateOfTrackAtIndex(part);
    } else if (key == "portamentSwitch") {
        if (partEdit) partEdit->updatePortamentoButton();
        if (rec) rec->partEditView().updatePortamentoButton();
    } else if (key == "monoPoly") {
        if (partEdit) partEdit->updateMonoPolyButton();
        if (rec) rec->partEditView().updateMonoPolyButton();
    } else if (key == "pitchBendRange") {
        if (partEdit) partEdit->updatePitchBendRange();
        if (rec) rec->partEditView().updatePitchBendRange();
    }
}

// The section number is not used: the views are refreshed whichever section changed. Both edit
// panels are looked up first because several keys need them, and either may be null.
void ControllerModelView::sectionModelDidChange(const std::string& key, std::int64_t, const model::ModelChange&) {
    auto* chord = parts_.widget<panels::SectionEditChordView>(kMainViewSectionEditChord, true);
    auto* other = parts_.widget<panels::SectionEditOtherView>(kMainViewSectionEditOther, true);
    using content::views::standin::ContentListView;
    if (key == "sectionName") {
        update(kMainViewSection);
        if (auto* list = parts_.widget<ContentListView>(kMainViewSectionSelect, true)) list->updateContentName();
        if (other) other->updateSectionNameField();
        if (auto* list = parts_.widget<ContentListView>(kMainViewSectionSave, true)) list->updateContentName();
    } else if (key == "category") {
        if (other) other->updateCategory();
        if (auto* list = parts_.widget<ContentListView>(kMainViewSectionSave, true)) list->updateCategory();
    } else if (key == "sectionLength") {
        update(kMainViewSection);
        // A section's length sets the highlighted stretch of the chord lane, so only that area is
        // refreshed, in whichever panel has a lane.
        if (chord)
            if (auto* lane = chord->chordFlowView()) lane->updateHighlightedArea();
        if (other) {
            other->updateSectionLength();
            if (auto* lane = other->chordFlowView()) lane->updateHighlightedArea();
        }
    } else if (key == "sectionChords") {
        // Reached only with a valid first chord (the observer mends slot 0 first).
        if (chord) chord->updateChord();
        if (other) other->updateChordLabel();
    }
}

// The phrase number is needed only to find the phrase's cell in the grid. The edit panels, the
// content lists and the recording panel are refreshed without it.
void ControllerModelView::phraseModelDidChange(const std::string& key, std::int64_t phrase, const model::ModelChange&) {
    using content::views::standin::ContentListView;
    auto* other = parts_.widget<panels::PhraseEditOtherView>(kMainViewPhraseEditOther, true);
    auto* remix = parts_.widget<panels::PhraseEditRemixView>(kMainViewPhraseEditRemix, true);
    auto* chord = parts_.widget<panels::PhraseEditChordView>(kMainViewPhraseEditChord, true);
    auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true);
    // chordView() is reached through the recording panel, so its address can be taken only when
    // that panel exists.
    panels::PhraseEditChordView* recChord = rec ? &rec->chordView() : nullptr;
    // The chord settings appear twice, in the phrase edit panel and inside the recording panel.
    // Passing the member function here keeps the two in step and skips whichever is absent.
    auto bothChords = [&](void (panels::PhraseEditChordView::*op)()) {
        if (chord) (chord->*op)();
        if (recChord) (recChord->*op)();
    };
    if (key == "phraseName") {
        if (auto* list = parts_.widget<ContentListView>(kMainViewPhraseSelect, true)) list->updateContentName();
        if (other) other->updatePhraseName();
        if (auto* list = parts_.widget<ContentListView>(kMainViewPhraseSave, true)) list->updateContentName();
    } else if (key == "phraseLength") {
        // The cell shows the phrase's length in measures, so it follows along with the edit and
        // recording panels.
        if (PhraseButton* cell = phraseCell(phrase, true)) cell->updateMeasureLabel();
        if (other) other->updateLength();
        if (rec) rec->updatePhraseLength();
    } else if (key == "category") {
        if (other) other->updateCategory();
        if (auto* list = parts_.widget<ContentListView>(kMainViewPhraseSave, true)) list->updateCategory();
    } else if (key == "transpose") {
        if (other) other->updateTranspose();
    } else if (key == "playMode") {
        if (other) other->updatePhrasePlayMode();
    } else if (key == "phraseVcePgm") {
        if (auto* voices = parts_.widget<content::views::standin::VoiceSelectView>(kMainViewPhraseVoice, true))
            voices->updateSelectedVoice();
        if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true)) roll->updateSelectedVoice();
        if (rec) rec->updateVoice();
    } else if (key == "remixVariation" || key == "remix2Variation") {
        if (remix) remix->updateRemixButtonsSelection();
        // The lock icons on the cell depend on the remix variation, so a change made in the remix
        // panel has to reach the grid as well.
        if (PhraseButton* cell = phraseCell(phrase, true)) cell->updateLockIcons();
    } else if (key == "remixPosition" || key == "remix2Position") {
        if (remix) remix->updateMeasureSwitch();
    } else if (key == "remixType" || key == "remix2Type") {
        if (remix) remix->updateType();
    } else if (key == "sourceChordIsThru" || key == "sourceChordRoot" || key == "sourceChordType") {
        bothChords(&panels::PhraseEditChordView::updateChord);
    } else if (key == "chordType") {
        bothChords(&panels::PhraseEditChordView::updateTypeView);
    } else if (key == "chordRetrigger") {
        bothChords(&panels::PhraseEditChordView::updateRetriggerButton);
    } else if (key == "chordHighKey") {
        bothChords(&panels::PhraseEditChordView::updateHighKeyView);
    } else if (key == "chordHighLimit") {
        bothChords(&panels::PhraseEditChordView::updateHighLimitView);
    } else if (key == "chordLowLimit") {
        bothChords(&panels::PhraseEditChordView::updateLowLimitView);
    }
}

void ControllerModelView::songPhraseModelDidChange(const std::string& key, std::int64_t, const model::ModelChange&) {
    if (key != "voicePgm") return;  // the block's place and length reach the song view through its redraw
    // The piano roll and the recording panel both show the voice of the block being edited, so
    // both follow it.
    if (auto* roll = parts_.widget<timeline::PianoRollView>(kMainViewPianoRoll, true)) roll->updateSelectedVoice();
    if (auto* rec = parts_.widget<panels::RecView>(kMainViewRec, true)) rec->updateVoice();
}

void ControllerModelView::updatePhraseCellImages(std::int64_t phrase, std::int64_t colour) {
    if (PhraseButton* cell = phraseCell(phrase, true)) cell->updateImagesWithTrackColorIndex(colour);
}

// Returns nullopt when there is no cell to ask, which keeps that case apart from every real state
// number. A hidden grid still answers.
std::optional<std::int32_t> ControllerModelView::phraseCellState(std::int64_t phrase) const {
    const PhraseButton* cell = phraseCell(phrase, false);
    if (!cell) return std::nullopt;
    return cell->state();
}

// Without a cell the new state is dropped, not kept for later; a caller that needs to know can ask
// phraseCellState first.
void ControllerModelView::setPhraseCellState(std::int64_t phrase, std::int32_t state) {
    if (PhraseButton* cell = phraseCell(phrase, false)) cell->setState(state);
}

// A missing name means an empty text on the cell. Name, lock icons and measure label are renewed
// together, since all three depend on whether the phrase holds anything.
void ControllerModelView::phraseValidityDidChange(std::int64_t phrase, const model::OptString& name) {
    if (PhraseButton* cell = phraseCell(phrase, true)) {
        cell->setPhraseName(name ? QString::fromStdString(*name) : QString());
        cell->updateLockIcons();
        cell->updateMeasureLabel();
    }
    if (auto* list = parts_.widget<content::views::standin::ContentListView>(kMainViewPhraseSelect, true))
        list->updateSelectedContent();
    // Outside the cell and list tests, so the section place is refreshed even when neither of them
    // is visible.
    update(kMainViewSection);
}

// Brings everything that depends on the current phrase up to date: button enablement, the phrase
// list's name and, in some views, the edit target.
void ControllerModelView::selectedPhraseDidUpdate(std::int64_t phrase) {
    auto& models = model::ModelManager::sharedManager();
    // Only the phrase the model has as current counts. If the report says 12 while crPhrase() is
    // already 13, nothing below runs.
    if (phrase != models.appModel().crPhrase()) return;
    if (auto* selector = parts_.widget<ViewSelectionView>(kMainViewViewSelection, false))
        selector->updateButtonEnablement();
    if (auto* bar = parts_.widget<SubMenuView>(kMainViewPhraseSubMenu, false)) bar->updateButtonEnablement();
    if (auto* list = parts_.widget<content::views::standin::ContentListView>(kMainViewPhraseSelect, true))
        list->updateContentName();
    const std::int32_t shown = model::ViewStates::sharedInstance().selectedView();
    // Only with views 0 to 2 selected does the edit target follow the phrase; with any other view
    // it stays as it is. The target is set before the transport bar is refreshed, so that its
    // buttons are chosen for the new target.
    if (shown >= 0 && shown <= 2) {
        model::updateCurrentEditTarget();
        if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false)) bar->updateButtonVisibilities();
    }
}

// Runs after the current part has changed. It moves the part edit panel to the new part, renews
// button enablement through the voice link helper and clears the touched controls.
void ControllerModelView::selectedTrackDidUpdate(std::int64_t part) {
    update(kMainViewPartVoice);
    if (PlaceView* partEdit = parts_.places.viewAtIndex(kMainViewPartEdit, true)) {
        // The panel holds on to a part's model, so the new one must be set before update(); in the
        // other order it would be refreshed from the part selected before.
        partEdit->setTrackModel(model::ModelManager::sharedManager().trackModelAtIndex(part));
        partEdit->update();
    }
    // The helper checks `part` against the current part itself, so a report that has been
    // overtaken stops there.
    voiceLinkDidUpdateOnTrackAtIndex(part);
    // The reports object can be absent, hence the test. Controls touched for the previous part
    // must not count for the new one.
    if (parts_.reports) parts_.reports->clearTouchedControls();
}

// Refreshes button enablement in two steps: the view selector when the part is the current one,
// and the phrase sub-menu only when the current phrase belongs to that part too.
void ControllerModelView::voiceLinkDidUpdateOnTrackAtIndex(std::int64_t part) {
    const auto& app = model::ModelManager::sharedManager().appModel();
    if (part != app.crTrack()) return;
    if (auto* selector = parts_.widget<ViewSelectionView>(kMainViewViewSelection, false))
        selector->updateButtonEnablement();
    // Phrases are numbered across eight parts, so the remainder gives the part: phrase 19 belongs
    // to part 3, as 19 = 2 * 8 + 3. With part 3 current the sub-menu is refreshed; with part 4 the
    // method ends here.
    if (part != app.crPhrase() % 8) return;
    if (auto* bar = parts_.widget<SubMenuView>(kMainViewPhraseSubMenu, false)) bar->updateButtonEnablement();
}

// Gives a copy of the song view's four paste values at this moment, which does not follow later
// changes. nullopt means there is no song view, as opposed to one with nothing to paste.
std::optional<SongViewPasteState> ControllerModelView::songViewPasteState() const {
    auto* song = parts_.widget<timeline::SongView>(kMainViewSong, false);
    if (!song) return std::nullopt;
    return SongViewPasteState{song->creatingNewPhrase(), song->droppingSection(), song->pasting(),
                              song->pastingSectionIndex()};
}

void ControllerModelView::updateSongBlockInfoAtIndex(std::int64_t block) {
    if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, true)) song->updateSongBlockInfoAtIndex(block);
}

// With `hosting` set the instrument app is first requested for the part, provided the part has a
// model. The track place and the voice list's button are refreshed either way, so they also follow
// when an app is taken off.
void ControllerModelView::instrumentAppDidChangeOnTrack(std::int64_t part, bool hosting) {
    if (hosting)
        if (model::TrackModel* track = model::ModelManager::sharedManager().trackModelAtIndex(part))
            parts_.handlers.setInstrumentAppToTrackAtIndex(part, *track);
    update(kMainViewTrack);
    if (auto* voices = parts_.widget<content::views::standin::VoiceSelectView>(kMainViewPartVoice, false))
        voices->updateInstrumentAppButton();
}

void ControllerModelView::showErrorDialog(const std::string& textKey) {
    parts_.dialogs.showMessage("Error", textKey, "OK");
}

// Asks a yes/no question and returns at once; `answer` is called later, with true for YES. The
// dialog's own flag means cancelled, so it is inverted on the way.
void ControllerModelView::showConfirmationDialog(const std::string& textKey, std::function<void(bool)> answer) {
    auto* dialog = new app::ModalDialogView(app::ModalDialogType::ModalDialogTypeConfirmation,
                                            QStringLiteral("Confirmation"), QStringLiteral("NO"),
                                            QStringLiteral("YES"), false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString(textKey)));
    dialog->showWithConfirmationResult([answer = std::move(answer)](bool cancelled) { answer(!cancelled); });
    // A dialog that could not be shown would have nobody to close it, so it is deleted here. The
    // caller then gets no answer and must not depend on one.
    if (!dialog->isShown()) delete dialog;
}

// Both directions begin by emptying the user phrase and section lists, because their entries
// describe the storage being left. Switching on then starts monitoring the cloud; switching off
// stops it and registers the local content again.
void ControllerModelView::cloudSwitchDidTurn(bool on) {
    auto& cloud = content::CloudManager::instance();
    auto& databases = content::standin::UserContentDatabases::sharedManager();
    auto& indicator = app::FullScreenIndicatorView::sharedView();
    databases.removeAllUserPhraseInfo();
    databases.removeAllUserSectionInfo();
    if (on) {
        indicator.show();
        indicator.setProgress(0);
        // The upload permission and the one-shot flag are set before monitoring starts, so that
        // they already hold for its first result.
        parts_.controller.setCanUploadContent(true);
        cloud.setIsOneShot(true);
        cloud.startMonitoring();
        // Switching on ends here with the overlay still up; the timed hide below belongs to
        // switching off only.
        return;
    }
    // Monitoring stops before the local registration is queued, so that the cloud's reports and
    // the local entries do not fill the same lists together.
    cloud.stopMonitoring();
    indicator.show();
    indicator.setProgress(0);
    // The registration runs on the screen's user-content queue holding only
    // its own handle; the views follow on the main queue.
    std::shared_ptr<app::UserContentRegistration> registration = parts_.controller.userContentRegistration();
    // The shared pointer is copied into the task and `this` is not captured, so the registration
    // stays alive until the task is done even if the screen goes first.
    parts_.cloudQueue->async([registration] {
        // The registration finishes before the main-queue step is queued, so the overlay cannot be
        // hidden while entries are still being added.
        registration->addLocalUserContentInfo();
        dispatch::mainQueue()->async([] {
            // The user databases' stand-in has no local folders to copy the
            // cloud's phrases and phrase sets into, so nothing is copied yet.
            downloadAllUserContentToLocal({}, {}, {}, {}, model::store::FileManager::cloud());
            // The overlay is fetched again through sharedView() instead of being captured, so this
            // delayed step holds no reference from the earlier call.
            dispatch::mainQueue()->after(kIndicatorHideDelay, [] { app::FullScreenIndicatorView::sharedView().hide(); });
        });
    });
}

}  // namespace nw::mainscreen
