/*
 * Each update method here only passes its own name to record(), so a caller's requests leave a
 * trace while no setting is read and no control changes. The recorded strings are written by hand
 * and have to be kept equal to the method names.
 */
#include "content/views/AppConfigPages.h"

#include "model/ProjectFileInfo.h"

namespace nw::content::views::standin {

// The first string repeats the class name and the second is a separate label; renaming the class
// changes neither.
SystemGeneralView::SystemGeneralView(QWidget* parent) : RecordingView("SystemGeneralView", "general", parent) {}
void SystemGeneralView::updateSoundButton() { record("updateSoundButton"); }
void SystemGeneralView::updateBackgroundPlayButton() { record("updateBackgroundPlayButton"); }
void SystemGeneralView::updateRecordingSettings() { record("updateRecordingSettings"); }
void SystemGeneralView::updateOperationSettings() { record("updateOperationSettings"); }
void SystemGeneralView::updateMidiSyncSettings() { record("updateMidiSyncSettings"); }
void SystemGeneralView::updateCloudButton() { record("updateCloudButton"); }

// Same pattern as the general page, with its own pair of strings.
SystemMidiView::SystemMidiView(QWidget* parent) : RecordingView("SystemMidiView", "MIDI", parent) {}
void SystemMidiView::updateWirelessPortNameLabel() { record("updateWirelessPortNameLabel"); }
void SystemMidiView::updateMidiPortList() { record("updateMidiPortList"); }
void SystemMidiView::updateHardwareNameLabel() { record("updateHardwareNameLabel"); }

SystemMetronomeView::SystemMetronomeView(QWidget* parent) : RecordingView("SystemMetronomeView", "metronome", parent) {}
void SystemMetronomeView::updateMetronomeSyncButtons() { record("updateMetronomeSyncButtons"); }
void SystemMetronomeView::updateMetronomeSettings() { record("updateMetronomeSettings"); }

}  // namespace nw::content::views::standin
