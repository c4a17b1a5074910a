// The track information form of the audio library: a black navigation bar
// with Cancel on the left and the done button ("Upload", "Save" or "Close")
// on the right, over its one page, a scroll area of thirteen rows of a label
// and a control (title, uploader, genre, duration, date, tags, the
// downloadable switch, three counts, the private/public switch, the link and
// the artwork). The screen sets the type and the track, presents it and acts
// on its buttons through the delegate; the form sends nothing anywhere. Its
// rules live in audiolib/TrackInfoForm.h. Text entry uses styled line edits;
// the bar, the labels, the switch and the artwork are painted.
// Main thread only.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "audiolib/TrackInfoForm.h"
#include "platform/foundation/PropertyList.h"

class QLineEdit;
class QScrollArea;

namespace nw::app {
class SegmentedControl;
}

namespace nw::audiolib {

class AudioLibraryImageView;
class AudioLibraryTrackInfoViewController;
class AudioLibraryURLButton;

class AudioLibraryTrackInfoViewControllerDelegate {
public:
    virtual ~AudioLibraryTrackInfoViewControllerDelegate() = default;
    // Upload, Save or Close was tapped.
    virtual void doneButtonDidTap(AudioLibraryTrackInfoViewController& form, QAbstractButton* button) = 0;
    // Cancel was tapped, or the escape gesture was made (button nullptr).
    virtual void cancelButtonDidTap(AudioLibraryTrackInfoViewController& form, QAbstractButton* button) = 0;
    virtual void audioLibraryTrackInfoViewWillAppear(AudioLibraryTrackInfoViewController&) {}
};

// A navigation-bar button: a title painted in white, grey when disabled.
class AudioLibraryTrackInfoBarButton : public QAbstractButton {
public:
    explicit AudioLibraryTrackInfoBarButton(const QString& title, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The on/off switch, painted, tinted (0.08, 0.39, 0.98) when on; 51 x 31.
class AudioLibraryTrackInfoSwitch : public QAbstractButton {
public:
    explicit AudioLibraryTrackInfoSwitch(QWidget* parent);
    QSize sizeHint() const override;
    static QColor onTintColor();

protected:
    void paintEvent(QPaintEvent*) override;
};

// The page: the scroll area of rows, laid out per type by TrackInfoForm.
class AudioLibraryTrackInfoViewControllerPrivate : public QWidget {
public:
    explicit AudioLibraryTrackInfoViewControllerPrivate(QWidget* parent);

    QScrollArea* backgroundView() const { return backgroundView_; }
    QWidget* contentView() const { return content_; }
    std::int32_t type() const { return form_.type(); }
    std::int64_t trackID() const { return form_.trackID(); }
    QLineEdit* activeTextField() const { return activeTextField_; }

    void updateViewForType(std::int32_t type);
    void updateTrackInfo(const TrackRecord* info);
    plist::Dictionary editedInfo();
    // A picture for the artwork row given by the caller (the list's large
    // artwork); a null image shows the record's own, if any. The next track
    // shown forgets it, so it is given after updateTrackInfo. Only the
    // artwork changes: the other controls keep what the user typed.
    void setArtworkImage(const QImage& image);
    void setTitleText(const std::string& title);
    void setSharingIndex(int index);

    // Lays the rows out for the type, the device class and the key window's
    // orientation, and ends by telling assistive technology.
    void layoutViews();
    const TrackInfoLayout& currentLayout() const { return layout_; }
    TrackInfoDevice device() const;
    bool portrait() const;

    // Keyboard: shown with its height (after a turn of the main queue the
    // area shrinks or stops scrolling and the edited field is scrolled to);
    // gone.
    void keyboardDidShowWithHeight(int height);
    void keyboardWillHide();
    void viewWillAppear();
    void viewWillDisappear();

    // The controls, for the form and its checks.
    QLineEdit* textField(int row) const;
    AudioLibraryTrackInfoSwitch* downloadSwitch() const { return switch_; }
    app::SegmentedControl* sharingControl() const { return sharing_; }
    AudioLibraryURLButton* linkButton() const { return link_; }
    AudioLibraryImageView* artworkView() const { return artwork_; }
    QWidget* label(int row) const;
    QWidget* control(int row) const;
    const TrackInfoForm& form() const { return form_; }
    bool scrollEnabled() const { return scrollEnabled_; }
    bool isObservingKeyboard() const { return observingKeyboard_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows();
    void applyFormToControls();
    void showArtwork();
    void readControlsIntoForm();
    void setContentHeight(int height);
    QRect scrollFrame() const;

    TrackInfoForm form_;
    TrackInfoLayout layout_;
    QScrollArea* backgroundView_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* activeTextField_ = nullptr;
    std::array<QWidget*, trackinfo::kRowCount> labels_{};
    std::array<QWidget*, trackinfo::kRowCount> controls_{};
    AudioLibraryTrackInfoSwitch* switch_ = nullptr;
    app::SegmentedControl* sharing_ = nullptr;
    AudioLibraryURLButton* link_ = nullptr;
    AudioLibraryImageView* artwork_ = nullptr;
    QImage givenArtwork_;
    bool observingKeyboard_ = false;
    bool scrollEnabled_ = true;
    int lastContentHeight_ = -1;
    QMetaObject::Connection keyboardConnection_;
};

class AudioLibraryTrackInfoViewController : public QWidget {
public:
    explicit AudioLibraryTrackInfoViewController(QWidget* parent = nullptr);
    ~AudioLibraryTrackInfoViewController() override;

    void setDelegate(AudioLibraryTrackInfoViewControllerDelegate* delegate) { delegate_ = delegate; }
    AudioLibraryTrackInfoViewControllerDelegate* delegate() const { return delegate_; }
    AudioLibraryTrackInfoViewControllerPrivate* viewController() const { return page_; }
    QAbstractButton* doneButton() const { return doneButton_; }
    QAbstractButton* cancelButton() const { return cancelButton_; }

    // Sets the page's type and lays it out; the done button's title and the
    // Cancel button follow for types 0 to 3 only.
    void updateViewForType(std::int32_t type);
    void updateTrackInfo(const TrackRecord* info);
    void updateTrackInfo(const TrackRecord& info) { updateTrackInfo(&info); }
    plist::Dictionary editedInfo();
    std::int32_t type() const { return page_->type(); }
    std::int64_t trackID() const { return page_->trackID(); }
    void setDoneButtonEnabled(bool enabled);
    void setArtworkImage(const QImage& image) { page_->setArtworkImage(image); }
    // The page's content size plus the bar's height plus 50 (tablet) or 40.
    QSize contentSize() const;

    // The upload of a file through the form: when both the controller and
    // the file are given, the form becomes type 0 with the title, set to
    // private, cleared of any earlier track, and is presented over the
    // controller; answers whether it was. The file is kept for whoever
    // handles the done button (uploadFilePath()).
    bool showUploadViewFromViewControllerToUploadTrackWithTitle(QWidget* controller,
                                                               const std::filesystem::path& file,
                                                               const std::string& title);
    const std::filesystem::path& uploadFilePath() const { return uploadFile_; }

    // Presentation over a screen: a child of `host` at `frame` (a tablet's
    // pop-over frame, or the whole screen on a phone), raised and shown;
    // the delegate hears that it will appear. dismiss() hides it.
    void presentInView(QWidget* host, const QRect& frame);
    void dismiss();
    bool isPresented() const;

    // A phone dismisses the form on a memory warning while it is on screen.
    void didReceiveMemoryWarning();
    // The escape gesture: a cancel with no button.
    void accessibilityPerformEscape();

    static constexpr int kNavigationBarHeight = trackinfo::kNavigationBarHeight;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void layoutBar();

    AudioLibraryTrackInfoViewControllerDelegate* delegate_ = nullptr;
    AudioLibraryTrackInfoViewControllerPrivate* page_ = nullptr;
    AudioLibraryTrackInfoBarButton* doneButton_ = nullptr;
    AudioLibraryTrackInfoBarButton* cancelButton_ = nullptr;
    std::filesystem::path uploadFile_;
};

}  // namespace nw::audiolib
