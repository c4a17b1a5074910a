/*
 * Computes frames for the dragged picture and decides when it switches between button and drop
 * marker; nothing is remembered between calls, so the caller passes in the picture's present
 * state.
 */
#include "mainscreen/drag/DragPicture.h"

namespace nw::mainscreen::drag {

DragRect pictureFrameAtPoint(double width, double height, DragPoint point) {
    return {point.x - width / 2, point.y - height / 2, width, height};
}

DragRect sectionPictureFrame(double width, double height, DragPoint finger, bool inside, double targetTop) {
    return {finger.x - width / 2, inside ? targetTop : finger.y - height / 2, width, height};
}

DragRect trackPictureFrame(double width, double height, DragPoint finger, bool inside, double stripLeft) {
    return {inside ? stripLeft : finger.x - width / 2, finger.y - height / 2, width, height};
}

DropMarkerStep dropMarkerStep(bool inside, double pictureWidth, bool pictureShowsImage, double buttonWidth,
                              double buttonHeight, double songViewHeight) {
    DropMarkerStep step;
    step.restoreImage = !inside && !pictureShowsImage;
    // A width equal to the button's means the switch has not happened yet, so later calls over the
    // song view ask for no second change. The positive sizes protect the divisions: a 100 by 50
    // button and a song view 400 tall give scales 0.04 and 8.
    if (inside && pictureWidth == buttonWidth && buttonWidth > 0 && buttonHeight > 0) {
        step.change = DropMarkerChange::ToMarker;
        step.scale = {kDropMarkerWidth / buttonWidth, songViewHeight / buttonHeight};
    } else if (!inside && pictureWidth != buttonWidth) {
        step.change = DropMarkerChange::ToButton;
    }
    return step;
}

}  // namespace nw::mainscreen::drag
