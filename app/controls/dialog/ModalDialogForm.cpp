#include "app/controls/dialog/ModalDialogForm.h"

#include <QApplication>

#include "app/controls/ControlImages.h"
#include "app/controls/dialog/ModalDialogFormRules.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/ViewHelpers.h"
#include "app/shell/BundleImage.h"
#include "model/AppUtility.h"
#include "app/shell/Localization.h"
#include "model/ViewStates.h"

namespace nw::app {

namespace {

using T = ModalDialogType;

QFont systemFont(int pixels, bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel* textLabel(QLabel* panel, const QString& text, QRect frame, int pixels, bool bold, bool spoken) {
    auto* l = new QLabel(text, panel);
    l->setFont(fittedFont(systemFont(pixels, bold), text, frame.width(), 0));
    l->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    l->setGeometry(frame);
    if (!spoken) l->setAccessibleName(QString());
    l->setProperty("nwAccessibilityHidden", !spoken);
    return l;
}

QLabel* imageLabel(QLabel* panel, const char* name, QPoint at) {
    auto* l = new QLabel(panel);
    const QImage image = deviceImage(name);
    l->setPixmap(QPixmap::fromImage(image));
    l->setGeometry(QRect(at, image.size()));
    return l;
}

QString spoken(const char* english, const char* japanese) {
    return QString::fromUtf8(model::isJapaneseLanguage() ? japanese : english);
}

// A plain caption button: white title normally, aqua once selected.
CustomButton* plainButton(QWidget* parent, const QString& title, const char* off, const char* on, int fontPixels) {
    auto* b = new CustomButton(parent);
    b->setBackgroundImage(deviceImage(off), CustomButton::State::Normal);
    b->setBackgroundImage(deviceImage(on), CustomButton::State::Selected);
    b->setBackgroundImage(deviceImage(on), CustomButton::State::Disabled);
    b->setText(title);
    b->setFont(systemFont(fontPixels, true));
    b->setTitleColor(Qt::white, CustomButton::State::Normal);
    b->setTitleColor(QColor::fromRgbF(0.216f, 1.0f, 0.941f), CustomButton::State::Selected);
    b->setTitleColor(QColor::fromRgbF(0.216f, 1.0f, 0.941f), CustomButton::State::Disabled);
    return b;
}

CustomButton* checkbox(QLabel* panel, QPoint at) {
    auto* b = new CustomButton(panel);
    b->setNormalImage(deviceImage("nw_btn_checkbox_off.png"), deviceImage("nw_btn_checkbox_on.png"));
    b->setGeometry(QRect(at, deviceImage("nw_btn_checkbox_off.png").size()));
    return b;
}

// The part colours as the colour row's artwork shows them.
constexpr QRgb kPartColors[ModalDialogForm::kColorCount] = {0xfff06aa8, 0xff9a5ad0, 0xff3a78e8, 0xff3cb860, 0xffa8d838,
                                                            0xfff0d030, 0xfff09030, 0xffe03a3a, 0xff909098};

}  // namespace

ModalDialogForm::ModalDialogForm(ModalDialogView& dialog, QLabel* panel) : dialog_(dialog), phone_(model::isPhone()) {
    switch (dialog.type()) {
    case T::ModalDialogTypeExport: buildExport(panel); break;
    case T::ModalDialogTypeNormalTrackSettings: buildNormalTrackSettings(panel); break;
    case T::ModalDialogTypeInstAppTrackSettings: buildInstAppTrackSettings(panel); break;
    case T::ModalDialogTypeSectionLoadConfig: buildSectionLoad(panel); break;
    case T::ModalDialogTypeConflictResolution:
        buildTable(panel, phone_ ? 80 : 160, phone_ ? 122 : 245);
        break;
    case T::ModalDialogTypeNewProject: buildNewProject(panel); break;
    default: break;
    }
}

void ModalDialogForm::fillValues(ModalDialogHandlers::Values& v) const {
    const auto& states = model::ViewStates::sharedInstance();
    v.song = states.appConfigFileExportTypeSong();
    v.toCantor = states.appConfigFileExportToCantor();
    v.formatIndex = states.appConfigFileExportFormatIndex();
    v.colorIndex = selectedColorIndex_;
    v.voiceLink = voiceLink_ && voiceLink_->isSelected();
    v.loadPhrases = phraseCheckbox_ && phraseCheckbox_->isSelected();
    v.loadChords = chordCheckbox_ && chordCheckbox_->isSelected();
    if (table_ && dialog_.type() == T::ModalDialogTypeConflictResolution) {
        const int row = table_->selectedRow();
        if (row >= 0 && row < static_cast<int>(conflicts_.size())) v.conflict = conflicts_[static_cast<std::size_t>(row)];
    }
    v.sectionLength = eightMeasures_ && eightMeasures_->isSelected() ? 32 : 16;
}

// ---- Export ----

void ModalDialogForm::buildExport(QLabel* panel) {
    const QImage selector = deviceImage("nw_bg_popup_export_sectionsong_on.png");
    const QPoint at((panel->width() - selector.width()) / 2, phone_ ? 74 : 150);
    imageLabel(panel, "nw_bg_popup_export_sectionsong_on.png", at);
    const QImage clear = BundleImage::unprefixed("common_nw_btn_clear.png");
    auto makeTypeButton = [&](const char* normal, const char* title, int tag, int x, const char* en, const char* ja) {
        auto* b = new CustomButton(panel);
        b->setText(QString::fromLatin1(title));
        b->setFont(systemFont(phone_ ? 12 : 22, true));
        b->setImage(deviceImage(normal), CustomButton::State::Normal);
        b->setImage(clear, CustomButton::State::Selected);
        b->setGeometry(QRect(QPoint(x, at.y()), deviceImage(normal).size()));
        setViewTag(b, tag);
        b->setAccessibleName(spoken(en, ja));
        QObject::connect(b, &QAbstractButton::pressed, b, [this, b] { exportTypeButtonDidTap(*b); });
        return b;
    };
    sectionButton_ = makeTypeButton("nw_btn_export_section_off.png", "SECTION", kSectionExportTag, at.x(), "Export Type Section",
                                    "エクスポートタイプ セクション");
    songButton_ = makeTypeButton("nw_btn_project_song_off.png", "SONG", kSongExportTag, at.x() + selector.width() / 2,
                                 "Export Type Song", "エクスポートタイプ ソング");
    buildTable(panel, at.y() + selector.height() + (phone_ ? 6 : 10), phone_ ? 100 : 200);
    std::vector<ModalDialogTable::Row> rows;
    for (const char* name : kExportFormatNames) rows.push_back({QString::fromLatin1(name), {}});
    table_->setRows(std::move(rows));
    table_->setRowSelected([this](int row) { exportRowDidSelect(row); });

    // The file-or-keyboard pair of the keyboard format's row.
    const bool cantor = model::ViewStates::sharedInstance().appConfigFileExportToCantor();
    const int h = 38;
    const auto widthAt = [&](const char* name) {
        const QImage img = deviceImage(name);
        return img.height() > 0 ? img.width() * h / img.height() : 0;
    };
    const QRect row = table_->rowRect(static_cast<int>(kExportFormatCantor));
    const int x = phone_ ? 230 : 480;
    const int font = phone_ ? 14 : 18;
    iTunesButton_ = plainButton(table_->rowsView(), "iTunes", "nw_btn_plain_L_off.png", "nw_btn_plain_L_on.png", font);
    iTunesButton_->setGeometry(x, row.y() + 4, widthAt("nw_btn_plain_L_off.png"), h);
    cantorButton_ = plainButton(table_->rowsView(), "Cantor9", "nw_btn_plain_R_off.png", "nw_btn_plain_R_on.png", font);
    cantorButton_->setGeometry(iTunesButton_->geometry().right() + 1, row.y() + 4, widthAt("nw_btn_plain_R_off.png"), h);
    setViewTag(iTunesButton_, kITunesButtonTag);
    setViewTag(cantorButton_, kCantorButtonTag);
    iTunesButton_->setSelected(!cantor);
    cantorButton_->setSelected(cantor);
    for (CustomButton* b : {iTunesButton_, cantorButton_})
        QObject::connect(b, &QAbstractButton::pressed, b, [this, b] { cellButtonDidTap(*b); });
    table_->selectRow(static_cast<int>(model::ViewStates::sharedInstance().appConfigFileExportFormatIndex()), true);
}

void ModalDialogForm::buildTable(QLabel* panel, int y, int height) {
    const int inset = phone_ ? 20 : 40;
    const QImage frame = deviceImage("nw_bg_popup_notice_icloud_list.png");
    auto* frameView = new QLabel(panel);
    frameView->setPixmap(QPixmap::fromImage(frame));
    frameView->setScaledContents(true);
    frameView->setGeometry(inset - 3, y - 3, panel->width() - 2 * inset + 6, height + 6);
    table_ = new ModalDialogTable(QRect(inset, y, panel->width() - 2 * inset, height), phone_ ? 14 : 20, panel);
    setViewTag(table_, kTableTag);
}

void ModalDialogForm::applyStoredExportType() {
    if (!songButton_) return;
    exportTypeButtonDidTap(model::ViewStates::sharedInstance().appConfigFileExportTypeSong() ? *songButton_
                                                                                             : *sectionButton_);
}

void ModalDialogForm::setSectionLetters(char first, char last) {
    firstSection_ = first;
    lastSection_ = last;
}

void ModalDialogForm::exportTypeButtonDidTap(CustomButton& tapped) {
    CustomButton* other = &tapped == songButton_ ? sectionButton_ : songButton_;
    tapped.setSelected(true);
    other->setSelected(false);
    model::ViewStates::sharedInstance().setAppConfigFileExportTypeSong(&tapped == songButton_);
    updateExportMessageAndOKButton();
}

void ModalDialogForm::exportRowDidSelect(int row) {
    model::ViewStates::sharedInstance().setAppConfigFileExportFormatIndex(row);
    updateExportMessageAndOKButton();
}

void ModalDialogForm::cellButtonDidTap(CustomButton& tapped) {
    const int row = table_->rowAt(tapped.geometry().center());
    if (row < 0) return;
    table_->selectRow(row, false);
    auto& states = model::ViewStates::sharedInstance();
    states.setAppConfigFileExportFormatIndex(row);
    tapped.setSelected(true);
    (&tapped == iTunesButton_ ? cantorButton_ : iTunesButton_)->setSelected(false);
    states.setAppConfigFileExportToCantor(&tapped != iTunesButton_);
    updateExportMessageAndOKButton();
}

void ModalDialogForm::updateExportMessageAndOKButton() {
    if (dialog_.type() != T::ModalDialogTypeExport) return;
    const auto& states = model::ViewStates::sharedInstance();
    const ExportChoices choices{states.appConfigFileExportTypeSong(), states.appConfigFileExportToCantor(),
                                states.appConfigFileExportFormatIndex()};
    const ExportMessage m = exportMessageFor(choices, ModalDialogView::cloudLinkSignedIn());
    dialog_.setMessageLabelText(exportMessageText(m, choices.song, firstSection_, lastSection_));
    dialog_.okButton()->setText(QString::fromLatin1(m.okCaption));
}

// ---- Part settings ----

void ModalDialogForm::buildColorRow(QLabel* panel, int y) {
    const QImage mark = deviceImage("nw_btn_part_color_on.png");
    const int gap = phone_ ? 5 : 6;
    const int total = kColorCount * mark.width() + (kColorCount - 1) * gap;
    int x = (panel->width() - total) / 2;
    for (int i = 0; i < kColorCount; ++i) {
        // The colour itself is artwork under the clear button.
        auto* swatch = new QLabel(panel);
        swatch->setGeometry(x, y, mark.width(), mark.height());
        swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(QColor(kPartColors[i]).name()));
        auto* b = new CustomButton(panel);
        b->setNormalImage(BundleImage::unprefixed("common_nw_btn_clear.png"), QImage());
        b->setGeometry(x, y, mark.width(), mark.height());
        setViewTag(b, kFirstColorButtonTag + i);
        b->setAccessibleName(QString::fromStdString(model::trackColorSpokenName(i).value_or("")));
        QObject::connect(b, &QAbstractButton::pressed, b, [this, i] {
            selectedColorIndex_ = i;
            updateCheckIconPosition();
        });
        colorButtons_[static_cast<std::size_t>(i)] = b;
        x += mark.width() + gap;
    }
    checkIcon_ = imageLabel(panel, "nw_btn_part_color_on.png", colorButtons_[0]->pos());
    checkIcon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setViewTag(checkIcon_, kCheckIconTag);
}

void ModalDialogForm::buildVoiceLink(QLabel* panel, QRect label, QPoint toggle, bool labelSpoken) {
    textLabel(panel, QStringLiteral("VOICE\nLINK"), label, phone_ ? 14 : 20, true, labelSpoken);
    voiceLink_ = new CustomButton(panel);
    voiceLink_->setNormalImage(deviceImage("nw_btn_voicelink_off.png"), deviceImage("nw_btn_voicelink_on.png"));
    voiceLink_->setGeometry(QRect(toggle, deviceImage("nw_btn_voicelink_off.png").size()));
    voiceLink_->setAccessibleName(spoken("Voice Link", "ボイスリンク"));
    setViewTag(voiceLink_, kVoiceLinkTag);
    voiceLink_->setAction([](CustomButton& b) { b.setSelected(!b.isSelected()); });
}

void ModalDialogForm::buildNormalTrackSettings(QLabel* panel) {
    const int s = phone_ ? 2 : 1;  // phone layouts are the tablet's halved
    textLabel(panel, QStringLiteral("NAME"), QRect(40 / s, 70 / s, 120 / s, 50 / s), phone_ ? 14 : 20, true, true);
    QLabel* box = imageLabel(panel, "nw_textbox.png", QPoint(170 / s, 70 / s));
    if (QWidget* field = dialog_.nameField()) {
        field->setGeometry(box->geometry().adjusted(6 / s, 2, -6 / s, -2));
        field->raise();
    }
    buildColorRow(panel, 150 / s);
    buildVoiceLink(panel, QRect(40 / s, 226 / s, 160 / s, 60 / s), QPoint(200 / s, 231 / s), true);
}

void ModalDialogForm::buildInstAppTrackSettings(QLabel* panel) {
    const int s = phone_ ? 2 : 1;
    textLabel(panel, QStringLiteral("TRANSMIT CH"), QRect(40 / s, 160 / s, 220 / s, 50 / s), phone_ ? 16 : 26, true,
              false);
    QLabel* lcd = imageLabel(panel, "nw_LCD_02.png", QPoint(270 / s, 160 / s));
    channel_ = new ParameterIncDecView(lcd->geometry(), panel);
    channel_->setMinimumValue(0);
    channel_->setMaximumValue(15);
    channel_->setAccessibleName(spoken("Transmit Channel", "送信チャンネル"));
    setViewTag(channel_, kTransmitChannelTag);
    channel_->setTarget([this](ParameterIncDecView&) { transmitChannelDidChange(); });
    channel_->updateWithText(QStringLiteral("1"));
    buildColorRow(panel, 236 / s);
}

void ModalDialogForm::setTrackColorIndex(std::int64_t index) {
    if (!checkIcon_ || index < 0 || index >= kColorCount) return;
    selectedColorIndex_ = index;
    updateCheckIconPosition();
}

void ModalDialogForm::updateCheckIconPosition() {
    if (!checkIcon_) return;
    checkIcon_->move(colorButtons_[static_cast<std::size_t>(selectedColorIndex_)]->pos());
    checkIcon_->raise();
}

void ModalDialogForm::setVoiceLinkButtonSelected(bool selected) {
    if (voiceLink_) voiceLink_->setSelected(selected);
}

void ModalDialogForm::setTransmitChannel(std::int64_t channel) {
    if (!channel_) return;
    channel_->setDefaultValue(channel);
    channel_->setCurrentValue(channel);
    channel_->updateWithText(QString::number(channel_->currentValue() + 1));
}

void ModalDialogForm::transmitChannelDidChange() {
    channel_->updateWithText(QString::number(channel_->currentValue() + 1));
    if (channelUpdate_) channelUpdate_(channel_->currentValue());
}

// ---- Section load ----

void ModalDialogForm::buildSectionLoad(QLabel* panel) {
    const int s = phone_ ? 2 : 1;
    struct Choice {
        CustomButton** box;
        int tag;
        const char* caption;
        const char* en;
        const char* ja;
        const char* explanation;
    };
    const Choice choices[] = {
        {&phraseCheckbox_, kPhraseCheckboxTag, "PHRASE", "Phrase", "フレーズ", "SectionLoadTargetPhrase"},
        {&chordCheckbox_, kChordCheckboxTag, "CHORD", "Chord", "コード", "SectionLoadTargetChord"},
    };
    int y = 66 / s;
    for (const Choice& c : choices) {
        CustomButton* box = checkbox(panel, QPoint(40 / s, y));
        *c.box = box;
        setViewTag(box, c.tag);
        box->setAccessibleName(spoken(c.en, c.ja));
        QLabel* caption = textLabel(panel, QString::fromLatin1(c.caption),
                                    QRect(box->geometry().right() + 10 / s, y, 130 / s, box->height()),
                                    phone_ ? 13 : 24, true, false);
        auto* cover = new CustomButton(panel);
        cover->setNormalImage(BundleImage::unprefixed("common_nw_btn_clear.png"), QImage());
        cover->setGeometry(caption->geometry());
        cover->setAccessibleName(QString());
        auto* explanation = textLabel(panel, QString::fromStdString(localizedString(c.explanation)),
                                      QRect(caption->geometry().right() + 6 / s, y - 8 / s,
                                            panel->width() - caption->geometry().right() - 46 / s, 56 / s),
                                      phone_ ? 9 : 16, false, true);
        explanation->setWordWrap(true);
        const bool phrase = c.tag == kPhraseCheckboxTag;
        auto tap = [this, phrase](CustomButton&) {
            CustomButton* mine = phrase ? phraseCheckbox_ : chordCheckbox_;
            CustomButton* other = phrase ? chordCheckbox_ : phraseCheckbox_;
            mine->setSelected(!mine->isSelected());
            if (!mine->isSelected()) other->setSelected(true);
        };
        box->setAction(tap);
        cover->setAction(tap);
        y += 76 / s;
    }
}

void ModalDialogForm::setPhraseLoadable(bool phrase, bool chord) {
    if (phraseCheckbox_) phraseCheckbox_->setSelected(phrase);
    if (chordCheckbox_) chordCheckbox_->setSelected(chord);
}

// ---- Cloud conflict ----

void ModalDialogForm::setConflictDataList(const std::optional<plist::Array>& list) {
    if (!table_ || dialog_.type() != T::ModalDialogTypeConflictResolution || !list || list->empty()) return;
    conflicts_ = sortedConflictList(*list);
    std::vector<ModalDialogTable::Row> rows;
    for (const plist::Value& entry : conflicts_) {
        const plist::Dictionary* d = entry.asDictionary();
        const plist::Value* device = entry.find(kCloudConflictDeviceKey);
        rows.push_back({device && device->asString() ? QString::fromStdString(*device->asString()) : QString(),
                        d ? conflictDateText(*d) : QString()});
    }
    table_->setRows(std::move(rows));
}

void ModalDialogForm::selectFirstConflict() {
    if (table_) table_->selectRow(0, false);
}

// ---- New project ----

void ModalDialogForm::buildNewProject(QLabel* panel) {
    const int s = phone_ ? 2 : 1;
    const int y = 140 / s;
    auto* length = textLabel(panel, QStringLiteral("SECTION\nLENGTH"), QRect(24 / s, y, 134 / s, 56 / s),
                             phone_ ? 11 : 20, true, true);
    length->setAccessibleName(spoken("Section Length", "セクションの長さ"));
    const int font = phone_ ? 14 : 24;
    fourMeasures_ = plainButton(panel, "4", "nw_btn_plain_short_L_off.png", "nw_btn_plain_short_L_on.png", font);
    eightMeasures_ = plainButton(panel, "8", "nw_btn_plain_short_R_off.png", "nw_btn_plain_short_R_on.png", font);
    fourMeasures_->setGeometry(QRect(QPoint(160 / s, y + 3 / s), deviceImage("nw_btn_plain_short_L_off.png").size()));
    eightMeasures_->setGeometry(
        QRect(QPoint(fourMeasures_->geometry().right() + 1, y + 3 / s), deviceImage("nw_btn_plain_short_R_off.png").size()));
    setViewTag(fourMeasures_, kFourMeasuresTag);
    setViewTag(eightMeasures_, kEightMeasuresTag);
    fourMeasures_->setAccessibleName(spoken("4 Measures", "4小節"));
    eightMeasures_->setAccessibleName(spoken("8 Measures", "8小節"));
    for (CustomButton* b : {fourMeasures_, eightMeasures_}) {
        QObject::connect(b, &QAbstractButton::pressed, b, [this, b] {
            b->setSelected(true);
            (b == fourMeasures_ ? eightMeasures_ : fourMeasures_)->setSelected(false);
        });
    }
    buildVoiceLink(panel, QRect(312 / s, y, 90 / s, 56 / s), QPoint(404 / s, y + 3 / s), false);
}

void ModalDialogForm::setSectionLength(std::int64_t beats) {
    if (!fourMeasures_ || (beats != 16 && beats != 32)) return;
    eightMeasures_->setSelected(beats == 32);
    fourMeasures_->setSelected(beats == 16);
}

}  // namespace nw::app
