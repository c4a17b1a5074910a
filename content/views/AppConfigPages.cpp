#include "content/views/AppConfigPages.h"

#include "model/ProjectFileInfo.h"

namespace nw::content::views::standin {

SystemGeneralView::SystemGeneralView(QWidget* parent) : RecordingView("SystemGeneralView", "general", parent) {}
void SystemGeneralView::updateSoundButton() { record("updateSoundButton"); }
void SystemGeneralView::updateBackgroundPlayButton() { record("updateBackgroundPlayButton"); }
void SystemGeneralView::updateRecordingSettings() { record("updateRecordingSettings"); }
void SystemGeneralView::updateOperationSettings() { record("updateOperationSettings"); }
void SystemGeneralView::updateMidiSyncSettings() { record("updateMidiSyncSettings"); }
void SystemGeneralView::updateCloudButton() { record("updateCloudButton"); }

SystemMidiView::SystemMidiView(QWidget* parent) : RecordingView("SystemMidiView", "MIDI", parent) {}
void SystemMidiView::updateWirelessPortNameLabel() { record("updateWirelessPortNameLabel"); }
void SystemMidiView::updateMidiPortList() { record("updateMidiPortList"); }
void SystemMidiView::updateHardwareNameLabel() { record("updateHardwareNameLabel"); }

SystemMetronomeView::SystemMetronomeView(QWidget* parent) : RecordingView("SystemMetronomeView", "metronome", parent) {}
void SystemMetronomeView::updateMetronomeSyncButtons() { record("updateMetronomeSyncButtons"); }
void SystemMetronomeView::updateMetronomeSettings() { record("updateMetronomeSettings"); }

AppConfigFileView::AppConfigFileView(QWidget* parent) : RecordingView("AppConfigFileView", "project files", parent) {}
void AppConfigFileView::updateLocalFiles() { record("updateLocalFiles"); }
void AppConfigFileView::updateCloudFilesWithFilePathURL(const std::vector<std::string>& cloudProjectPaths) {
    std::string call = "updateCloudFilesWithFilePathURL:";
    for (std::size_t i = 0; i < cloudProjectPaths.size(); ++i) call += (i ? "," : "") + cloudProjectPaths[i];
    record(std::move(call));
}
void AppConfigFileView::setLoadingCloudProject(bool loading) {
    loadingCloudProject_ = loading;
    record(loading ? "setLoadingCloudProject:YES" : "setLoadingCloudProject:NO");
}
bool AppConfigFileView::loadFileWithInfo(const plist::Dictionary& info) {
    record("loadFileWithInfo:" + model::fileNameOfInfo(info).value_or("") + "@" +
           std::to_string(model::locationOfInfo(info)));
    return false;
}

}  // namespace nw::content::views::standin
