// The page's controls, lists and table; the commands are in
// AppConfigFileViewCommands.cpp.
#include "content/views/AppConfigFileView.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include "app/controls/ControlImages.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/TouchBlockingView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "app/shell/ViewHelpers.h"
#include "content/views/FileExport.h"
#include "content/views/FilePageCloud.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/ViewStates.h"
#include "model/store/FileManager.h"
#include "model/store/StoreUtility.h"

namespace nw::content::views {

using app::CustomButton;
using model::store::FileManager;

namespace {

// Frames in tablet points; phones use half.
double scale() { return model::isPhone() ? 0.5 : 1.0; }
// The casts cut off fractions. The frames used on this page are all even, so halving them for
// phones is exact; an odd number would lose half a point.
QRect scaled(int x, int y, int w, int h) {
    const double s = scale();
    return QRect(int(x * s), int(y * s), int(w * s), int(h * s));
}
// The language is looked up at the call. The buttons take their texts once, in build, so a later
// change of language doesn't reach an existing page.
const char* label(const char* english, const char* japanese) {
    return model::isJapaneseLanguage() ? japanese : english;
}

// The fallback page size, used only when the background image can't be loaded; otherwise the image
// sets the size.
constexpr int kPageWidth = 960, kPageHeight = 260;
// Kept in tablet points and scaled in build, so the device isn't asked during static
// initialisation.
const QRect kTableFrame(8, 44, 616, 208);

}  // namespace

// The page is built before the remembered tab is chosen, because choosing it marks the tab buttons
// and fills the table. Going through the tap handler gives a new page the same state as a real
// tap.
AppConfigFileView::AppConfigFileView(QPoint origin, QWidget* parent)
    : QWidget(parent), fileExport_(std::make_unique<FileExport>(this)) {
    const QImage image = app::deviceImage("nw_bg_setting_file.png");
    const QSize size = image.isNull() ? scaled(0, 0, kPageWidth, kPageHeight).size() : image.size();
    setGeometry(QRect(origin, size));
    background_ = image;
    build();
    fileTypeChangeButtonDidTap(model::ViewStates::sharedInstance().appConfigFilePresetSelected());
}

// Defined here because the header only declares FileExport, and the unique_ptr needs the complete
// type to delete it.
AppConfigFileView::~AppConfigFileView() = default;

// Siblings stack in the order they are created, so the covers are made last, after the buttons
// they have to lie over.
void AppConfigFileView::build() {
    table_ = new QScrollArea(this);
    table_->setGeometry(scaled(kTableFrame.x(), kTableFrame.y(), kTableFrame.width(), kTableFrame.height()));
    table_->setFrameShape(QFrame::NoFrame);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setStyleSheet("QScrollArea { background: black; } QScrollBar:vertical { background: black; width: 6px; }"
                          " QScrollBar::handle:vertical { background: white; border-radius: 3px; }");
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    // The cells become its children.
    tableContent_ = new QWidget;
    QPalette black = tableContent_->palette();
    black.setColor(QPalette::Window, Qt::black);
    tableContent_->setPalette(black);
    tableContent_->setAutoFillBackground(true);
    table_->setWidget(tableContent_);
    table_->viewport()->setPalette(black);
    table_->viewport()->setAutoFillBackground(true);

    // The image of a selected tab. It is transparent so that the lit face and title drawn by
    // paintEvent show through the button.
    const QImage clear = app::BundleImage::unprefixed("common_nw_btn_clear.png");
    auto tab = [&](const char* image, int tag, QRect frame, const char* english, const char* japanese, bool preset) {
        auto* b = new CustomButton(this);
        app::setViewTag(b, tag);
        b->setNormalImage(app::deviceImage(image), clear);
        b->setGeometry(frame);
        // paintEvent also draws this name, in capitals, as the title of the selected tab, so
        // changing it changes the visible text.
        b->setAccessibleName(QString::fromUtf8(label(english, japanese)));
        // Tabs act on touch down.
        QObject::connect(b, &QAbstractButton::pressed, this, [this, preset] { fileTypeChangeButtonDidTap(preset); });
        return b;
    };
    presetTab_ = tab("nw_btn_file_preset_off.png", kPresetTabTag, scaled(8, 6, 150, 34), "Preset Projects",
                     "プリセット プロジェクト", true);
    userTab_ = tab("nw_btn_file_userdata_off.png", kUserTabTag, scaled(162, 6, 150, 34), "User Projects",
                   "ユーザー プロジェクト", false);

    // Places a button in a grid of two columns and four rows, 160 points apart across and 62 down.
    // Export, at column 1 and row 2, lands at x 796, y 130 on a tablet and at 398, 65 on a phone.
    auto command = [&](const std::string& stem, int column, int row, const char* english, const char* japanese,
                       void (AppConfigFileView::*action)()) {
        auto* b = new CustomButton(this);
        const QImage off = app::deviceImage("nw_btn_file_" + stem + "_off.png");
        b->setNormalImage(off, app::deviceImage("nw_btn_file_" + stem + "_on.png"));
        // A disabled button keeps its normal picture; the darkening comes from the cover above it.
        b->setImage(off, CustomButton::State::Disabled);
        b->setGeometry(scaled(636 + column * 160, 6 + row * 62, 150, 56));
        b->setAccessibleName(QString::fromUtf8(label(english, japanese)));
        b->setAction([this, action](CustomButton&) { (this->*action)(); });
        return b;
    };
    newButton_ = command("new", 0, 0, "New Project", "新規プロジェクト", &AppConfigFileView::newButtonDidTap);
    loadButton_ = command("load", 1, 0, "Load", "ロード", &AppConfigFileView::loadButtonDidTap);
    saveButton_ = command("save", 0, 1, "Save", "保存", &AppConfigFileView::saveButtonDidTap);
    renameButton_ = command("rename", 1, 1, "Rename", "リネーム", &AppConfigFileView::renameButtonDidTap);
    deleteButton_ = command("delete", 0, 2, "Delete", "削除", &AppConfigFileView::deleteButtonDidTap);
    exportButton_ = command("export", 1, 2, "Export", "エクスポート", &AppConfigFileView::exportButtonDidTap);
    mixdownButton_ = command("mixdown", 0, 3, "Mix down", "ミックスダウン", &AppConfigFileView::mixdownButtonDidTap);
    audioLibraryButton_ = command("audiolib", 1, 3, "Audio Library", "オーディオ ライブラリー",
                                  &AppConfigFileView::audioLibraryButtonDidTap);

    // The covers take the presses meant for the buttons they hide.
    const int coverTags[4] = {kLoadCoverTag, kSaveCoverTag, kRenameCoverTag, kDeleteCoverTag};
    // The order load, save, rename, delete must match the cover tags above and the arrays in
    // updateButtons, which pair covers and buttons by index.
    CustomButton* covered[4] = {loadButton_, saveButton_, renameButton_, deleteButton_};
    for (int i = 0; i < 4; ++i) {
        // The alpha works out as 179 of 255, black at about 70 percent.
        auto* cover = new app::TouchBlockingView(this, QColor(0, 0, 0, int(0.7 * 255 + 0.5)));
        app::setViewTag(cover, coverTags[i]);
        cover->setGeometry(covered[i]->geometry());
        covers_[i] = cover;
    }
    mixdownButton_->setSelected(model::ViewStates::sharedInstance().mixdownMode());
}

// The face and title are painted on the page itself. Child widgets are drawn over their parent, so
// they are seen only through the clear image of the selected tab.
void AppConfigFileView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), background_);
    const CustomButton* tab = list_.presetFilesVisible() ? presetTab_ : userTab_;
    const QRect face = tab->geometry();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0.43f, 0.96f, 1));
    p.drawRoundedRect(face, face.height() / 5.0, face.height() / 5.0);
    QFont font;
    font.setBold(true);
    font.setPixelSize(model::isPhone() ? 10 : 14);
    const QString title = tab->accessibleName().toUpper();
    p.setFont(app::fittedFont(font, title, face.width()));
    p.setPen(Qt::white);
    p.drawText(face, Qt::AlignCenter, title);
}

int AppConfigFileView::rowHeight() const { return model::isPhone() ? 24 : 40; }

void AppConfigFileView::setHidden(bool hidden) { setVisible(!hidden); }

// Qt's show and hide also come through this virtual method, so the monitoring follows them too.
// Hiding stops it without asking whether the cloud is usable, so it also ends if the cloud was
// lost while the page was shown.
void AppConfigFileView::setVisible(bool visible) {
    QWidget::setVisible(visible);
    FilePageCloud& cloud = FilePageCloud::current();
    if (!visible) {
        cloud.stopMonitoring();
    } else if (model::store::isCloudUsable()) {
        cloud.startMonitoring();
        cloud.synchronize();
    }
}

// Hides QWidget::update: on this class a plain update() reloads the files of the visible tab, and
// a repaint has to be asked for as QWidget::update(). The other tab isn't reloaded until it is
// chosen.
void AppConfigFileView::update() {
    if (list_.presetFilesVisible()) {
        updatePresetFiles();
    } else {
        updateLocalFiles();
        updateCloudFilesWithFilePathURL(FilePageCloud::current().metafileProjects());
    }
}

void AppConfigFileView::updatePresetFiles() {
    // A listing that fails counts as an empty one, so the old preset rows don't remain.
    list_.setPresetFiles(FileManager::projectFilesInLocation(model::kLocationBundle).value_or(std::vector<Info>{}));
    updateFileTable();
    updateButtons();
}

void AppConfigFileView::updateLocalFiles() {
    // Only the Documents rows are replaced, and the cloud rows stay in the list. Without the
    // removal, each refresh would add the same files again.
    list_.removeDataFromUserFilesWithLocation(model::kLocationDocuments);
    list_.appendUserFiles(FileManager::projectFilesInLocation(model::kLocationDocuments).value_or(std::vector<Info>{}));
    list_.sortUserFiles();
    updateFileTable();
    updateButtons();
}

void AppConfigFileView::updateCloudFilesWithFilePathURL(const std::vector<std::string>& addresses) {
    // Done before the check for the cloud, so the old cloud rows also disappear once it can't be
    // used. In that case no sort is needed, because removing rows keeps the order of the rest.
    list_.removeDataFromUserFilesWithLocation(model::kLocationCloud);
    if (model::store::isCloudUsable()) {
        list_.appendCloudFilesWithAddresses(addresses);
        list_.sortUserFiles();
    }
    updateFileTable();
    updateButtons();
}

// Keeps each cover the opposite of its button: hidden when the command is enabled, shown and
// raised when it isn't.
void AppConfigFileView::updateButtons() {
    const auto c = list_.enabledCommands();
    const bool enabled[4] = {c.load, c.save, c.rename, c.remove};
    CustomButton* buttons[4] = {loadButton_, saveButton_, renameButton_, deleteButton_};
    for (int i = 0; i < 4; ++i) {
        covers_[i]->setHidden(enabled[i]);
        if (!enabled[i]) covers_[i]->raise();  // over its button, taking its presses
        // isHidden reads the cover's own flag. isVisible would also be false while the whole page
        // is hidden, and would then enable commands that are not available.
        buttons[i]->setEnabled(covers_[i]->isHidden());
    }
}

// The table is rebuilt: one cell per row of the visible list.
void AppConfigFileView::updateFileTable() {
    // Must come before the cells are configured: the rows may have moved, and configureCell marks
    // the cell at the list's selected index.
    list_.keepSelection();
    const auto& files = list_.projectFiles();
    const int h = rowHeight();
    const int width = table_->viewport()->width();
    // Cells are reused, and only the difference in number is deleted from or added to the end.
    while (cells_.size() > files.size()) {
        delete cells_.back();
        cells_.pop_back();
    }
    while (cells_.size() < files.size()) {
        auto* cell = new FileTableCell(tableContent_, int(cells_.size()));
        cell->onTap = [this](int row) { selectRow(row); };
        cell->onSwipe = [this](int row) { swipeRow(row); };
        cell->cloudIcon()->setAction([this](CustomButton& icon) { cloudIconDidTap(icon); });
        cells_.push_back(cell);
    }
    // At least as high as the viewport, so a short list still fills it: three tablet rows need 120
    // points, but the content keeps the full height.
    tableContent_->resize(width, std::max(int(files.size()) * h, table_->viewport()->height()));
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->setGeometry(0, int(i) * h, width, h);
        configureCell(*cells_[i], int(i));
        // A child added to a parent that is already visible stays hidden until it is shown.
        cells_[i]->show();
    }
}

// The cell may have served another file before, so each part is set again, including a spinner
// that was still running.
void AppConfigFileView::configureCell(FileTableCell& cell, int row) {
    const Info& info = list_.projectFiles()[std::size_t(row)];
    cell.setRow(row);
    QFont font;
    font.setPixelSize(model::isPhone() ? 14 : 20);
    // Bold marks the project that is open, which need not be the selected row.
    font.setBold(ProjectFileList::isSameFile(info, model::ModelManager::sharedManager().appModel().activeFileInfo()));
    cell.nameLabel()->setFont(font);
    cell.nameLabel()->setText(QString::fromStdString(model::fileNameOfInfo(info).value_or("")));
    cell.spinner()->stopAnimating();
    cell.spinner()->hide();
    // Preset rows have no cloud icon. On user rows its selected state tells a cloud file from one
    // in Documents, which separates two rows with the same name.
    const bool cloudShown = !list_.presetFilesVisible() && model::store::isCloudUsable();
    cell.cloudIcon()->setHidden(!cloudShown);
    cell.cloudIcon()->setSelected(model::locationOfInfo(info) == model::kLocationCloud);
    cell.layoutParts();
    cell.setSelected(row == list_.selectedRowIndex());
}

// Checks both the cells and the list, because the list can change before the table is rebuilt and
// the two counts then differ.
FileTableCell* AppConfigFileView::cellForRow(int row) const {
    if (row < 0 || row >= int(cells_.size()) || row >= int(list_.projectFiles().size())) return nullptr;
    return cells_[std::size_t(row)];
}

// The marks follow the index the list reports, not the tapped row, so the table shows what the
// list actually holds.
void AppConfigFileView::selectRow(int row) {
    list_.selectRowAtIndex(row);
    for (FileTableCell* c : cells_) c->setSelected(c->row() == list_.selectedRowIndex());
}

// A swipe deletes the row at once, without a question, as the platform's
// swipe-to-delete did; the selection is shown again afterwards.
void AppConfigFileView::swipeRow(int row) {
    // Presets can't be deleted. The row is checked against the current user files, since the
    // number comes from a cell and the list may have become shorter.
    if (isCommandBlocked() || list_.presetFilesVisible() || row < 0 || row >= int(list_.userFiles().size())) return;
    deleteFileWithInfo(list_.userFiles()[std::size_t(row)]);
    for (FileTableCell* c : cells_) c->setSelected(c->row() == list_.selectedRowIndex());
}

// The list must switch tabs before the repaint and the reload, as both ask it which tab is
// visible. Pressing the tab that is already selected just reloads it.
void AppConfigFileView::fileTypeChangeButtonDidTap(bool preset) {
    presetTab_->setSelected(preset);
    userTab_->setSelected(!preset);
    list_.setPresetFilesVisible(preset);
    // Qualified to reach Qt's repaint, which moves the lit face to the new tab; the plain update()
    // below reloads the files.
    QWidget::update();
    // Remembered outside the page, so the next page that is built opens on the same tab.
    model::ViewStates::sharedInstance().setAppConfigFilePresetSelected(preset);
    update();
}

}  // namespace nw::content::views
