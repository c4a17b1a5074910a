// One cell of the phrase grid: a phrase slot (part + section x 8) shown on
// an image of its part's colour that follows its playing state, with its
// name, its length in measures, the preset and remix markers, the ready icon
// while it waits to start, and a selection frame. A tap on the lower half
// starts or stops the phrase, on the upper half selects it or opens its edit
// menu; a double tap opens the piano roll for recorded data. The cell never
// observes the model or the sequencer: the grid, the model observers and the
// sequencer reports set its state and texts. Main thread only.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "app/controls/views/TouchEventDetectableView.h"

namespace nw::mainscreen {

class PhraseImageView;
class CellTextLabel;

class PhraseButton : public app::TouchEventDetectableView {
public:
    // The subviews' tags.
    static constexpr int kSelectedFrameTag = 10200;
    static constexpr int kBackgroundTag = 10201;
    static constexpr int kNameLabelTag = 10202;
    static constexpr int kMeasureLabelTag = 10203;

    // tag: 300 + the phrase index; the cell derives its phrase from it.
    PhraseButton(const QRect& frame, std::int32_t tag, QWidget* parent = nullptr);

    std::int64_t phraseIndex() const;
    // PhraseButtonState 0-4 (mainscreen/PlaybackButtonStates.h); -1 before the first set.
    std::int32_t state() const { return state_; }
    void setState(std::int32_t state);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // Colour 0-8 loads that colour's images, -1 changes nothing, any other
    // value leaves the state images empty; the shown image follows the state.
    void updateImagesWithTrackColorIndex(std::int64_t colorIndex);
    // The name label and the accessibility label (which follows the state).
    void setPhraseName(const QString& name);
    // "%02d" of the phrase's measures at the project's time signature; an
    // empty slot keeps the old text.
    void updateMeasureLabel();
    // Places and shows the preset and remix markers.
    void updateLockIcons();

    // Edit-menu actions.
    void cutMenuDidSelect();
    void copyMenuDidSelect();
    void deleteMenuDidSelect();
    void pasteMenuDidSelect();
    void pianoRollMenuDidSelect();
    void saveMenuDidSelect();
    // Creates an empty recorded phrase in an empty current slot, then posts
    // "show_piano_roll"; nothing unless `phrase` is the current phrase of
    // recorded data.
    void postNotificationOfShowingPianoRollForPhrase(std::int64_t phrase);

    // The base's hooks.
    void viewDidTap(app::GestureRecognizer& recognizer, bool onUpperHalf) override;
    void viewDidDoubleTap(app::GestureRecognizer& recognizer) override;
    std::vector<app::MenuItem> menuItems() const override;

    // Read-only views for tests and the screenshot tool.
    QString phraseName() const;
    QString measureLabelText() const;
    bool nameLabelShown() const;
    bool measureLabelShown() const;
    bool readyIconShown() const;
    bool presetMarkerShown() const;
    bool remixMarkerShown() const;
    QRect presetMarkerFrame() const;
    QRect remixMarkerFrame() const;
    // The image the background shows now (null when none).
    QImage shownImage() const;
    // The colour index last loaded (-2 none, 9 the neutral images of a new cell).
    std::int64_t loadedColorIndex() const { return colorIndex_; }

private:
    void showImageOfState();

    std::int32_t state_ = -1;
    bool selected_ = false;
    std::int64_t colorIndex_ = 9;
    QImage normalImage_, highlightedImage_, highlightedDarkImage_, disabledImage_;
    PhraseImageView* background_ = nullptr;
    CellTextLabel* nameLabel_ = nullptr;
    PhraseImageView* styleLockIcon_ = nullptr;
    PhraseImageView* remixLockIcon_ = nullptr;
    CellTextLabel* measureLabel_ = nullptr;
    PhraseImageView* readyIcon_ = nullptr;
    PhraseImageView* selectedFrame_ = nullptr;
};

}  // namespace nw::mainscreen
