/*
 * Keeps an integer tag in a dynamic property on each tagged widget and searches widget trees for
 * it.
 */
#include "app/controls/views/ViewTags.h"

#include <QVariant>
#include <QWidget>

namespace nw::app {

namespace {
constexpr const char* kTagProperty = "nwViewTag";
}

void setViewTag(QWidget* view, int tag) {
    if (view) view->setProperty(kTagProperty, tag);
}

int viewTag(const QWidget* view) { return view ? view->property(kTagProperty).toInt() : 0; }

// Tag 0 also matches untagged widgets, so an untagged `in` is returned at once.
QWidget* viewWithTag(QWidget* in, int tag) {
    if (!in) return nullptr;
    if (viewTag(in) == tag) return in;
    for (QWidget* w : in->findChildren<QWidget*>()) {
        if (viewTag(w) == tag) return w;
    }
    return nullptr;
}

}  // namespace nw::app
