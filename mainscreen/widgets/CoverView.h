// A half-transparent black cover laid over controls that cannot be used
// now; it takes the touches meant for what it covers. Main thread only.
#pragma once

#include <QWidget>

namespace nw::mainscreen {

class CoverView : public QWidget {
public:
    explicit CoverView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nw::mainscreen
