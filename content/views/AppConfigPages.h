// Stand-ins for the system pages of the app settings, until the settings
// screens land: general, MIDI and metronome (the project file page is the
// real AppConfigFileView). Each draws its name and records its calls. Main
// thread only.
#pragma once

#include "content/views/RecordingView.h"

namespace nw::content::views::standin {

class SystemGeneralView : public RecordingView {
public:
    explicit SystemGeneralView(QWidget* parent = nullptr);
    void updateSoundButton();
    void updateBackgroundPlayButton();
    void updateRecordingSettings();
    void updateOperationSettings();
    void updateMidiSyncSettings();
    void updateCloudButton();
};

class SystemMidiView : public RecordingView {
public:
    explicit SystemMidiView(QWidget* parent = nullptr);
    void updateWirelessPortNameLabel();
    void updateMidiPortList();
    void updateHardwareNameLabel();
};

class SystemMetronomeView : public RecordingView {
public:
    explicit SystemMetronomeView(QWidget* parent = nullptr);
    void updateMetronomeSyncButtons();
    void updateMetronomeSettings();
};

}  // namespace nw::content::views::standin
