// The one in-memory record of transient UI state the screens share: shown
// screens, scroll positions, zooms, tabs, the piano roll's tools, export
// choices. Never saved. The first group returns to its defaults on every
// initializeStates (the main screen calls it when it shows its default view);
// the second keeps the user's choice for the whole run. Defaults that depend
// on the device ask the process-wide device class at that moment, so a test
// that switches the class sees the other figures on the next reset.
// Main thread only.
#pragma once

#include <cstdint>

namespace nw::model {

struct ViewPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ViewPoint&) const = default;
};

// (type, getter, setter suffix, default). DEV(phone, tablet) picks by class.
#define NW_VIEW_STATES_RESET(X)                                                   \
    X(std::int64_t, phraseEditSubMenu, PhraseEditSubMenu, 0)                      \
    X(std::int64_t, sectionEditSubMenu, SectionEditSubMenu, 5)                    \
    X(std::int64_t, effectSubMenu, EffectSubMenu, 9)                              \
    X(double, trackViewContentOffsetY, TrackViewContentOffsetY, 0)                \
    X(double, sectionViewContentOffsetX, SectionViewContentOffsetX, 0)            \
    X(double, simpleKeyboardOffsetX, SimpleKeyboardOffsetX, DEV(1612.0, 3184.0))  \
    X(std::int64_t, phraseSelectTarget, PhraseSelectTarget, 0)                    \
    X(std::int64_t, sectionSelectTarget, SectionSelectTarget, 0)                  \
    X(bool, phraseChordChordTabSelected, PhraseChordChordTabSelected, true)       \
    X(bool, sectionChordKeyboardButton, SectionChordKeyboardButton, false)        \
    X(std::int64_t, phraseRemixSelectedTab, PhraseRemixSelectedTab, 0)            \
    X(std::int64_t, partEditSelectedTab, PartEditSelectedTab, 0)                  \
    X(double, sectionChordFlowScrollOffsetX, SectionChordFlowScrollOffsetX, 0)    \
    X(double, sectionChordFlowScale, SectionChordFlowScale, 1.0)                  \
    X(std::int64_t, sectionChordSelectedBlockIndex, SectionChordSelectedBlockIndex, 0) \
    X(bool, songLocatorSyncButton, SongLocatorSyncButton, true)                   \
    X(double, songContentOffsetX, SongContentOffsetX, 0)                          \
    X(double, songScale, SongScale, 1.0)                                          \
    X(ViewPoint, effectConnectContentOffset, EffectConnectContentOffset, (ViewPoint{})) \
    X(ViewPoint, effectVarContentOffset, EffectVarContentOffset, (ViewPoint{}))   \
    X(ViewPoint, effectChoContentOffset, EffectChoContentOffset, (ViewPoint{}))   \
    X(ViewPoint, effectRevContentOffset, EffectRevContentOffset, (ViewPoint{}))   \
    X(ViewPoint, pianoRollContentOffset, PianoRollContentOffset,                  \
      DEV((ViewPoint{0, 950}), (ViewPoint{0, 1784})))                             \
    X(double, pianoRollScaleX, PianoRollScaleX, 1.0)                              \
    X(double, pianoRollScaleY, PianoRollScaleY, 1.0)                              \
    X(bool, pianoRollSounding, PianoRollSounding, true)                           \
    X(bool, pianoRollDrawable, PianoRollDrawable, false)                          \
    X(bool, pianoRollSnappable, PianoRollSnappable, true)                         \
    X(std::int64_t, pianoRollQuantizeNote, PianoRollQuantizeNote, 3)              \
    X(std::int64_t, pianoRollJobType, PianoRollJobType, 0)                        \
    X(bool, pianoRollJobOffsetMode, PianoRollJobOffsetMode, true)                 \
    X(std::int64_t, pianoRollJobVelocityOffset, PianoRollJobVelocityOffset, 0)    \
    X(std::int64_t, pianoRollJobVelocityFix, PianoRollJobVelocityFix, 100)        \
    X(std::int64_t, pianoRollJobGatetimeOffset, PianoRollJobGatetimeOffset, 0)    \
    X(std::int64_t, pianoRollJobGatetimeFix, PianoRollJobGatetimeFix, 240)        \
    X(std::int64_t, pianoRollJobNoteShift, PianoRollJobNoteShift, 0)              \
    X(double, recModulationValue, RecModulationValue, 0)                          \
    X(bool, acaLocatorSyncButton, AcaLocatorSyncButton, true)

#define NW_VIEW_STATES_KEPT(X)                                                    \
    X(std::int32_t, selectedView, SelectedView, 0)                                \
    X(bool, contentListSortedByName, ContentListSortedByName, true)               \
    X(bool, selectionSingle, SelectionSingle, true)                               \
    X(std::int64_t, appConfigSelectedMainTab, AppConfigSelectedMainTab, 1)        \
    X(std::int64_t, appConfigSelectedSystemTab, AppConfigSelectedSystemTab, 0)    \
    X(std::int64_t, appConfigSystemMidiSelectedList, AppConfigSystemMidiSelectedList, 0) \
    X(bool, appConfigFilePresetSelected, AppConfigFilePresetSelected, true)       \
    X(std::int64_t, appConfigFileExportFormatIndex, AppConfigFileExportFormatIndex, 0) \
    X(bool, appConfigFileExportTypeSong, AppConfigFileExportTypeSong, true)       \
    X(bool, appConfigFileExportToCantor, AppConfigFileExportToCantor, false)      \
    X(ViewPoint, recUpperKeyboardContentOffset, RecUpperKeyboardContentOffset,    \
      DEV((ViewPoint{1859, 0}), (ViewPoint{3330, 0})))                            \
    X(ViewPoint, recLowerKeyboardContentOffset, RecLowerKeyboardContentOffset, (ViewPoint{2388, 0})) \
    X(std::int64_t, recRibbonControllerType, RecRibbonControllerType, 0)          \
    X(bool, mixdownMode, MixdownMode, false)

class ViewStates {
public:
    // The app's one store, made on first use (thread-safe creation only).
    static ViewStates& sharedInstance();
    // A store of its own, for tests: the kept group set first, then the reset.
    ViewStates();
    ViewStates(const ViewStates&) = delete;
    ViewStates& operator=(const ViewStates&) = delete;

    // Back to the first group's defaults; asks the device class again.
    void initializeStates();

#define NW_VIEW_STATES_ACCESSORS(type, name, Name, value)  \
    type name() const { return name##_; }                  \
    void set##Name(type v) { name##_ = v; }
    NW_VIEW_STATES_RESET(NW_VIEW_STATES_ACCESSORS)
    NW_VIEW_STATES_KEPT(NW_VIEW_STATES_ACCESSORS)
#undef NW_VIEW_STATES_ACCESSORS

private:
#define NW_VIEW_STATES_FIELD(type, name, Name, value) type name##_{};
    NW_VIEW_STATES_RESET(NW_VIEW_STATES_FIELD)
    NW_VIEW_STATES_KEPT(NW_VIEW_STATES_FIELD)
#undef NW_VIEW_STATES_FIELD
};

}  // namespace nw::model
