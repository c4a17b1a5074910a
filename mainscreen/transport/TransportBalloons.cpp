/*
 * Keeps the selected and shown flags of the bar's buttons in step with the balloons. A tap asks
 * the host to show a balloon and sets the flag only if it did; the will-disappear calls clear it
 * again, however the balloon closed.
 */
#include "mainscreen/transport/TransportBalloons.h"

namespace nw::mainscreen {

TransportBalloons::TransportBalloons(TransportBalloonHost& host, bool phone) : host_(host), phone_(phone) {
    // Phones start on the transport area, the tool area hidden in its place.
    if (phone_) buttons_.toolAreaShown = false;
}

void TransportBalloons::selectionButtonTapped() {
    if (buttons_.selectionSelected) return;
    if (host_.showSelectionBalloon()) buttons_.selectionSelected = true;
}

void TransportBalloons::configButtonTapped(bool projectSettings) {
    if (projectSettings ? buttons_.projectSelected : buttons_.appSelected) return;
    if (!host_.showConfigBalloon(projectSettings)) return;
    host_.configBalloonDidAppear(projectSettings);
    buttons_.projectSelected = projectSettings;
    buttons_.appSelected = !projectSettings;
}

void TransportBalloons::selectionBalloonWillDisappear() { buttons_.selectionSelected = false; }

void TransportBalloons::configBalloonWillDisappear() {
    host_.configBalloonDidDisappear();
    buttons_.projectSelected = false;
    buttons_.appSelected = false;
}

// The flags are not touched here; configBalloonWillDisappear clears them once the host hides the
// balloon.
void TransportBalloons::dismissConfigBalloon() { host_.hideConfigBalloon(); }

void TransportBalloons::toolButtonTapped() {
    if (!phone_) return;
    buttons_.toolSelected = !buttons_.toolSelected;
    buttons_.toolAreaShown = buttons_.toolSelected;
    buttons_.transportAreaShown = !buttons_.toolSelected;
}

void TransportBalloons::showAppConfigView(bool appButtonShown) {
    if (!appButtonShown || buttons_.appSelected) return;
    if (phone_ && !buttons_.toolAreaShown) toolButtonTapped();
    // Both balloons are hidden first because only one may show at a time; otherwise the host could
    // refuse the app settings and the button would stay unselected.
    host_.hideSelectionBalloon();
    host_.hideConfigBalloon();
    configButtonTapped(false);
}

}  // namespace nw::mainscreen
