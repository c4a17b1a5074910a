// The MIDI page of the app settings: three list buttons on the left (the
// connected ports with their input and output switches, the network MIDI
// sessions found nearby, the external hardware instrument) and one table on
// the right showing the list chosen. The page only writes AppModel and the
// port hub; the main screen redraws it through the update operations when
// midiPortMaps, networkPortName or externalDevice change.
//
// There is no Bluetooth LE MIDI pairing button: the platform offers no
// pairing view, so MainViewController::isCentralBTMidiAvailable is false and
// the button is never made.
//
// Main thread only: the browser reports from a main-queue timer and the
// delayed row selections run on the main queue.
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "midi/MidiNetworkBrowser.h"
#include "midi/MidiNetworkPortInfo.h"
#include "platform/foundation/PropertyList.h"

class QLabel;

namespace nw::app {
class CustomButton;
}

namespace nw::content::views {

class MidiListCell;
class MidiListTable;

enum AppConfigMidiListType : std::int32_t {
    kAppConfigMidiListPort = 0,
    kAppConfigMidiListWireless = 1,
    kAppConfigMidiListHardware = 2,
};

class AppConfigSystemMidiView : public QWidget, public midi::MidiNetworkBrowserDelegate {
public:
    static constexpr int kPortListButtonTag = 4700, kWirelessListButtonTag = 4701, kHardwareListButtonTag = 4702;
    static constexpr int kWirelessNameLabelTag = 4703, kHardwareNameLabelTag = 4704;
    static constexpr int kInputButtonTag = 4705, kOutputButtonTag = 4706, kSearchingIndicatorTag = 4707;

    AppConfigSystemMidiView(const QRect& frame, QWidget* parent = nullptr);
    ~AppConfigSystemMidiView() override;

    // Rebuilds midiPortMaps from the hub's ports (the model change refreshes
    // the port list), then both labels.
    void update();
    // Refills the port list from the connected entries of midiPortMaps and
    // reloads the table when the port list is shown.
    void updateMidiPortList();
    // Label 4703: networkPortName, or "----".
    void updateWirelessPortNameLabel();
    // Label 4704: the name of externalDevice ("----" for a value no row holds).
    void updateHardwareNameLabel();

    // The actions, as the controls run them.
    void listChangeButtonDidTap(app::CustomButton& sender);
    void inputOutputButtonDidTap(app::CustomButton& sender);
    // Selects a row without scrolling; a negative row does nothing.
    void selectRowAtIndex(std::int64_t row);
    void didSelectRowAtIndex(std::int64_t row);

    static std::int64_t hardwareParameterFromDisplay(std::int64_t row);
    static std::int64_t hardwareDisplayFromParameter(std::int64_t parameter);

    // What the table shows, for the screen's owner and its tests.
    AppConfigMidiListType type() const { return type_; }
    bool midiNetworkSearching() const { return midiNetworkSearching_; }
    const midi::MidiNetworkBrowser* midiNetworkBrowser() const { return midiNetworkBrowser_.get(); }
    // Value copies of the connected entries of midiPortMaps as last refilled,
    // in the model's order (a row keeps the entry it was drawn from).
    const std::vector<plist::Dictionary>& midiPortList() const { return midiPortList_; }
    const std::optional<std::vector<midi::MidiNetworkPortInfo>>& wirelessPortList() const {
        return wirelessPortList_;
    }
    std::int64_t numberOfRows() const;
    MidiListTable& tableView() const { return *tableView_; }
    app::CustomButton& listButton(AppConfigMidiListType type) const { return *listButtons_[type]; }
    QLabel& wirelessPortNameLabel() const { return *wirelessLabel_; }
    QLabel& hardwareNameLabel() const { return *hardwareLabel_; }

    // The search under way has ended; a report of any other browser (a
    // dropped search's) is ignored.
    void midiNetworkBrowserFinishedBrowse(midi::MidiNetworkBrowser& browser,
                                          const std::vector<midi::MidiNetworkPortInfo>& services) override;

private:
    void stopSearching();
    // Row selection after the table's reload, on the main queue.
    void selectRowLater(std::int64_t row);
    void reloadTable();
    void configureCell(MidiListCell& cell, std::int64_t row);

    AppConfigMidiListType type_ = kAppConfigMidiListPort;
    std::vector<plist::Dictionary> midiPortList_;
    std::optional<std::vector<midi::MidiNetworkPortInfo>> wirelessPortList_;
    std::unique_ptr<midi::MidiNetworkBrowser> midiNetworkBrowser_;
    bool midiNetworkSearching_ = false;
    MidiListTable* tableView_ = nullptr;
    app::CustomButton* listButtons_[3] = {};
    QLabel* wirelessLabel_ = nullptr;
    QLabel* hardwareLabel_ = nullptr;
    // Guards the delayed row selections against a page gone before they run.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::content::views
