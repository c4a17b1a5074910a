// Stand-in for the phrase and section lists (select and save), until the
// content screens land: draws its name and mode and records its calls.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "content/views/RecordingView.h"

namespace nw::content::views::standin {

class ContentListView : public RecordingView {
public:
    // forPhrase: phrases (true) or sections; forSave: the save list (true) or the select list.
    ContentListView(bool forPhrase, bool forSave, QWidget* parent = nullptr);

    bool forPhrase() const { return forPhrase_; }
    bool forSave() const { return forSave_; }

    void update();
    void updateList();
    void updateContentName();
    void updateSelectedContent();
    void updateCategory();
    void updateLoadTargetButton();
    void updatePlaybackStateWithState(std::int32_t state);
    void updateSectionPlayBackState();
    // Nothing is resolved or copied from the cloud here: empty names, index -1.
    std::string resolvingFileName() const;
    std::string copyingFileName() const;
    std::int64_t copyingPhraseIndex() const;
    void setCopiedContentWithFileName(const std::string& fileName);
    void renameContentAtIndex(std::int64_t index);

private:
    bool forPhrase_;
    bool forSave_;
};

}  // namespace nw::content::views::standin
