// View tags: the fixed numbers by which controls find their own parts (the
// platform's view tags), kept as a property on the widget. Main thread only.
#pragma once

class QWidget;

namespace nw::app {

void setViewTag(QWidget* view, int tag);
int viewTag(const QWidget* view);  // 0 when none was given
// `in` itself or the first widget inside it with the tag, nullptr for none.
QWidget* viewWithTag(QWidget* in, int tag);

}  // namespace nw::app
