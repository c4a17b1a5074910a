// The on-screen keyboard's arithmetic, without widgets: the four layouts'
// key advances and content sizes per device class, which keys are white,
// the note-name labels, the hit test over the key frames, the small
// recording keyboard's centre-keeping offset, and the note slots with the
// three bytes and sender options each key message takes. Main thread only.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nw::app {

enum KeyboardViewType : std::int32_t {
    KeyboardViewTypeSimple = 0,
    KeyboardViewTypeChord = 1,
    KeyboardViewTypePianoRoll = 2,
    KeyboardViewTypeRecording = 3,
};

namespace keyboard {

inline constexpr int kKeyTagBase = 3000;
inline constexpr int kLabelTagBase = 3500;
inline constexpr std::int64_t kFullKeyCount = 128;
inline constexpr std::int64_t kChordKeyCount = 12;
inline constexpr std::uint8_t kChordChannel = 8;
inline constexpr std::uint8_t kChordLowestNote = 60;
inline constexpr std::uint8_t kFixedVelocity = 100;

enum class Device { Tablet, Phone, ShortPhone };

bool isWhiteKey(std::int64_t index);

// How far the key of `pitchClass` moves the next key along, in points.
// `small` picks the small recording column (tablets only).
double keyAdvance(KeyboardViewType type, std::int64_t pitchClass, Device device, bool small = false);

// The content size for a frame of `frame`: layout 0 and 3 widths, layout 2's
// height; layout 1 the frame.
QSizeF contentSize(KeyboardViewType type, Device device, QSizeF frame);
inline constexpr double kRecLargeContentWidth = 7125;
inline constexpr double kRecSmallContentWidth = 5475;
inline constexpr double kRecSmallWhiteScale = 73.0 / 95.0;
inline constexpr double kRecSmallBlackScale = 10.0 / 13.0;

// "C-2" .. "C8" on the keys that are multiples of 12, "G8" on key 127,
// nothing elsewhere.
std::optional<std::string> keyLabelText(std::int64_t index);

// The key under `point` (content coordinates) among `frames` (key-index
// order): the octave from key 0's width (height for the piano roll, counted
// from the bottom), then the twelve keys of that octave, a black key
// winning over a white one; -1 for none.
std::int64_t keyIndexAtPoint(KeyboardViewType type, const std::vector<QRectF>& frames, double contentHeight,
                             QPointF point);

// The offset x that keeps the view's centre when the content width changes,
// clamped to the new content.
double centreKeepingOffsetX(double oldOffsetX, double viewWidth, double oldContentWidth, double newContentWidth);

// One queued key message.
struct NoteMessage {
    std::array<std::uint8_t, 3> bytes;
    std::int32_t options;  // 1: keep the velocity; 0: the sender's motion velocity
};

// `status` 0x90 or 0x80; `partChannel` the current part's channel (the chord
// keyboard ignores it and plays channel 8).
NoteMessage noteMessage(KeyboardViewType type, std::uint8_t status, std::uint8_t note, bool glissando,
                        std::uint8_t partChannel, std::uint8_t glissandoVelocity);

// Which note each key sounds; -1 for a silent key. A key cannot sound twice.
class NoteSlots {
public:
    NoteSlots() { slots_.fill(-1); }
    bool sounds(std::int64_t key) const { return valid(key) && slots_[static_cast<std::size_t>(key)] >= 0; }
    std::int64_t note(std::int64_t key) const { return valid(key) ? slots_[static_cast<std::size_t>(key)] : -1; }
    void set(std::int64_t key, std::int64_t note) {
        if (valid(key)) slots_[static_cast<std::size_t>(key)] = note;
    }
    void silence(std::int64_t key) { set(key, -1); }

private:
    static bool valid(std::int64_t key) { return key >= 0 && key < kFullKeyCount; }
    std::array<std::int64_t, kFullKeyCount> slots_{};
};

}  // namespace keyboard
}  // namespace nw::app
