// A transport bar over a recording sequencer, the real song model and a
// port of its own, with a delegate that logs into the sequencer's log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/transport/tests/FakeTransportSequencer.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"

namespace nw::mainscreen::testing {

struct LoggingDelegate : TransportToolViewDelegate {
    // A reference, so the bar's reports and the sequencer's entries stand in one list and a test
    // can check their order across both.
    std::vector<std::string>& log;
    explicit LoggingDelegate(std::vector<std::string>& l) : log(l) {}
    using B = app::CustomButton;
    using V = TransportToolView;
    void transportToolViewDidChangePlaybackLocation(V&) override { log.push_back("located"); }
    void transportToolViewDidStartPlaybackWithPlayButton(V&, B&) override { log.push_back("willStart"); }
    void transportToolViewRecKeyboardButtonDidTap(V&, B&) override { log.push_back("recKeyboard"); }
    void transportToolViewConfigBalloonDidAppear(V&, bool project) override {
        log.push_back(project ? "config(project)" : "config(app)");
    }
    void configBalloonDidDissapearOnTransportToolView(V&) override { log.push_back("configGone"); }
    void transportToolViewSelectionToStartButtonDidTap(V&, B&) override { log.push_back("sel:start"); }
    void transportToolViewSelectionToEndButtonDidTap(V&, B&) override { log.push_back("sel:end"); }
    void transportToolViewSelectionPartButtonDidTap(V&, B&) override { log.push_back("sel:part"); }
    void transportToolViewSelectionNoteButtonDidTap(V&, B&) override { log.push_back("sel:note"); }
    void transportToolViewSelectionInvertButtonDidTap(V&, B&) override { log.push_back("sel:invert"); }
    void transportToolViewSelectionAllButtonDidTap(V&, B&) override { log.push_back("sel:all"); }
    void transportToolViewSelectionNoneButtonDidTap(V&, B&) override { log.push_back("sel:none"); }
    void transportToolViewChordButtonDidTap(V&, B&) override { log.push_back("chord"); }
    void transportToolViewExitButtonDidTap(V&, B&) override { log.push_back("exit"); }
};

class TransportBarTest : public app::testing::WidgetTest {
protected:
    // The bar goes first, while everything it links to still exists. The balloon flag and the
    // device class are global to the process, so they are put back here or a phone test would
    // change the tests after it.
    void TearDown() override {
        bar.reset();
        model::setBalloonShowing(false);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // After a device class change, a bar made for it.
    void makeBar() {
        // make_unique builds the new bar before the assignment frees the old one, so without this
        // reset two bars would share the port and the model for a moment.
        bar.reset();
        // The lambda reads the member at each call, so a test can change editTarget without making
        // a new bar.
        bar = std::make_unique<TransportToolView>(
            TransportToolViewLinks{seq, models, states, port, [this] { return editTarget; }});
        // Set after construction, so nothing the constructor does can reach the delegate's log.
        bar->setDelegate(&delegate);
    }
    // Needs a bar, so makeBar() must have run.
    app::CustomButton* button(int tag) const { return bar->buttonWithTag(tag); }

    app::testing::ManualMainClock time;
    // Declared before seq and delegate, which hold references to it.
    std::vector<std::string> log;
    RecordingSequencer seq{log};
    LoggingDelegate delegate{log};
    // The shared instance, so changes to the model outlast a test, while states and port are new
    // for each one.
    model::ModelManager& models = model::ModelManager::sharedManager();
    model::ViewStates states;
    midi::NoteweaveMidiPort port;
    std::int32_t editTarget = model::kEditTargetPart;
    // Last, so it is destroyed before the objects it links to even if TearDown did not run.
    std::unique_ptr<TransportToolView> bar;
};

}  // namespace nw::mainscreen::testing
