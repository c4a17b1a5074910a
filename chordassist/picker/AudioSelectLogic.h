// The song picker's rules without a widget: the category menu and the stack
// of lists over the music-library browser, the rows' texts and marks, the
// reanalysis mode, queueing one song or all songs of a list, the analysis
// strip (text, bar fraction, STOP), the preview player and the song that
// "Select" hands back. The widget draws what this class answers and forwards
// taps to it. Main thread only (the preview player's render callback runs on
// its driver's thread, inside AudioFilePlayer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audiolib/medialib/MediaLibraryDatabase.h"
#include "chordassist/picker/AnalysisQueuePort.h"
#include "platform/media/MediaItem.h"

namespace nw::platform::audio {
class AudioDriver;
class AudioFilePlayer;
}  // namespace nw::platform::audio

namespace nw::chordassist {

// Category numbers of the browser and their menu titles.
inline constexpr std::int64_t kNumberOfCategories = 5;
// "Playlists", "Artists", "Songs", "Albums", "Genres"; nullopt past the table.
std::optional<std::string> menuTitleWithCategory(std::int64_t category);
// The localisation key of an ACAAnalysisType's error text; "" for an
// analysable song and other numbers.
std::string analysisErrorKeyOfType(std::int64_t analysisType);

// One row of a list, as drawn.
struct SongRow {
    bool isSong = false;            // a song list's row; else a group's
    std::string title;              // song title, or the group's name
    std::string artist, albumTitle; // songs only
    bool analyzable = false;
    std::string errorKey;           // analysis error key, "" when analysable
    std::string tempoText;          // "%d bpm", "" when hidden
    bool spinning = false;          // queued for analysis
    bool playing = false;           // previewing now (stop icon)
};

class AudioSelectLogic {
public:
    struct Environment {
        audiolib::medialib::MediaLibraryDatabase* browser = nullptr;
        AnalysisQueuePort* queue = nullptr;
        // The tempo-table entry of a song (analysed songs have one).
        std::function<std::optional<std::int64_t>(const platform::media::MediaItem&)> tempoOfItem;
        // The preview's driver (nullptr: the default preview driver).
        std::shared_ptr<platform::audio::AudioDriver> previewDriver;
        // The preview volume when a song starts (the app model's chord-assist volume).
        std::function<float()> previewVolume;
    };

    explicit AudioSelectLogic(Environment environment);
    const Environment& environment() const { return env_; }
    ~AudioSelectLogic();
    AudioSelectLogic(const AudioSelectLogic&) = delete;
    AudioSelectLogic& operator=(const AudioSelectLogic&) = delete;

    // Browsing. chooseCategory resets the browser and the list stack.
    void chooseCategory(std::int64_t category);
    std::int64_t menuCategory() const { return menuCategory_; }
    // The titles of the list stack, root first.
    const std::vector<std::string>& listTitles() const { return listTitles_; }
    std::int64_t listDepth() const { return std::int64_t(listTitles_.size()); }
    bool isSongList() const;
    std::int64_t numberOfSections() const;
    std::int64_t numberOfRowsInSection(std::int64_t section) const;
    // Index titles beside a list of more than one section (none for one).
    std::vector<std::string> sectionIndexTitles() const;
    // The section header text: the section's collation title, "" when empty.
    std::string sectionHeaderTitle(std::int64_t section) const;
    std::optional<platform::media::MediaItem> songAtIndexPath(audiolib::medialib::IndexPath path) const;
    SongRow rowAtIndexPath(audiolib::medialib::IndexPath path) const;

    // A tap on a row: opens a group, or previews and queues a song and
    // selects its row.
    void tapRowAtIndexPath(audiolib::medialib::IndexPath path);
    // Back one list; the browser drops its last filter.
    void goBack();
    const std::optional<audiolib::medialib::IndexPath>& selectedIndexPath() const { return selected_; }
    // What "Select" hands back: the selected song of a song list, else nil.
    std::optional<platform::media::MediaItem> resultItem() const;

    // Queueing.
    void analyzeSongAtIndexPath(audiolib::medialib::IndexPath path);
    // Answers the number of songs queued.
    std::size_t analyzeAllSongs();
    void toggleReanalysisMode() { reanalysisMode_ = !reanalysisMode_; }
    bool reanalysisMode() const { return reanalysisMode_; }
    void stopAnalysis();

    // The analysis strip.
    void updateAnalysisInfoWithProgress(float progress);
    const std::string& analysisInfoText() const { return infoText_; }
    const std::string& analysisAccessibilityText() const { return infoAccessibility_; }
    float analysisBarFraction() const { return barFraction_; }
    bool isStopEnabled() const { return stopEnabled_; }
    // After a song finished or failed: 0 while the queue runs, else -1.
    void analysisEnded();

    // Preview.
    void togglePlayStopSongAtIndexPath(audiolib::medialib::IndexPath path);
    void stopPreview();  // stops and drops the player, clears playingItem
    void pausePreview(); // the app resigns active
    const std::optional<platform::media::MediaItem>& playingItem() const { return playingItem_; }
    platform::audio::AudioFilePlayer* audioPlayer() const { return player_.get(); }
    bool isPreviewPlaying() const;
    void setPreviewVolume(float volume);
    // Called (main queue) after the preview reached its end and playingItem
    // was cleared.
    void setPreviewEndedHandler(std::function<void()> handler) { previewEnded_ = std::move(handler); }

private:
    Environment env_;
    std::int64_t menuCategory_ = 0;
    std::vector<std::string> listTitles_;
    std::optional<audiolib::medialib::IndexPath> selected_;
    bool reanalysisMode_ = false;
    std::string infoText_ = "Analysis";
    std::string infoAccessibility_ = "Analysis Information";
    float barFraction_ = 0;
    bool stopEnabled_ = false;
    std::optional<platform::media::MediaItem> playingItem_;
    std::unique_ptr<platform::audio::AudioFilePlayer> player_;
    std::function<void()> previewEnded_;
};

}  // namespace nw::chordassist
