// Stand-ins for the pages of the app settings, until the settings screens
// land: the three system pages (general, MIDI, metronome) and the project
// file page. Each draws its name and records its calls. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "content/views/RecordingView.h"
#include "platform/foundation/PropertyList.h"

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

// The project file page; isHidden() is the widget's own.
class AppConfigFileView : public RecordingView {
public:
    explicit AppConfigFileView(QWidget* parent = nullptr);
    void updateLocalFiles();
    void updateCloudFilesWithFilePathURL(const std::vector<std::string>& cloudProjectPaths);
    bool loadingCloudProject() const { return loadingCloudProject_; }
    void setLoadingCloudProject(bool loading);
    // `info` is a project file info (model/ProjectFileInfo.h). Loads nothing:
    // records the name and location and answers false.
    bool loadFileWithInfo(const plist::Dictionary& info);

private:
    bool loadingCloudProject_ = false;
};

}  // namespace nw::content::views::standin
