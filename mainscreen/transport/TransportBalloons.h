// The transport bar's balloon buttons and the phones' tool toggle, without
// widgets: the selection button (1204) and the project and app settings
// buttons (1205, 1206) stay selected while their balloon shows; a balloon
// that refuses to show (another one is up) leaves its button as it was; a
// tap on a selected button does nothing. On phones the tool button swaps
// the transport area for the tool area. Main thread only.
#pragma once

namespace nw::mainscreen {

// What the bar's two balloons and its delegate answer.
class TransportBalloonHost {
public:
    virtual ~TransportBalloonHost() = default;
    // False when the balloon would not show (one balloon at a time).
    virtual bool showSelectionBalloon() = 0;
    virtual bool showConfigBalloon(bool projectSettings) = 0;
    // Hiding a shown balloon brings its will-disappear call back here.
    virtual void hideSelectionBalloon() = 0;
    virtual void hideConfigBalloon() = 0;
    // The bar's delegate.
    virtual void configBalloonDidAppear(bool projectSettings) = 0;
    virtual void configBalloonDidDisappear() = 0;
};

struct TransportBalloonButtons {
    bool selectionSelected = false;
    bool projectSelected = false;
    bool appSelected = false;
    bool toolSelected = false;       // phones only
    bool transportAreaShown = true;  // tablets show both areas at once
    bool toolAreaShown = true;
    bool operator==(const TransportBalloonButtons&) const = default;
};

class TransportBalloons {
public:
    TransportBalloons(TransportBalloonHost& host, bool phone);

    void selectionButtonTapped();
    void projectButtonTapped() { configButtonTapped(true); }
    void appButtonTapped() { configButtonTapped(false); }
    // The balloons' own closing (a tap outside, or a hide).
    void selectionBalloonWillDisappear();
    void configBalloonWillDisappear();
    // "dismiss_config_balloon".
    void dismissConfigBalloon();
    void toolButtonTapped();
    // Opens the app settings as if their button were tapped; nothing when
    // the button is missing or hidden (`appButtonShown`) or already selected.
    void showAppConfigView(bool appButtonShown);

    const TransportBalloonButtons& buttons() const { return buttons_; }

private:
    void configButtonTapped(bool projectSettings);

    TransportBalloonHost& host_;
    bool phone_;
    TransportBalloonButtons buttons_;
};

}  // namespace nw::mainscreen
