// The controls of the modal dialog's form types (4 export, 5 and 6 part
// settings, 7 section load, 8 cloud conflict, 9 new project), built on the
// dialog's panel below its message; the values OK and Cancel read from
// them. The export choices live in the shared UI state (ViewStates), so one
// export dialog opens with the choices of the last. Main thread only.
#pragma once

#include <QLabel>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/controls/dialog/ModalDialogHandlers.h"
#include "app/controls/dialog/ModalDialogTable.h"
#include "app/controls/knobs/CustomButton.h"
#include "platform/foundation/PropertyList.h"

namespace nw::app {

class ModalDialogView;
class ParameterIncDecView;

class ModalDialogForm {
public:
    enum Tag {
        kTransmitChannelTag = 2004,
        kCheckIconTag = 2005,
        kTableTag = 2006,
        kSectionExportTag = 2007,
        kSongExportTag = 2008,
        kVoiceLinkTag = 2009,
        kFourMeasuresTag = 2010,
        kEightMeasuresTag = 2011,
        kPhraseCheckboxTag = 2014,
        kChordCheckboxTag = 2015,
        kITunesButtonTag = 2016,
        kCantorButtonTag = 2017,
        kFirstColorButtonTag = 2020,  // to 2028, one per part colour
    };
    static constexpr int kColorCount = 9;

    // Builds the controls of `dialog`'s type on its panel; nothing for the
    // simple types.
    ModalDialogForm(ModalDialogView& dialog, QLabel* panel);

    // What OK and Cancel hand the result handlers.
    void fillValues(ModalDialogHandlers::Values& values) const;

    // Export.
    void applyStoredExportType();
    void setSectionLetters(char first, char last);
    void updateExportMessageAndOKButton();
    void exportTypeButtonDidTap(CustomButton& tapped);
    void exportRowDidSelect(int row);
    void cellButtonDidTap(CustomButton& tapped);

    // Part settings.
    void setTrackColorIndex(std::int64_t index);
    std::int64_t selectedColorIndex() const { return selectedColorIndex_; }
    void setVoiceLinkButtonSelected(bool selected);
    void setTransmitChannel(std::int64_t channel);
    void setTransmitChannelUpdate(std::function<void(std::int64_t)> update) { channelUpdate_ = std::move(update); }

    // Section load.
    void setPhraseLoadable(bool phrase, bool chord);

    // Cloud conflict.
    void setConflictDataList(const std::optional<plist::Array>& list);
    bool hasConflictList() const { return !conflicts_.empty(); }
    void selectFirstConflict();

    // New project.
    void setSectionLength(std::int64_t beats);

private:
    void buildExport(QLabel* panel);
    void buildTable(QLabel* panel, int y, int height);
    void buildColorRow(QLabel* panel, int y);
    void buildVoiceLink(QLabel* panel, QRect label, QPoint toggle, bool spoken);
    void buildNormalTrackSettings(QLabel* panel);
    void buildInstAppTrackSettings(QLabel* panel);
    void buildSectionLoad(QLabel* panel);
    void buildNewProject(QLabel* panel);
    void updateCheckIconPosition();
    void transmitChannelDidChange();

    ModalDialogView& dialog_;
    bool phone_;
    char firstSection_ = 'A';
    char lastSection_ = 'A';
    CustomButton* sectionButton_ = nullptr;
    CustomButton* songButton_ = nullptr;
    ModalDialogTable* table_ = nullptr;
    CustomButton* iTunesButton_ = nullptr;
    CustomButton* cantorButton_ = nullptr;
    QLabel* checkIcon_ = nullptr;
    std::array<CustomButton*, kColorCount> colorButtons_{};
    std::int64_t selectedColorIndex_ = 0;
    CustomButton* voiceLink_ = nullptr;
    ParameterIncDecView* channel_ = nullptr;
    std::function<void(std::int64_t)> channelUpdate_;
    CustomButton* phraseCheckbox_ = nullptr;
    CustomButton* chordCheckbox_ = nullptr;
    plist::Array conflicts_;
    CustomButton* fourMeasures_ = nullptr;
    CustomButton* eightMeasures_ = nullptr;
};

}  // namespace nw::app
