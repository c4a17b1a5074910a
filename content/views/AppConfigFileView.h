// The settings' project file page: preset projects (tab tag 4750) and user
// projects (tab 4751, Documents and the cloud in one list) in a table, the
// commands New, Load, Save, Rename and Delete (their covers tags 4752 to
// 4755), the cloud icon of each user row that moves a project between the
// device and the cloud, and the Export, Mix down and Audio Library buttons.
// The file work is the project store's (model/store/FileManager.h); the
// cloud list, monitoring and conflicts come from FilePageCloud; questions go
// through ModalDialogView and long work shows the busy overlay. The page
// never observes the model: the main screen calls update and the list
// operations. Main thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/knobs/CustomButton.h"
#include "content/ProjectFileList.h"
#include "content/views/FileTableCell.h"
#include "platform/foundation/PropertyList.h"

namespace nw::content::views {

class FileExport;

inline constexpr int kPresetTabTag = 4750;
inline constexpr int kUserTabTag = 4751;
inline constexpr int kLoadCoverTag = 4752;
inline constexpr int kSaveCoverTag = 4753;
inline constexpr int kRenameCoverTag = 4754;
inline constexpr int kDeleteCoverTag = 4755;

class AppConfigFileView : public QWidget {
public:
    explicit AppConfigFileView(QPoint origin, QWidget* parent = nullptr);
    ~AppConfigFileView() override;

    // Hides or shows; a hidden page stops the cloud monitoring, a shown one
    // with the cloud usable starts it and synchronises.
    void setHidden(bool hidden);
    void setVisible(bool visible) override;

    void update();
    void updatePresetFiles();
    void updateLocalFiles();
    void updateCloudFilesWithFilePathURL(const std::vector<std::string>& addresses);
    bool loadingCloudProject() const { return loadingCloudProject_; }
    void setLoadingCloudProject(bool loading) { loadingCloudProject_ = loading; }
    bool loadFileWithInfo(const plist::Dictionary& info);

    // The main screen's default view after a project was made or loaded; the
    // main screen sets it while it lives (empty: none).
    static void setShowDefaultView(std::function<void()> show);

    // The command actions (the buttons call them).
    void fileTypeChangeButtonDidTap(bool preset);
    void newButtonDidTap();
    void loadButtonDidTap();
    void saveButtonDidTap();
    void renameButtonDidTap();
    void deleteButtonDidTap();
    void cloudIconDidTap(app::CustomButton& icon);
    void exportButtonDidTap();
    void mixdownButtonDidTap();
    void audioLibraryButtonDidTap();

    // The parts, for tests and screenshots.
    const ProjectFileList& list() const { return list_; }
    app::CustomButton* presetTab() const { return presetTab_; }
    app::CustomButton* userTab() const { return userTab_; }
    app::CustomButton* newButton() const { return newButton_; }
    app::CustomButton* loadButton() const { return loadButton_; }
    app::CustomButton* saveButton() const { return saveButton_; }
    app::CustomButton* renameButton() const { return renameButton_; }
    app::CustomButton* deleteButton() const { return deleteButton_; }
    app::CustomButton* exportButton() const { return exportButton_; }
    app::CustomButton* mixdownButton() const { return mixdownButton_; }
    app::CustomButton* audioLibraryButton() const { return audioLibraryButton_; }
    QScrollArea* tableView() const { return table_; }
    // The cell of a row of the visible list; nullptr beyond it.
    FileTableCell* cellForRow(int row) const;
    int rowHeight() const;
    // The last dialog the page showed (gone once it closed).
    app::ModalDialogView* lastDialog() const { return lastDialog_; }
    FileExport& fileExport() const { return *fileExport_; }

protected:
    // The background, and beneath the selected tab (whose image is clear) its lit face.
    void paintEvent(QPaintEvent*) override;

private:
    using Info = plist::Dictionary;
    void build();
    void updateFileTable();
    void updateButtons();
    void configureCell(FileTableCell& cell, int row);
    void selectRow(int row);
    void swipeRow(int row);
    bool isCommandBlocked() const;
    std::optional<std::string> activeProjectName() const;
    void willCreateNewProject();
    void createNewProject();
    void checkConflictToLoadFileWithInfo(const Info& info);
    void saveFileWithInfo(const Info& info);
    bool deleteFileWithInfo(const Info& info);
    bool renameFileWithInfo(const Info& info, const std::string& name);
    void fileWithInfoDidChangeWithInfo(const std::optional<Info>& old, const std::optional<Info>& now);
    void showError(const std::string& key);
    void confirm(const std::string& title, const std::string& okTitle, const std::string& messageKey,
                 bool destructive, std::function<void()> then);
    void askName(const std::string& title, const std::string& okTitle, const std::optional<std::string>& preset,
                 std::function<void(std::string)> then);
    void showBusyOverlay();
    void hideBusyOverlayLater();
    void finishedLoadOrNew();

    ProjectFileList list_;
    bool loadingCloudProject_ = false;
    QImage background_;
    app::CustomButton* presetTab_ = nullptr;
    app::CustomButton* userTab_ = nullptr;
    app::CustomButton* newButton_ = nullptr;
    app::CustomButton* loadButton_ = nullptr;
    app::CustomButton* saveButton_ = nullptr;
    app::CustomButton* exportButton_ = nullptr;
    app::CustomButton* renameButton_ = nullptr;
    app::CustomButton* deleteButton_ = nullptr;
    app::CustomButton* mixdownButton_ = nullptr;
    app::CustomButton* audioLibraryButton_ = nullptr;
    QWidget* covers_[4] = {};
    QScrollArea* table_ = nullptr;
    QWidget* tableContent_ = nullptr;
    std::vector<FileTableCell*> cells_;
    QPointer<app::ModalDialogView> lastDialog_;
    std::unique_ptr<FileExport> fileExport_;
};

}  // namespace nw::content::views
