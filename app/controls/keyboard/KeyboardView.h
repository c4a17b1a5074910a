// The playable on-screen keyboard in its four layouts (simple, one-octave
// chord, the piano roll's vertical keys, recording), fixed at creation. A
// scroll view over key images; layouts 0, 2 and 3 play through a slide
// recogniser that coexists with the view's own pan, the chord keyboard
// through its twelve buttons. Each key message is queued on the app's MIDI
// sender (NoteweaveMidiSender::midiSender(), or the sender a test passes).
// Main thread only: the sender's queue is the one hand-off to its motion
// queue.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <set>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "app/controls/keyboard/KeyboardLayout.h"

namespace nw::sequencer {
class MidiSender;
}

namespace nw::app {

class KeyboardView;

// All optional.
class KeyboardViewDelegate {
public:
    virtual ~KeyboardViewDelegate() = default;
    virtual void keyboardViewDidScroll(KeyboardView&) {}
    virtual void keyboardViewKeyDidTouchAtIndex(KeyboardView&, std::int64_t) {}
    virtual void keyboardViewKeyDidReleaseAtindex(KeyboardView&, std::int64_t) {}
};

// One key of layouts 0, 2 and 3: a normal and a highlighted image, drawn
// stretched over the key's frame (which carries the layout's scale).
class KeyImageView : public QWidget {
public:
    KeyImageView(const QImage& normal, const QImage& highlighted, QWidget* parent);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    QSizeF imageSize() const { return normal_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage normal_;
    QImage highlighted_image_;
    bool highlighted_ = false;
};

class KeyboardView : public ScrollView {
public:
    // `sender` null: the app's sender.
    KeyboardView(const QRect& frame, KeyboardViewType type, QWidget* parent = nullptr,
                 sequencer::MidiSender* sender = nullptr);
    ~KeyboardView() override;

    KeyboardViewType type() const { return type_; }
    KeyboardViewDelegate* keyboardDelegate() const { return delegate_; }
    void setKeyboardDelegate(KeyboardViewDelegate* delegate) { delegate_ = delegate; }

    // Layout 2: one key row's height, following the piano roll's zoom.
    void setPianoRollKeyboardWidth(double rowHeight);
    // Layout 3 on a tablet: small or large keys, keeping the view's centre.
    void setRecKeyboardSmall(bool small);
    bool isRecKeyboardSmall() const { return recSmall_; }

    // Layout 1.
    void setKeyAtIndex(std::int64_t index, bool selected);
    bool isKeySelectedAtIndex(std::int64_t index) const;
    void setHighlightedKeyIndex(std::int64_t index);
    bool isKeyHighlightedAtIndex(std::int64_t index) const;

    static bool isWhiteKeyAtIndex(std::int64_t index) { return keyboard::isWhiteKey(index); }
    // Content coordinates; -1 for none.
    std::int64_t keyIndexAtPoint(QPointF point) const;

    void sendNoteMessage(std::uint8_t status, std::uint8_t note, bool glissando, bool updatingImage);
    void resetAllNoteMessages();
    // Cancels a slide in progress (which releases its notes).
    void reset();

    // The key views in key-index order (KeyImageView or CustomButton).
    const std::vector<QWidget*>& keys() const { return keys_; }
    QWidget* key(std::int64_t index) const;
    bool isKeySounding(std::int64_t index) const { return noteNumbers_.sounds(index); }
    QLabel* labelOnKey(std::int64_t index) const;
    QWidget* onChordHighlightView() const { return onChordHighlight_; }
    SlideGestureRecognizer* slideGestureRecognizer() const { return slide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpKeysForSimpleKeyboard();
    void setUpKeysForChordKeyboard();
    void setUpKeysForPianoRollKeyboard();
    void setUpKeysForRecKeyboard();
    void setUpLabelsOnKeys();
    void arrangeRecKeysForSmallKeyboard(bool small);
    void arrangeLabelsOnKeysWithScale(double scale, bool forPianoRoll);
    void placeLabel(std::int64_t index);
    void keyboardKeyDidTouch(CustomButton& key);
    void keyboardKeyDidRelease(CustomButton& key);
    void viewDidSlide();
    void didScroll();
    void bringBlackKeysToFront();

    KeyboardViewType type_;
    keyboard::Device device_;
    sequencer::MidiSender* sender_;
    KeyboardViewDelegate* delegate_ = nullptr;
    std::vector<QWidget*> keys_;
    std::vector<QLabel*> labels_;  // by key index; null where a key has none
    keyboard::NoteSlots noteNumbers_;
    std::set<const Touch*> seenTouches_;  // fingers whose beginning was handled
    SlideGestureRecognizer* slide_ = nullptr;
    QLabel* onChordHighlight_ = nullptr;
    QImage highlightBlackKeyImage_;
    QImage highlightWhiteKeyImage_;
    bool recSmall_ = false;
    double labelScale_ = 1.0;
    bool labelsForPianoRoll_ = false;
};

}  // namespace nw::app
