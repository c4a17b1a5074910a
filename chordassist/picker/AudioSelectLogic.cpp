/*
 * Turns taps on the picker's menu and rows into browser queries, preview playback and analysis
 * requests, and builds the text and flags for rows and the analysis strip. The browser holds the
 * current query, while a parallel stack of list titles tracks how deep the user has drilled. A tap
 * outside a song list adds a filter; a tap on a song selects it, then toggles its preview and may
 * queue it for analysis. Row state is computed on each request from the queue, the tempo lookup
 * and the player. The browser and queue are used without null checks, so both must be set before
 * construction.
 */
#include "chordassist/picker/AudioSelectLogic.h"

#include <cmath>
#include <cstdio>

#include "audiolib/medialib/MLDMediaItem.h"
#include "audiolib/medialib/MediaIndexCollation.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "model/AppUtility.h"
#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"

namespace nw::chordassist {

namespace medialib = audiolib::medialib;
using platform::media::MediaItem;
using platform::media::MediaPlaylist;

namespace {

// Indexed directly by category value, so the order here must match the kCategory constants.
constexpr const char* kCategoryNames[kNumberOfCategories] = {"Playlists", "Artists", "Songs", "Albums", "Genres"};

template <typename... A>
std::string format(const char* f, A... a) {
    // Output is cut at 159 bytes plus the terminator, so this suits only short labels.
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

}  // namespace

std::optional<std::string> menuTitleWithCategory(std::int64_t category) {
    if (category < 0 || category >= kNumberOfCategories) return std::nullopt;
    return kCategoryNames[category];
}

// An analyzable song, like any type not listed, gives an empty key, which rows carry as "no
// error".
std::string analysisErrorKeyOfType(std::int64_t analysisType) {
    switch (analysisType) {
    case kACAAnalysisTypeNotMusic: return "ACAAnalysisErrorNonMusical";
    case kACAAnalysisTypeCloudItem: return "ACAAnalysisErrorCloud";
    case kACAAnalysisTypeNoAsset: return "ACAAnalysisError";
    case kACAAnalysisTypeTooLong: return "ACAAnalysisErrorTooLong";
    default: return "";
    }
}

AudioSelectLogic::AudioSelectLogic(Environment environment) : env_(std::move(environment)) {
    chooseCategory(medialib::kCategoryPlaylists);
}

AudioSelectLogic::~AudioSelectLogic() = default;

// Restarts browsing at the top of a category: the title stack shrinks to one entry and the
// selection goes, since its index path belonged to the old list. An unknown category changes
// nothing. A running preview is left alone.
void AudioSelectLogic::chooseCategory(std::int64_t category) {
    if (!menuTitleWithCategory(category)) return;
    menuCategory_ = category;
    env_.browser->initializeQueryWithCategory(category);
    listTitles_.assign(1, *menuTitleWithCategory(category));
    selected_.reset();
}

bool AudioSelectLogic::isSongList() const { return env_.browser->activeCategory() == medialib::kCategorySongs; }

std::int64_t AudioSelectLogic::numberOfSections() const { return env_.browser->numberOfActiveItemSections(); }

std::int64_t AudioSelectLogic::numberOfRowsInSection(std::int64_t section) const {
    return env_.browser->numberOfActiveItemsAtSection(section);
}

// A list with at most one section gets no index. Otherwise the full set of collation titles is
// returned, including those whose sections are empty.
std::vector<std::string> AudioSelectLogic::sectionIndexTitles() const {
    if (numberOfSections() <= 1) return {};
    return medialib::MediaIndexCollation::sectionTitles();
}

// Section numbers double as positions in the collation titles. An empty section returns "", so no
// header stands above zero rows.
std::string AudioSelectLogic::sectionHeaderTitle(std::int64_t section) const {
    const auto& titles = medialib::MediaIndexCollation::sectionTitles();
    if (numberOfSections() <= 1 || section < 0 || std::size_t(section) >= titles.size()) return "";
    return numberOfRowsInSection(section) > 0 ? titles[std::size_t(section)] : "";
}

std::optional<MediaItem> AudioSelectLogic::songAtIndexPath(medialib::IndexPath path) const {
    if (!isSongList()) return std::nullopt;
    auto object = env_.browser->activeItemAtIndexPath(path);
    if (!object) return std::nullopt;
    if (const auto* item = std::get_if<MediaItem>(&*object)) return *item;
    return std::nullopt;
}

SongRow AudioSelectLogic::rowAtIndexPath(medialib::IndexPath path) const {
    SongRow row;
    auto object = env_.browser->activeItemAtIndexPath(path);
    if (!object) return row;
    if (const auto* playlist = std::get_if<MediaPlaylist>(&*object)) {
        row.title = playlist->name;
        return row;
    }
    // Anything that is not a playlist must be a MediaItem here, as std::get throws otherwise.
    const MediaItem& item = std::get<MediaItem>(*object);
    // Artist, album and genre rows are also MediaItems, of which only the grouping field is shown.
    // They return before the queue is asked anything, leaving isSong at its default.
    switch (env_.browser->activeCategory()) {
    case medialib::kCategoryArtists: row.title = item.artist; return row;
    case medialib::kCategoryAlbums: row.title = item.albumTitle; return row;
    case medialib::kCategoryGenres: row.title = item.genre; return row;
    default: break;
    }
    row.isSong = true;
    row.title = item.title;
    row.artist = item.artist;
    row.albumTitle = item.albumTitle;
    std::int64_t type = env_.queue->analysisTypeOfItem(item);
    row.analyzable = type == kACAAnalysisTypeAnalyzable;
    row.errorKey = analysisErrorKeyOfType(type);
    row.spinning = env_.queue->isMediaItemAnalyzing(item);
    auto tempo = env_.tempoOfItem ? env_.tempoOfItem(item) : std::nullopt;
    // The tempo gives way to the spinner and is hidden in reanalysis mode. The cast drops the
    // fraction, so 119.8 reads "119 bpm".
    if (tempo && !row.spinning && !reanalysisMode_) row.tempoText = format("%d bpm", int(*tempo));
    row.playing = playingItem_ && *playingItem_ == item && isPreviewPlaying();
    return row;
}

void AudioSelectLogic::tapRowAtIndexPath(medialib::IndexPath path) {
    if (!isSongList()) {
        std::int64_t before = env_.browser->numberOfSelectedCategories();
        env_.browser->addQueryFilterAtIndexPath(path);
        // An unchanged filter count means the browser did not go deeper, so pushing a title would
        // put the stack out of step with it.
        if (env_.browser->numberOfSelectedCategories() == before) return;
        listTitles_.push_back(menuTitleWithCategory(env_.browser->activeCategory()).value_or(""));
        selected_.reset();
        return;
    }
    auto song = songAtIndexPath(path);
    if (!song) return;
    // Selection comes before the analyzable check, so a song that cannot be analyzed can still be
    // the picker's result, though it is neither previewed nor queued.
    selected_ = path;
    if (env_.queue->analysisTypeOfItem(*song) != kACAAnalysisTypeAnalyzable) return;
    togglePlayStopSongAtIndexPath(path);
    analyzeSongAtIndexPath(path);
}

// The first title is the category itself and is never popped.
void AudioSelectLogic::goBack() {
    if (listTitles_.size() <= 1) return;
    listTitles_.pop_back();
    // Going back below the browser's depth drops its last filter.
    while (env_.browser->numberOfSelectedCategories() > std::int64_t(listTitles_.size()))
        env_.browser->removeLastQueryFilter();
    selected_.reset();
}

std::optional<MediaItem> AudioSelectLogic::resultItem() const {
    if (!isSongList() || !selected_) return std::nullopt;
    return songAtIndexPath(*selected_);
}

void AudioSelectLogic::analyzeSongAtIndexPath(medialib::IndexPath path) {
    auto song = songAtIndexPath(path);
    if (!song || env_.queue->isMediaItemAnalyzing(*song)) return;
    // A stored tempo counts as proof of an earlier analysis, so such a song is queued again only
    // in reanalysis mode. Without a tempo lookup, every song counts as new.
    if (!reanalysisMode_ && env_.tempoOfItem && env_.tempoOfItem(*song)) return;
    env_.queue->startAnalyzingMediaItemWithReanalyzing(*song, reanalysisMode_);
}

// Applies the single-song rules to the whole list, plus the analyzable check, and hands the queue
// one batch. Returns how many songs were handed over; 0 means the queue was not called.
std::size_t AudioSelectLogic::analyzeAllSongs() {
    if (!isSongList() || numberOfSections() == 0) return 0;
    std::vector<MediaItem> taken;
    for (std::int64_t s = 0; s < numberOfSections(); ++s)
        for (std::int64_t r = 0; r < numberOfRowsInSection(s); ++r) {
            auto song = songAtIndexPath({s, r});
            if (!song || env_.queue->analysisTypeOfItem(*song) != kACAAnalysisTypeAnalyzable ||
                env_.queue->isMediaItemAnalyzing(*song))
                continue;
            if (reanalysisMode_ || !env_.tempoOfItem || !env_.tempoOfItem(*song)) taken.push_back(std::move(*song));
        }
    if (!taken.empty()) env_.queue->startAnalyzingMediaItemsWithReanalyzing(taken, reanalysisMode_);
    return taken.size();
}

void AudioSelectLogic::stopAnalysis() { env_.queue->stopAnalyzing(); }

void AudioSelectLogic::updateAnalysisInfoWithProgress(float progress) {
    // Exactly -1 means "no analysis"; any other value still needs the queue to be running. With 2
    // of 5 done and progress 0.5, the strip reads "Analyzing... (2/5)" and the accessibility text
    // says 50 percent.
    bool running = progress != -1.0f && env_.queue->isAnalyzing();
    if (running) {
        auto done = unsigned(env_.queue->numberOfAnalyzedMediaItems());
        auto all = unsigned(env_.queue->numberOfAnalyzingMediaItems());
        infoText_ = format("Analyzing... (%u/%u)", done, all);
        int percent = int(progress * 100);
        infoAccessibility_ = model::isJapaneseLanguage() ? format("解析中 %u/%u 進捗%dパーセント", done, all, percent)
                                                         : format("Analyzing %u/%u Progress %d percent", done, all, percent);
        barFraction_ = progress;
    } else {
        infoText_ = "Analysis";
        infoAccessibility_ = model::isJapaneseLanguage() ? "解析情報" : "Analysis Information";
        barFraction_ = 0;
    }
    stopEnabled_ = running;
}

// If the queue is still running after one song ends, the bar restarts at 0 for the next; otherwise
// the strip returns to idle.
void AudioSelectLogic::analysisEnded() { updateAnalysisInfoWithProgress(env_.queue->isAnalyzing() ? 0.0f : -1.0f); }

bool AudioSelectLogic::isPreviewPlaying() const { return player_ && player_->isPlaying(); }

void AudioSelectLogic::togglePlayStopSongAtIndexPath(medialib::IndexPath path) {
    auto song = songAtIndexPath(path);
    if (!song) return;
    // The same song with a live player only pauses or resumes. After a failed load player_ is
    // null, so another tap tries the file again.
    if (playingItem_ && *playingItem_ == *song && player_) {
        if (player_->isPlaying()) player_->pause();
        else player_->play();
        return;
    }
    if (song->assetPath.empty()) return;
    stopPreview();
    // A file the player cannot read plays nothing; the row keeps its play icon.
    player_ = platform::audio::AudioFilePlayer::fromFile(song->assetPath.string(), env_.previewDriver);
    playingItem_ = *song;
    if (!player_) return;
    player_->setFinishedHandler([this](bool) {
        // The player is dropped later (not inside its own handler).
        playingItem_.reset();
        if (previewEnded_) previewEnded_();
    });
    player_->setVolume(env_.previewVolume ? env_.previewVolume() : 1.0f);
    player_->play();
}

void AudioSelectLogic::stopPreview() {
    if (player_) player_->stop();
    player_.reset();
    playingItem_.reset();
}

// Keeps the player and its item, unlike stopPreview, so the next toggle of that song resumes the
// same player.
void AudioSelectLogic::pausePreview() {
    if (player_ && player_->isPlaying()) player_->pause();
}

void AudioSelectLogic::setPreviewVolume(float volume) {
    if (player_) player_->setVolume(volume);
}

}  // namespace nw::chordassist
