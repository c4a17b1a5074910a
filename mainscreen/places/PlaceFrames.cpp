/*
 * Answers frame queries from two sources: a table of literal rectangles, searched first, and a
 * switch that builds the remaining frames from the device's shared quantities. placeOrigin reuses
 * placeFrame and zeroes the size, except for the sub-menu bars, which have a small table of their
 * own. Frame images are worked out separately, from the sizes passed in. Nothing here keeps state,
 * so calls may come in any order.
 */
#include "mainscreen/places/PlaceFrames.h"

#include "mainscreen/places/MainViewIndex.h"

namespace nw::mainscreen {

using model::DeviceClass;

namespace {

// Column of a three-class table: tablet, phone, short phone.
std::size_t column(DeviceClass device) {
    switch (device) {
    case DeviceClass::Tablet: return 0;
    case DeviceClass::Phone: return 1;
    case DeviceClass::ShortPhone: return 2;
    }
    // A value that matches no case takes the tablet column, in step with the fallback in
    // placeQuantities.
    return 0;
}

// One row per place; rect is indexed by column(), so the rectangles must stay in the order tablet,
// phone, short phone.
struct Fixed {
    std::int64_t place;
    PlaceRect rect[3];
};

// Places whose frames stand as numbers in every class.
constexpr Fixed kFixed[] = {
    {4, {{4, 0, 1020, 76}, {0, 0, 568, 36}, {0, 0, 480, 36}}},
    {5, {{0, 85, 110, 684}, {2, 41, 61, 278}, {0, 41, 56, 278}}},
    {6, {{108, 85, 168, 560}, {66, 54, 89, 186}, {54, 54, 74, 186}}},
    {10, {{108, 655, 166, 112}, {66, 246, 89, 74}, {54, 246, 73, 74}}},
    {26, {{288, 67, 726, 575}, {162, 43, 401, 196}, {135, 43, 340, 196}}},
    {27, {{293, 66, 712, 576}, {163, 44, 400, 196}, {134, 44, 338, 196}}},
    {33, {{20, 44, 986, 676}, {7, 22, 550, 268}, {8, 22, 464, 268}}},
    {34, {{20, 44, 986, 676}, {7, 22, 550, 268}, {8, 22, 464, 268}}},
};

constexpr PlaceRect kSubMenuOrigin[3] = {{110, 87, 0, 0}, {66, 40, 0, 0}, {54, 40, 0, 0}};

}  // namespace

PlaceQuantities placeQuantities(DeviceClass device) {
    // The braces fill PlaceQuantities by position, so the numbers must follow its field order: for
    // the tablet, 282 is contentLeft and 660 is sectionStripTop.
    switch (device) {
    case DeviceClass::Tablet: return {282, 62, 730, 695, 560, 20, 660};
    case DeviceClass::Phone: return {161, 43, 402, 268, 186, 10, 249};
    case DeviceClass::ShortPhone: return {133, 43, 340, 268, 186, 10, 249};
    }
    return placeQuantities(DeviceClass::Tablet);
}

std::optional<PlaceRect> placeFrame(std::int64_t place, DeviceClass device) {
    // The table wins: a place listed there never reaches the switch below.
    for (const Fixed& f : kFixed) {
        if (f.place == place) return f.rect[column(device)];
    }
    const PlaceQuantities q = placeQuantities(device);
    const bool tablet = device == DeviceClass::Tablet;
    const double L = q.contentLeft, T = q.contentTop, W = q.contentWidth;
    switch (place) {
    case kMainViewSection:
        return PlaceRect{L, q.sectionStripTop, W, tablet ? 101.0 : 65.0};
    // On a phone x is 161 - 1 = 160 and the width 402 + 1 = 403, so the right edge stays at 563.
    case kMainViewKeyboard:
        // On phones the keyboard reaches one point further left.
        return tablet ? PlaceRect{L, q.sectionStripTop, W, 96} : PlaceRect{L - 1, q.sectionStripTop, W + 1, 64};
    case kMainViewPhrase:
        return PlaceRect{L, tablet ? 82.0 : 53.0, W, q.gridHeight};
    case kMainViewPhraseSelect:
    case kMainViewPhraseEditRemix:
    case kMainViewPhraseEditChord:
    case kMainViewPhraseEditOther:
    case kMainViewPhraseSave:
    case kMainViewSectionEditChord:
    case kMainViewSectionEditOther:
    case kMainViewSectionSave:
    case kMainViewEffectVarChoRev:
        return PlaceRect{L, T, W, q.panelHeight};
    case kMainViewPhraseVoice:
    case kMainViewPartVoice:
    case kMainViewPartEdit:
    case kMainViewSectionSelect:
        // Tablet: 560 + 20 = 580. Both phones: 186 + 10 = 196.
        return PlaceRect{L, T, W, q.gridHeight + q.tallPanelMargin};
    case kMainViewEffectConnect:
        return PlaceRect{L, T, W, tablet ? 695.0 : 272.0};
    default:
        return std::nullopt;
    }
}

std::optional<PlaceRect> placeOrigin(std::int64_t place, DeviceClass device) {
    if (place >= kMainViewPhraseSubMenu && place <= kMainViewEffectSubMenu) return kSubMenuOrigin[column(device)];
    auto frame = placeFrame(place, device);
    if (!frame) return std::nullopt;
    return PlaceRect{frame->x, frame->y, 0, 0};
}

std::optional<PlaceRect> frameImagePlaceFrame(std::int64_t place, double backgroundWidth, double backgroundHeight,
                                              double imageWidth, double imageHeight) {
    switch (place) {
    case kMainViewFrameImage:
    case kMainViewFrameBarImage:
        // A 742 x 120 image on a 1024 x 768 background lands at x 282, y 648.
        return PlaceRect{backgroundWidth - imageWidth, backgroundHeight - imageHeight, imageWidth, imageHeight};
    case kMainViewSectionEditFrameBarImage:
        return PlaceRect{backgroundWidth - imageWidth, 127, imageWidth, imageHeight};
    default:
        return std::nullopt;
    }
}

}  // namespace nw::mainscreen
