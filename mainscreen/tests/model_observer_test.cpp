// The observer's sound through the four roads a change can take: a setter,
// a paste of the part, an undo and a load of a saved project must give the
// tone generator the same bytes in the same order. And every change also
// reaches the view side, sound or not.
#include "ScreenOnHub.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace nw::mainscreen {
namespace {

using testing::Bytes;
using testing::ScreenOnHub;
using Messages = std::vector<Bytes>;

constexpr std::int64_t kPart = 3;
constexpr std::int64_t kVolume = 77, kPan = 20, kReverb = 99;

// Part 3's volume, pan and reverb-send controllers among what was received;
// a load and a paste send the part's other settings (and the load every
// part's voice) around them.
Messages volumePanReverbOfPart(const Messages& got, std::uint8_t channel) {
    Messages out;
    std::copy_if(got.begin(), got.end(), std::back_inserter(out), [&](const Bytes& m) {
        return m.size() == 3 && m[0] == (0xB0 | channel) && (m[1] == 7 || m[1] == 10 || m[1] == 91);
    });
    return out;
}

void setMix(model::TrackModel& part, std::int64_t volume, std::int64_t pan, std::int64_t reverb) {
    part.setVolume(volume);
    part.setPan(pan);
    part.setRevSend(reverb);
}

TEST(MainScreenModelObserver, SetterPasteUndoAndLoadSendThePartsMixAlike) {
    ScreenOnHub f;
    model::TrackModel& part = *f.mm.trackModelAtIndex(kPart);
    const auto channel = static_cast<std::uint8_t>(f.mm.commonModel().channelOfTrackAtIndex(kPart));
    const Messages expected = {{static_cast<std::uint8_t>(0xB0 | channel), 7, kVolume},
                               {static_cast<std::uint8_t>(0xB0 | channel), 10, kPan},
                               {static_cast<std::uint8_t>(0xB0 | channel), 91, kReverb}};
    struct Road {
        const char* name;
        std::function<void()> prepare;  // leaves part 3 away from the mix
        std::function<void()> change;   // brings the mix back
    };
    const std::vector<Road> roads = {
        {"setter", [&] { setMix(part, 1, 2, 3); }, [&] { setMix(part, kVolume, kPan, kReverb); }},
        {"paste",
         [&] {
             setMix(part, kVolume, kPan, kReverb);
             ASSERT_TRUE(model::store::ClipboardManager::sharedManager().copyTrackToClipboard(kPart));
             setMix(part, 1, 2, 3);
         },
         [&] { ASSERT_TRUE(model::store::ClipboardManager::sharedManager().pasteTrackInIndex(kPart)); }},
        {"undo",
         [&] {
             model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
             undo.clear();
             setMix(part, kVolume, kPan, kReverb);
             ASSERT_TRUE(undo.saveWithMessage("mix", {model::UndoRedoManager::target(model::kUndoTrack, kPart)}));
             setMix(part, 1, 2, 3);
         },
         [&] { ASSERT_TRUE(model::UndoRedoManager::sharedManager().undo()); }},
        {"load",
         [&] {
             setMix(part, kVolume, kPan, kReverb);
             std::int32_t error = -1;
             ASSERT_TRUE(model::store::FileManager::saveProjectFileWithName(std::string("Mix"),
                                                                            model::kLocationDocuments, &error))
                 << error;
             f.mm.newProject();
         },
         [&] {
             std::int32_t error = -1;
             ASSERT_TRUE(model::store::FileManager::loadProjectFileWithInfo(
                 model::makeProjectFileInfo("Mix", model::kLocationDocuments), &error))
                 << error;
             dispatch::drainMainQueue();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.prepare();
        f.received();
        ASSERT_NE(part.volume(), kVolume);
        road.change();
        EXPECT_EQ(volumePanReverbOfPart(f.received(), channel), expected);
        EXPECT_EQ(part.volume(), kVolume);
    }
}

TEST(MainScreenModelObserver, EveryObservedChangeReachesTheViewSideWithItsIndex) {
    ScreenOnHub f;
    f.view.calls.clear();
    f.mm.appModel().setCrTrack(4);
    f.mm.commonModel().setSoloTrack(2);
    f.mm.effectModel().setEfxChoPan(30);
    f.mm.trackModelAtIndex(5)->setTrackColor(2);
    f.mm.sectionModelAtIndex(7)->setCategory(3);
    f.mm.phraseModelAtIndex(30)->setPhraseLength(4.0);
    f.mm.songPhraseModelAtIndex(200)->setLoopSwitch(true);
    const std::vector<std::string> expected = {"app crTrack",        "common soloTrack",      "effect efxChoPan",
                                               "track trackColor 5", "section category 7",    "phrase phraseLength 30",
                                               "songPhrase loopSwitch 200"};
    EXPECT_EQ(f.view.calls, expected);
}

TEST(MainScreenModelObserver, TheViewHearsAChangeBeforeItsMessageAndTheResetsAfterTheType) {
    ScreenOnHub f;
    f.view.calls.clear();
    f.mm.effectModel().setEfxRevTypeIndex(1);
    ASSERT_EQ(f.view.calls.size(), 17u);
    EXPECT_EQ(f.view.calls.front(), "effect efxRevTypeIndex");
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(f.view.calls[static_cast<std::size_t>(n)], "effect efxRevParam" + std::to_string(n));
    const Messages got = f.received();
    ASSERT_EQ(got.size(), 17u);
    EXPECT_EQ(got[0][6], 0x00) << "the reverb type first";
    EXPECT_EQ(got[16][6], 0x15) << "reverb parameter 16 last";
}

}  // namespace
}  // namespace nw::mainscreen
