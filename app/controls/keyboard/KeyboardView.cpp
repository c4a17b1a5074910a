/*
 * Builds one of four keyboards as key widgets inside a scroll view and turns touches on them into
 * note messages for a MIDI sender. The chord keyboard's keys are buttons whose press and release
 * signals start and stop notes. The other three use passive key images: a slide recogniser reports
 * touches, a hit test over the key frames finds the keys, and the highlight follows the messages
 * sent. Both paths record sounding keys in noteNumbers_, which keeps a key from starting twice and
 * lets a reset release whatever is left. Layout changes size the keys first and place the labels
 * afterwards, because labels are fitted to their key's current size.
 */
#include "app/controls/keyboard/KeyboardView.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "app/controls/ControlImages.h"
#include "app/controls/views/ViewTags.h"
#include "midi/NoteweaveMidiSender.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"

namespace nw::app {

namespace {

// Any device class other than tablet and short phone gets the ordinary phone layout.
keyboard::Device currentDevice() {
    switch (model::deviceClass()) {
    case model::DeviceClass::Tablet: return keyboard::Device::Tablet;
    case model::DeviceClass::ShortPhone: return keyboard::Device::ShortPhone;
    default: return keyboard::Device::Phone;
    }
}

// White keys C D E F G A B are 1..7 in the art's numbering.
int whiteKeyNumber(std::int64_t index) {
    // Black keys hold 0, which never reaches a file name because callers use the number for white
    // keys only. The index must not be negative.
    static constexpr int kNumber[12] = {1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7};
    return kNumber[index % 12];
}

QFont boldSystemFont(double pixels) {
    QFont f = QApplication::font();
    // Qt needs a pixel size above zero, so a tiny font is rounded up to 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    f.setBold(true);
    return f;
}

}  // namespace

KeyImageView::KeyImageView(const QImage& normal, const QImage& highlighted, QWidget* parent)
    : QWidget(parent), normal_(normal), highlighted_image_(highlighted) {
    // Mouse input passes through to the widgets beneath, so the keyboard's own recogniser gets it
    // and finds the key by its frame.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeyImageView::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    update();
}

void KeyImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched to the widget, so resizing a key is enough to scale its art. A
    // missing highlighted image falls back to the normal one.
    p.drawImage(rect(), highlighted_ && !highlighted_image_.isNull() ? highlighted_image_ : normal_);
}

namespace {

// The images of a key of the rows of 128: a white key's number (or "G8" for
// the top key) follows the white prefixes.
struct RowKeyArt {
    const char* whiteOff;
    const char* whiteOn;
    const char* blackOff;
    const char* blackOn;
};

KeyImageView* makeRowKey(const RowKeyArt& art, std::int64_t i, QWidget* parent) {
    if (!keyboard::isWhiteKey(i)) return new KeyImageView(deviceImage(art.blackOff), deviceImage(art.blackOn), parent);
    // Key 4 is an E, number 3, so its art name ends in "3.png"; key 127 would be a plain G, number
    // 5, but has art of its own.
    const std::string n = i == 127 ? "G8" : std::to_string(whiteKeyNumber(i));
    return new KeyImageView(deviceImage(art.whiteOff + n + ".png"), deviceImage(art.whiteOn + n + ".png"), parent);
}

}  // namespace

// A null sender selects the shared one. The order of the steps below matters: content size, then
// keys, then labels, then the handlers that use them.
KeyboardView::KeyboardView(const QRect& frame, KeyboardViewType type, QWidget* parent, sequencer::MidiSender* sender)
    : ScrollView(parent), type_(type), device_(currentDevice()),
      sender_(sender ? sender : &midi::NoteweaveMidiSender::midiSender()) {
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    // One slot per possible key, null until a label is made, so lookups by key index need no
    // further size check.
    labels_.assign(keyboard::kFullKeyCount, nullptr);
    if (type_ != KeyboardViewTypeChord) {
        setAccessibleName(QString::fromUtf8(model::isJapaneseLanguage() ? "鍵盤" : "Keyboard"));
        setAccessibleDescription(QStringLiteral("allows direct interaction"));
    }
    // Must precede the key setup, since the piano roll places its keys upwards from the bottom of
    // the content.
    setContentSize(keyboard::contentSize(type_, device_, QSizeF(frame.size())));
    // With panning off, a drag along the recording keyboard is free to glide from key to key.
    if (type_ == KeyboardViewTypeChord || type_ == KeyboardViewTypeRecording) setScrollEnabled(false);

    switch (type_) {
    case KeyboardViewTypeSimple: setUpKeysForSimpleKeyboard(); break;
    // Returns early: the labels expect 128 keys and would index past these twelve, and the buttons
    // report touches themselves, so no recogniser is made.
    case KeyboardViewTypeChord: setUpKeysForChordKeyboard(); return;
    case KeyboardViewTypePianoRoll: setUpKeysForPianoRollKeyboard(); break;
    case KeyboardViewTypeRecording: setUpKeysForRecKeyboard(); break;
    }
    setUpLabelsOnKeys();
    slide_ = new SlideGestureRecognizer([this](GestureRecognizer&) { viewDidSlide(); });
    // Lets the slide carry on beside the scroll view's pan; otherwise the pan would cancel it on
    // starting.
    slide_->addPreventionIgnorableRecognizer(panGestureRecognizer());
    slide_->attach(this);
    // Installed last, so offset changes during construction do not reach didScroll().
    setContentOffsetChanged([this](ScrollView&) { didScroll(); });
}

KeyboardView::~KeyboardView() {
    // The handler captures this object, so it is dropped before the members go and the base class
    // is torn down.
    setContentOffsetChanged({});
    if (type_ == KeyboardViewTypeSimple) model::ViewStates::sharedInstance().setSimpleKeyboardOffsetX(contentOffset().x());
}

// Gives null outside the keys that were built, which is 12 for the chord keyboard and 128 for the
// others.
QWidget* KeyboardView::key(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(keys_.size())) return nullptr;
    return keys_[static_cast<std::size_t>(index)];
}

// Also null for a key that carries no label, and for every key of the chord keyboard.
QLabel* KeyboardView::labelOnKey(std::int64_t index) const {
    if (index < 0 || index >= keyboard::kFullKeyCount) return nullptr;
    return labels_[static_cast<std::size_t>(index)];
}

// Sibling widgets stack in creation order, so without this the white key made after a black one
// would cover part of it.
void KeyboardView::bringBlackKeysToFront() {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (!keyboard::isWhiteKey(static_cast<std::int64_t>(i))) keys_[i]->raise();
}

void KeyboardView::setUpKeysForSimpleKeyboard() {
    static constexpr RowKeyArt kArt{"nw_key_SELECT_white_off_", "nw_key_SELECT_white_on_", "nw_key_SELECT_black_off.png",
                                    "nw_key_SELECT_black_on.png"};
    double x = 0;
    for (std::int64_t i = 0; i < keyboard::kFullKeyCount; ++i) {
        KeyImageView* k = makeRowKey(kArt, i, contentView());
        k->setGeometry(QRectF(QPointF(x, 0), k->imageSize()).toRect());
        setViewTag(k, keyboard::kKeyTagBase + static_cast<int>(i));
        keys_.push_back(k);
        // The position follows the advance table, not the image width, so black keys overlap their
        // neighbours: on a tablet C sharp starts at 55 and D at 91.
        x += keyboard::keyAdvance(type_, i, device_);
    }
    bringBlackKeysToFront();
}

void KeyboardView::setUpKeysForRecKeyboard() {
    static constexpr RowKeyArt kArt{"nw_REC_whitekey_", "nw_REC_whitekey_sel_", "nw_REC_blackkey.png",
                                    "nw_REC_blackkey_sel.png"};
    for (std::int64_t i = 0; i < keyboard::kFullKeyCount; ++i) {
        KeyImageView* k = makeRowKey(kArt, i, contentView());
        // Only the size matters here; arrangeRecKeysForSmallKeyboard() below spreads the keys out,
        // and does so again whenever the keyboard changes size.
        k->setGeometry(QRectF(QPointF(0, 0), k->imageSize()).toRect());
        setViewTag(k, keyboard::kKeyTagBase + static_cast<int>(i));
        keys_.push_back(k);
    }
    bringBlackKeysToFront();
    arrangeRecKeysForSmallKeyboard(false);
}

void KeyboardView::setUpKeysForPianoRollKeyboard() {
    // 0 picks the black art and 1 to 3 one of the white shapes: C and F share 1, D, G and A share
    // 2, E and B share 3.
    static constexpr int kShape[12] = {1, 0, 2, 0, 3, 1, 0, 2, 0, 2, 0, 3};
    const double contentHeight = contentSize().height();
    for (std::int64_t i = 0; i < keyboard::kFullKeyCount; ++i) {
        const int shape = kShape[i % 12];
        const std::string base = shape == 0 ? "nw_pianoroll_keyblack" : "nw_pianoroll_keywhite" + std::to_string(shape);
        auto* k = new KeyImageView(deviceImage(base + "_off.png"), deviceImage(base + "_on.png"), contentView());
        const double h = k->imageSize().height();
        // Pitch rises upwards while y grows downwards, so key 0 sits at the bottom. With keys 34
        // high in 4352 points, key 0 has its top at 4318 and key 127 at 0.
        k->setGeometry(QRectF(QPointF(0, contentHeight - h * static_cast<double>(i + 1)), k->imageSize()).toRect());
        setViewTag(k, keyboard::kKeyTagBase + static_cast<int>(i));
        keys_.push_back(k);
    }
}

void KeyboardView::setUpKeysForChordKeyboard() {
    double x = 0;
    const bool english = !model::isJapaneseLanguage();
    for (std::int64_t i = 0; i < keyboard::kChordKeyCount; ++i) {
        const bool white = keyboard::isWhiteKey(i);
        const std::string n = std::to_string(whiteKeyNumber(i));
        const QImage normal = deviceImage(white ? "nw_CHORD_whitekey_" + n + ".png" : "nw_CHORD_blackkey.png");
        const QImage selected =
            deviceImage(white ? "nw_CHORD_whitekey_sel_green_" + n + ".png" : "nw_CHORD_blackkey_sel_green.png");
        auto* k = new CustomButton(contentView());
        // The held look is the normal one: selection alone turns a key green.
        k->setImage(normal, CustomButton::State::Normal);
        k->setImage(selected, CustomButton::State::Selected);
        k->setGeometry(QRectF(QPointF(x, 0), pointSize(normal)).toRect());
        setViewTag(k, keyboard::kKeyTagBase + static_cast<int>(i));
        k->setAccessibleName(QString::fromStdString(model::pitchClassSpokenName(i).value_or("")) + " " +
                             (english ? QStringLiteral("Key") : QString::fromUtf8("キー")));
        // The button is captured by pointer and identified by its tag, so the tag must be set to
        // the key's index plus the base.
        connect(k, &QAbstractButton::pressed, this, [this, k] { keyboardKeyDidTouch(*k); });
        connect(k, &QAbstractButton::released, this, [this, k] { keyboardKeyDidRelease(*k); });
        keys_.push_back(k);
        x += keyboard::keyAdvance(type_, i, device_);
    }
    bringBlackKeysToFront();
    highlightBlackKeyImage_ = deviceImage("nw_CHORD_blackkey_onchord.png");
    highlightWhiteKeyImage_ = deviceImage("nw_CHORD_whitekey_onchord.png");
    onChordHighlight_ = new QLabel();
    // Presses on a marked key must still reach the button under the marker.
    onChordHighlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
    onChordHighlight_->setScaledContents(true);
    // While it marks nothing the marker belongs to the keyboard; its parent is what tells which
    // key is highlighted.
    onChordHighlight_->setParent(this);
    onChordHighlight_->hide();
}

void KeyboardView::setUpLabelsOnKeys() {
    for (std::int64_t i = 0; i < keyboard::kFullKeyCount; ++i) {
        const auto text = keyboard::keyLabelText(i);
        if (!text) continue;
        // The label is a child of its key, so it moves with the key and its geometry is in the
        // key's coordinates.
        auto* label = new QLabel(QString::fromStdString(*text), keys_[static_cast<std::size_t>(i)]);
        label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        setViewTag(label, keyboard::kLabelTagBase + static_cast<int>(i));
        labels_[static_cast<std::size_t>(i)] = label;
        placeLabel(i);
    }
}

// Fits a label to its key's present size, so it has to run again after each resize of the keys.
// Keys without a label are skipped.
void KeyboardView::placeLabel(std::int64_t index) {
    QLabel* label = labels_[static_cast<std::size_t>(index)];
    if (!label) return;
    const bool tablet = device_ == keyboard::Device::Tablet;
    const QSizeF k = keys_[static_cast<std::size_t>(index)]->size();
    if (type_ == KeyboardViewTypePianoRoll) {
        const double m = tablet ? 10 : 5;
        const double base = tablet ? 18 : 12;
        // On a tablet a scale of 1.5 gives 27 pixels, while 2 would give 36 and is held at 32.
        // Before any zoom the base size is used as it is.
        const double font = labelsForPianoRoll_ ? std::clamp(base * labelScale_, tablet ? 10.0 : 5.0, tablet ? 32.0 : 16.0)
                                                : base;
        label->setFont(boldSystemFont(font));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label takes half the key's width and ends m short of its right edge.
        label->setGeometry(QRectF(k.width() - k.width() / 2 - m, 0, k.width() / 2, k.height()).toRect());
        return;
    }
    const bool rec = type_ == KeyboardViewTypeRecording;
    const double margin = rec ? (tablet ? 4 : 2) : (tablet ? 6 : 5);
    label->setFont(boldSystemFont(rec ? (tablet ? 26 : 14) : (tablet ? 18 : 12)));
    label->setAlignment(Qt::AlignCenter);
    const double w = k.width() * 2 / 3, h = k.height() / 4;
    // Centred across the key and resting just above its bottom edge: a 90 by 200 key with margin 6
    // gets a 60 by 50 label at (15, 144).
    label->setGeometry(QRectF((k.width() - w) / 2, k.height() - margin - h, w, h).toRect());
}

// Moves the keys without resizing them. On a tablet D lands at 95 in the large layout and at 73 in
// the small one.
void KeyboardView::arrangeRecKeysForSmallKeyboard(bool small) {
    double x = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        keys_[i]->move(static_cast<int>(std::lround(x)), 0);
        x += keyboard::keyAdvance(type_, static_cast<std::int64_t>(i), device_, small);
    }
}

void KeyboardView::arrangeLabelsOnKeysWithScale(double scale, bool forPianoRoll) {
    // A scale of zero or less leaves the labels and the remembered scale as they were.
    if (scale <= 0) return;
    // The keys are laid out at their scaled size, so a label is placed in
    // its key's current frame (its text never stretches with the key); the
    // piano roll's labels also follow the zoom in their font.
    labelScale_ = scale;
    labelsForPianoRoll_ = forPianoRoll;
    for (std::int64_t i = 0; i < keyboard::kFullKeyCount; ++i) placeLabel(i);
}

// Sets the height of a row; the content's width stays the same. On a tablet a row height of 51
// makes the content 6528 high and the scale 1.5.
void KeyboardView::setPianoRollKeyboardWidth(double rowHeight) {
    if (type_ != KeyboardViewTypePianoRoll || rowHeight <= 0) return;
    const double contentHeight = 128 * rowHeight;
    setContentSize(QSizeF(contentSize().width(), contentHeight));
    // 34 and 17 are the row heights of the initial content, 4352 / 128 and 2176 / 128, so c is 1
    // there.
    const double c = rowHeight / (device_ == keyboard::Device::Tablet ? 34.0 : 17.0);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        auto* k = static_cast<KeyImageView*>(keys_[i]);
        // Scaled from the image's own size, not the key's current one, so repeated zooms do not
        // build up.
        const QSizeF s(k->imageSize().width(), k->imageSize().height() * c);
        k->setGeometry(QRectF(QPointF(0, contentHeight - static_cast<double>(i + 1) * rowHeight), s).toRect());
    }
    // Comes after the keys have their new frames, which the labels are measured from.
    arrangeLabelsOnKeysWithScale(c, true);
}

// Does nothing except on a tablet's recording keyboard, the one layout with a small column in the
// advance table.
void KeyboardView::setRecKeyboardSmall(bool small) {
    if (type_ != KeyboardViewTypeRecording || device_ != keyboard::Device::Tablet) return;
    recSmall_ = small;
    const double oldWidth = contentSize().width();
    const double newWidth = small ? keyboard::kRecSmallContentWidth : keyboard::kRecLargeContentWidth;
    // Worked out while the old width and offset are still in place, and applied at the very end,
    // once the content has its new size.
    const double x = keyboard::centreKeepingOffsetX(contentOffset().x(), width(), oldWidth, newWidth);
    setContentSize(QSizeF(newWidth, contentSize().height()));
    const double whiteScale = small ? keyboard::kRecSmallWhiteScale : 1.0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        auto* k = static_cast<KeyImageView*>(keys_[i]);
        // White and black keys shrink by slightly different factors: a 95 wide white key becomes
        // 73, a 13 wide black one would become 10. Heights are unchanged.
        const double s = keyboard::isWhiteKey(static_cast<std::int64_t>(i)) ? whiteScale
                         : small                                             ? keyboard::kRecSmallBlackScale
                                                                             : 1.0;
        k->resize(QSizeF(k->imageSize().width() * s, k->imageSize().height()).toSize());
    }
    arrangeRecKeysForSmallKeyboard(small);
    arrangeLabelsOnKeysWithScale(whiteScale, false);
    setContentOffset(QPointF(x, contentOffset().y()));
}

void KeyboardView::setKeyAtIndex(std::int64_t index, bool selected) {
    // The type test also guards the cast below, as only the chord keyboard's keys are buttons.
    if (type_ != KeyboardViewTypeChord || index < 0 || index >= keyboard::kChordKeyCount) return;
    static_cast<CustomButton*>(keys_[static_cast<std::size_t>(index)])->setSelected(selected);
}

bool KeyboardView::isKeySelectedAtIndex(std::int64_t index) const {
    if (type_ != KeyboardViewTypeChord || index < 0 || index >= keyboard::kChordKeyCount) return false;
    return static_cast<CustomButton*>(keys_[static_cast<std::size_t>(index)])->isSelected();
}

// A negative index removes the marker; an index of 12 or more is ignored and leaves the marker
// where it is.
void KeyboardView::setHighlightedKeyIndex(std::int64_t index) {
    if (type_ != KeyboardViewTypeChord || index >= keyboard::kChordKeyCount) return;
    if (index < 0) {
        onChordHighlight_->hide();
        // Taking the marker off its key matters as well as hiding it, because
        // isKeyHighlightedAtIndex() looks at the parent.
        onChordHighlight_->setParent(this);
        return;
    }
    QWidget* k = keys_[static_cast<std::size_t>(index)];
    const bool white = keyboard::isWhiteKey(index);
    const bool tablet = device_ == keyboard::Device::Tablet;
    const QImage& marker = white ? highlightWhiteKeyImage_ : highlightBlackKeyImage_;
    const double offset = white ? (tablet ? 0 : -1) : (tablet ? 3 : 1);
    const double h = marker.height();
    onChordHighlight_->setPixmap(QPixmap::fromImage(marker));
    onChordHighlight_->setParent(k);
    // Aligned to the key's bottom edge and stretched to its width; a 40 high marker on a 200 high
    // black key of a tablet has its top at 163.
    onChordHighlight_->setGeometry(QRectF(0, k->height() - h + offset, k->width(), h).toRect());
    // Needed even if the marker was visible before, since setParent() hides a widget.
    onChordHighlight_->show();
}

bool KeyboardView::isKeyHighlightedAtIndex(std::int64_t index) const {
    if (type_ != KeyboardViewTypeChord || index < 0 || index >= keyboard::kChordKeyCount) return false;
    // Compares parents rather than visibility, so the answer holds while the keyboard itself is
    // hidden.
    return onChordHighlight_->parentWidget() == keys_[static_cast<std::size_t>(index)];
}

// The point must be in the content view's coordinates, like the key frames. These are read afresh
// on each call, so the result follows zooming and resizing.
std::int64_t KeyboardView::keyIndexAtPoint(QPointF point) const {
    std::vector<QRectF> frames;
    frames.reserve(keys_.size());
    for (QWidget* k : keys_) frames.emplace_back(k->geometry());
    return keyboard::keyIndexAtPoint(type_, frames, contentSize().height(), point);
}

void KeyboardView::sendNoteMessage(std::uint8_t status, std::uint8_t note, bool glissando, bool updatingImage) {
    auto& models = model::ModelManager::sharedManager();
    const std::int64_t channel = models.commonModel().channelOfTrackAtIndex(model::currentTargetTrack());
    // Taken into the message only for a glissando; other messages carry the fixed velocity.
    const auto velocity = static_cast<std::uint8_t>(std::clamp<std::int64_t>(models.appModel().velocityRangeMax(), 0, 127));
    const keyboard::NoteMessage m =
        keyboard::noteMessage(type_, status, note, glissando, static_cast<std::uint8_t>(std::max<std::int64_t>(0, channel)),
                              velocity);
    sender_->prepareToSendMidiMessage(m.bytes.data(), 3, m.options);
    if (updatingImage && type_ != KeyboardViewTypeChord) {
        // On these keyboards the note number is also the key index. Chord notes start at 60 over
        // twelve buttons, so they are kept out above.
        if (auto* k = dynamic_cast<KeyImageView*>(key(note))) k->setHighlighted((status & 0xF0) == 0x90);
    }
}

// Releases each note still recorded as sounding and clears the key images. Calling it with nothing
// sounding sends nothing.
void KeyboardView::resetAllNoteMessages() {
    if (type_ != KeyboardViewTypeChord)
        for (QWidget* k : keys_) static_cast<KeyImageView*>(k)->setHighlighted(false);
    // The recording keyboard's releases go out as glissando messages here, which gives them
    // options 1 instead of 0.
    const bool glissando = type_ == KeyboardViewTypeRecording;
    for (std::int64_t i = 0; i < keyboard::kFullKeyCount; ++i) {
        if (!noteNumbers_.sounds(i)) continue;
        sendNoteMessage(0x80, static_cast<std::uint8_t>(noteNumbers_.note(i)), glissando, true);
        // The slot is emptied only after the message has read its note from it.
        noteNumbers_.silence(i);
    }
}

void KeyboardView::reset() {
    // The chord keyboard has no recogniser, so this does nothing there.
    if (!slide_) return;
    slide_->setEnabled(false);
    slide_->setEnabled(true);
}

void KeyboardView::keyboardKeyDidTouch(CustomButton& key) {
    const std::int64_t i = viewTag(&key) - keyboard::kKeyTagBase;
    // A key that already sounds is neither sent nor reported to the delegate again.
    if (noteNumbers_.sounds(i)) return;
    // Slots are indexed by key, not by note: key 4 holds note 64.
    noteNumbers_.set(i, keyboard::kChordLowestNote + i);
    sendNoteMessage(0x90, static_cast<std::uint8_t>(keyboard::kChordLowestNote + i), false, false);
    if (delegate_) delegate_->keyboardViewKeyDidTouchAtIndex(*this, i);
}

void KeyboardView::keyboardKeyDidRelease(CustomButton& key) {
    const std::int64_t i = viewTag(&key) - keyboard::kKeyTagBase;
    // If a reset has already released the note, the button's later release sends no second
    // note-off.
    if (!noteNumbers_.sounds(i)) return;
    sendNoteMessage(0x80, static_cast<std::uint8_t>(noteNumbers_.note(i)), false, false);
    if (delegate_) delegate_->keyboardViewKeyDidReleaseAtindex(*this, i);
    // Emptied after the delegate call, so the key still counts as sounding while the delegate
    // runs.
    noteNumbers_.silence(i);
}

// Runs on each report of the slide and goes through all its touches, comparing the key now under
// the finger (f) with the one at its previous location (g). Either is -1 when the finger is off
// the keys.
void KeyboardView::viewDidSlide() {
    const bool rec = type_ == KeyboardViewTypeRecording;
    for (const auto& touch : slide_->allTouches()) {
        const std::int64_t f = keyIndexAtPoint(touch->locationIn(contentView()));
        const std::int64_t g = keyIndexAtPoint(touch->previousLocationIn(contentView()));
        // The clamp makes the cast valid when f is -1; the resulting 0 is never played, because
        // each use checks f first.
        const auto l = static_cast<std::uint8_t>(std::clamp<std::int64_t>(f, 0, 127));
        // A finger that has not moved since it went down may still read
        // as beginning in a later report: it begins once.
        const bool began = touch->phase == TouchPhase::Began && seenTouches_.insert(touch.get()).second;
        const TouchPhase phase = touch->phase == TouchPhase::Began && !began ? TouchPhase::Stationary : touch->phase;
        switch (phase) {
        case TouchPhase::Began:
            // A second finger on a key that already sounds does not restart it.
            if (f >= 0 && !noteNumbers_.sounds(f)) {
                noteNumbers_.set(f, l);
                sendNoteMessage(0x90, l, false, true);
            }
            break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            // The previous key is tried first, since that is where a gliding finger last started a
            // note; the current key is the fallback. If neither sounds, nothing is sent for this
            // touch.
            const std::int64_t k = g >= 0 && noteNumbers_.sounds(g) ? g : (f >= 0 && noteNumbers_.sounds(f) ? f : -1);
            if (k >= 0) {
                sendNoteMessage(0x80, static_cast<std::uint8_t>(noteNumbers_.note(k)), false, true);
                noteNumbers_.silence(k);
            }
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // Only the recording keyboard glides. On the others a moving finger neither stops its
            // first note nor starts another.
            if (!rec || f == g) break;
            // The old note stops before the new one starts: moving from key 60 to 62 sends
            // note-off 60, then note-on 62.
            if (g >= 0 && noteNumbers_.sounds(g)) {
                sendNoteMessage(0x80, static_cast<std::uint8_t>(noteNumbers_.note(g)), true, true);
                noteNumbers_.silence(g);
            }
            if (f >= 0 && !noteNumbers_.sounds(f)) {
                noteNumbers_.set(f, l);
                sendNoteMessage(0x90, l, true, true);
            }
            break;
        }
    }
    // Forgets touches that were lifted or are no longer listed. The set holds bare addresses, so a
    // stale entry could make a later touch at the same address look as if it had already begun.
    for (auto it = seenTouches_.begin(); it != seenTouches_.end();) {
        const bool listed = std::any_of(slide_->allTouches().begin(), slide_->allTouches().end(),
                                        [&](const auto& t) { return t.get() == *it && !t->isFinished(); });
        it = listed ? std::next(it) : seenTouches_.erase(it);
    }
    // Catches notes whose finger was lifted away from the key that started them.
    if (slide_->state() == GestureState::Ended || slide_->state() == GestureState::Cancelled) resetAllNoteMessages();
}

void KeyboardView::didScroll() {
    // The keys move under the fingers, so sounding notes are released. A finger still down stays
    // in seenTouches_, so its note does not start again during the scroll.
    if (type_ == KeyboardViewTypeSimple || type_ == KeyboardViewTypePianoRoll) resetAllNoteMessages();
    if (delegate_) delegate_->keyboardViewDidScroll(*this);
}

void KeyboardView::resizeEvent(QResizeEvent* event) {
    ScrollView::resizeEvent(event);
    // As with scrolling, notes held on these two layouts end when the view changes size.
    if (type_ == KeyboardViewTypeSimple || type_ == KeyboardViewTypePianoRoll) resetAllNoteMessages();
}

}  // namespace nw::app
