// The base of the stand-ins for the view selector and the sub-menu bars,
// until the main screen's own bars land. It draws its name and a
// column of labelled buttons; a click on a button (or update) selects it and
// calls the tap handler, with a second tap on the selected button ignored
// unless shouldUpdateSelectedButton is set. update() selects what ViewStates
// remembers (the sub-menu bars take the remembered item as it stands). Each
// call is recorded. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/views/RecordingView.h"

namespace nw::mainscreen::standin {

// A column of buttons numbered first..first+count-1.
class ButtonColumnView : public content::views::standin::RecordingView {
public:
    using TapHandler = std::function<void(std::int32_t)>;

    void setTapHandler(TapHandler handler);
    bool shouldUpdateSelectedButton() const { return shouldUpdateSelectedButton_; }
    void setShouldUpdateSelectedButton(bool should) { shouldUpdateSelectedButton_ = should; }
    // -1 before the first tap.
    std::int32_t selectedItem() const { return selected_; }
    std::int32_t firstItem() const { return first_; }
    std::int32_t itemCount() const { return static_cast<std::int32_t>(labels_.size()); }
    // Where item's button is drawn (for clicks in tests).
    QRect buttonRect(std::int32_t item) const;
    // The tap rule; an item outside the column does nothing.
    void tapItem(std::int32_t item);

protected:
    ButtonColumnView(std::string name, std::int32_t first, std::vector<std::string> labels, QWidget* parent);
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    std::int32_t first_;
    std::vector<std::string> labels_;
    TapHandler handler_;
    std::int32_t selected_ = -1;
    bool shouldUpdateSelectedButton_ = false;
};

}  // namespace nw::mainscreen::standin
