// One cell of the section strip: the section's letter (by display position),
// its name, its length in measures or, while it plays, the current measure
// and the length, the image of its playing state, the ready icon while it
// waits, the chain icon while it plays in chain play, and the selection
// frame. A lower-half tap starts or stops the section, an upper-half tap
// selects it or opens its edit menu, a double tap creates it from the active
// phrases, and a hold posts the drag notifications. The chord-assist
// screen's strip builds the same cells marked forACAView (no "Save", no
// drag). Main thread only.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/views/TouchEventDetectableView.h"

namespace nw::app {
class ModalDialogView;
}

namespace nw::mainscreen {

class SectionButton : public app::TouchEventDetectableView {
public:
    // Subview tags.
    static constexpr int kSelectedFrameTag = 10100;
    static constexpr int kBackgroundTag = 10101;
    static constexpr int kNameLabelTag = 10102;
    static constexpr int kLetterLabelTag = 10103;

    // `tag` is 200 + the section.
    SectionButton(const QRect& frame, std::int32_t tag, bool forACAView, QWidget* parent = nullptr);
    ~SectionButton() override;

    std::int64_t sectionIndex() const;
    bool isForACAView() const { return forACA_; }

    // 0 idle, 1 last played, 2 waiting, 3 playing (any other value shows the
    // off image); stored also when unchanged, then the chain icon follows.
    std::int32_t state() const { return state_; }
    void setState(std::int32_t state);

    bool isSelected() const;
    void setSelected(bool selected);

    QString sectionLetter() const;
    // The name label's text; the accessibility label follows it.
    void setSectionName(const std::optional<std::string>& name);
    QString sectionName() const;

    // "%02d" of the section's measures for a current measure below 1, else
    // "%02d / %02d" of the current measure (1-based) and the measures.
    void updateMeasureInfoLabelWithCurrentMeasure(std::int64_t currentMeasure);
    QString measureLabelText() const;

    // Shown only while playing in chain play with a next chain section.
    void updateChainIcon();
    // The letter from the section position map (26 entries, entry i the
    // display position of section i); any other length changes nothing.
    void updateSectionIDLabelWithInfo(const std::vector<std::int64_t>& sectionPositions);

    bool readyIconShown() const;
    bool chainIconShown() const;

    // The section plays fully: every part with a phrase in it plays (or
    // waits to start) that phrase as its active one. YES above 25.
    static bool isSectionPlaybackStoppable(std::int64_t section);
    // No phrase in the section and some part has an active phrase.
    bool isSectionCreatable() const;
    // Clears the section (4 measures long) and its 8 phrase slots.
    static void clearSectionAtIndex(std::int64_t section);
    // Clears `section` and moves it in before this cell's section.
    void insertSectionAtIndex(std::int64_t section);

    // The touch hooks.
    void viewDidTap(app::GestureRecognizer& recognizer, bool onUpperHalf) override;
    void viewDidDoubleTap(app::GestureRecognizer& recognizer) override;
    void viewDidTouchAndHold(app::GestureRecognizer& recognizer) override;
    std::vector<app::MenuItem> menuItems() const override;

    // The edit-menu actions.
    void cutMenuDidSelect();
    void copyMenuDidSelect();
    void pasteMenuDidSelect();
    void insertMenuDidSelect();
    void deleteMenuDidSelect();
    void clearMenuDidSelect();
    void createMenuDidSelect();
    void saveMenuDidSelect();

    // The insertion's confirmation while it is up (nullptr otherwise).
    app::ModalDialogView* insertConfirmation() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Parts;
    Parts* parts_;
    std::int32_t state_ = 0;
    bool forACA_ = false;
    QPointer<QWidget> insertConfirmation_;
};

}  // namespace nw::mainscreen
