/*
 * Picks one of two size tables by device class; the values fill PickerLayout's fields in
 * declaration order, so keep both aligned.
 */
#include "chordassist/picker/PickerLayout.h"

#include "model/AppUtility.h"

namespace nw::chordassist {

PickerLayout PickerLayout::current() {
    if (model::isPhone())
        return {110, 1, 32, 40, 120, 15, 100, 44, 8, 14, 68, 50, 50, 14, 12, 40, 20, 13, 11, 9, 50, 16, 14, 16, 10};
    return {260, 2, 44, 40, 195, 30, 230, 74, 12, 20, 106, 80, 80, 22, 20, 60, 28, 20, 18, 16, 100, 26, 20, 30, 18};
}

}  // namespace nw::chordassist
