/*
 * Provides a content list widget that lists nothing: each command is turned into text and handed
 * to record, and the queries give fixed answers. The text is the method's name, followed by a
 * colon and the argument where there is one.
 */
#include "content/views/ContentListView.h"

namespace nw::content::views::standin {

namespace {
// With forPhrase true and forSave false this gives "phrases, select".
std::string modeText(bool forPhrase, bool forSave) {
    return std::string(forPhrase ? "phrases" : "sections") + (forSave ? ", save" : ", select");
}
}  // namespace

ContentListView::ContentListView(bool forPhrase, bool forSave, QWidget* parent)
    : RecordingView("ContentListView", modeText(forPhrase, forSave), parent), forPhrase_(forPhrase), forSave_(forSave) {}

void ContentListView::update() { record("update"); }
void ContentListView::updateList() { record("updateList"); }
void ContentListView::updateContentName() { record("updateContentName"); }
void ContentListView::updateSelectedContent() { record("updateSelectedContent"); }
void ContentListView::updateCategory() { record("updateCategory"); }
void ContentListView::updateLoadTargetButton() { record("updateLoadTargetButton"); }
// A state of 2 is recorded as "updatePlaybackStateWithState:2".
void ContentListView::updatePlaybackStateWithState(std::int32_t state) {
    record("updatePlaybackStateWithState:" + std::to_string(state));
}
void ContentListView::updateSectionPlayBackState() { record("updateSectionPlayBackState"); }
std::string ContentListView::resolvingFileName() const { return {}; }
std::string ContentListView::copyingFileName() const { return {}; }
// No phrase is ever being copied; -1 lies outside the range of indices.
std::int64_t ContentListView::copyingPhraseIndex() const { return -1; }
// The name goes into the record only, so copyingFileName stays empty afterwards.
void ContentListView::setCopiedContentWithFileName(const std::string& fileName) {
    record("setCopiedContentWithFileName:" + fileName);
}
void ContentListView::renameContentAtIndex(std::int64_t index) { record("renameContentAtIndex:" + std::to_string(index)); }

}  // namespace nw::content::views::standin
